#pragma once
// What the shell's tests on the Qt host share: an offscreen full-HD screen (of a chosen scale
// factor), the Qt host, a language catalogue over a copy of the shipped language files, the
// real main window with its pages, and input through the host's input path.

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "QtMainWindowBase.h"
#include "TestSupport.h"
#include "localization/LanguageCatalogue.h"
#include "pages/Pages.h"
#include "shell/CMainWnd.h"
#include "shell/MainWndMessages.h"
#include "shell/ShellLanguage.h"
#include "toolkit/host/qt/QtHost.h"

namespace qt_shell_test {

using namespace DuiLib;
using namespace orvalis::shell;

// Offscreen, on one full-HD screen with `dpr` pixels to the point, so that menus open where
// they would on a desktop. Before the first QApplication.
inline bool UseOffscreenScreen(int dpr) {
    std::string config = std::filesystem::temp_directory_path() / ("orvalis-screens-" + std::to_string(getpid()) + ".json");
    std::ofstream(config) << R"({"screens":[{"name":"screen","x":0,"y":0,"width":1920,"height":1080,)"
                             R"("logicalDpi":96,"logicalBaseDpi":96,"dpr":)"
                          << dpr << "}]}";
    return setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).c_str(), 1) == 0;
}

class QtMainWindowTest : public orvalis::testing::QtMainWindowBase {
protected:
    void SetUp() override {
        SetHost(host);
        UseShippedLanguages();
        ASSERT_TRUE(OpenMainWindow([](CMainWnd& w) { orvalis::pages::AddPages(w); }));
    }

    static void Pump() { orvalis::testing::PumpMessages(); }
    // Input at the centre of a control, through the host's input path.
    static void Mouse(HWND window, CControlUI* control, std::initializer_list<UINT> messages) {
        CWindowWnd* w = CWindowWnd::FromHandle(window);
        ASSERT_NE(w, nullptr);
        ASSERT_NE(control, nullptr);
        const RECT& rc = control->GetPos();
        LPARAM at = MakeLParam((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
        for (UINT m : messages) w->OnHostMessage(m, m == WM_LBUTTONDOWN ? MK_LBUTTON : 0, at);
        Pump();
    }
    // The open message box, laid out; null when none is open.
    static HWND OpenMessageBox() {
        HWND box = nullptr;
        for (HWND hwnd : EnumWindows()) {
            CWindowWnd* w = CWindowWnd::FromHandle(hwnd);
            if (w && w->GetWindowClassName() == "UIMessageBox") box = hwnd;
        }
        CPaintManagerUI* pm = box ? CPaintManagerUI::FromWindow(box) : nullptr;
        if (pm && !pm->IsInitialised()) SendMessage(box, WM_DUI_FIRSTLAYOUT);
        return box;
    }
    void Click(const char* name) { Mouse(main->GetHWND(), main->FindControl(name), {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP}); }
    void Key(int vk, LPARAM mods = 0) {
        main->OnHostMessage(WM_KEYDOWN, static_cast<WPARAM>(vk), mods);
        main->OnHostMessage(WM_KEYUP, static_cast<WPARAM>(vk), mods);
        Pump();
    }

    // The person's data, configuration and cache folders, so that no test writes the real ones.
    orvalis::testing::ScopedUserFolders userFolders{program / "user"};
};

}  // namespace qt_shell_test
