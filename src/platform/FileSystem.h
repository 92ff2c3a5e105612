#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/LocalTime.h"
#include "platform/Result.h"

namespace orvalis::platform {

bool PathExists(const std::string& path);
bool IsFolder(const std::string& path);
bool IsRegularFile(const std::string& path);

// Creates every missing folder along the path, from the root down. True when the whole
// path exists as a folder afterwards.
bool CreateFolderPath(const std::string& path);

struct FolderEntry {
    std::string name;
    bool isFolder = false;
};

// The entries of a folder, in no particular order, without "." and "..", and without names
// that begin with "." (the hidden files of this platform). Nothing when it cannot be read.
std::optional<std::vector<FolderEntry>> ReadFolder(const std::string& folder);
// The same, empty when the folder cannot be read.
std::vector<FolderEntry> ListFolder(const std::string& folder);

// The size in bytes of a file; nothing when it cannot be read.
std::optional<uint64_t> FileSize(const std::string& path);

// The last-write time of a file or folder as local time.
std::optional<LocalTime> LastWriteTime(const std::string& path);

// Copies a file, replacing the destination once the copy is whole (a failed copy leaves it as
// it was). Returns 0 or the OS error.
int CopyFileReplacing(const std::string& from, const std::string& to);

// Deletes a file (not a folder). True when it is gone.
bool DeleteFile(const std::string& path);

// Reads a whole file; nothing when it cannot be opened or read.
std::optional<std::string> ReadWholeFile(const std::string& path);

// Writes a whole file through a temporary file beside it and a rename, so that a reader
// never sees half a file. An existing file that we may not write is left alone. Returns 0
// or the OS error.
int WriteWholeFile(const std::string& path, const std::string& bytes);

// True when path names fileOrFolder itself (by any of its names: a link, a hard link, a bind
// mount) or anything below it, when fileOrFolder is a folder. path need not exist yet; its
// nearest existing folder decides. Writing such a path would change what fileOrFolder holds.
bool PathLiesWithin(const std::string& path, const std::string& fileOrFolder);

// The nearest existing folder or file at or above path (the path itself when it exists);
// empty when nothing along it exists.
std::string NearestExistingPath(const std::string& path);

// The space of the file system that holds path, in bytes.
struct FileSystemSpace {
    uint64_t total = 0;
    uint64_t free = 0;       // free blocks, the reserved ones included
    uint64_t available = 0;  // what a user other than root may still write
};
// The space of the file system holding path, or of its nearest existing folder when path
// does not exist yet (an output about to be written); the OS error when it cannot be asked.
Result<FileSystemSpace> SpaceOf(const std::string& path);

}  // namespace orvalis::platform
