// Pictures of the program started with files on its command line, drawn by the Qt host
// offscreen: the whole start-up with the real pages, once with a DVD image (the DVD to Video
// page with the image listed), once with videos (the DVD burner with their rows), and the
// box that names a file that is not there.
#include <gtest/gtest.h>

#include <QImage>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <thread>

#include "TestSupport.h"
#include "disc/DiscTestSupport.h"
#include "localization/LanguageCatalogue.h"
#include "media/ToolLocations.h"
#include "pages/Pages.h"
#include "pages/qt/Screenshots.h"
#include "platform/Paths.h"
#include "shell/CMainWnd.h"
#include "shell/CMessageBox.h"
#include "shell/ShellLanguage.h"
#include "shell/Startup.h"
#include "toolkit/ListUI.h"
#include "toolkit/MessageQueue.h"
#include "toolkit/host/qt/QtHost.h"

namespace {

using namespace DuiLib;
using namespace orvalis::shell;
using namespace page_screenshots;
using orvalis::testing::RunCommand;

// Wraps text in single quotes so that shell commands treat names with spaces, such as "Birthday
// party.mp4", as one argument.
std::string Word(const std::string& text) { return "'" + text + "'"; }

// Fixture that builds a whole program folder (languages, config and links to the built tools),
// points the program at it through an environment variable, and fills in the start-up hooks that
// RunOrvalis uses.
class CommandLineScreenshotTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Every picture here needs the offscreen Qt platform.
        ASSERT_TRUE(kOffscreen);
        namespace fs = std::filesystem;
        const std::string bin = orvalis::testing::BinDir();
        fs::copy(std::string(ORVALIS_SOURCE_DIR) + "/data/Languages", program / "Languages", fs::copy_options::recursive);
        fs::copy_file(std::string(ORVALIS_SOURCE_DIR) + "/data/config.ini", program / "config.ini");
        // The tools are linked rather than copied, so the program folder uses the built binaries.
        fs::create_symlink(bin + "/tool", program / "tool");
        fs::create_symlink(bin + "/extract", program / "extract");
        // The environment override is kept in env_ so that it stays in force for the whole test.
        env_.push_back(std::make_unique<orvalis::testing::ScopedEnv>("ORVALIS_PROGRAM_FOLDER", program.path()));
        fs::create_directories(orvalis::platform::AppDataFolder());
        orvalis::media::StageTranscoder();
        recorders.Add("dvd", "DVD Writer", "6,8", 6, 2295104);
        // The catalogue reads languages from the program folder, with a trailing separator, and
        // its settings from a config file under the program folder's home/.config.
        catalogue = std::make_unique<orvalis::localization::LanguageCatalogue>(program.path() + "/",
                                                                               program / "home/.config/Orvalis/config.ini");
        UseCatalogue(catalogue.get());

        // The fixture owns the Qt host. stopHost first clears the global host and only then
        // destroys it, so nothing can reach a host that is already gone.
        start.startHost = [this]() -> IHost* {
            host = std::make_unique<CQtHost>();
            return host.get();
        };
        start.stopHost = [this] {
            SetHost(nullptr);
            host.reset();
        };
        start.checkReportTheme = [] { return 0; };
        start.watchDevices = false;
        // The process id and the test name make each instance name unique, so tests that run one
        // after another or side by side do not treat each other as a running instance.
        start.instanceName = "orvalis-screens-" + std::to_string(getpid()) + "-" +
                             ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // The real pages are added, so start-up routes the command-line files just as the shipped
        // program does.
        start.prepareMainWindow = [](CMainWnd& w) { orvalis::pages::AddPages(w); };
    }
    void TearDown() override { UseCatalogue(nullptr); }

    // Runs the program with the paths on its command line and, every 20 ms on the window's
    // thread, the step, until the step has drawn its picture into the file; then closes the
    // main window and checks the picture.
    void StartAndDraw(std::vector<std::string> paths, const std::string& file, std::function<bool(HWND)> draw) {
        // The paths are relative; they are resolved against the working folder, which is the
        // folder where each test creates its files.
        start.paths = std::move(paths);
        start.workingFolder = work.path();
        std::atomic<bool> drawn = false;
        std::thread watcher;
        start.onMainWindowShown = [&](CMainWnd& w) {
            HWND hwnd = w.GetHWND();
            // The watcher polls up to 1500 times at 20 ms each, about 30 seconds. Each try runs
            // the step on the window's thread through InvokeTask.
            watcher = std::thread([&, hwnd] {
                for (int i = 0; i < 1500 && !drawn; ++i) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                    InvokeTask(hwnd, [&] {
                        if (draw(hwnd)) drawn = true;
                    });
                }
                // The main window is closed whether or not a picture was drawn, so RunOrvalis
                // always returns and the test cannot hang.
                PostMessage(hwnd, WM_CLOSE);
            });
        };
        EXPECT_EQ(RunOrvalis(start), 0);
        // The thread is joined only after RunOrvalis returns, because the watcher is what posts
        // the close.
        watcher.join();
        ASSERT_TRUE(drawn) << file;
        ExpectAPicture(file);
    }
    // The main window, once `ready` holds and no other window is open over it.
    void StartAndDrawMain(std::vector<std::string> paths, const std::string& file,
                          std::function<bool(CMainWnd&)> ready) {
        StartAndDraw(std::move(paths), file, [&](HWND hwnd) {
            auto* main = dynamic_cast<CMainWnd*>(CWindowWnd::FromHandle(hwnd));
            // The main window is disabled while a modal window is open over it, so a disabled
            // window means not ready yet.
            if (!main || !IsWindowEnabled(hwnd) || !ready(*main)) return false;
            // Pending sent messages are handled before rendering, so the picture includes their
            // effects.
            DispatchSentMessages();
            return main->GetHostWindow() && main->GetHostWindow()->RenderToPng(Artifact(file));
        });
    }

    std::unique_ptr<CQtHost> host;
    orvalis::testing::TempDir program;
    orvalis::testing::TempDir work;
    orvalis::disc::testing::EmulatedRecorders recorders;
    std::vector<std::unique_ptr<orvalis::testing::ScopedEnv>> env_;
    std::unique_ptr<orvalis::localization::LanguageCatalogue> catalogue;
    StartupEnvironment start;
};

