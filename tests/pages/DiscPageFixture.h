#pragma once
// The disc page in the real main window, with emulated recorders, a report store of its
// own and an opener that records what the program opened.

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "disc/DiscTestSupport.h"
#include "media/ToolLocations.h"
#include "pages/disc/DiscPage.h"
#include "platform/FileSystem.h"
#include "platform/Paths.h"
#include "reports/ReportStore.h"
#include "shell/ShellFixture.h"

namespace shell_test {

class DiscPageTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        std::filesystem::copy(orvalis::testing::BinDir() + "/ReportTheme", program / "ReportTheme",
                              std::filesystem::copy_options::recursive);
        store = std::make_unique<orvalis::reports::ReportStore>(program.path() + "/", machine.dir() / "data-home");
        openedLog = machine.dir() / "opened.txt";
        const std::string opener = machine.dir().Write("open.sh", "#!/bin/sh\necho \"$1\" >> '" + openedLog + "'\n");
        std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
        openerEnv = std::make_unique<orvalis::testing::ScopedEnv>("ORVALIS_SHELL_OPEN", opener);
    }

    // Opens the main window with the disc page on the given kind.
    CMainWnd* Open(int32_t kind = kPageCdBurner) {
        auto discPage = std::make_unique<orvalis::pages::DiscPage>();
        discPage->UseReportStore(store.get());
        page_ = discPage.get();
        std::vector<std::unique_ptr<IPageHandler>> pages;
        pages.push_back(std::move(discPage));
        CMainWnd* w = OpenMainWindow(std::move(pages));
        if (kind == kPageCdBurner) {
            EXPECT_TRUE(driver.Click("OptCreator"));
        }
        return w;
    }
    orvalis::pages::DiscPage& Page() { return *page_; }

    // The person adds files through the picker; the counting window runs to its end, and the
    // boxes after it are answered as given.
    void AddFiles(const std::vector<std::string>& paths, std::vector<CHeadlessHost::ModalAnswer> then = {}) {
        host.ScriptFileDialog(paths);
        host.ScriptModal([](CHeadlessDriver&, HWND) {});
        for (auto& answer : then) host.ScriptModal(std::move(answer));
        ASSERT_TRUE(driver.Click("BtnAddFile"));
        driver.PumpUntilIdle();
    }
    void AddFolder(const std::string& folder) {
        host.ScriptFileDialog(std::vector<std::string>{folder});
        host.ScriptModal([](CHeadlessDriver&, HWND) {});
        ASSERT_TRUE(driver.Click("BtnAddFolder"));
        driver.PumpUntilIdle();
    }
    // A file of that size that takes no room on the disk.
    std::string SparseFile(const std::string& name, uint64_t size) {
        std::string path = machine.dir().Write(name, "");
        std::filesystem::resize_file(path, size);
        return path;
    }
    // The real transcoder and authoring tool in a program folder of the test's own.
    void UseProgramTools() {
        const std::string bin = orvalis::testing::BinDir();
        std::filesystem::create_directories(machine.dir() / "program/DLL");
        std::filesystem::create_symlink(bin + "/tool", machine.dir() / "program/tool");
        std::filesystem::create_symlink(bin + "/DLL/tool2", machine.dir() / "program/DLL/tool2");
        std::filesystem::copy_file(bin + "/tmp.xml", machine.dir() / "program/tmp.xml");
        tools = std::make_unique<orvalis::testing::ScopedEnv>("ORVALIS_PROGRAM_FOLDER", machine.dir() / "program");
        std::filesystem::create_directories(orvalis::platform::AppDataFolder());
        orvalis::media::StageTranscoder();
    }
    // A silent 160x120 video of that many seconds.
    std::string MakeClip(const std::string& name, int seconds) {
        const std::string path = machine.dir() / name;
        auto made = orvalis::testing::RunCommand("ffmpeg -nostdin -v error -y -f lavfi -i testsrc=size=160x120:rate=25:duration=" +
                                                 std::to_string(seconds) + " -c:v mpeg4 '" + path + "' 2>&1");
        EXPECT_EQ(made.status, 0) << made.output;
        return path;
    }
    int Rows() { return Page().Ctl().FileList ? Page().Ctl().FileList->GetCount() : -1; }
    std::string Message(const std::string& key) { return Section("Messages").at(key); }
    // The boxes shown since the last call: layout and text.
    std::vector<std::pair<std::string, std::string>> TakeBoxes() {
        std::vector<std::pair<std::string, std::string>> boxes;
        for (const ModalRecord& r : host.ModalRecords()) {
            if (r.windowClass == "UIMessageBox") boxes.push_back({r.skinFile, r.Text("message")});
        }
        host.ClearRecords();
        return boxes;
    }
    // What the program handed to the opener, waiting a little for the detached opener.
    std::vector<std::string> Opened(size_t atLeast) {
        std::vector<std::string> lines;
        for (int i = 0; i < 100; ++i) {
            lines.clear();
            std::string text = orvalis::platform::ReadWholeFile(openedLog).value_or("");
            size_t start = 0;
            for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
                lines.push_back(text.substr(start, end - start));
            if (lines.size() >= atLeast) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return lines;
    }

    orvalis::disc::testing::EmulatedRecorders machine;
    std::unique_ptr<orvalis::reports::ReportStore> store;
    std::unique_ptr<orvalis::testing::ScopedEnv> openerEnv;
    std::string openedLog;
    std::unique_ptr<orvalis::testing::ScopedEnv> tools;

private:
    orvalis::pages::DiscPage* page_ = nullptr;
};

}  // namespace shell_test
