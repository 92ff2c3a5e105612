#pragma once
// Adding paths to the disc project: each new item goes into the project, folders are
// measured by walking them, and every file counted is reported to the count window.

#include <cstdint>
#include <string>
#include <vector>

#include "media/DiscProject.h"
#include "platform/Result.h"

namespace orvalis::projects {

// AddProjectItem's answer for a path that the project already holds.
inline constexpr ResultCode kItemAlreadyInProject = 1;

// The codes the count window closes with.
inline constexpr int kCountCloseDone = 1;
inline constexpr int kCountCloseCancelled = 2;
inline constexpr int kCountCloseDuplicate = 3;  // a path was in the project already

// Who hears about every file counted (the count window): it adds the file's size to its
// total and shows the path. 0, or kJobCancelled after a confirmed cancel.
class CountSink {
public:
    virtual ~CountSink() = default;
    virtual ResultCode UpdateCountProgress(const media::ProjectItem& item) = 0;
    // How many of the chosen items are added so far, of how many; told before the first and
    // after each one, for the estimate of the time left.
    virtual void ItemsCounted(size_t /*done*/, size_t /*total*/) {}
};

// Adds a copy of the item to the project unless an item with exactly this path is there
// (kItemAlreadyInProject, nothing added). A folder is measured first (its size becomes the
// item's); a file is reported to the sink. The item is added also when the sink answered
// kJobCancelled, which is then the result.
ResultCode AddProjectItem(media::DiscProject& project, media::ProjectItem& item, CountSink* sink);

// Removes the first project item whose path equals the item's (case-sensitive); nothing
// when there is none. Returns 0.
ResultCode RemoveProjectItem(media::DiscProject& project, const media::ProjectItem& item);

// The bytes of every file below the folder, breadth first, names beginning with "." left
// out, unreadable folders counted as empty; every file goes to the project's count
// callback. A cancel does not stop the walk: the size is always complete.
uint64_t MeasureFolder(const std::string& folder, media::DiscProject& project);

struct CountOutcome {
    int closeCode = kCountCloseDone;
    std::vector<bool> added;  // per item: whether this count put it into the project
};

// Adds the items in order and tells which of them went in. The close code is 3 when any
// path was in the project already, else 2 after a cancel, else 1.
CountOutcome RunCountJob(media::DiscProject& project, std::vector<media::ProjectItem>& items, CountSink* sink);

}  // namespace orvalis::projects
