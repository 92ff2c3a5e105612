#include "pages/byte_copy/ByteCopyPage.h"

#include "controls/CListImageTextNodeUI.h"
#include "shell/CMainWnd.h"

namespace orvalis::pages {

using namespace DuiLib;

void ByteCopyPage::Bind(shell::CMainWnd& window) {
    window_ = &window;
    ctl_.DiskList = window.FindPageControl<controls::CDiskListUI>("DiskList");
    ctl_.BtnCreateDiskImg = window.FindPageControl("BtnCreateDiskImg");
    window.AddWindowNotify(DUI_MSGTYPE_LISTITEMDBCLICK, [this](TNotifyUI& msg) { return OnListItemDoubleClick(msg); });
}

bool ByteCopyPage::OnListItemDoubleClick(TNotifyUI& msg) {
    if (!msg.pSender || !ctl_.DiskList) return false;
    auto* row = static_cast<controls::CListImageTextNodeUI*>(msg.pSender->GetInterface("ListImageTextNodeUI"));
    if (!row || ctl_.DiskList->GetItemIndex(row) < 0) return false;
    controls::CListExUI::Node* node = row->GetNode();
    if (node && !node->children.empty()) ctl_.DiskList->SetChildVisible(node, !node->expanded);
    return true;
}

}  // namespace orvalis::pages
