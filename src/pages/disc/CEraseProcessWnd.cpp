/*
 * Runs a quick erase of one recorder's disc behind a modal window. OnWindowReady sets the title
 * and stage texts, hides the buttons and the progress controls, and starts a detached worker. The
 * worker calls disc::QuickErase with the recorder id, stores its code in Result and posts WM_CLOSE
 * with 1.
 */
#include "pages/disc/CEraseProcessWnd.h"

#include <thread>

#include "disc/MediaChecks.h"
#include "shell/ShellLanguage.h"
#include "toolkit/MessageQueue.h"

namespace orvalis::pages {

using namespace DuiLib;

CEraseProcessWnd::CEraseProcessWnd(std::string uniqueId) : uniqueId_(std::move(uniqueId)) {}

std::string CEraseProcessWnd::GetSkinFile() {
    return shell::GuardWindowCall("CEraseProcessWnd::GetSkinFile",
                                  [] { return std::string("xml/BurnISOProcessWnd.xml"); });
}

LRESULT CEraseProcessWnd::MessageHandler(UINT, WPARAM, LPARAM, bool& bHandled) {
    bHandled = false;
    return 0;
}

void CEraseProcessWnd::OnWindowReady(TNotifyUI&) {
    const localization::LanguageSection& messages = shell::Catalogue().GetLanguageSection("Messages");
    // A key missing from the section gives an empty text, and find is used so that no entry is
    // added to the section.
    auto text = [&](const char* key) {
        auto it = messages.find(key);
        return it == messages.end() ? std::string() : it->second;
    };
    if (CControlUI* title = m_pm.FindControl("Title")) title->SetText(text("MSG0630"));
    if (CControlUI* stage = m_pm.FindControl("Stage")) stage->SetText(text("WaitMoment"));
    for (const char* hidden : {"closebtn", "BtnCancel", "progress", "percent"}) {
        if (CControlUI* c = m_pm.FindControl(hidden)) c->SetVisible(false);
    }
    const HWND hwnd = GetHWND();
    std::thread([this, hwnd, id = uniqueId_] {
        Result = disc::QuickErase(id);
        DuiLib::PostMessage(hwnd, WM_CLOSE, 1, 0);
    }).detach();
}

}  // namespace orvalis::pages
