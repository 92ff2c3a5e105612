// Start-up and shutdown: the template check before everything, the single instance in both
// of its answers, the files of the command line and those a later start hands over, the
// main window's life, and both ways of ending.
#include <gmock/gmock.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "ShellFixture.h"
#include "platform/SingleInstance.h"
#include "reports/ReportStore.h"
#include "shell/CMessageBox.h"
#include "shell/MainWndMessages.h"
#include "shell/Startup.h"

namespace shell_test {
namespace {

// Runs the full start-up through RunOrvalis with a StartupEnvironment. Its callbacks count host
// starts and stops, check the report theme against a copied theme, and add a recording page to the
// main window.
class StartupTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // The theme is copied into the test's program folder, so DamageATemplate changes only this
        // copy.
        std::filesystem::copy(std::string(ORVALIS_SOURCE_DIR) + "/data/ReportTheme", program / "ReportTheme",
                              std::filesystem::copy_options::recursive);
        store = std::make_unique<orvalis::reports::ReportStore>(program.path() + "/", userData.path());
        // Each test has its own instance name, so that tests never meet each other.
        env.instanceName = "orvalis-test-" + std::to_string(::getpid()) + "-" +
                           ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // Start-up is handed the fixture's headless host instead of creating its own; every start
        // and stop is counted.
        env.startHost = [this]() -> IHost* {
            ++hostStarts;
            return &host;
        };
        env.stopHost = [this] { ++hostStops; };
        env.checkReportTheme = [this] { return store->CheckReportTheme(); };
        env.watchDevices = false;
        // By default the recording page is added without keeping a pointer to it; RecordPages
        // keeps one. pageDestroyed records whether the window destroyed its pages.
        env.prepareMainWindow = [this](CMainWnd& w) {
            w.AddPageHandler(std::make_unique<RecordingPage>(&pageDestroyed));
        };
        // The base SetUp installed the host; TearDown installs it again before the base teardown
        // pumps and destroys windows through it.
        SetHost(nullptr);  // start-up brings the host up itself
    }
    void TearDown() override {
        SetHost(&host);
        ShellTest::TearDown();
    }
    void DamageATemplate() {
        std::ofstream out(program / "ReportTheme/iso-burner.html", std::ios::app);
        out << "<!-- changed -->";
    }
    // What the start-up boxes said.
    std::vector<std::string> Boxes() {
        // Each entry is the message text followed by the box size, for example "Invalid Report
        // Theme. 350x160".
        std::vector<std::string> out;
        for (const ModalRecord& r : host.ModalRecords())
            out.push_back(r.Text("message") + " " + std::to_string(r.size.cx) + "x" + std::to_string(r.size.cy));
        return out;
    }
    // Queues one script per expected box; each script clicks the box's OK button.
    void AnswerBoxesWithOk(int count) {
        for (int i = 0; i < count; ++i) host.ScriptModal([](CHeadlessDriver& d, HWND) { d.Click("okbtn"); });
    }

    // Adds the recording page and keeps it at hand while the window lives.
    void RecordPages() {
        env.prepareMainWindow = [this](CMainWnd& w) {
            auto p = std::make_unique<RecordingPage>(&pageDestroyed);
            recorder = p.get();
            w.AddPageHandler(std::move(p));
        };
    }
    // Closes the main window once `done` holds, asked on the window's thread every 20 ms.
    std::thread CloseWhen(HWND hwnd, std::function<bool()> done) {
        return std::thread([hwnd, done = std::move(done)] {
            for (int i = 0; i < 1000; ++i) {
                bool ready = false;
                // `done` runs on the window's thread, so it can read the recorder and the window's
                // state without racing the message loop.
                if (!InvokeTask(hwnd, [&] { ready = done(); })) return;
                if (ready) break;
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            PostMessage(hwnd, WM_CLOSE);
        });
    }

    orvalis::testing::TempDir userData;
    RecordingPage* recorder = nullptr;
    std::unique_ptr<orvalis::reports::ReportStore> store;
    StartupEnvironment env;
    int hostStarts = 0;
    int hostStops = 0;
};

// The first instance is held, yet the box shown is the theme error, not "is running". The box has
// no owner, the host is stopped once, and no window is left behind.
TEST_F(StartupTest, ADamagedTemplateStopsEvenASecondStartBeforeTheInstanceCheck) {
    orvalis::platform::SingleInstance first(env.instanceName);
    ASSERT_FALSE(first.AnotherIsRunning());
    DamageATemplate();
    AnswerBoxesWithOk(1);
    EXPECT_EQ(RunOrvalis(env), 0);
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"Invalid Report Theme. 350x160"}));
    EXPECT_EQ(host.ModalRecords()[0].owner, nullptr);
    EXPECT_EQ(hostStops, 1);
    EXPECT_TRUE(EnumWindows().empty());
}

