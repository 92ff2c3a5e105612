#pragma once
// One row of the disc page's file list: name, folder, size, type and time of a project item,
// with the host's small icon of the path. The row owns its copy of the item, so the item
// goes when the row goes.

#include <string>

#include "media/DiscProject.h"
#include "toolkit/ListImageTextElementUI.h"

namespace orvalis::pages {

class ProjectItemRow : public DuiLib::CListImageTextElementUI {
public:
    explicit ProjectItemRow(media::ProjectItem item);
    const media::ProjectItem& Item() const { return item_; }

    // The texts of the five columns.
    static std::string NameColumn(const std::string& path);
    static std::string FolderColumn(const std::string& path);
    static std::string TypeColumn(const media::ProjectItem& item);
    static std::string TimeColumn(const std::string& path);

private:
    media::ProjectItem item_;
};

}  // namespace orvalis::pages
