#pragma once
// Shown while the disc in a recorder is erased quickly before a burn: the erase runs on a
// worker thread and the window closes itself (with 1) when it has ended, so the program
// keeps painting and answering meanwhile, and nothing else can be started.

#include <string>

#include "platform/Result.h"
#include "shell/CPopUpWnd.h"

namespace orvalis::pages {

class CEraseProcessWnd : public shell::CPopUpWnd {
public:
    explicit CEraseProcessWnd(std::string uniqueId);

    std::string GetWindowClassName() const override { return "UIEraseProcessWnd"; }
    std::string GetSkinFile() override;
    // Handles nothing: Enter and Escape do not close this window.
    DuiLib::LRESULT MessageHandler(DuiLib::UINT uMsg, DuiLib::WPARAM wParam, DuiLib::LPARAM lParam,
                                   bool& bHandled) override;
    void OnWindowReady(DuiLib::TNotifyUI& msg) override;

    // The erase's result, once the window has closed.
    ResultCode Result = kOk;

protected:
    // The erase cannot be stopped: no button closes the window.
    void OnClick(DuiLib::TNotifyUI&) override {}

private:
    std::string uniqueId_;
};

}  // namespace orvalis::pages
