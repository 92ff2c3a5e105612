/*
 * Linux versions of the file helpers: stat-based tests, folder creation and listing, whole-file
 * reading, copying, deleting, and checks of containment and free space. Copies and whole-file
 * writes go through ReplaceFileOnCommit, so a destination changes only at Commit, and WriteAll
 * feeds both. NearestExistingPath lets PathLiesWithin and SpaceOf judge a path that does not exist
 * yet by its closest existing ancestor.
 */
#include "platform/FileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/Paths.h"
#include "platform/ReplaceFileOnCommit.h"
#include "platform/UniqueFd.h"

namespace orvalis::platform {

bool PathExists(const std::string& path) {
    struct stat st{};
    return !path.empty() && stat(path.c_str(), &st) == 0;
}

bool IsFolder(const std::string& path) {
    struct stat st{};
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsRegularFile(const std::string& path) {
    struct stat st{};
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool CreateFolderPath(const std::string& path) {
    if (path.empty()) return false;
    // Each prefix that ends before a separator (after the first character), and finally the
    // whole path, must be a folder; the missing ones are made in turn.
    for (size_t i = 1; i <= path.size(); ++i) {
        // Only prefixes ending just before a separator, plus the whole path, are tried: "/a/b"
        // checks "/a" (i=2), then "/a/b" (i=4). Because i starts at 1, a lone root "/" is never
        // made.
        if (i < path.size() && path[i] != kPathSeparator) continue;
        std::string prefix = path.substr(0, i);
        if (IsFolder(prefix)) continue;
        // EEXIST on a folder means something else made it after the IsFolder check, so the loop
        // goes on. EEXIST on a file fails.
        if (mkdir(prefix.c_str(), 0755) != 0 && !(errno == EEXIST && IsFolder(prefix))) {
            return false;
        }
    }
    return IsFolder(path);
}

std::vector<FolderEntry> ListFolder(const std::string& folder) {
    return ReadFolder(folder).value_or(std::vector<FolderEntry>{});
}

std::optional<std::vector<FolderEntry>> ReadFolder(const std::string& folder) {
    std::vector<FolderEntry> entries;
    DIR* dir = opendir(folder.c_str());
    if (!dir) return std::nullopt;
    while (dirent* e = readdir(dir)) {
        // One test drops ".", ".." and every hidden name.
        if (e->d_name[0] == '.') continue;
        FolderEntry entry;
        entry.name = e->d_name;
        if (e->d_type == DT_DIR) {
            entry.isFolder = true;
        } else if (e->d_type == DT_UNKNOWN || e->d_type == DT_LNK) {
            entry.isFolder = IsFolder(JoinPath(folder, entry.name));
        }
        entries.push_back(std::move(entry));
    }
    closedir(dir);
    return entries;
}

std::optional<uint64_t> FileSize(const std::string& path) {
    struct stat st{};
    if (stat(path.c_str(), &st) != 0) return std::nullopt;
    // stat follows links, so a link reports the size of its target.
    return static_cast<uint64_t>(st.st_size);
}

std::optional<LocalTime> LastWriteTime(const std::string& path) {
    struct stat st{};
    if (stat(path.c_str(), &st) != 0) return std::nullopt;
    return ToLocalTime(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
}

static int WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        // write may take fewer bytes than asked, so the rest is sent in turn. EINTR retries, and
        // any other failure returns its errno. Zero bytes returns 0 at once.
        ssize_t n = write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return 0;
}

int CopyFileReplacing(const std::string& from, const std::string& to) {
    UniqueFd in(open(from.c_str(), O_RDONLY | O_CLOEXEC));
    if (!in) return errno;
    struct stat st{};
    if (fstat(in.get(), &st) != 0) return errno;
    // Copying a file onto itself (the same path, or another name of it) would empty it
    // before it is read.
    struct stat target{};
    // Two names for one file share device and inode, for example a hard link or a symlink. A
    // destination that does not exist fails stat, and the copy proceeds.
    if (stat(to.c_str(), &target) == 0 && target.st_dev == st.st_dev && target.st_ino == st.st_ino) {
        return EINVAL;
    }
    // The copy replaces the destination only once it is whole.
    Result<ReplaceFileOnCommit> out = ReplaceFileOnCommit::Open(to, st.st_mode & 07777);
    if (!out) return out.code();
    char buffer[1 << 16];
    for (;;) {
        ssize_t n = read(in.get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) break;
        // Each early return leaves out uncommitted, so its destructor removes the temporary file.
        if (int err = WriteAll(out->fd(), buffer, static_cast<size_t>(n))) return err;
    }
    return out->Commit();
}

bool DeleteFile(const std::string& path) {
    if (IsFolder(path)) return false;
    // A file that is already gone (ENOENT) counts as deleted. A folder is refused before unlink.
    return unlink(path.c_str()) == 0 || errno == ENOENT;
}

std::optional<std::string> ReadWholeFile(const std::string& path) {
    UniqueFd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd) return std::nullopt;
    struct stat st{};
    // A folder opens read-only but cannot be read as bytes, so it is refused here.
    if (fstat(fd.get(), &st) != 0 || S_ISDIR(st.st_mode)) return std::nullopt;
    std::string bytes;
    // The size only sizes the buffer; the loop reads until end of file whatever the file holds
    // then.
    if (st.st_size > 0) bytes.reserve(static_cast<size_t>(st.st_size));
    char buffer[1 << 16];
    for (;;) {
        ssize_t n = read(fd.get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        if (n == 0) break;
        bytes.append(buffer, static_cast<size_t>(n));
    }
    return bytes;
}

int WriteWholeFile(const std::string& path, const std::string& bytes) {
    Result<ReplaceFileOnCommit> file = ReplaceFileOnCommit::Open(path);
    if (!file) return file.code();
    if (int err = WriteAll(file->fd(), bytes.data(), bytes.size())) return err;
    return file->Commit();
}

std::string NearestExistingPath(const std::string& path) {
    std::string current = path;
    while (!current.empty()) {
        struct stat info {};
        if (::stat(current.c_str(), &info) == 0) return current;
        size_t slash = current.find_last_of('/');
        // A relative name with no separator falls back to the current folder, for example
        // "new.iso" gives "." when it exists.
        if (slash == std::string::npos) return PathExists(".") ? "." : std::string{};
        // "/missing/x" trims to "/missing" and then "/" here. "out/x/y.iso" with only "out"
        // present trims twice and returns "out".
        if (slash == 0) return "/";
        current.resize(slash);
    }
    // Reached only for an empty path.
    return {};
}

bool PathLiesWithin(const std::string& path, const std::string& fileOrFolder) {
    struct stat source {};
    if (path.empty() || ::stat(fileOrFolder.c_str(), &source) != 0) return false;
    auto same = [&](const std::string& candidate) {
        struct stat info {};
        return ::stat(candidate.c_str(), &info) == 0 && info.st_dev == source.st_dev && info.st_ino == source.st_ino;
    };
    if (same(path)) return true;
    // A non-folder can only be reached by path itself, which was tested just above.
    if (!S_ISDIR(source.st_mode)) return false;
    // Up from the folder that would hold path, by the names the file system resolves.
    const std::string existing = NearestExistingPath(path);
    if (existing.empty()) return false;
    // realpath resolves links and "..", so the walk climbs the real folders. Each step compares
    // device and inode, which also catches another name of fileOrFolder.
    char* resolved = ::realpath(existing.c_str(), nullptr);
    if (!resolved) return false;
    std::string folder = resolved;
    std::free(resolved);
    for (;;) {
        if (same(folder)) return true;
        if (folder == "/") return false;
        const size_t slash = folder.find_last_of('/');
        // "/a/b" becomes "/a", then "/"; the npos branch also ends at the root.
        folder = slash == 0 || slash == std::string::npos ? "/" : folder.substr(0, slash);
    }
}

Result<FileSystemSpace> SpaceOf(const std::string& path) {
    const std::string existing = NearestExistingPath(path);
    // Nothing along the path exists, so there is no file system to ask.
    if (existing.empty()) return Result<FileSystemSpace>::Failure(ENOENT);
    struct statvfs info {};
    if (::statvfs(existing.c_str(), &info) != 0) return Result<FileSystemSpace>::Failure(errno);
    // The block counts are in f_frsize units: for example 1000 blocks of 4096 bytes is 4096000
    // bytes.
    const uint64_t unit = info.f_frsize;
    return FileSystemSpace{info.f_blocks * unit, info.f_bfree * unit, info.f_bavail * unit};
}

}  // namespace orvalis::platform
