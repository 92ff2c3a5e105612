/*
 * Base for modal pop-up windows made from a layout. CreatePopUp creates the window at the caller's
 * size, centred. RunModal then runs it, and Delete frees an instance made with new. Subclasses
 * hook OnWindowReady and OnClick.
 */
#include "shell/CPopUpWnd.h"

#include "shell/ShellLanguage.h"

namespace orvalis::shell {

using namespace DuiLib;

CPopUpWnd::CPopUpWnd() = default;
CPopUpWnd::CPopUpWnd(std::string layoutFile) : m_layoutFile(std::move(layoutFile)) {}
CPopUpWnd::~CPopUpWnd() = default;

void CPopUpWnd::OnFinalMessage(HWND hwnd) { WindowImplBase::OnFinalMessage(hwnd); }

void CPopUpWnd::Notify(TNotifyUI& msg) {
    if (msg.sType == DUI_MSGTYPE_WINDOWINIT) {
        OnWindowReady(msg);
        return;
    }
    if (msg.sType == DUI_MSGTYPE_CLICK) {
        OnClick(msg);
        return;
    }
    WindowImplBase::Notify(msg);
}

// Enter is swallowed and Escape cancels. Every other message is left unhandled and is not passed
// to the base handler.
LRESULT CPopUpWnd::MessageHandler(UINT uMsg, WPARAM wParam, LPARAM, bool& bHandled) {
    if (uMsg == WM_KEYDOWN) {
        if (wParam == static_cast<WPARAM>(VK_RETURN)) {
            bHandled = true;
            return 1;
        }
        if (wParam == static_cast<WPARAM>(VK_ESCAPE)) {
            Close(kBoxCancel);
            bHandled = true;
            return 1;
        }
    }
    bHandled = false;
    return 0;
}

bool CPopUpWnd::CreatePopUp(HWND owner, int width, int height) {
    // The owner is kept in m_owner before creation.
    m_owner = owner;
    if (!Create(owner, "", kPopUpStyle, kPopUpExStyle, 0, 0, width, height)) return false;
    NameCloseButton(m_pm);
    // The layout may name a size of its own; the caller's wins.
    SetWindowRect({0, 0, width, height});
    CenterWindow();
    return true;
}

// Returns the value passed to Close: kBoxOk, kBoxCancel or whatever a subclass closes with.
UINT CPopUpWnd::RunModal() { return ShowModal(); }

void CPopUpWnd::Delete() { delete this; }

// Empty by default, so a pop-up without an override fills nothing when its window is ready.
void CPopUpWnd::OnWindowReady(TNotifyUI&) {}

void CPopUpWnd::ApplyTexts(const std::string& sectionName) {
    ApplyWindowTexts(m_pm, sectionName, DisabledControls::SetDirectly);
}

void CPopUpWnd::OnClick(TNotifyUI& msg) {
    if (!msg.pSender) return;
    const std::string& name = msg.pSender->GetName();
    // The close, cancel and OK buttons give the same results as in CMessageBox.
    if (name == "closebtn" || name == "cancelbtn") Close(kBoxCancel);
    else if (name == "okbtn") Close(kBoxOk);
}

LRESULT CPopUpWnd::OnNcHitTest(UINT, WPARAM, LPARAM lParam, bool& bHandled) {
    bHandled = true;
    // The hit test is delegated to CaptionHitTest, with the listed control classes passed to it.
    return CaptionHitTest(PointFromLParam(lParam), {"ButtonUI", "OptionUI", "TextUI", "FadeButtonUI"});
}

}  // namespace orvalis::shell
