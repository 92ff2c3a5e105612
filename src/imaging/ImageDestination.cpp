/*
 * Decides whether an image of a given size may be written to a path and returns the first check
 * that fails. A path on the imaged volume or disk is refused first. An existing block device then
 * goes through the device checks, and any other path is measured against its file system's
 * file-size limit and free space. A failed file-system or free-space query skips its check rather
 * than failing it.
 */
#include "imaging/ImageDestination.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cerrno>

#include <algorithm>
#include <cctype>

#include "imaging/DiskQueries.h"
#include "platform/UniqueFd.h"
#include "platform/disks/DiskDevice.h"
#include "platform/disks/DiskSystem.h"

namespace orvalis::imaging {

namespace {

// The caller checked only the imaged volume when an entry is imaged, so the PathOnDisk test here
// still refuses a partition of that volume's disk, and the device case is reported.
DestinationCheck CheckDestinationDevice(const std::string& path, const struct stat& info, uint64_t size,
                                        const ImageSource& source, uint64_t* freeBytesOut,
                                        platform::DiskSystem* system) {
    platform::DiskSystem& disks = system ? *system : platform::DiskSystem::Default();
    // A whole disk written over an entry of itself destroys what is still to be read.
    if (PathOnDisk(path, source.diskNumber, &disks)) return DestinationCheck::DeviceOfImagedDisk;
    if (disks.DeviceInUse(::major(info.st_rdev), ::minor(info.st_rdev))) return DestinationCheck::DeviceInUse;
    // The kernel refuses an exclusive open of a device that a mount, swap or another device
    // holds, whatever the mount table of this namespace shows.
    platform::UniqueFd exclusive(::open(path.c_str(), O_RDONLY | O_EXCL | O_CLOEXEC));
    // Any other open failure, such as EACCES, falls through to the remaining checks; the
    // descriptor closes when the function returns.
    if (!exclusive && errno == EBUSY) return DestinationCheck::DeviceInUse;
    Result<platform::DiskDevice> device = platform::DiskDevice::Open(path);
    if (device) {
        if (Result<uint64_t> length = device->LengthBytes()) {
            // The device's length is reported even when it is too small; if the length cannot be
            // read, nothing is reported and the device passes.
            if (freeBytesOut) *freeBytesOut = *length;
            if (*length < size) return DestinationCheck::DeviceTooSmall;
        }
    }
    return DestinationCheck::Ok;
}

}  // namespace

DestinationCheck CheckImageDestination(const std::string& path, uint64_t size, const ImageSource& source,
                                       uint64_t* freeBytesOut, platform::DiskSystem* system) {
    struct stat info {};
    const bool exists = ::stat(path.c_str(), &info) == 0;
    if (source.entry ? PathOnVolume(path, *source.entry, system) : PathOnDisk(path, source.diskNumber, system)) {
        // A block device on what is imaged is reported as the device case, not as a file location.
        if (exists && S_ISBLK(info.st_mode)) return DestinationCheck::DeviceOfImagedDisk;
        return source.entry ? DestinationCheck::OnImagedVolume : DestinationCheck::OnImagedDisk;
    }
    if (exists && S_ISBLK(info.st_mode)) return CheckDestinationDevice(path, info, size, source, freeBytesOut, system);

    std::string fileSystem;
    if (DriveFileSystem(path, fileSystem, system) == 0) {
        // Names are uppercased and matched by substring: a name containing FAT32 gets the 4 GiB
        // limit, and any other name containing FAT gets the 2 GiB limit.
        std::transform(fileSystem.begin(), fileSystem.end(), fileSystem.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        const bool fat32 = fileSystem.find("FAT32") != std::string::npos;
        // An image of exactly 4 GiB (4294967296 bytes) is one byte over kFat32FileLimit and is
        // refused.
        if (fat32 && size > kFat32FileLimit) return DestinationCheck::TooLargeForFat32;
        if (!fat32 && fileSystem.find("FAT") != std::string::npos && size > kFatFileLimit)
            return DestinationCheck::TooLargeForFat;
    }
    uint64_t freeBytes = 0;
    if (DriveFreeBytes(path, freeBytes, system) == 0) {
        // With 1 GiB free and an existing 3 GiB file at path, a 3.5 GiB image counts 4 GiB free
        // and passes; free bytes equal to the size fail.
        if (exists && S_ISREG(info.st_mode)) freeBytes += static_cast<uint64_t>(info.st_size);
        if (freeBytesOut) *freeBytesOut = freeBytes;
        if (freeBytes <= size) return DestinationCheck::NotEnoughSpace;
    }
    return DestinationCheck::Ok;
}

}  // namespace orvalis::imaging