// The first instance is held but has no window to bring back, so the second start shows the "is
// running" box and returns 0.
TEST_F(StartupTest, ASecondStartWhileTheFirstHasNoWindowSaysItIsRunning) {
    orvalis::platform::SingleInstance first(env.instanceName);
    AnswerBoxesWithOk(1);
    EXPECT_EQ(RunOrvalis(env), 0);
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"Orvalis is running. 350x150"}));
    EXPECT_TRUE(EnumWindows().empty());
}

// The second start runs on another thread while the first window is minimised. Its startHost
// returns null, and it still returns 0, so handing over to the running instance needs no host.
TEST_F(StartupTest, ASecondStartBringsTheFirstWindowBackToNormalAndShowsNothing) {
    HWND mainWindow = nullptr;
    std::atomic<int> secondResult{-1};
    bool restoredBeforeClose = false;
    std::thread second;
    env.onMainWindowShown = [&](CMainWnd& w) {
        mainWindow = w.GetHWND();
        ShowWindow(mainWindow, SW_MINIMIZE);
        ASSERT_TRUE(IsIconic(mainWindow));
        second = std::thread([&, hwnd = mainWindow] {
            // The copy keeps the same instance name, so the second start finds the first one.
            StartupEnvironment again = env;
            again.startHost = [] { return static_cast<IHost*>(nullptr); };
            again.prepareMainWindow = nullptr;
            again.onMainWindowShown = nullptr;
            secondResult = RunOrvalis(again);
            // This task is posted only after the second start has returned, so the window thread
            // checks the restore after the hand-over has finished.
            PostTask(hwnd, [&, hwnd] {
                restoredBeforeClose = IsWindowVisible(hwnd) && !IsIconic(hwnd);
                PostMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
            });
        });
    };
    // RunOrvalis returns only when the window's loop ends, which is after the posted SC_CLOSE.
    EXPECT_EQ(RunOrvalis(env), 0);
    second.join();
    EXPECT_EQ(secondResult.load(), 0);
    EXPECT_TRUE(restoredBeforeClose);
    EXPECT_TRUE(host.ModalRecords().empty());
    // Closed with the system command: the window and its object are gone before the loop
    // ended, then the host went down once.
    EXPECT_FALSE(IsWindow(mainWindow));
    EXPECT_TRUE(pageDestroyed);
    EXPECT_EQ(hostStarts, 1);
    EXPECT_EQ(hostStops, 1);
}

TEST_F(StartupTest, FilesOnTheCommandLineOpenOnTheirPagesOnceTheWindowIsUp) {
    orvalis::testing::TempDir files;
    const std::string iso = files.Write("Holiday.iso", ""), clip = files.Write("clip.mp4", "");
    const std::string notes = files.Write("notes.txt", "");
    env.workingFolder = files.path();
    // This list mixes a bare name, a "./" name, a missing file and an absolute path. The relative
    // ones are resolved against workingFolder.
    env.paths = {"Holiday.iso", "./clip.mp4", "missing.mkv", notes};
    RecordPages();
    AnswerBoxesWithOk(1);
    std::vector<RecordingPage::Opened> opened;
    bool convertSelected = false;
    int32_t pageKind = 0;
    std::thread closer;
    env.onMainWindowShown = [&](CMainWnd& w) {
        closer = CloseWhen(w.GetHWND(), [&] {
            opened = recorder->opened;
            pageKind = w.PageKind;
            convertSelected = w.Ctl().OptConvert && w.Ctl().OptConvert->IsSelected();
            // Waits for both openings and for the window to take input again, since the
            // missing-paths box is also expected.
            return opened.size() == 2 && IsWindowEnabled(w.GetHWND());
        });
    };
    EXPECT_EQ(RunOrvalis(env), 0);
    closer.join();
    // The burner's items first, then the DVD: the page of the first path is the one left shown.
    using Opened = RecordingPage::Opened;
    // notes.txt is not a video, so the items list goes to the CD burner page. The DVD opens last,
    // so its page, the page of the first path Holiday.iso, is the one left shown.
    EXPECT_EQ(opened, (std::vector<Opened>{{OpenedPathKind::DiscItem, {clip, notes}, kPageCdBurner},
                                           {OpenedPathKind::DvdSource, {iso}, kPageDvdToVideo}}));
    EXPECT_EQ(pageKind, kPageDvdToVideo);
    EXPECT_TRUE(convertSelected);
    ASSERT_EQ(host.ModalRecords().size(), 1u);
    // The box text is the MissingPaths text, a newline, then the missing file's full path,
    // resolved in the working folder.
    EXPECT_EQ(host.ModalRecords()[0].Text("message"), Section("Messages").at("MissingPaths") + "\n" + (files / "missing.mkv"));
    EXPECT_EQ(host.ModalRecords()[0].skinFile, "xml/MessageBox_Warning.xml");
}

