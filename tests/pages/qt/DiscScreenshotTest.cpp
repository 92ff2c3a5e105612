// Pictures of the disc page and its windows drawn by the Qt host offscreen, for people to
// look at: both kinds with rows, the counting window, the burn window during a job and its
// cancel question, and the boxes of the burn button. They land in the artifacts folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "TestSupport.h"
#include "disc/DiscTestSupport.h"
#include "localization/LanguageCatalogue.h"
#include "media/ToolLocations.h"
#include "pages/disc/CBurnISOProcessWnd.h"
#include "pages/disc/DiscPage.h"
#include "pages/qt/Screenshots.h"
#include "platform/Paths.h"
#include "shell/CMainWnd.h"
#include "shell/CMessageBox.h"
#include "shell/MainWndMessages.h"
#include "shell/ShellLanguage.h"
#include "toolkit/ComboUI.h"
#include "toolkit/ComboWnd.h"
#include "toolkit/MessageQueue.h"
#include "toolkit/host/qt/QtHost.h"

namespace {

using namespace DuiLib;
using namespace orvalis::shell;
using namespace page_screenshots;

// Fixture that opens a main window holding only the disc page on the Qt offscreen host, with one
// emulated recorder, and provides helpers to wait for windows, stage the real tools and build DVD
// jobs.
class DiscScreenshots : public orvalis::testing::QtMainWindowBase {
protected:
    void SetUp() override {
        ASSERT_TRUE(kOffscreen);
        SetHost(host);
        UseShippedLanguages();
        machine.Add("dvd", "File Recorder", "2,6,8", 6, 2295104);
        ASSERT_TRUE(OpenMainWindow([this](CMainWnd& w) {
            auto discPage = std::make_unique<orvalis::pages::DiscPage>();
            // The raw pointer is taken before ownership moves to the main window, so page stays
            // valid only while that window exists.
            page = discPage.get();
            w.AddPageHandler(std::move(discPage));
        }));
    }
    // Runs the step on the UI thread once a window of that class is up (inside its loop).
    void WhenWindowIsUp(const std::string& className, std::function<void(HWND)> step) {
        // If the window is not up yet, the task posts itself again. This polls through the message
        // queue without blocking, so the step runs inside the modal loop of whatever window is
        // open.
        PostTask(main->GetHWND(), [this, className, step] {
            HWND w = WindowOfClass(className);
            if (!w) return WhenWindowIsUp(className, step);
            // Pending Qt events are processed before the step, so the window has laid itself out
            // and painted before it is pictured.
            QCoreApplication::processEvents();
            step(w);
        });
    }
    // The real transcoder and authoring tool in a program folder of the test's own.
    std::unique_ptr<orvalis::testing::ScopedEnv> UseProgramTools() {
        const std::string bin = orvalis::testing::BinDir();
        std::filesystem::create_directories(machine.dir() / "program/DLL");
        std::filesystem::create_symlink(bin + "/tool", machine.dir() / "program/tool");
        std::filesystem::create_symlink(bin + "/DLL/tool2", machine.dir() / "program/DLL/tool2");
        std::filesystem::copy_file(bin + "/tmp.xml", machine.dir() / "program/tmp.xml");
        auto tools = std::make_unique<orvalis::testing::ScopedEnv>("ORVALIS_PROGRAM_FOLDER", machine.dir() / "program");
        std::filesystem::create_directories(orvalis::platform::AppDataFolder());
        orvalis::media::StageTranscoder();
        return tools;
    }
    // A burn window set up for a DVD-Video job of one silent video of that size and length;
    // null when the video cannot be made.
    orvalis::pages::CBurnISOProcessWnd* DvdJobWindow(orvalis::media::DiscProject& project, const std::string& size,
                                                     int seconds, int32_t mode) {
        const std::string video = machine.dir() / "clip.mp4";
        if (orvalis::testing::RunCommand("ffmpeg -nostdin -v error -y -f lavfi -i testsrc=size=" + size +
                                         ":rate=25:duration=" + std::to_string(seconds) + " -c:v mpeg4 '" + video + "'")
                .status != 0)
            return nullptr;
        project.Kind = orvalis::media::DiscProject::kDvdVideo;
        project.Items = {{0, 0, video}};
        auto* window = new orvalis::pages::CBurnISOProcessWnd;
        window->Job.project = &project;
        window->Job.mode = mode;
        window->Job.outputFolder = machine.dir() / "out";
        std::filesystem::create_directories(window->Job.outputFolder);
        return window;
    }
    std::string Message(const std::string& key) { return catalogue->GetLanguageSection("Messages")[key]; }
    void SampleRows() {
        // The three files are 4,200,000, 3 and 1,500,000 bytes. The Photos folder is added as
        // well, so beach.jpg is listed both on its own and inside that folder.
        std::vector<std::string> paths = {machine.dir().Write("Music/concert.mp3", std::string(4200000, 'm')),
                                          machine.dir().Write("Documents/letter to the editor.odt", "odt"),
                                          machine.dir().Write("Photos/2019/beach.jpg", std::string(1500000, 'p'))};
        paths.push_back(machine.dir() / "Photos");
        page->AddPathsToProject(paths);
        Pump();
    }

