/*
 * Turns paths into project items: a file takes its own size, and a folder takes the summed size of
 * all files found by a breadth-first walk over a queue of folders still to list. ProjectItemsOf
 * calls ProjectItemOf for each path in turn and stops at the first failure.
 */
#include "media/ProjectItems.h"

#include <cerrno>
#include <deque>

#include "platform/FileSystem.h"
#include "platform/Paths.h"

namespace orvalis::media {

uint64_t WalkFolderFiles(const std::string& folder,
                         const std::function<void(const std::string& path, uint64_t size)>& onFile) {
    uint64_t total = 0;
    // Subfolders join the back of the queue, so each level is listed before the one below it.
    std::deque<std::string> queue{folder};
    while (!queue.empty()) {
        const std::string current = std::move(queue.front());
        queue.pop_front();
        for (const platform::FolderEntry& entry : platform::ListFolder(current)) {
            std::string path = platform::JoinPath(current, entry.name);
            if (entry.isFolder) {
                queue.push_back(std::move(path));
                continue;
            }
            // A file whose size cannot be read counts as 0 bytes but is still passed to onFile.
            const uint64_t size = platform::FileSize(path).value_or(0);
            total += size;
            if (onFile) onFile(path, size);
        }
    }
    return total;
}

uint64_t FolderContentSize(const std::string& folder) { return WalkFolderFiles(folder, {}); }

Result<ProjectItem> ProjectItemOf(std::string path) {
    while (path.size() > 1 && path.back() == platform::kPathSeparator) path.pop_back();
    if (path.empty() || !platform::PathExists(path)) return Result<ProjectItem>::Failure(ENOENT, path);
    ProjectItem item;
    item.isFolder = platform::IsFolder(path) ? 1 : 0;
    item.size = item.isFolder ? FolderContentSize(path) : platform::FileSize(path).value_or(0);
    item.path = std::move(path);
    return item;
}

Result<std::vector<ProjectItem>> ProjectItemsOf(const std::vector<std::string>& paths) {
    std::vector<ProjectItem> items;
    items.reserve(paths.size());
    for (const std::string& path : paths) {
        Result<ProjectItem> item = ProjectItemOf(path);
        // The items gathered so far are dropped; the failure carries the missing path's code and
        // message.
        if (!item) return Result<std::vector<ProjectItem>>::Failure(item.code(), item.message());
        items.push_back(std::move(item).value());
    }
    return items;
}

}  // namespace orvalis::media
