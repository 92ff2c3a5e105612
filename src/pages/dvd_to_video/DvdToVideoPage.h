#pragma once
// The DVD to Video page: a DVD image or DVD folder is loaded, browsed in the folder tree and
// the file list, and converted into one video file of the chosen output type.

#include <string>
#include <vector>

#include "controls/CFileTreeUI.h"
#include "media/ArchiveToolState.h"
#include "shell/PageHandler.h"
#include "toolkit/ComboUI.h"
#include "toolkit/ListUI.h"

namespace orvalis::pages {

class DvdToVideoPage : public shell::IPageHandler {
public:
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

    // The archive tool's buffer and listed flag, kept from one listing to the next.
    media::ArchiveToolState ListingState;
    // The output types of "ExComboDevice", in the combo's order.
    std::vector<std::string> OutputTypes;

private:
    shell::CMainWnd* window_ = nullptr;
    Controls ctl_;
};

}  // namespace orvalis::pages
