/*
 * Runs one data write through a recorder's device and can read the result back to check it.
 * SetRecorder keeps the recorder's shared device, and every medium query asks that device again
 * through Medium, which also keeps a failure's text for ErrorText. Write checks the medium and
 * free space, leases the drive and hands libburn a DigestingSource, so the SHA-256 and sector
 * fingerprints in written_ come from the very bytes sent. Only a successful write sets
 * writtenStartLba_, which VerifyWrittenTrack needs before it rereads the track against written_.
 */
#include "platform/recorders/DiscFormatData.h"

#include <algorithm>

#include "platform/recorders/ClientName.h"
#include "platform/recorders/RecorderResults.h"

namespace orvalis::recorders {
namespace {

constexpr uint64_t kSectorBytes = 2048;
// A read-back reads this many sectors at a time.
constexpr int32_t kVerifyChunkSectors = 32;

// The image as the writer reads it, summed on the way.
class DigestingSource final : public ImageSource {
public:
    DigestingSource(ImageSource& image, TrackDigest& digest) : image_(image), digest_(digest) {}
    uint64_t Size() const override { return image_.Size(); }
    // Only a successful read is summed, and only the *got bytes it returned, so a short read adds
    // no stale buffer bytes to the digest.
    Result<size_t> Read(void* buffer, size_t count) override {
        Result<size_t> got = image_.Read(buffer, count);
        if (got) digest_.Update(buffer, *got);
        return got;
    }

private:
    ImageSource& image_;
    TrackDigest& digest_;
};

}  // namespace

// Leaves *supported untouched when it returns an error; a device listing no written media types
// counts as unsupported.
ResultCode DiscFormatData::IsRecorderSupported(const DiscRecorder& recorder, bool* supported) const {
    if (supported == nullptr) return kPointerInvalid;
    if (!recorder.Device()) return kRecorderRequired;
    *supported = !recorder.Device()->Identity().writes.empty();
    return kOk;
}

ResultCode DiscFormatData::SetRecorder(const DiscRecorder& recorder) {
    if (writing_) return kWriteInProgress;
    bool supported = false;
    ResultCode rc = IsRecorderSupported(recorder, &supported);
    if (rc != kOk) return rc;
    if (!supported) return kRecorderNotSupported;
    device_ = recorder.Device();
    return kOk;
}

ResultCode DiscFormatData::SetClientName(const std::string& name) {
    if (!IsValidClientName(name)) return kClientNameInvalid;
    clientName_ = name;
    return kOk;
}

ResultCode DiscFormatData::SupportedMediaTypes(std::vector<PhysicalMediaType>* types) const {
    if (types == nullptr) return kPointerInvalid;
    if (!device_) return kRecorderRequired;
    *types = device_->Identity().writes;
    return kOk;
}

Result<MediumInfo> DiscFormatData::Medium() {
    if (!device_) return Result<MediumInfo>::Failure(kRecorderRequired);
    Result<MediumInfo> medium = device_->InspectMedium();
    if (!medium) errorText_ = medium.message();
    return medium;
}

ResultCode DiscFormatData::CurrentPhysicalMediaType(PhysicalMediaType* type) {
    if (type == nullptr) return kPointerInvalid;
    auto medium = Medium();
    if (!medium) return medium.code();
    *type = medium->state == MediumState::NoMedium ? kMediaUnknown : medium->type;
    return kOk;
}

ResultCode DiscFormatData::MediaHeuristicallyBlank(bool* blank) {
    if (blank == nullptr) return kPointerInvalid;
    auto medium = Medium();
    if (!medium) return medium.code();
    if (medium->state == MediumState::NoMedium) return kMediaNoMedia;
    *blank = medium->state == MediumState::Blank;
    return kOk;
}

ResultCode DiscFormatData::TotalSectorsOnMedia(int32_t* sectors) {
    if (sectors == nullptr) return kPointerInvalid;
    auto medium = Medium();
    if (!medium) return medium.code();
    if (medium->state == MediumState::NoMedium) return kMediaNoMedia;
    *sectors = medium->totalSectors;
    return kOk;
}

ResultCode DiscFormatData::FreeSectorsOnMedia(int32_t* sectors) {
    if (sectors == nullptr) return kPointerInvalid;
    auto medium = Medium();
    if (!medium) return medium.code();
    if (medium->state == MediumState::NoMedium) return kMediaNoMedia;
    *sectors = medium->freeSectors;
    return kOk;
}

ResultCode DiscFormatData::NextWritableAddress(int32_t* address) {
    if (address == nullptr) return kPointerInvalid;
    auto medium = Medium();
    if (!medium) return medium.code();
    if (medium->state == MediumState::NoMedium) return kMediaNoMedia;
    *address = medium->nextWritableAddress;
    return kOk;
}

ResultCode DiscFormatData::SetForceMediaToBeClosed(bool close) {
    if (writing_) return kWriteInProgress;
    forceClose_ = close;
    return kOk;
}

int DiscFormatData::Advise(DataWriterEvents* listener) {
    if (listener == nullptr) return 0;
    // Cookies start at 1 and only grow, so the 0 returned for a null listener never matches a
    // registration in Unadvise.
    int cookie = nextCookie_++;
    listeners_.emplace_back(cookie, listener);
    return cookie;
}

void DiscFormatData::Unadvise(int cookie) {
    listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(),
                                    [&](const auto& entry) { return entry.first == cookie; }),
                     listeners_.end());
}