// The real program, started a second time with files from another working folder, while
// this test runs the first one.
TEST_F(StartupTest, ASecondProgramStartedWithFilesHandsThemToTheRunningWindow) {
    const std::string program = orvalis::testing::BinDir() + "/orvalis";
    if (!std::filesystem::exists(program)) GTEST_SKIP() << "the desktop program is not built here";
    // The program's own instance name, on a display of this test's own so that no other
    // Orvalis of this user is met.
    env.instanceName = kInstanceName;
    // Setting DISPLAY and clearing WAYLAND_DISPLAY and XDG_SESSION_ID is what gives the test its
    // own display and session.
    orvalis::testing::ScopedEnv display("DISPLAY", ":orvalis-test-" + std::to_string(::getpid()));
    orvalis::testing::ScopedEnv wayland("WAYLAND_DISPLAY", "");
    orvalis::testing::ScopedEnv session("XDG_SESSION_ID", "");
    orvalis::testing::TempDir files;
    const std::string clip = files.Write("here/clip one.mp4", ""), iso = files.Write("other/Holiday.iso", "");
    RecordPages();
    AnswerBoxesWithOk(1);

    std::vector<RecordingPage::Opened> opened;
    orvalis::testing::CommandResult second;
    bool restored = false;
    std::thread closer;
    env.onMainWindowShown = [&](CMainWnd& w) {
        HWND hwnd = w.GetHWND();
        ShowWindow(hwnd, SW_MINIMIZE);
        closer = std::thread([&, hwnd] {
            // Runs the built program from files/here. The quoted name keeps its space, and
            // "../other" is resolved from that folder. The program's own output is captured with
            // stderr included.
            second = orvalis::testing::RunCommand("cd '" + (files / "here") + "' && QT_QPA_PLATFORM=offscreen '" + program +
                                                  "' 'clip one.mp4' ../other/Holiday.iso missing.iso 2>&1");
            CloseWhen(hwnd, [&] {
                opened = recorder->opened;
                restored = IsWindowVisible(hwnd) && !IsIconic(hwnd);
                return opened.size() == 2 && IsWindowEnabled(hwnd);
            }).join();
        });
    };
    EXPECT_EQ(RunOrvalis(env), 0);
    closer.join();
    EXPECT_EQ(second.status, 0) << second.output;
    EXPECT_THAT(second.output, ::testing::HasSubstr("orvalis: " + (files / "here/missing.iso") + ": no such file or folder\n"));
    EXPECT_TRUE(restored);
    using Opened = RecordingPage::Opened;
    // Here the first path is a video, so the DVD opens first and the burner page for a single
    // video, kPageDvdBurner, is the one left shown. In the command-line test the order was the
    // other way round.
    EXPECT_EQ(opened, (std::vector<Opened>{{OpenedPathKind::DvdSource, {iso}, kPageDvdToVideo},
                                           {OpenedPathKind::DiscItem, {clip}, kPageDvdBurner}}));
    ASSERT_EQ(host.ModalRecords().size(), 1u);
    // The missing file is reported in two places: in the second program's output and in a box on
    // the first program's window.
    EXPECT_EQ(host.ModalRecords()[0].Text("message"),
              Section("Messages").at("MissingPaths") + "\n" + (files / "here/missing.iso"));
}

