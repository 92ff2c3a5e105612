/*
 * Builds one handler for each page and passes its ownership to the main window through
 * AddPageHandler; the order of these calls is the binding order the header gives.
 */
#include "pages/Pages.h"

#include <memory>

#include "pages/byte_copy/ByteCopyPage.h"
#include "pages/disc/DiscPage.h"
#include "pages/dvd_to_video/DvdToVideoPage.h"
#include "pages/reports/ReportPage.h"
#include "shell/CMainWnd.h"

namespace orvalis::pages {

void AddPages(shell::CMainWnd& window) {
    window.AddPageHandler(std::make_unique<DiscPage>());
    window.AddPageHandler(std::make_unique<DvdToVideoPage>());
    window.AddPageHandler(std::make_unique<ByteCopyPage>());
    window.AddPageHandler(std::make_unique<ReportPage>());
}

}  // namespace orvalis::pages
