#pragma once
// The DVD to Video page: a DVD image or DVD folder is loaded, browsed in the folder tree and
// the file list, and converted into one video file of the chosen output type.

#include <optional>
#include <string>
#include <vector>

#include "controls/CFileTreeUI.h"
#include "media/ArchiveToolState.h"
#include "media/IsoListing.h"
#include "shell/PageHandler.h"
#include "toolkit/ComboUI.h"
#include "toolkit/ListUI.h"
#include "toolkit/TreeNodeUI.h"

namespace orvalis::reports {
class ReportStore;
}

namespace orvalis::pages {

class DvdToVideoPage : public shell::IPageHandler {
public:
    // The report store the page writes to; null: the process-wide one.
    explicit DvdToVideoPage(reports::ReportStore* reports = nullptr);

    void Bind(shell::CMainWnd& window) override;

    struct Controls {
        controls::CFileTreeUI* FileTree = nullptr;
        DuiLib::CListUI* ExtractFileList = nullptr;
        DuiLib::CControlUI* BtnLoadISO = nullptr;
        DuiLib::CControlUI* BtnLoadFolder = nullptr;
        DuiLib::CControlUI* BtnExtractISO = nullptr;
        DuiLib::CComboUI* ExComboDevice = nullptr;
    };
    const Controls& Ctl() const { return ctl_; }

    // Shows a new source: one root node named after it, then its root folder listed. Both Load
    // buttons and a DVD given from outside the window come in here.
    void LoadSource(const std::string& path);
    // The root node's text for a source: the last part of the path without its last
    // extension; empty for a file-system root.
    static std::string DisplayNameOf(const std::string& path);
    // The folder of a node below the root, as the listings name it: "/" for the root, else
    // each node's text below the root followed by "/", outermost first.
    static std::string RelativeNodePath(DuiLib::CTreeNodeUI* node);
    void FillOutputTypes();

    // The objects of the report for the current tree and list selection, and the report's
    // variant ("All" or "Partial"; none when no node is selected).
    struct Selection {
        std::vector<std::string> texts;
        std::optional<std::string> backupType;
    };
    Selection CollectSelection(bool fromTree) const;

    // The archive tool's buffer and listed flag, kept from one listing to the next.
    media::ArchiveToolState ListingState;
    // The output types of "ExComboDevice", in the combo's order.
    std::vector<std::string> OutputTypes;

private:
    bool OnLoadIso();
    bool OnLoadFolder();
    bool OnTreeItemSelect();
    bool OnItemExpand(DuiLib::TNotifyUI& msg);
    bool OnConvert(DuiLib::TNotifyUI& msg);
    // Runs the listing window over one folder of the loaded source; its close code.
    DuiLib::UINT ListFolder(DuiLib::CTreeNodeUI* node, std::vector<media::IsoEntry>& entries);
    void FillFileList(const std::vector<media::IsoEntry>& entries);
    DuiLib::CTreeNodeUI* RootNode() const;
    std::string Message(const char* key) const;
    reports::ReportStore& Reports();

    shell::CMainWnd* window_ = nullptr;
    reports::ReportStore* reports_ = nullptr;
    Controls ctl_;
};

}  // namespace orvalis::pages