void DiscFormatData::Report(const WriteProgress& progress) {
    // A listener may take itself off while it is told; walk a copy.
    auto listeners = listeners_;
    for (const auto& entry : listeners) entry.second->Update(*this, progress);
}

ResultCode DiscFormatData::CancelWrite() {
    ++cancelCalls_;
    if (!writing_) return kWriteNotInProgress;
    cancellation_.Cancel();
    return kOk;
}

ResultCode DiscFormatData::Write(ImageSource& data) {
    if (!device_) return kRecorderRequired;
    if (clientName_.empty()) return kClientNameInvalid;
    // exchange sets the flag and returns its old value in one step, so of two calls at once only
    // one goes on; Done clears the flag on every return below.
    if (writing_.exchange(true)) return kWriteInProgress;
    struct Done {
        std::atomic<bool>& flag;
        ~Done() { flag = false; }
    } done{writing_};
    // A cancel left over from an earlier write must not stop this one.
    cancellation_.Reset();
    errorText_.clear();

    Report(WriteProgress{});  // validating the medium
    if (cancellation_.Requested()) return kRequestCancelled;

    auto medium = Medium();
    if (!medium) return medium.code();
    const auto& writes = device_->Identity().writes;
    if (medium->state == MediumState::NoMedium) return kMediaNoMedia;
    if (!IsWritableMediaType(medium->type) ||
        std::find(writes.begin(), writes.end(), medium->type) == writes.end())
        return kMediaNotSupported;
    if (medium->state != MediumState::Blank) return kMediaNotBlank;
    // Rounded up to whole sectors: a 5000-byte image needs (5000 + 2047) / 2048 = 3.
    const uint64_t sectors = (data.Size() + kSectorBytes - 1) / kSectorBytes;
    // A negative free count is treated as 0, so any non-empty image is then too large.
    if (sectors > static_cast<uint64_t>(std::max(medium->freeSectors, 0))) {
        errorText_ = "the image needs " + std::to_string(sectors) + " sectors, the medium has " +
                     std::to_string(medium->freeSectors);
        return kStreamTooLargeForMedia;
    }

    auto lease = device_->DriveForWriting();
    if (!lease) {
        errorText_ = lease.message();
        return lease.code();
    }
    // The start address goes to -1 as the digest is reset, so a failed or cancelled write leaves
    // HasWrittenTrack false rather than pairing an old address with a partial digest.
    written_.Reset(data.Size());
    writtenStartLba_ = -1;
    DigestingSource summed(data, written_);
    WriteRequest request;
    request.drive = lease->drive;
    request.source = &summed;
    // When the device's libburn keeps no sessions open, the medium is closed whatever forceClose_
    // says.
    request.closeMedium = device_->LibburnKeepsSessions() ? forceClose_ : true;
    request.startLba = medium->nextWritableAddress;
    ResultCode rc = WriteThroughLibburn(request, cancellation_,
                                        [this](const WriteProgress& p) { Report(p); }, &errorText_);
    if (rc == kOk) {
        device_->WriteSucceeded(forceClose_);
        written_.Finish();
        writtenStartLba_ = request.startLba;
    }
    return rc;
}

