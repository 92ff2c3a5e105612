// The burn window and the counting window as a person meets them: the progress messages of a
// disc write, and the cancel question answered No, then Yes, while the job goes on.
#include <gmock/gmock.h>

#include <atomic>

#include "DiscPageFixture.h"
#include "media/ToolLocations.h"
#include "pages/disc/CBurnISOProcessWnd.h"
#include "platform/Paths.h"
#include "toolkit/MessageQueue.h"
#include "toolkit/ProgressUI.h"

namespace shell_test {
namespace {

using orvalis::disc::BurnProgressRecord;
using orvalis::disc::WM_BURN_PROGRESS;
using orvalis::pages::CBurnISOProcessWnd;

CControlUI* Control(HWND window, const char* name) {
    CPaintManagerUI* pm = CPaintManagerUI::FromWindow(window);
    return pm ? pm->FindControl(name) : nullptr;
}
bool Enabled(HWND window, const char* name) {
    CControlUI* c = Control(window, name);
    return c && c->IsEnabled();
}

// Runs the step on the window's thread once the box over the window has gone, as a person
// acts after the box closed.
void AfterTheBox(CHeadlessHost& host, HWND window, std::function<void(CHeadlessDriver&)> step) {
    PostTask(window, [&host, window, step] {
        if (!IsWindowEnabled(window)) return AfterTheBox(host, window, step);
        CHeadlessDriver d(host);
        d.SetPumping(false);
        step(d);
    });
}

// Sends a write's progress message from another thread, as the recorder does, and lets this
// (the window's) thread handle it meanwhile; the window's answer.
LRESULT SendFromRecorderThread(HWND window, int32_t action, BurnProgressRecord record) {
    std::atomic<bool> done{false};
    LRESULT answer = -1;
    std::thread recorder([&] {
        answer = SendMessage(window, WM_BURN_PROGRESS, static_cast<WPARAM>(action), reinterpret_cast<LPARAM>(&record));
        done = true;
    });
    while (!done) {
        DispatchSentMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    recorder.join();
    return answer;
}

using ProgressWindows = DiscPageTest;

TEST_F(ProgressWindows, AWriteProgressMessageShowsItsShareOfTheSectors) {
    CMainWnd* main = Open();
    struct Case {
        int32_t action;
        BurnProgressRecord record;
        int shown;  // -1: nothing changes
    };
    const Case cases[] = {
        {4, {.startLba = 0, .sectorCount = 2000, .lastWrittenLba = 500}, 25},
        {4, {.startLba = 1000, .sectorCount = 3, .lastWrittenLba = 1002}, 66},
        {4, {.startLba = 0, .sectorCount = 0, .lastWrittenLba = 0}, 0},
        {6, {}, 100},
        {0, {}, -1}, {1, {}, -1}, {2, {}, -1}, {3, {}, -1}, {5, {}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        auto* window = new CBurnISOProcessWnd;
        ASSERT_TRUE(window->CreatePopUp(main->GetHWND(), 350, 200));
        LRESULT answer = SendMessage(window->GetHWND(), WM_BURN_PROGRESS, static_cast<WPARAM>(c.action),
                                     reinterpret_cast<LPARAM>(&c.record));
        EXPECT_EQ(answer, 1);
        auto* bar = driver.Find<CProgressUI>("progress");
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->GetValue(), c.shown < 0 ? 0 : c.shown);
        EXPECT_EQ(Text("percent"), c.shown < 0 ? "" : Message("MSG0201") + " " + std::to_string(c.shown) + "%");
        window->Delete();
        driver.PumpUntilIdle();
    }
}

TEST_F(ProgressWindows, TheWriteSaysTheTimeLeftOnceFivePercentAndFiveSecondsAreBehindIt) {
    CMainWnd* main = Open();
    std::chrono::steady_clock::time_point now{};
    auto* window = new CBurnISOProcessWnd;
    window->TimeLeftClock = [&now] { return now; };
    ASSERT_TRUE(window->CreatePopUp(main->GetHWND(), 350, 200));
    const std::string progress = Message("MSG0201");
    auto minutes = [&](int n) {
        std::string text = Message("TimeLeftMinutes");
        return text.replace(text.find("%1"), 2, std::to_string(n));
    };
    // One percent of the disc a second: 1000 sectors, ten a second.
    struct Step {
        int seconds;
        int32_t written;
        std::string shown;
    };
    const Step steps[] = {
        {2, 20, progress + " 2%"},
        {4, 40, progress + " 4%"},                                      // not five seconds yet
        {6, 60, progress + " 6% \u00b7 " + minutes(2)},                // 94 seconds left
        {30, 300, progress + " 30% \u00b7 " + Message("TimeLeftMinute")},  // 70 seconds left
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.seconds);
        now = std::chrono::steady_clock::time_point(std::chrono::seconds(step.seconds));
        BurnProgressRecord record{.startLba = 0, .sectorCount = 1000, .lastWrittenLba = step.written};
        EXPECT_EQ(SendMessage(window->GetHWND(), WM_BURN_PROGRESS, 4, reinterpret_cast<LPARAM>(&record)), 1);
        EXPECT_EQ(Text("percent"), step.shown);
    }
    window->Delete();
    driver.PumpUntilIdle();
}

// A DVD-Video job over the real tools: long enough to be cancelled while it runs.
class BurnWindowCancel : public ProgressWindows {
protected:
    void SetUp() override {
        ProgressWindows::SetUp();
        UseProgramTools();
        video = MakeClip("clip.mp4", 4);
    }
    std::string video;
};

TEST_F(BurnWindowCancel, NoGoesOnAndYesStopsAtTheNextReportEvenWithAWriteMessageDuringTheQuestion) {
    CMainWnd* main = Open(kPageDvdBurner);
    orvalis::media::DiscProject project;
    project.Kind = orvalis::media::DiscProject::kDvdVideo;
    project.Items = {{0, 0, video}};
    auto* window = new CBurnISOProcessWnd;
    window->Job.project = &project;
    window->Job.mode = orvalis::projects::kJobSaveAsFolder;
    window->Job.outputFolder = machine.dir() / "out";
    std::filesystem::create_directories(window->Job.outputFolder);

    bool disabledWhileAsking = false, reenabled = false;
    LRESULT duringQuestion = -1;
    std::string shownDuringQuestion;
    HWND burn = nullptr;
    host.ScriptModal([&](CHeadlessDriver& d, HWND w) {
        burn = w;
        ASSERT_TRUE(d.Click("BtnCancel"));
    });
    host.ScriptModal([&](CHeadlessDriver& d, HWND) {
        disabledWhileAsking = !Enabled(burn, "BtnCancel") && !Enabled(burn, "closebtn");
        d.Click("cancelbtn");  // No
        AfterTheBox(host, burn, [&](CHeadlessDriver& again) {
            reenabled = Enabled(burn, "BtnCancel") && Enabled(burn, "closebtn");
            again.Click("closebtn");
        });
    });
    host.ScriptModal([&](CHeadlessDriver& d, HWND) {
        // The write's message is handled while the question is open, and the job goes on.
        duringQuestion = SendFromRecorderThread(burn, 4, {.startLba = 0, .sectorCount = 2000, .lastWrittenLba = 500});
        shownDuringQuestion = Control(burn, "percent")->GetText();
        d.Click("okbtn");  // Yes
    });
    ASSERT_TRUE(window->CreatePopUp(main->GetHWND(), 350, 200));
    const UINT code = window->RunModal();

    EXPECT_TRUE(disabledWhileAsking);
    EXPECT_TRUE(reenabled);
    EXPECT_EQ(duringQuestion, 1);
    EXPECT_EQ(shownDuringQuestion, Message("MSG0201") + " 25%");
    EXPECT_EQ(code, 2u);
    EXPECT_EQ(window->Result, orvalis::kJobCancelled);
    // After the confirmed cancel every report, a write's included, says stop.
    EXPECT_EQ(window->UpdateBurnProgress(50), orvalis::kJobCancelled);
    EXPECT_EQ(window->OnBurnEvent(4, {.startLba = 0, .sectorCount = 2000, .lastWrittenLba = 1000}), 0);
    window->Delete();
    std::vector<std::string> questions;
    for (const ModalRecord& r : host.ModalRecords())
        if (r.windowClass == "UIMessageBox") questions.push_back(r.Text("message"));
    EXPECT_THAT(questions, ::testing::ElementsAre(Message("MSG0204"), Message("MSG0204")));
}

TEST_F(ProgressWindows, TheCountingWindowAsksBeforeItStopsAndAddsWhatItCounted) {
    Open();
    for (int i = 0; i < 20000; ++i) machine.dir().Write("many/f" + std::to_string(i), "xy");
    // The shipped layout hides the counting window's buttons; a layout may show them.
    host.ScriptFileDialog(std::vector<std::string>{machine.dir() / "many"});
    HWND count = nullptr;
    host.ScriptModal([&](CHeadlessDriver& d, HWND w) {
        count = w;
        for (const char* name : {"BtnCancel", "closebtn"}) Control(w, name)->SetVisible(true);
        ASSERT_TRUE(d.Click("BtnCancel"));
    });
    host.ScriptModal([&](CHeadlessDriver& d, HWND) {
        d.Click("cancelbtn");  // No
        AfterTheBox(host, count, [](CHeadlessDriver& again) { again.Click("closebtn"); });
    });
    host.ScriptModal([](CHeadlessDriver& d, HWND) { d.Click("okbtn"); });
    ASSERT_TRUE(driver.Click("BtnAddFolder"));
    driver.PumpUntilIdle();

    std::vector<std::string> windows;
    for (const ModalRecord& r : host.ModalRecords()) windows.push_back(r.windowClass + ":" + r.Text("message"));
    EXPECT_THAT(windows, ::testing::ElementsAre("UIExtractISOProcessWnd:", "UIMessageBox:" + Message("MSG0403"),
                                                "UIMessageBox:" + Message("MSG0403")));
    ASSERT_EQ(Rows(), 1);
    EXPECT_EQ(Page().ProjectTotalSize, 40000u);
}

}  // namespace
}  // namespace shell_test
