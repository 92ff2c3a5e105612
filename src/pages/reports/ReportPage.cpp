#include "pages/reports/ReportPage.h"

#include "shell/CMainWnd.h"

namespace orvalis::pages {

using namespace DuiLib;

void ReportPage::Bind(shell::CMainWnd& window) {
    window_ = &window;
    ctl_.ReportList = window.FindPageControl<CListUI>("ReportList");
    ctl_.BtnEmptyReport = window.FindPageControl("BtnEmptyReport");
    ctl_.BtnExportReport = window.FindPageControl("BtnExportReport");
}

}  // namespace orvalis::pages
