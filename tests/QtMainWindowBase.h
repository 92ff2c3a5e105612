#pragma once
// What the tests of the real main window on the Qt host share: the message pump, the shipped
// language files in a program folder of the test's own, the main window with the pages a test
// gives it, and every window closed and every message dropped afterwards. One Qt host serves
// every test of a suite; a test's SetUp makes it the toolkit's host.

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "TestSupport.h"
#include "localization/LanguageCatalogue.h"
#include "shell/CMainWnd.h"
#include "shell/MainWndMessages.h"
#include "shell/ShellLanguage.h"
#include "toolkit/Host.h"
#include "toolkit/MessageQueue.h"
#include "toolkit/PaintManagerUI.h"
#include "toolkit/host/qt/QtHost.h"

namespace orvalis::testing {

// Delivers what is waiting in the toolkit's queue and Qt's, a few rounds over, so that what
// one message causes is done too.
inline void PumpMessages() {
    for (int i = 0; i < 20; ++i) {
        DuiLib::MSG msg;
        while (DuiLib::PeekMessage(&msg)) {
            if (msg.message == DuiLib::WM_QUIT) continue;
            if (!DuiLib::CPaintManagerUI::TranslateMessage(&msg)) DuiLib::DispatchMessage(&msg);
        }
        QCoreApplication::processEvents();
    }
}

class QtMainWindowBase : public ::testing::Test {
protected:
    static void SetUpTestSuite() { host = new DuiLib::CQtHost; }
    static void TearDownTestSuite() {
        delete host;
        host = nullptr;
    }
    // The shipped language files and config.ini in the program folder, read by the catalogue
    // the shell uses.
    void UseShippedLanguages() {
        std::filesystem::copy(std::string(ORVALIS_SOURCE_DIR) + "/data/Languages", program / "Languages",
                              std::filesystem::copy_options::recursive);
        std::filesystem::copy_file(std::string(ORVALIS_SOURCE_DIR) + "/data/config.ini", program / "config.ini");
        catalogue = std::make_unique<localization::LanguageCatalogue>(program.path() + "/",
                                                                      program / "home/.config/Orvalis/config.ini");
        shell::UseCatalogue(catalogue.get());
    }
    // The main window with the pages that addPages gives it, centred, shown and laid out.
    bool OpenMainWindow(const std::function<void(shell::CMainWnd&)>& addPages) {
        main = new shell::CMainWnd;
        addPages(*main);
        if (main->Create(nullptr, shell::kMainWindowTitle, shell::kMainWindowStyle, shell::kMainWindowExStyle, 0, 0,
                         800, 600) == nullptr) {
            return false;
        }
        main->CenterWindow();
        main->ShowWindow(true, true);
        PumpMessages();
        return true;
    }
    void TearDown() override {
        for (DuiLib::HWND hwnd : DuiLib::EnumWindows()) DuiLib::DestroyWindow(hwnd);
        PumpMessages();
        DuiLib::MSG msg;
        while (DuiLib::PeekMessage(&msg)) {
        }
        shell::UseCatalogue(nullptr);
        DuiLib::SetHost(nullptr);
    }

    static inline DuiLib::CQtHost* host = nullptr;
    TempDir program;
    std::unique_ptr<localization::LanguageCatalogue> catalogue;
    shell::CMainWnd* main = nullptr;
};

}  // namespace orvalis::testing
