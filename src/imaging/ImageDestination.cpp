#include "imaging/ImageDestination.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>

#include "imaging/DiskQueries.h"

namespace orvalis::imaging {

DestinationCheck CheckImageDestination(const std::string& path, uint64_t size, const ImageSource& source,
                                       uint64_t* freeBytesOut, platform::DiskSystem* system) {
    if (source.entry ? PathOnVolume(path, *source.entry, system) : PathOnDisk(path, source.diskNumber, system)) {
        return source.entry ? DestinationCheck::OnImagedVolume : DestinationCheck::OnImagedDisk;
    }
    struct stat info {};
    const bool exists = ::stat(path.c_str(), &info) == 0;
    if (exists && S_ISBLK(info.st_mode)) return DestinationCheck::Ok;

    std::string fileSystem;
    if (DriveFileSystem(path, fileSystem, system) == 0) {
        std::transform(fileSystem.begin(), fileSystem.end(), fileSystem.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        const bool fat32 = fileSystem.find("FAT32") != std::string::npos;
        if (fat32 && size > kFat32FileLimit) return DestinationCheck::TooLargeForFat32;
        if (!fat32 && fileSystem.find("FAT") != std::string::npos && size > kFatFileLimit)
            return DestinationCheck::TooLargeForFat;
    }
    uint64_t freeBytes = 0;
    if (DriveFreeBytes(path, freeBytes, system) == 0) {
        if (exists && S_ISREG(info.st_mode)) freeBytes += static_cast<uint64_t>(info.st_size);
        if (freeBytesOut) *freeBytesOut = freeBytes;
        if (freeBytes <= size) return DestinationCheck::NotEnoughSpace;
    }
    return DestinationCheck::Ok;
}

}  // namespace orvalis::imaging
