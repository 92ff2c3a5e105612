#pragma once
// The Byte Copy page: the disks with their volumes and free stretches in a tree-shaped list,
// and the button that images the chosen entry sector by sector into a file.

#include "controls/CDiskListUI.h"
#include "shell/PageHandler.h"
#include "toolkit/Notify.h"

namespace orvalis::pages {

class ByteCopyPage : public shell::IPageHandler {
public:
    void Bind(shell::CMainWnd& window) override;

    struct Controls {
        controls::CDiskListUI* DiskList = nullptr;
        DuiLib::CControlUI* BtnCreateDiskImg = nullptr;
    };
    const Controls& Ctl() const { return ctl_; }

private:
    // A double click on a disk row folds its volumes in or out.
    bool OnListItemDoubleClick(DuiLib::TNotifyUI& msg);

    shell::CMainWnd* window_ = nullptr;
    Controls ctl_;
};

}  // namespace orvalis::pages
