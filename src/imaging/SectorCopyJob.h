#pragma once

#include <cstdint>
#include <string>

#include "platform/Result.h"
#include "platform/UniqueFd.h"

namespace orvalis::platform {
class DiskSystem;
}

namespace orvalis::imaging {

// The size of one piece of the copy: progress is told after every piece.
inline constexpr uint32_t kCopyPieceBytes = 65536;
// The disk is read in blocks of this many bytes (whole pieces), straight from the device
// where it allows that, and the image is written in the same blocks.
inline constexpr uint32_t kCopyBlockBytes = 4u << 20;
// How often the remaining-time estimate is refreshed.
inline constexpr int64_t kEstimateIntervalMs = 5000;
// The remaining time before the first estimate.
inline constexpr int32_t kNoEstimate = -1;

// Told after every piece: how far the copy has got. Returns 0 to go on; any other value stops
// the copy and becomes its result (a window answers kJobCancelled).
using SectorCopyProgress = int32_t (*)(void* context, int32_t percent, uint64_t sectorsDone,
                                       uint64_t totalSectors, int32_t remainingSeconds);

// One copy of disk sectors into an image file, while it runs.
struct SectorCopyJob {
    uint32_t BytesPerSector = 512;
    uint64_t StartSector = 0;
    uint64_t SectorCount = 0;  // 0 on entry: the whole disk
    platform::UniqueFd Source;
    platform::UniqueFd Output;
    SectorCopyProgress Progress = nullptr;
    void* Context = nullptr;
    // Where the disk numbers are looked up; the process-wide DiskSystem when null.
    platform::DiskSystem* Disks = nullptr;
    // The millisecond clock of the time estimate; a steady clock when null.
    int64_t (*Ticks)() = nullptr;
    // Whether the copy takes the image's SHA-256 as it writes. Summing runs at about 1.5 GB/s
    // on one core: a source faster than that (a fast solid-state disk, a warm cache) is copied
    // at the speed of the sum, so a person who does not need the checksum may leave it out.
    bool TakeChecksum = true;
    // After a copy that ended well: the SHA-256 of the image, taken as it was written; empty
    // when TakeChecksum was off.
    std::string Sha256;
};

// Copies sectorCount sectors of the disk from startSector into the image file at imagePath,
// calling job.Progress after every piece of 64 KiB. sectorCount 0 (with startSector 0)
// copies the whole disk. The image is written into a new file beside imagePath that takes its
// place only when every sector is in it: a copy that fails or is stopped leaves no file, and
// an older file at imagePath as it was. A block device as imagePath is written in place (and
// keeps the pieces written). Neither the disk's nor the image's bytes are left behind in the
// page cache.
//
// A complete image in a regular file gets its checksum beside it, in "<image>.sha256" as
// sha256sum writes it; an image on a device or a pipe has it in job.Sha256 only.
//
// Returns 0 when every sector was copied; kDiskReadFailed (30) when a read from the disk
// failed or gave no bytes (the image then holds every piece before it); the OS error of a
// failed open, size query, seek, write, write-back or close; or the callback's value that
// stopped it.
ResultCode CopySectors(SectorCopyJob& job, int32_t diskNumber, uint64_t startSector,
                       uint64_t sectorCount, const std::string& imagePath, void* context);

}  // namespace orvalis::imaging