TEST_F(CommandLineScreenshotTest, StartedWithADvdImage) {
    const std::string mpg = work / "title.mpg", folder = work / "HOLIDAY_DVD";
    // Builds a real DVD image: an NTSC MPEG title, a DVD folder authored by two dvdauthor calls
    // (the title, then -T for the table of contents), and then an ISO made by genisoimage.
    auto made = RunCommand("ffmpeg -nostdin -v error -y -f lavfi -i testsrc=size=720x480:rate=30000/1001:duration=2"
                           " -f lavfi -i sine=duration=2 -target ntsc-dvd " + Word(mpg) +
                           " 2>&1 && VIDEO_FORMAT=NTSC dvdauthor -o " + Word(folder) + " -t " + Word(mpg) +
                           " >/dev/null 2>&1 && VIDEO_FORMAT=NTSC dvdauthor -o " + Word(folder) +
                           " -T >/dev/null 2>&1 && genisoimage -quiet -dvd-video -o " + Word(work / "Holiday.2019.iso") +
                           " " + Word(folder));
    ASSERT_EQ(made.status, 0) << made.output;
    StartAndDrawMain({"Holiday.2019.iso"}, "command-line-dvd-image.png", [](CMainWnd& w) {
        auto* list = dynamic_cast<CListUI*>(w.GetPaintManager().FindControl("ExtractFileList"));
        // The page must be DVD to Video and the extract list must hold two rows before the picture
        // is taken.
        return w.PageKind == kPageDvdToVideo && list && list->GetCount() == 2;
    });
}

TEST_F(CommandLineScreenshotTest, StartedWithVideos) {
    for (const char* name : {"Birthday party.mp4", "Beach.mkv", "Garden tour.avi"}) {
        auto made = RunCommand("ffmpeg -nostdin -v error -y -f lavfi -i testsrc=size=320x240:rate=25:duration=3 -f lavfi"
                               " -i sine=duration=3 " + Word(work / name) + " 2>&1");
        ASSERT_EQ(made.status, 0) << made.output;
    }
    StartAndDrawMain({"Birthday party.mp4", "Beach.mkv", "Garden tour.avi"}, "command-line-videos.png", [](CMainWnd& w) {
        auto* list = dynamic_cast<CListUI*>(w.GetPaintManager().FindControl("FileList"));
        // There is one row for each video given on the command line.
        return w.PageKind == kPageDvdBurner && list && list->GetCount() == 3;
    });
}

TEST_F(CommandLineScreenshotTest, StartedWithAFileThatIsNotThere) {
    const std::string file = "command-line-missing-file.png";
    // The long, nested, missing path is the file named in the box. Once the box exists the step
    // draws it and closes it with OK; the watcher then closes the main window.
    StartAndDraw({"Holiday videos/Summer 2019 at the lake, part two (the long evening).mkv"}, file, [&](HWND) {
        HWND box = WindowOfClass("UIMessageBox");
        if (!box) return false;
        Ready(box);
        DispatchSentMessages();
        auto* window = CWindowWnd::FromHandle(box);
        const bool drawn = window->GetHostWindow() && window->GetHostWindow()->RenderToPng(Artifact(file));
        PostMessage(box, WM_CLOSE, kBoxOk);
        return drawn;
    });
}

}  // namespace
