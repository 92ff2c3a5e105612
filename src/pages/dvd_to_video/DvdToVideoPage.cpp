#include "pages/dvd_to_video/DvdToVideoPage.h"

#include "shell/CMainWnd.h"

namespace orvalis::pages {

using namespace DuiLib;

void DvdToVideoPage::Bind(shell::CMainWnd& window) {
    window_ = &window;
    ctl_.FileTree = window.FindPageControl<controls::CFileTreeUI>("FileTree");
    ctl_.ExtractFileList = window.FindPageControl<CListUI>("ExtractFileList");
    ctl_.BtnLoadISO = window.FindPageControl("BtnLoadISO");
    ctl_.BtnLoadFolder = window.FindPageControl("BtnLoadFolder");
    ctl_.BtnExtractISO = window.FindPageControl("BtnExtractISO");
    ctl_.ExComboDevice = window.FindPageControl<CComboUI>("ExComboDevice");
}

}  // namespace orvalis::pages
