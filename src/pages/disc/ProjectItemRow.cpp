/*
 * Builds one file-list row from a project item: the constructor fills the five columns from the
 * item's path, size and folder flag, using static helpers that split the path at its last '/'.
 */
#include "pages/disc/ProjectItemRow.h"

#include <cstdio>

#include "platform/FileSystem.h"
#include "reports/FormatSize.h"
#include "toolkit/Host.h"

namespace orvalis::pages {

using namespace DuiLib;

namespace {

constexpr UINT kNameStyle = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS;
constexpr int kRowHeight = 24;

}  // namespace

ProjectItemRow::ProjectItemRow(media::ProjectItem item) : item_(std::move(item)) {
    SetFixedHeight(kRowHeight);
    SetText(0, NameColumn(item_.path));
    SetText(1, FolderColumn(item_.path));
    // The size is cast to int64_t because that is the type FormatSize takes.
    SetText(2, reports::FormatSize(static_cast<int64_t>(item_.size)));
    SetText(3, TypeColumn(item_));
    SetText(4, TimeColumn(item_.path));
    SetTextStyle(0, kNameStyle);
    SetTextStyle(1, kNameStyle);
    SetUserData(item_.path);
    // Without a host the row simply has no icon.
    if (IHost* host = GetHost()) SetIcon(host->SmallFileIcon(item_.path, item_.isFolder != 0));
}

std::string ProjectItemRow::NameColumn(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string ProjectItemRow::FolderColumn(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    // The trailing slash is kept, so "/a/b.mp4" gives "/a/" here and "b.mp4" as the name; a path
    // with no slash is returned whole.
    return slash == std::string::npos ? path : path.substr(0, slash + 1);
}

std::string ProjectItemRow::TypeColumn(const media::ProjectItem& item) {
    if (item.isFolder) return "Folder";
    const std::string name = NameColumn(item.path);
    const size_t dot = name.find_last_of('.');
    // Only the last extension is taken, dot included: "x.tar.gz" gives ".gz", and a name with no
    // dot gives an empty type.
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

std::string ProjectItemRow::TimeColumn(const std::string& path) {
    const auto t = platform::LastWriteTime(path);
    // An unreadable write time leaves the column empty.
    if (!t) return {};
    char text[48];
    // The date parts are not padded, while hours, minutes and seconds always have two digits.
    std::snprintf(text, sizeof text, "%d-%d-%d %02d:%02d:%02d", t->year, t->month, t->day, t->hour, t->minute,
                  t->second);
    return text;
}

}  // namespace orvalis::pages
