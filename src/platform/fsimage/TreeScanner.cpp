/*
 * Walks a folder on disk depth-first and mirrors it into a DirectoryItem. Scan checks the starting
 * folder, then a Walker lists each folder, sorts its names, and adds subfolders (recursing into
 * them) and regular files. Files are recorded by name, size, time and a shared copy of their
 * folder's path, not as open streams. The Walker keeps the folders on the current path to break
 * loops and keeps the path of the latest failure, which Scan hands back.
 */
#include "platform/fsimage/TreeScanner.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "platform/UniqueFd.h"
#include "platform/fsimage/DirectoryItem.h"
#include "platform/fsimage/FsiResults.h"

namespace orvalis::fsimage {

namespace {

using FileId = std::pair<dev_t, ino_t>;

class Walker {
public:
    // Only folders on the current path count, because the id is erased after the walk. A folder
    // reached twice through side links is copied twice, while a link back up the tree leaves its
    // folder empty, since the caller has already added it.
    ResultCode Walk(const std::string& path, const struct stat& self, DirectoryItem& into) {
        FileId id{self.st_dev, self.st_ino};
        if (!ancestors_.insert(id).second) return kOk;  // a loop: the folder is already above
        ResultCode rc = WalkFolder(path, into);
        ancestors_.erase(id);
        return rc;
    }

private:
    ResultCode WalkFolder(const std::string& path, DirectoryItem& into) {
        DIR* dir = ::opendir(path.c_str());
        if (!dir) return Failed(kFsiDirectoryReadFailure, path);
        std::vector<std::string> names;
        // readdir returns null both at the end and on error; clearing errno first lets the two be
        // told apart.
        errno = 0;
        while (dirent* entry = ::readdir(dir)) {
            std::string name = entry->d_name;
            if (name != "." && name != "..") names.push_back(std::move(name));
        }
        bool listed = errno == 0;
        ::closedir(dir);
        if (!listed) return Failed(kFsiDirectoryReadFailure, path);
        // In name order, every file goes to the end of its folder's list.
        std::sort(names.begin(), names.end());
        // Every file of the folder refers to this one copy of the folder's path.
        const auto folder = std::make_shared<const std::string>(path);

        for (const std::string& name : names) {
            // Avoids a double slash when walking from the root.
            std::string child = path == "/" ? "/" + name : path + "/" + name;
            struct stat st {};
            // stat follows links, so a link is taken as its target; a link that leads nowhere
            // fails the whole scan.
            if (::stat(child.c_str(), &st) != 0) return Failed(kFsiDataStreamCreateFailure, child);
            if (S_ISDIR(st.st_mode)) {
                ResultCode rc = into.AddDirectory(name);
                if (rc != kOk) return rc;
                DirectoryItem* sub = into.FindDirectory(name);
                sub->SetModificationTime(static_cast<int64_t>(st.st_mtime));
                if (ResultCode w = Walk(child, st, *sub); w != kOk) return w;
            } else if (S_ISREG(st.st_mode)) {
                // The file is opened only to show that it can be read now; the image reads it
                // later through its folder and name.
                platform::UniqueFd probe(::open(child.c_str(), O_RDONLY | O_CLOEXEC));
                if (!probe) return Failed(kFsiDataStreamCreateFailure, child);
                ResultCode rc = into.AddFolderFile(name, folder, static_cast<uint64_t>(st.st_size),
                                                   static_cast<int64_t>(st.st_mtime));
                if (rc != kOk) return rc;
            }
            // Pipes, sockets and devices have no bytes to record.
        }
        return kOk;
    }

public:
    std::string failedPath;

private:
    ResultCode Failed(ResultCode code, const std::string& path) {
        failedPath = path;
        return code;
    }

    std::set<FileId> ancestors_;
};

}  // namespace

ResultCode TreeScanner::Scan(const std::string& folder, DirectoryItem& into, std::string* failedPath) {
    struct stat st {};
    // Set first so that the early returns report the starting folder; cleared on success.
    if (failedPath) *failedPath = folder;
    if (::stat(folder.c_str(), &st) != 0) return kPathNotFound;
    if (!S_ISDIR(st.st_mode)) return kNotAFolder;
    Walker walker;
    const ResultCode rc = walker.Walk(folder, st, into);
    if (failedPath) *failedPath = rc == kOk ? std::string() : walker.failedPath;
    return rc;
}

}  // namespace orvalis::fsimage
