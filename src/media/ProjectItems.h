#pragma once
// Turning paths into project items: what the Add buttons of the disc page and the command
// line's disc jobs both do with the files and folders they are given.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "media/DiscProject.h"
#include "platform/Result.h"

namespace orvalis::media {

// Walks a folder breadth first, a folder's files and subfolders before the subfolders'
// content, and calls onFile (when given) with every file's path and size. Names that begin
// with "." are left out; a folder that cannot be read counts as empty. Returns the bytes of
// all files found.
uint64_t WalkFolderFiles(const std::string& folder,
                         const std::function<void(const std::string& path, uint64_t size)>& onFile);

// The bytes of every file below a folder, however deep.
uint64_t FolderContentSize(const std::string& folder);

// The item of one path: a folder with the size of its content, or a file with its size.
// Trailing separators are dropped, so that the item's name is the folder's own. Fails with
// ENOENT (the path as the message) when nothing is there.
Result<ProjectItem> ProjectItemOf(std::string path);

// The items of the paths, in the order given; fails at the first path that is not there.
Result<std::vector<ProjectItem>> ProjectItemsOf(const std::vector<std::string>& paths);

}  // namespace orvalis::media