ResultCode DiscFormatData::VerifyWrittenTrack(const std::function<bool(int32_t percent)>& progress,
                                              VerifyOutcome* outcome) {
    if (outcome == nullptr) return kPointerInvalid;
    *outcome = VerifyOutcome{};
    if (!device_) return kRecorderRequired;
    if (!HasWrittenTrack()) return kWriteNotInProgress;
    auto reader = device_->OpenReader();
    if (!reader) {
        errorText_ = reader.message();
        return reader.code();
    }
    const auto total = static_cast<int64_t>(written_.Sectors());
    std::vector<unsigned char> buffer(static_cast<size_t>(kVerifyChunkSectors) * kSectorBytes);
    platform::Sha256 readBack;
    // The image's byte count, so the last, partly filled sector adds only image bytes to the
    // digest: for 5000 bytes the three sectors add 2048, 2048 and 904.
    uint64_t bytesLeft = written_.Bytes();
    int32_t told = -1;
    // A mismatch or unreadable sector ends the check with kOk and its medium address, leaving
    // outcome->matches false.
    auto differs = [&](int64_t sector) {
        outcome->firstDifferingSector = writtenStartLba_ + sector;
        return kOk;
    };
    // An empty track gives total 0, so the loop never runs and the percentage never divides by
    // zero.
    for (int64_t done = 0; done < total;) {
        const auto count = static_cast<int32_t>(std::min<int64_t>(kVerifyChunkSectors, total - done));
        const auto lba = static_cast<int32_t>(writtenStartLba_ + done);
        if ((*reader)->Read(lba, count, buffer.data()) != kOk) {
            // Narrow the failed read down to its first unreadable sector.
            for (int32_t i = 0; i < count; ++i) {
                unsigned char* sector = buffer.data() + static_cast<size_t>(i) * kSectorBytes;
                // Each single-sector read fills its own slot of the buffer, so when all succeed
                // the chunk goes on to the comparison below.
                if ((*reader)->Read(lba + i, 1, sector) != kOk) return differs(done + i);
            }
        }
        for (int32_t i = 0; i < count; ++i) {
            const unsigned char* sector = buffer.data() + static_cast<size_t>(i) * kSectorBytes;
            // Checking each sector's fingerprint locates a difference exactly instead of only
            // failing the final SHA-256 compare.
            if (TrackDigest::Fingerprint(sector) != written_.SectorFingerprint(static_cast<size_t>(done + i)))
                return differs(done + i);
            const uint64_t take = std::min<uint64_t>(bytesLeft, kSectorBytes);
            readBack.Update(sector, static_cast<size_t>(take));
            bytesLeft -= take;
        }
        done += count;
        // Reported only when it changes: 100 sectors in 32-sector chunks give 32, 64, 96 and 100.
        const auto percent = static_cast<int32_t>(done * 100 / total);
        if (percent != told) {
            told = percent;
            if (progress && !progress(percent)) return kRequestCancelled;
        }
    }
    // Reached only when every sector matched; the whole-track SHA-256 must still agree.
    outcome->matches = readBack.HexDigest() == written_.HexDigest();
    return kOk;
}

}  // namespace orvalis::recorders
