// Pictures of the DVD to Video page drawn by the Qt host offscreen, for people to look at:
// the page with a DVD image loaded and browsed, the listing window, the conversion window
// mid-way and its cancel question. They land in the build's artifacts folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "TestSupport.h"
#include "localization/LanguageCatalogue.h"
#include "media/ToolLocations.h"
#include "pages/dvd_to_video/CExtractISOProcessWnd.h"
#include "pages/dvd_to_video/DvdToVideoPage.h"
#include "pages/qt/Screenshots.h"
#include "platform/FileSystem.h"
#include "platform/Paths.h"
#include "reports/ReportStore.h"
#include "shell/CMainWnd.h"
#include "shell/CMessageBox.h"
#include "shell/ShellLanguage.h"
#include "toolkit/MessageQueue.h"
#include "toolkit/host/qt/QtHost.h"

namespace {

using namespace DuiLib;
using namespace orvalis::shell;
using namespace page_screenshots;
using orvalis::pages::CExtractISOProcessWnd;
using orvalis::pages::DvdToVideoPage;
using orvalis::testing::RunCommand;

std::string Word(const std::string& text) { return "'" + text + "'"; }

class DvdToVideoScreenshotTest : public orvalis::testing::QtMainWindowBase {
protected:
    void SetUp() override {
        ASSERT_TRUE(kOffscreen);
        SetHost(host);
        namespace fs = std::filesystem;
        const std::string bin = orvalis::testing::BinDir();
        fs::copy(bin + "/ReportTheme", program / "ReportTheme", fs::copy_options::recursive);
        fs::create_symlink(bin + "/tool", program / "tool");
        fs::create_symlink(bin + "/extract", program / "extract");
        env.push_back(std::make_unique<orvalis::testing::ScopedEnv>("ORVALIS_PROGRAM_FOLDER", program.path()));
        env.push_back(std::make_unique<orvalis::testing::ScopedEnv>("XDG_DATA_HOME", work / "data"));
        env.push_back(std::make_unique<orvalis::testing::ScopedEnv>("ORVALIS_SHELL_OPEN", "/bin/true"));
        fs::create_directories(orvalis::platform::AppDataFolder());
        orvalis::media::StageTranscoder();
        UseShippedLanguages();
        store = std::make_unique<orvalis::reports::ReportStore>(program.path() + "/", work / "data");
        ASSERT_TRUE(OpenMainWindow([this](CMainWnd& w) {
            auto page = std::make_unique<DvdToVideoPage>(store.get());
            dvd = page.get();
            w.AddPageHandler(std::move(page));
        }));
        main->ShowPageKind(kPageDvdToVideo);
        Pump();
    }

    // A DVD folder as the authoring tool writes it, and an image of it.
    std::string MakeDvd(int seconds) {
        const std::string mpg = work / "title.mpg", folder = work / "HOLIDAY_DVD";
        const std::string length = std::to_string(seconds);
        auto r = RunCommand("ffmpeg -nostdin -v error -y -f lavfi -i testsrc=size=720x480:rate=30000/1001:duration=" +
                            length + " -f lavfi -i sine=duration=" + length + " -target ntsc-dvd " + Word(mpg) +
                            " 2>&1 && VIDEO_FORMAT=NTSC dvdauthor -o " + Word(folder) + " -t " + Word(mpg) +
                            " >/dev/null 2>&1 && VIDEO_FORMAT=NTSC dvdauthor -o " + Word(folder) + " -T >/dev/null 2>&1");
        EXPECT_EQ(r.status, 0) << r.output;
        return folder;
    }

