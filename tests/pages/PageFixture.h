#pragma once
// The main window with the Byte Copy and Reports pages over a fake disk tree, a report store
// in a temporary folder and a shell opener that writes down what it was asked to open.

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "TestSupport.h"
#include "pages/byte_copy/ByteCopyPage.h"
#include "pages/reports/ReportPage.h"
#include "platform/disks/DiskSystem.h"
#include "platform/disks/support/FakeDiskTree.h"
#include "reports/ReportStore.h"
#include "shell/ShellFixture.h"

namespace shell_test {

class PageTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        std::filesystem::copy(orvalis::testing::BinDir() + "/ReportTheme", program / "ReportTheme");
        store = std::make_unique<orvalis::reports::ReportStore>(program.path() + "/", userData.path());
        std::string script = scratch.Write("open.sh", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + (scratch / "opened") + "'\n");
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        opener = std::make_unique<orvalis::testing::ScopedEnv>("ORVALIS_SHELL_OPEN", script);
    }

    // Opens the main window with both pages; the copy reads the given clock. The disks are
    // the fake tree's unless others are given.
    CMainWnd* Open(int64_t (*ticks)() = nullptr, orvalis::platform::DiskSystem* system = nullptr) {
        std::vector<std::unique_ptr<IPageHandler>> pages;
        auto copyPage = std::make_unique<orvalis::pages::ByteCopyPage>(
            orvalis::pages::ByteCopyPage::Services{system ? system : &disks, store.get(), ticks});
        auto reportPage = std::make_unique<orvalis::pages::ReportPage>(store.get());
        copy = copyPage.get();
        reports = reportPage.get();
        pages.push_back(std::move(copyPage));
        pages.push_back(std::move(reportPage));
        main = OpenMainWindow(std::move(pages));
        return main;
    }

    // The lines the shell opener wrote, once it has written `count` of them (it runs detached).
    std::vector<std::string> Opened(size_t count) {
        std::vector<std::string> lines;
        for (int i = 0; i < 100; ++i) {
            lines.clear();
            std::ifstream in(scratch / "opened");
            for (std::string line; std::getline(in, line);) lines.push_back(line);
            if (lines.size() >= count) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return lines;
    }

    std::string Msg(const std::string& key) { return Section("Messages").at(key); }

    // A modal answer that records the box and presses one of its buttons.
    static CHeadlessHost::ModalAnswer Press(const std::string& button) {
        return [button](CHeadlessDriver& d, HWND) { d.Click(button); };
    }

    orvalis::testing::FakeDiskTree tree;
    orvalis::platform::DiskSystem disks{tree.Roots()};
    orvalis::testing::TempDir userData, scratch;
    std::unique_ptr<orvalis::reports::ReportStore> store;
    std::unique_ptr<orvalis::testing::ScopedEnv> opener;
    orvalis::pages::ByteCopyPage* copy = nullptr;
    orvalis::pages::ReportPage* reports = nullptr;
    CMainWnd* main = nullptr;
};

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace shell_test