// The hand-over succeeds while a modal box is open, but no path reaches a page until the box is
// answered.
TEST_F(StartupTest, FilesHandedOverWhileABoxIsOpenWaitUntilItIsClosed) {
    RecordPages();
    orvalis::testing::TempDir files;
    const std::string clip = files.Write("clip.mp4", "");
    bool handedOver = false;
    size_t openedWhileTheBoxWasOpen = 99;
    std::vector<RecordingPage::Opened> opened;
    std::thread closer;
    // The person answers the box only after a second start has handed its file over.
    host.ScriptModal([&](CHeadlessDriver& d, HWND) {
        std::atomic<bool> done{false};
        std::thread second([&] {
            orvalis::platform::SingleInstance again(env.instanceName);
            handedOver = again.AskToShowWindow(kMainWindowTitle, {clip});
            done = true;
        });
        // The window's thread takes the request while the box waits for its answer.
        while (!done) {
            // Sent messages are dispatched while waiting, so the window thread takes the second
            // start's request and AskToShowWindow can return.
            DispatchSentMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        second.join();
        DispatchSentMessages();
        // The count is taken after the request has been handled and before OK is clicked; it must
        // still be 0.
        openedWhileTheBoxWasOpen = recorder->opened.size();
        d.Click("okbtn");
    });
    env.onMainWindowShown = [&](CMainWnd& w) {
        HWND hwnd = w.GetHWND();
        // Posted, so the box opens from the running loop after onMainWindowShown has returned.
        PostTask(hwnd, [hwnd] { ShowMessageBox(kBoxInformation, hwnd, "Busy", 300, 150); });
        closer = CloseWhen(hwnd, [&] {
            opened = recorder->opened;
            return !opened.empty();
        });
    };
    EXPECT_EQ(RunOrvalis(env), 0);
    closer.join();
    EXPECT_TRUE(handedOver);
    EXPECT_EQ(openedWhileTheBoxWasOpen, 0u);
    using Opened = RecordingPage::Opened;
    EXPECT_EQ(opened, (std::vector<Opened>{{OpenedPathKind::DiscItem, {clip}, kPageDvdBurner}}));
}

TEST_F(StartupTest, TheMainWindowIsTheOneTitledOrvalisCentredOnTheWorkArea) {
    RECT rc{};
    std::string title, windowClass;
    env.onMainWindowShown = [&](CMainWnd& w) {
        rc = w.GetWindowRect();
        title = w.GetTitle();
        windowClass = w.GetWindowClassName();
        PostMessage(w.GetHWND(), WM_CLOSE);
    };
    EXPECT_EQ(RunOrvalis(env), 0);
    EXPECT_EQ(title, "Orvalis");
    EXPECT_EQ(windowClass, "RevereREZWnd");
    // The rect is 1000 by 650 with its centre at (960, 540): (460+1460)/2 = 960 and (215+865)/2 =
    // 540.
    EXPECT_EQ(rc, (RECT{460, 215, 1460, 865}));
    // After the loop a later start is the first again.
    orvalis::platform::SingleInstance later(env.instanceName);
    EXPECT_FALSE(later.AnotherIsRunning());
}

// Ending through the help menu's exit item ends the loop and stops the host once, but it neither
// destroys the window nor the pages; the fixture's TearDown destroys the window afterwards.
TEST_F(StartupTest, TheExitCommandEndsTheLoopAndLeavesTheWindowToTheProcess) {
    HWND mainWindow = nullptr;
    env.onMainWindowShown = [&](CMainWnd& w) {
        mainWindow = w.GetHWND();
        // The clicks run as a task on the window's thread, once the loop is running.
        PostTask(mainWindow, [this] {
            driver.Click("BtnHelp");
            driver.Click("ItemExit");
        });
    };
    EXPECT_EQ(RunOrvalis(env), 0);
    EXPECT_TRUE(IsWindow(mainWindow));
    EXPECT_FALSE(pageDestroyed);
    EXPECT_EQ(hostStops, 1);
}

}  // namespace
}  // namespace shell_test