    orvalis::testing::TempDir work;
    std::vector<std::unique_ptr<orvalis::testing::ScopedEnv>> env;
    std::unique_ptr<orvalis::reports::ReportStore> store;
    DvdToVideoPage* dvd = nullptr;
};

TEST_F(DvdToVideoScreenshotTest, ThePageTheListingWindowAndAConversionWithItsCancelQuestion) {
    const std::string folder = MakeDvd(30);
    const std::string image = work / "Holiday.2019.iso";
    ASSERT_EQ(RunCommand("genisoimage -quiet -dvd-video -o " + Word(image) + " " + Word(folder)).status, 0);

    // The listing window, drawn from inside its own modal loop as it opens.
    HWND mainWnd = main->GetHWND();
    PostTask(mainWnd, [mainWnd] {
        HWND listing = WindowOfClass("UIExtractISOProcessWnd");
        ASSERT_NE(listing, nullptr);
        Ready(listing);
        EXPECT_TRUE(Compose({mainWnd, listing}, "dvd-to-video-listing.png"));
    });
    dvd->LoadSource(image);
    Pump();
    ExpectAPicture("dvd-to-video-listing.png");

    // Browsed: the root opened, VIDEO_TS selected, two of its files selected.
    CTreeNodeUI* root = dvd->Ctl().FileTree->GetNodeAt(0);
    ASSERT_NE(root, nullptr);
    Click(mainWnd, root->GetFolderButton());
    Pump();
    ASSERT_EQ(root->GetCountChild(), 2);
    Click(mainWnd, root->GetChildNode(1));
    Pump();
    CListUI* list = dvd->Ctl().ExtractFileList;
    ASSERT_EQ(list->GetCount(), 5);
    list->SelectItem(1);
    list->SelectMultiItem(4);
    main->OnHostMessage(WM_MOUSEMOVE, 0, MakeLParam(990, 640));
    Pump();
    ASSERT_TRUE(Compose({mainWnd}, "dvd-to-video-page.png"));
    ExpectAPicture("dvd-to-video-page.png");

    // A conversion of the folder, drawn once its video is being written; then the person
    // closes the window, is asked, and the question is drawn and answered with Yes.
    const std::string out = work / "videos";
    orvalis::platform::CreateFolderPath(out);
    auto* wnd = new CExtractISOProcessWnd;
    wnd->SourcePath = folder;
    wnd->OutputFolder = out;
    wnd->Extension = "MP4";
    ASSERT_TRUE(wnd->CreatePopUp(mainWnd, 350, 200));
    HWND conversion = wnd->GetHWND();
    // Polls for the cancel question; it holds itself until the window's loop has ended, so
    // that a job ending before any question was asked does not leave it behind.
    auto answer = std::make_shared<std::function<void()>>();
    PostTask(mainWnd, [mainWnd, conversion, out, answer] {
        Ready(conversion);
        // The worker's progress reaches the window through the queue.
        // The video is written under a hidden name until it is complete.
        auto writing = [&out] {
            std::error_code ec;
            return std::filesystem::exists(out, ec) && !std::filesystem::is_empty(out, ec);
        };
        for (int i = 0; i < 300 && !writing(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        DispatchSentMessages();
        QCoreApplication::processEvents();
        EXPECT_TRUE(Compose({mainWnd, conversion}, "dvd-to-video-converting.png"));
        // Drawn and answered once the question is up.
        *answer = [mainWnd, conversion, answer] {
            if (!*answer) return;  // the window's loop has ended
            HWND box = WindowOfClass("UIMessageBox");
            if (!box) {
                PostTask(mainWnd, *answer);
                return;
            }
            Ready(box);
            EXPECT_TRUE(Compose({mainWnd, conversion, box}, "dvd-to-video-cancel-question.png"));
            PostMessage(box, WM_CLOSE, kBoxOk);
            *answer = nullptr;
        };
        PostTask(mainWnd, *answer);
        CWindowWnd* w = CWindowWnd::FromHandle(conversion);
        Click(conversion, dynamic_cast<WindowImplBase*>(w)->FindControl("closebtn"));
    });
    UINT result = wnd->RunModal();
    *answer = nullptr;
    wnd->Delete();
    EXPECT_TRUE(result == 2u || result == 3u) << result;
    EXPECT_TRUE(std::filesystem::is_empty(out));
    ExpectAPicture("dvd-to-video-converting.png");
    ExpectAPicture("dvd-to-video-cancel-question.png");
}

}  // namespace
