#include "media/ProjectItems.h"

#include <cerrno>

#include "platform/FileSystem.h"
#include "platform/Paths.h"

namespace orvalis::media {

uint64_t FolderContentSize(const std::string& folder) {
    uint64_t total = 0;
    for (const platform::FolderEntry& entry : platform::ListFolder(folder)) {
        const std::string path = platform::JoinPath(folder, entry.name);
        total += entry.isFolder ? FolderContentSize(path) : platform::FileSize(path).value_or(0);
    }
    return total;
}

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
        if (!item) return Result<std::vector<ProjectItem>>::Failure(item.code(), item.message());
        items.push_back(std::move(item).value());
    }
    return items;
}

}  // namespace orvalis::media
