/*
 * Drives a real optical recorder through libburn. Each call takes a lease on the drive under
 * mutex_: either the drive held while exclusive access lasts, or a fresh grab that is let go when
 * the lease is destroyed. Failures carry a recorder result code and a message with libburn's
 * queued messages appended. OpenReader hands its lease to the reader, so a grabbed drive stays
 * open for as long as the reader lives, and Eject depends on libburn ejecting when a grab is let
 * go.
 */
#include "platform/recorders/LibburnDevice.h"

#include <libburn/libburn.h>
#include <unistd.h>

#include "platform/recorders/MountPoints.h"
#include "platform/recorders/RecorderResults.h"

namespace orvalis::recorders {

using namespace burn;

namespace {

// Bytes per data sector; read offsets and free space convert through it.
constexpr int kSectorBytes = 2048;
// Erase polls the drive status every 0.1 s.
constexpr int kPollMicroseconds = 100000;

// Appends whatever messages Libburn::Instance hands back, after a line break; the text is left as
// it is when there are none.
std::string WithMessages(std::string text) {
    std::string messages = Libburn::Instance().TakeMessages();
    if (!messages.empty()) text += "\n" + messages;
    return text;
}

// Rounds down and clamps to INT32_MAX, so 4,700,000 bytes give 2294 sectors, and zero or negative
// space gives 0.
int32_t ToSectors(off_t bytes) {
    if (bytes <= 0) return 0;
    off_t sectors = bytes / kSectorBytes;
    return sectors > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int32_t>(sectors);
}

// Holds the lease, so a drive grabbed for it stays open until the reader is destroyed.
class LibburnReader final : public SectorReader {
public:
    explicit LibburnReader(DriveLease lease) : lease_(std::move(lease)) {}

