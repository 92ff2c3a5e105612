#pragma once
// The Reports page: the reports of earlier jobs, newest first, opened with a double click,
// exported to a folder or emptied.

#include <string>

#include "shell/PageHandler.h"
#include "toolkit/ListUI.h"
#include "toolkit/Notify.h"

namespace orvalis::reports {
class ReportStore;
}

namespace orvalis::pages {

class ReportPage : public shell::IPageHandler {
public:
    // The store whose reports the page shows; the process-wide one when null.
    explicit ReportPage(reports::ReportStore* store = nullptr);

    void Bind(shell::CMainWnd& window) override;

    // Rebuilds the list from the store: file name and last-write time of each report.
    void FillReportList();
    // "BtnEmptyReport": deletes every report once the user has said yes.
    bool OnEmptyReports(DuiLib::TNotifyUI& msg);
    // "BtnExportReport": copies the selected report into a folder the user picks.
    bool OnExportReport(DuiLib::TNotifyUI& msg);

    struct Controls {
        DuiLib::CListUI* ReportList = nullptr;
        DuiLib::CControlUI* BtnEmptyReport = nullptr;
        DuiLib::CControlUI* BtnExportReport = nullptr;
    };
    const Controls& Ctl() const { return ctl_; }

private:
    // A double click on a report row opens the report.
    bool OnListItemDoubleClick(DuiLib::TNotifyUI& msg);
    reports::ReportStore& Store() const;
    std::string Message(const std::string& key) const;
    DuiLib::HWND Owner() const;

    shell::CMainWnd* window_ = nullptr;
    reports::ReportStore* store_ = nullptr;
    Controls ctl_;
};

}  // namespace orvalis::pages
