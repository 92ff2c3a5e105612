#pragma once
// The Reports page: the reports of earlier jobs, newest first, opened with a double click,
// exported to a folder or emptied.

#include "shell/PageHandler.h"
#include "toolkit/ListUI.h"

namespace orvalis::pages {

class ReportPage : public shell::IPageHandler {
public:
    void Bind(shell::CMainWnd& window) override;

    struct Controls {
        DuiLib::CListUI* ReportList = nullptr;
        DuiLib::CControlUI* BtnEmptyReport = nullptr;
        DuiLib::CControlUI* BtnExportReport = nullptr;
    };
    const Controls& Ctl() const { return ctl_; }

private:
    shell::CMainWnd* window_ = nullptr;
    Controls ctl_;
};

}  // namespace orvalis::pages