    ResultCode Read(int32_t lba, int32_t count, unsigned char* buffer) override {
        if (lba < 0 || count < 0) return kInvalidArgument;
        // The count is widened to off_t before the multiply so that the byte length cannot
        // overflow int32.
        const off_t length = static_cast<off_t>(count) * kSectorBytes;
        off_t got = 0;
        // Quietly, and without libburn's own retry block by block: the caller narrows a
        // failed read down itself.
        constexpr int kQuietSingleTry = 2 | 4;
        // The offset is widened the same way: lba 2,000,000 gives byte 4,096,000,000, past int32.
        const int rc = burn_read_data(lease_.drive, static_cast<off_t>(lba) * kSectorBytes,
                                      reinterpret_cast<char*>(buffer), length, &got, kQuietSingleTry);
        // A short read fails even when libburn reports success, since got must equal the full
        // length.
        return rc > 0 && got == length ? kOk : kReadFailed;
    }

private:
    DriveLease lease_;
};

}  // namespace

LibburnDevice::LibburnDevice(const ScannedDrive& drive)
    : RecorderDevice(RecorderIdentity{drive.address, drive.vendor, drive.product, drive.revision,
                                      VolumePathsOfDevice(drive.address),
                                      WritableMediaTypes(drive.profiles)}),
      address_(drive.address) {}

// Lease returns the drive this device holds, or grabs the drive by address for the caller.
Result<DriveLease> LibburnDevice::Lease() {
    DriveLease lease;
    // While exclusive access is held, owned stays empty, so destroying the lease leaves the held
    // drive open.
    if (held_) {
        lease.drive = held_->drive();
        return lease;
    }
    std::string error;
    // A failed grab means someone else has the drive: kAccessDenied, with the grab error and
    // libburn's messages.
    lease.owned = Libburn::Instance().Grab(address_, &error);
    if (!lease.owned) return Result<DriveLease>::Failure(kAccessDenied, WithMessages(error));
    lease.drive = lease.owned->drive();
    return lease;
}

// Keeps the drive grabbed for as long as exclusive access lasts; a failed grab yields
// kRecorderLocked and drops the error text.
ResultCode LibburnDevice::OnAcquire() {
    std::string error;
    held_ = Libburn::Instance().Grab(address_, &error);
    return held_ ? kOk : kRecorderLocked;
}

void LibburnDevice::OnRelease() { held_.reset(); }

Result<MediumInfo> LibburnDevice::InspectMedium() {
    std::lock_guard lock(mutex_);
    auto lease = Lease();
    if (!lease) return Result<MediumInfo>::Failure(lease.code(), lease.message());
    burn_drive* drive = lease->drive;

    MediumInfo info;
    switch (burn_disc_get_status(drive)) {
        case BURN_DISC_EMPTY:
            // No medium: the default MediumInfo, NoMedium with all counts zero.
            return info;
        case BURN_DISC_BLANK:
            info.state = MediumState::Blank;
            break;
        case BURN_DISC_APPENDABLE:
            info.state = MediumState::Appendable;
            break;
        case BURN_DISC_FULL:
            info.state = MediumState::Closed;
            break;
        case BURN_DISC_UNSUITABLE:
            return Result<MediumInfo>::Failure(kMediaIncompatible,
                                               WithMessages("the medium cannot be used"));
        // Any other status, such as a drive still settling, reads as busy.
        default:
            return Result<MediumInfo>::Failure(kMediaBusy,
                                               WithMessages("the drive is not ready"));
    }
    int profile = 0;
    char profileName[80] = {};
    // When the profile cannot be read, the type stays kMediaUnknown.
    if (burn_disc_get_profile(drive, &profile, profileName) > 0)
        info.type = MediaTypeForProfile(profile);

    // A closed medium has no free space; its size comes from the read capacity and stays 0 if that
    // cannot be read.
    if (info.state == MediumState::Closed) {
        int capacity = 0;
        if (burn_get_read_capacity(drive, &capacity, 0) > 0) info.totalSectors = capacity;
        return info;
    }
    info.freeSectors = ToSectors(burn_disc_available_space(drive, nullptr));
    if (info.state == MediumState::Appendable) {
        int lba = 0;
        int nwa = 0;
        // nwa counts only when it is positive, so otherwise nextWritableAddress stays 0.
        if (burn_disc_track_lba_nwa(drive, nullptr, 0, &lba, &nwa) > 0 && nwa > 0)
            info.nextWritableAddress = nwa;
    }
    // For example, nwa 1000 and 3000 free sectors give 4000; a blank medium has nwa 0, so its
    // total equals its free space.
    info.totalSectors = info.nextWritableAddress + info.freeSectors;
    return info;
}

ResultCode LibburnDevice::Erase(bool full, std::string* diagnostics) {
    std::lock_guard lock(mutex_);
    auto lease = Lease();
    if (!lease) {
        if (diagnostics) *diagnostics = lease.message();
        return lease.code();
    }
    burn_drive* drive = lease->drive;
    // This check comes before the erasable test so that an empty drive reports no medium.
    if (burn_disc_get_status(drive) == BURN_DISC_EMPTY) return kMediaNoMedia;
    if (!burn_disc_erasable(drive)) {
        if (diagnostics) *diagnostics = WithMessages("the medium is not erasable");
        return kEraseMediaNotErasable;
    }
    // libburn's second argument asks for a fast blank, so a full erase passes 0.
    burn_disc_erase(drive, full ? 0 : 1);
    burn_progress progress{};
    // One wait before the first poll, so the loop does not read the drive as idle before the erase
    // has started.
    usleep(kPollMicroseconds);
    while (burn_drive_get_status(drive, &progress) != BURN_DRIVE_IDLE) usleep(kPollMicroseconds);
    // burn_disc_erase returns nothing, so success is judged by the medium reading blank
    // afterwards.
    if (burn_disc_get_status(drive) != BURN_DISC_BLANK) {
        if (diagnostics) *diagnostics = WithMessages("erasing failed");
        return kEraseDriveFailed;
    }
    return kOk;
}

Result<DriveLease> LibburnDevice::DriveForWriting() {
    std::lock_guard lock(mutex_);
    return Lease();
}

Result<std::unique_ptr<SectorReader>> LibburnDevice::OpenReader() {
    std::lock_guard lock(mutex_);
    auto lease = Lease();
    if (!lease) return Result<std::unique_ptr<SectorReader>>::Failure(lease.code(), lease.message());
    // After a write libburn has to look at the medium again before it reads from it.
    if (burn_drive_re_assess(lease->drive, 0) <= 0) {
        return Result<std::unique_ptr<SectorReader>>::Failure(kMediaBusy,
                                                              WithMessages("the written disc cannot be read"));
    }
    // The lease moves into the reader; with a held drive it owns nothing and reads through held_.
    return std::unique_ptr<SectorReader>(new LibburnReader(std::move(lease).value()));
}

ResultCode LibburnDevice::Eject() {
    std::lock_guard lock(mutex_);
    if (held_) {
        // libburn ejects as it lets go of a drive; exclusive access goes on in our books and
        // the drive is opened again when next needed.
        held_->EjectOnRelease();
        // Resetting lets go of the grab, which ejects; the next Lease or call grabs the drive
        // again.
        held_.reset();
        return kOk;
    }
    auto lease = Lease();
    if (!lease) return lease.code();
    // The lease is local, so it is released on return and the eject happens then.
    lease->owned->EjectOnRelease();
    return kOk;
}

}  // namespace orvalis::recorders
