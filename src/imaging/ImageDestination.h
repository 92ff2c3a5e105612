#pragma once
// The checks made on an image file's place before a sector copy starts, shared by the
// byte-copy page (which names the failed check in a box and asks again) and the command line.

#include <cstdint>
#include <string>

#include "imaging/VolumeRecord.h"

namespace orvalis::platform {
class DiskSystem;
}

namespace orvalis::imaging {

inline constexpr uint64_t kFat32FileLimit = 4294967295;  // one byte short of 4 GiB
inline constexpr uint64_t kFatFileLimit = 2147483648;    // 2 GiB

enum class DestinationCheck {
    Ok,
    OnImagedVolume,    // the file would lie on the volume being imaged
    OnImagedDisk,      // the file would lie on the disk being imaged
    TooLargeForFat32,  // a FAT32 file holds less than 4 GiB
    TooLargeForFat,    // a FAT12/16 file holds at most 2 GiB
    NotEnoughSpace,    // the free bytes are not more than the image's size
    DeviceOfImagedDisk,  // a destination device is the disk being imaged or a part of it
    DeviceTooSmall,    // a destination device holds fewer bytes than the image
    DeviceInUse,       // a destination device, or a partition of it, is mounted or held
};

// What is being imaged: a whole disk, or one entry (volume, free stretch) of it.
struct ImageSource {
    int32_t diskNumber = -1;
    const VolumeRecord* entry = nullptr;  // null for the whole disk
};

// Checks, in this order, that the image written to path of size bytes does not land on what
// is imaged, fits the file-size limit of the file system that would hold it, and finds more
// free bytes there than its size (the bytes of an existing file at path count as free, since
// it is replaced). A block device as destination is written over, so it must not be the disk
// being imaged nor a part of it, hold at least the image's bytes, and be neither mounted nor
// held by another device, nor hold a partition that is. freeBytes, when given, receives the
// free bytes the last check found (for a device: its length).
DestinationCheck CheckImageDestination(const std::string& path, uint64_t size, const ImageSource& source,
                                       uint64_t* freeBytes = nullptr, platform::DiskSystem* system = nullptr);

}  // namespace orvalis::imaging
