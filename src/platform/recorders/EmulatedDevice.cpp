/*
 * Emulates a recorder on a backing file that holds the medium's bytes, with two files beside it:
 * one keeps the session state a successful write left ("appendable" or "closed"), the other counts
 * ejects. InspectMedium derives blank, appendable or closed from the file's size and that marker,
 * and Erase empties the file and drops the marker. DriveForWriting hands libburn the file as a
 * stdio drive, and OpenReader reads it back by sector. Most methods hold mutex_ while they touch
 * the config and these files.
 */
#include "platform/recorders/EmulatedDevice.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>

#include "platform/FileSystem.h"
#include "platform/UniqueFd.h"
#include "platform/recorders/RecorderResults.h"

namespace orvalis::recorders {
namespace {

constexpr uint64_t kSectorBytes = 2048;
constexpr const char* kAppendable = "appendable";
constexpr const char* kClosed = "closed";

// Only these types can be erased; Erase refuses the rest.
bool IsRewritable(PhysicalMediaType type) {
    switch (type) {
        case kMediaCdrw:
        case kMediaDvdRam:
        case kMediaDvdPlusRw:
        case kMediaDvdDashRw:
        case kMediaDvdPlusRwDualLayer:
        case kMediaHdDvdRam:
        case kMediaBdRe:
            return true;
        default:
            return false;
    }
}

class BackingFileReader final : public SectorReader {
public:
    explicit BackingFileReader(platform::UniqueFd fd) : fd_(std::move(fd)) {}

    ResultCode Read(int32_t lba, int32_t count, unsigned char* buffer) override {
        if (lba < 0 || count < 0) return kInvalidArgument;
        const size_t length = static_cast<size_t>(count) * kSectorBytes;
        // Widened before multiplying: lba 3 starts at byte 6144, and a large lba cannot overflow
        // 32 bits.
        const auto offset = static_cast<off_t>(static_cast<uint64_t>(lba) * kSectorBytes);
        size_t got = 0;
        while (got < length) {
            // pread uses no shared file position; the loop goes on after short reads until the
            // whole range is in.
            ssize_t n = ::pread(fd_.get(), buffer + got, length - got, offset + static_cast<off_t>(got));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += static_cast<size_t>(n);
        }
        // Past the end of the file there is nothing on the medium to read.
        return got == length ? kOk : kReadFailed;
    }

private:
    platform::UniqueFd fd_;
};

// MediumInfo counts are 32-bit, so larger sector counts are capped at 2147483647.
int32_t Clamp(uint64_t sectors) {
    return sectors > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int32_t>(sectors);
}

}  // namespace

std::string EmulatedSessionFile(const std::string& backingPath) { return backingPath + ".session"; }
std::string EmulatedEjectFile(const std::string& backingPath) { return backingPath + ".ejected"; }

int EmulatedEjectCount(const std::string& backingPath) {
    auto text = platform::ReadWholeFile(EmulatedEjectFile(backingPath));
    int count = 0;
    // An absent or unparsable file leaves the count at 0.
    if (text) std::from_chars(text->data(), text->data() + text->size(), count);
    return count;
}

EmulatedDevice::EmulatedDevice(const EmulatedRecorderConfig& config)
    : RecorderDevice(RecorderIdentity{kEmulatedIdPrefix + config.backingPath, "Orvalis",
                                      config.productId, "1.0", {config.backingPath},
                                      config.writes}),
      config_(config) {}

Result<MediumInfo> EmulatedDevice::InspectMedium() {
    std::lock_guard lock(mutex_);
    MediumInfo info;
    if (config_.loaded == kMediaUnknown) return info;
    info.type = config_.loaded;
    info.totalSectors = Clamp(config_.sectors);
    // A missing file counts as size 0, so it reads as a blank medium with every sector free.
    uint64_t bytes = platform::FileSize(config_.backingPath).value_or(0);
    if (bytes == 0) {
        info.state = MediumState::Blank;
        info.freeSectors = info.totalSectors;
        return info;
    }
    // Used sectors round up: a 5000-byte file occupies 3.
    uint64_t used = (bytes + kSectorBytes - 1) / kSectorBytes;
    auto session = platform::ReadWholeFile(EmulatedSessionFile(config_.backingPath));
    // Only a marker beginning with "appendable" leaves the disc open; a missing marker or any
    // other text makes it closed.
    if (session && session->rfind(kAppendable, 0) == 0) {
        info.state = MediumState::Appendable;
        info.nextWritableAddress = Clamp(used);
        // Free space is what remains of the configured sectors after the used ones, and 0 once the
        // file has outgrown them.
        info.freeSectors = used < config_.sectors ? Clamp(config_.sectors - used) : 0;
    } else {
        info.state = MediumState::Closed;
    }
    return info;
}

ResultCode EmulatedDevice::Erase(bool /*full*/, std::string* diagnostics) {
    std::lock_guard lock(mutex_);
    if (config_.loaded == kMediaUnknown) return kMediaNoMedia;
    if (!IsRewritable(config_.loaded)) {
        if (diagnostics) *diagnostics = "the loaded medium is not rewritable";
        return kEraseMediaNotSupported;
    }
    // Both a quick and a full erase leave a blank medium: an empty backing file.
    if (platform::PathExists(config_.backingPath) && ::truncate(config_.backingPath.c_str(), 0) != 0) {
        if (diagnostics) *diagnostics = "cannot empty " + config_.backingPath + ": " + std::strerror(errno);
        return kAccessDenied;
    }
    platform::DeleteFile(EmulatedSessionFile(config_.backingPath));
    return kOk;
}

Result<DriveLease> EmulatedDevice::DriveForWriting() {
    std::string error;
    DriveLease lease;
    // Through its stdio: drive libburn writes straight into the backing file; on failure its
    // queued messages join the error text.
    lease.owned = Libburn::Instance().Grab("stdio:" + config_.backingPath, &error);
    if (!lease.owned) {
        std::string messages = Libburn::Instance().TakeMessages();
        return Result<DriveLease>::Failure(kAccessDenied,
                                           messages.empty() ? error : error + "\n" + messages);
    }
    lease.drive = lease.owned->drive();
    return lease;
}

Result<std::unique_ptr<SectorReader>> EmulatedDevice::OpenReader() {
    std::lock_guard lock(mutex_);
    if (config_.loaded == kMediaUnknown) return Result<std::unique_ptr<SectorReader>>::Failure(kMediaNoMedia);
    platform::UniqueFd fd(::open(config_.backingPath.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd) {
        return Result<std::unique_ptr<SectorReader>>::Failure(
            kAccessDenied, "cannot read " + config_.backingPath + ": " + std::strerror(errno));
    }
    return std::unique_ptr<SectorReader>(new BackingFileReader(std::move(fd)));
}

void EmulatedDevice::WriteSucceeded(bool closed) {
    std::lock_guard lock(mutex_);
    platform::WriteWholeFile(EmulatedSessionFile(config_.backingPath),
                             std::string(closed ? kClosed : kAppendable) + "\n");
}

ResultCode EmulatedDevice::Eject() {
    std::lock_guard lock(mutex_);
    int count = EmulatedEjectCount(config_.backingPath) + 1;
    int rc = platform::WriteWholeFile(EmulatedEjectFile(config_.backingPath), std::to_string(count) + "\n");
    return rc == 0 ? kOk : kAccessDenied;
}

}  // namespace orvalis::recorders