    orvalis::disc::testing::EmulatedRecorders machine;
    orvalis::pages::DiscPage* page = nullptr;
};


TEST_F(DiscScreenshots, BothKindsWithRows) {
    SampleRows();
    for (auto [option, file] : {std::pair{"OptCreator", "disc-cd-burner-rows.png"}, std::pair{"OptBurner", "disc-dvd-burner-rows.png"}}) {
        Click(main->GetHWND(), main->FindControl(option));
        // The pointer is put at a fixed position before each picture, so every picture is drawn
        // with the same pointer state.
        main->OnHostMessage(WM_MOUSEMOVE, 0, MakeLParam(990, 640));
        Pump();
        EXPECT_TRUE(Compose({main->GetHWND()}, file));
    }
}

TEST_F(DiscScreenshots, TheCountingWindow) {
    // 60,000 one-byte files in 60 subfolders of 1,000 each, since i / 1000 runs from 0 to 59,
    // enough for the counting window to stay open long enough to be pictured.
    for (int i = 0; i < 60000; ++i) machine.dir().Write("many/folder " + std::to_string(i / 1000) + "/file " + std::to_string(i), "x");
    bool shot = false;
    WhenWindowIsUp("UIExtractISOProcessWnd", [&](HWND count) {
        // Pictured as soon as it is up: a nested loop here could take the window's own close
        // request away from the modal loop that runs it.
        shot = Compose({main->GetHWND(), count}, "disc-counting-window.png");
    });
    // This call returns only after the counting window's modal loop ends, and the scheduled step
    // runs inside that loop, so shot is already set when it is checked.
    page->AddPathsToProject({machine.dir() / "many"});
    EXPECT_TRUE(shot);
}

TEST_F(DiscScreenshots, TheBurnWindowDuringAJobAndItsCancelQuestion) {
    // A DVD-Video job over the real tools, long enough to be pictured while it runs.
    auto tools = UseProgramTools();
    orvalis::media::DiscProject project;
    auto* window = DvdJobWindow(project, "320x240", 300, orvalis::projects::kJobSaveAsFolder);
    ASSERT_NE(window, nullptr);

    bool during = false, question = false;
    WhenWindowIsUp("UIBurnISOProcessWnd", [&](HWND burn) {
        // Let the transcoding report a while.
        for (int i = 0; i < 10 && IsWindow(burn); ++i) {
            usleep(50000);
            Pump();
        }
        if (!IsWindow(burn)) return;
        during = Compose({main->GetHWND(), burn}, "disc-burn-window.png");
        // The box step is queued before the cancel click, because the click blocks inside the
        // question's own modal loop.
        WhenWindowIsUp("UIMessageBox", [&, burn](HWND box) {
            question = Compose({main->GetHWND(), burn, box}, "disc-burn-cancel-question.png");
            PostMessage(box, WM_CLOSE, kBoxOk);
        });
        // Closing the question with OK confirms the cancel, which ends the window's RunModal.
        Click(burn, CPaintManagerUI::FromWindow(burn)->FindControl("BtnCancel"));
    });
    ASSERT_TRUE(window->CreatePopUp(main->GetHWND(), 350, 200));
    window->RunModal();
    window->Delete();
    EXPECT_TRUE(during);
    EXPECT_TRUE(question);
}

TEST_F(DiscScreenshots, TheBurnWindowWithTheTimeLeft) {
    auto tools = UseProgramTools();
    orvalis::media::DiscProject project;
    auto* window = DvdJobWindow(project, "320x240", 300, orvalis::projects::kJobSaveAsFolder);
    ASSERT_NE(window, nullptr);
    // A clock that runs two seconds a reading: the estimate is there after a few reports.
    auto readings = std::make_shared<std::atomic<int>>(0);
    // Each reading is two seconds later than the one before, so the five-second threshold for the
    // time-left estimate is passed after only a few reports.
    window->TimeLeftClock = [readings] {
        return std::chrono::steady_clock::time_point(std::chrono::seconds(2 * ++*readings));
    };
    std::string shown;
    bool pictured = false;
    WhenWindowIsUp("UIBurnISOProcessWnd", [&](HWND burn) {
        CControlUI* percent = CPaintManagerUI::FromWindow(burn)->FindControl("percent");
        // Waits up to 600 × 50 ms, 30 seconds, until the middle dot appears; the window puts it
        // between the percentage and the time left.
        for (int i = 0; i < 600 && IsWindow(burn) && percent->GetText().find("\u00b7") == std::string::npos; ++i) {
            usleep(50000);
            Pump();
        }
        if (!IsWindow(burn)) return;
        shown = percent->GetText();
        pictured = Compose({main->GetHWND(), burn}, "disc-burn-window-time-left.png");
        // The picture is taken, and then the job is cancelled and the question confirmed, so the
        // long job does not run to its end.
        WhenWindowIsUp("UIMessageBox", [](HWND box) { PostMessage(box, WM_CLOSE, kBoxOk); });
        Click(burn, CPaintManagerUI::FromWindow(burn)->FindControl("BtnCancel"));
    });
    ASSERT_TRUE(window->CreatePopUp(main->GetHWND(), 350, 200));
    window->RunModal();
    window->Delete();
    EXPECT_TRUE(pictured);
    // "Progress: 12% · About 3 minutes left", or however long the fast clock makes it.
    EXPECT_EQ(shown.rfind(Message("MSG0201") + " ", 0), 0u) << shown;
    // Any of the time-left forms is accepted, because how long the estimate says depends on how
    // fast the job runs.
    const bool saysTimeLeft = shown.find(Message("TimeLeftUnderMinute")) != std::string::npos ||
                              shown.find(Message("TimeLeftMinute")) != std::string::npos ||
                              shown.find(" left") != std::string::npos;
    EXPECT_TRUE(saysTimeLeft) << shown;
}

TEST_F(DiscScreenshots, TheDvdBurnerInEachMode) {
    std::vector<std::string> videos = {machine.dir().Write("Videos/holiday 2019.mp4", std::string(5200000, 'v')),
                                       machine.dir().Write("Videos/birthday.mkv", std::string(3100000, 'v'))};
    page->AddPathsToProject(videos);
    Pump();
    Click(main->GetHWND(), main->FindControl("OptBurner"));
    for (auto [option, file] : {std::pair{"OptDVDT1", "dvd-burner-burn-to-disc.png"},
                                std::pair{"OptDVDT2", "dvd-burner-save-as-iso.png"},
                                std::pair{"OptDVDT3", "dvd-burner-save-as-folder.png"}}) {
        // The three options select burn to disc, save as ISO and save as folder; the same pointer
        // position is used before each picture.
        Click(main->GetHWND(), main->FindControl(option));
        main->OnHostMessage(WM_MOUSEMOVE, 0, MakeLParam(990, 640));
        Pump();
        EXPECT_TRUE(Compose({main->GetHWND()}, file)) << file;
    }
}

// The television standard beside the file system, in English and German, and its list open
// with PAL chosen.
TEST_F(DiscScreenshots, TheTvStandardChoice) {
    SampleRows();
    Click(main->GetHWND(), main->FindControl("OptBurner"));
    for (const char* language : {"English", "Deutsch"}) {
        catalogue->SetCurrentLanguage(language);
        // The language change is posted and then pumped, so the window reloads its text before it
        // is drawn.
        PostMessage(main->GetHWND(), WM_LANGUAGE_CHANGED);
        Pump();
        // The English picture has no suffix and the German one ends in "-de".
        const std::string suffix = language == std::string("English") ? "" : "-de";
        main->OnHostMessage(WM_MOUSEMOVE, 0, MakeLParam(990, 640));
        Pump();
        EXPECT_TRUE(Compose({main->GetHWND()}, "dvd-burner-tv-standard" + suffix + ".png"));
    }
    auto* combo = dynamic_cast<CComboUI*>(main->FindControl("ComboTvStandard"));
    ASSERT_NE(combo, nullptr);
    // The item is selected before the click opens the list, so the open list is shown with that
    // item chosen.
    combo->SelectItem(2);
    Click(main->GetHWND(), combo);
    Pump();
    // The click must have created the drop-down window, because its handle is drawn in the
    // combined picture.
    ASSERT_NE(combo->GetDropWindow(), nullptr);
    EXPECT_TRUE(Compose({main->GetHWND(), combo->GetDropWindow()->GetHWND()}, "dvd-burner-tv-standard-open.png"));
    // The list is closed and pumped so the drop window does not outlive the test.
    combo->CloseDropDown();
    Pump();
}

TEST_F(DiscScreenshots, TheBurnWindowWhileAuthoring) {
    // The real tools, with an authoring tool that pauses after its first report so that the
    // authoring step can be pictured.
    auto tools = UseProgramTools();
    // The link is removed before the script is written; otherwise the write would go through the
    // link into the built binary.
    std::filesystem::remove(machine.dir() / "program/DLL/tool2");
    // The script prints one authoring status line, waits two seconds, and then runs dvdauthor with
    // the same arguments, so the job still finishes and is expected to end in kOk.
    machine.dir().Write("program/DLL/tool2", "#!/bin/sh\necho 'STAT: VOBU 1 at 0MB, 1 PGCs S, 00:00:01'\nsleep 2\n"
                                             "exec dvdauthor \"$@\"\n");
    // The owner_all permission makes the script executable.
    std::filesystem::permissions(machine.dir() / "program/DLL/tool2", std::filesystem::perms::owner_all);
    orvalis::media::DiscProject project;
    auto* window = DvdJobWindow(project, "160x120", 2, orvalis::projects::kJobSaveAsIso);
    ASSERT_NE(window, nullptr);

    bool shot = false;
    WhenWindowIsUp("UIBurnISOProcessWnd", [&](HWND burn) {
        CControlUI* title = CPaintManagerUI::FromWindow(burn)->FindControl("Title");
        // Waits up to 600 × 20 ms, 12 seconds, for the authoring title, then a further 300 ms so
        // the window has drawn that step.
        for (int i = 0; i < 600 && IsWindow(burn) && title->GetText() != Message("MSG0621"); ++i) {
            usleep(20000);
            Pump();
        }
        usleep(300000);
        Pump();
        if (IsWindow(burn)) shot = Compose({main->GetHWND(), burn}, "disc-burn-window-authoring.png");
    });
    ASSERT_TRUE(window->CreatePopUp(main->GetHWND(), 350, 200));
    window->RunModal();
    EXPECT_EQ(window->Result, orvalis::kOk);
    window->Delete();
    EXPECT_TRUE(shot);
}

// The burn window as it is, with every figure of the read-back held a moment so that the
// verify stage can be pictured on a fast machine.
class SlowReadBackWindow : public orvalis::pages::CBurnISOProcessWnd {
public:
    // Each progress report is delayed by 40 ms only after the verify stage has begun, so the
    // earlier stages run at full speed.
    orvalis::ResultCode UpdateProgress(int32_t percent) override {
        if (verifying_) usleep(40000);
        return CBurnISOProcessWnd::UpdateProgress(percent);
    }
    void ShowVerifyStage() override {
        verifying_ = true;
        CBurnISOProcessWnd::ShowVerifyStage();
    }

private:
    // The flag is set in one override and read in the other, and is atomic so that either override
    // can use it.
    std::atomic<bool> verifying_{false};
};

TEST_F(DiscScreenshots, TheBurnWindowWhileVerifying) {
    const std::string id = machine.Add("verify", "File Recorder", "6,8", 6, 2295104);
    // Eight files of 1 MiB (1 << 20 bytes), each filled with a different letter.
    for (int i = 0; i < 8; ++i) machine.dir().Write("data/part " + std::to_string(i), std::string(1 << 20, char('a' + i)));
    orvalis::media::DiscProject project;
    project.Kind = orvalis::media::DiscProject::kDataDisc;
    // 8u << 20 is 8,388,608 bytes, the total of the eight files.
    project.Items = {{1, 8u << 20, machine.dir() / "data"}};
    // The job keeps a pointer to this recorder, so it must stay alive until RunModal returns.
    const orvalis::disc::RecorderInfo recorder{0, "File Recorder", id};
    auto* window = new SlowReadBackWindow;
    window->Job.project = &project;
    window->Job.recorder = &recorder;
    window->Job.verify = 1;
    window->Job.volumeLabel = "DATA";

    bool shot = false;
    WhenWindowIsUp("UIBurnISOProcessWnd", [&](HWND burn) {
        CControlUI* title = CPaintManagerUI::FromWindow(burn)->FindControl("Title");
        auto* bar = CPaintManagerUI::FromWindow(burn)->Find<CProgressUI>("progress");
        // Waits up to 1500 × 20 ms, 30 seconds, until the title shows the verify stage and the bar
        // has reached at least 30.
        for (int i = 0; i < 1500 && IsWindow(burn) && (title->GetText() != Message("MSG0640") || bar->GetValue() < 30);
             ++i) {
            usleep(20000);
            Pump();
        }
        if (IsWindow(burn)) shot = Compose({main->GetHWND(), burn}, "disc-burn-window-verifying.png");
    });
    ASSERT_TRUE(window->CreatePopUp(main->GetHWND(), 350, 200));
    window->RunModal();
    EXPECT_EQ(window->Result, orvalis::kOk);
    // Verified confirms that the read-back really ran, not just that the write ended in kOk.
    EXPECT_TRUE(window->Verified);
    window->Delete();
    EXPECT_TRUE(shot);
}

TEST_F(DiscScreenshots, TheBoxesOfTheBurnButton) {
    struct Box {
        int kind;
        const char* key;
        int width, height;
    };
    const Box boxes[] = {{kBoxInformation, "MSG0617", 300, 170}, {kBoxWarning, "MSG0208", 400, 170},
                         {kBoxQuestion, "MSG0610", 380, 170},    {kBoxInformation, "MSG0612", 380, 170},
                         {kBoxError, "MSG0602", 380, 170},       {kBoxError, "MSG0616", 380, 170},
                         {kBoxWarning, "MSG0209", 400, 160},     {kBoxQuestion, "MSG0611", 380, 170},
                         {kBoxInformation, "MSG0203", 300, 170}};
    // For each entry the message is shown with that kind and size, the picture is taken, and the
    // box is closed.
    for (const Box& b : boxes) {
        std::string file = std::string("disc-box-") + b.key + ".png";
        bool shot = false;
        // The step is queued before ShowMessageBox, which blocks in the box's modal loop until the
        // step closes it with OK; then the result is checked.
        WhenWindowIsUp("UIMessageBox", [&, file](HWND box) {
            shot = Compose({main->GetHWND(), box}, file);
            PostMessage(box, WM_CLOSE, kBoxOk);
        });
        ShowMessageBox(b.kind, main->GetHWND(), Message(b.key), b.width, b.height);
        EXPECT_TRUE(shot) << file;
    }
}

}  // namespace
