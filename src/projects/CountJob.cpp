/*
 * Puts chosen paths into a disc project and reports each file counted to a CountSink.
 * AddProjectItem points the project's count callback at the sink before measuring, so
 * MeasureFolder's walk reaches the same sink that RunCountJob was given. RunCountJob then adds the
 * items one by one and turns their results into the window's close code.
 */
#include "projects/CountJob.h"

#include <algorithm>

#include "media/ProjectItems.h"

namespace orvalis::projects {

namespace {

// A null context, as when no sink is given, counts as a plain success.
int32_t ReportToSink(void* context, const media::ProjectItem& file) {
    auto* sink = static_cast<CountSink*>(context);
    return sink ? sink->UpdateCountProgress(file) : kOk;
}

}  // namespace

ResultCode AddProjectItem(media::DiscProject& project, media::ProjectItem& item, CountSink* sink) {
    // Set on every add, so the walk below reports to this call's sink, not to an earlier one's.
    project.CountCallbackFn = &ReportToSink;
    project.CountContext = sink;
    const bool present = std::any_of(project.Items.begin(), project.Items.end(),
                                     [&](const media::ProjectItem& p) { return p.path == item.path; });
    // Checked before anything is measured or reported, so a duplicate costs no walk.
    if (present) return kItemAlreadyInProject;
    ResultCode result = kOk;
    // A folder's measured size replaces whatever size the item carried.
    if (item.isFolder) item.size = MeasureFolder(item.path, project);
    else result = ReportToSink(sink, item);
    project.Items.push_back(item);
    return result;
}

ResultCode RemoveProjectItem(media::DiscProject& project, const media::ProjectItem& item) {
    auto it = std::find_if(project.Items.begin(), project.Items.end(),
                           [&](const media::ProjectItem& p) { return p.path == item.path; });
    // Only the first match is erased; a path that is not there still answers kOk.
    if (it != project.Items.end()) project.Items.erase(it);
    return kOk;
}

uint64_t MeasureFolder(const std::string& folder, media::DiscProject& project) {
    return media::WalkFolderFiles(folder, [&](const std::string& path, uint64_t size) {
        if (!project.CountCallbackFn) return;
        media::ProjectItem file;
        file.path = path;
        file.size = size;
        // The answer is not needed here: after a cancel the walk goes on, so that the
        // folder's size is whole.
        project.CountCallbackFn(project.CountContext, file);
    });
}

CountOutcome RunCountJob(media::DiscProject& project, std::vector<media::ProjectItem>& items, CountSink* sink) {
    CountOutcome outcome;
    bool duplicate = false;
    bool cancelled = false;
    if (sink) sink->ItemsCounted(0, items.size());
    for (media::ProjectItem& item : items) {
        const ResultCode result = AddProjectItem(project, item, sink);
        // The item's flag is pushed after this call, so for three items the sink hears 0/3 first,
        // then 1/3, 2/3 and 3/3.
        if (sink) sink->ItemsCounted(outcome.added.size() + 1, items.size());
        // A cancelled item was still added, so it counts as true; only duplicates are false.
        outcome.added.push_back(result != kItemAlreadyInProject);
        duplicate = duplicate || result == kItemAlreadyInProject;
        cancelled = cancelled || result == kJobCancelled;
    }
    // A duplicate outranks a cancel: when both were seen the code is 3.
    outcome.closeCode = duplicate ? kCountCloseDuplicate : cancelled ? kCountCloseCancelled : kCountCloseDone;
    return outcome;
}

}  // namespace orvalis::projects
