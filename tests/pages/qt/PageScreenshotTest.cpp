// Pictures of the Byte Copy and Reports pages drawn by the Qt host offscreen, for people to
// look at: the disk list of a fake machine, a refused destination, the disk image window in
// the middle of a copy, and the report list. They land in the build's artifacts folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <unistd.h>

#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include "TestSupport.h"
#include "controls/CListImageTextNodeUI.h"
#include "localization/LanguageCatalogue.h"
#include "pages/byte_copy/ByteCopyPage.h"
#include "pages/qt/Screenshots.h"
#include "pages/reports/ReportPage.h"
#include "platform/disks/DiskSystem.h"
#include "platform/disks/support/FakeDiskTree.h"
#include "reports/ReportStore.h"
#include "shell/CMainWnd.h"
#include "shell/CMessageBox.h"
#include "shell/ShellLanguage.h"
#include "toolkit/host/qt/QtHost.h"

namespace {

using namespace DuiLib;
using namespace orvalis::shell;
using namespace page_screenshots;

// The copy's clock, held at one reading so that the picture shows the copy under way.
struct Clock {
    std::mutex mutex;
    std::condition_variable changed;
    int readings = 0;
    bool holding = false;
    bool released = false;
    static Clock& Get() {
        static Clock clock;
        return clock;
    }
    static int64_t Read() {
        Clock& c = Get();
        std::unique_lock<std::mutex> lock(c.mutex);
        const int reading = ++c.readings;
        if (reading == 400 && !c.released) {
            c.holding = true;
            c.changed.notify_all();
            c.changed.wait(lock, [&c] { return c.released; });
        }
        return int64_t{reading} * 50;
    }
    bool Held() {
        std::lock_guard<std::mutex> lock(mutex);
        return holding;
    }
    void Release() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            released = true;
        }
        changed.notify_all();
    }
};

class PageScreenshotTest : public orvalis::testing::QtMainWindowBase {
protected:
    void SetUp() override {
        ASSERT_TRUE(kOffscreen);
        SetHost(host);
        UseShippedLanguages();
        std::filesystem::copy(orvalis::testing::BinDir() + "/ReportTheme", program / "ReportTheme");
        store = std::make_unique<orvalis::reports::ReportStore>(program.path() + "/", data.path());

        tree.Add({.name = "sda", .size = 200000, .table = "dos",
                  .partitions = {{.number = 1, .start = 2048, .size = 120000, .type = "83", .mkfs = "mkfs.ext4 -q -F -L System"},
                                 {.number = 2, .start = 122048, .size = 60000, .type = "83", .mkfs = "mkfs.ext4 -q -F -L Home"}}});
        tree.Add({.name = "sdb", .size = 300000, .removable = true, .table = "dos",
                  .partitions = {{.number = 1, .start = 2048, .size = 297952, .type = "c", .mkfs = "mkfs.vfat -F 32 -s 1 -n USB-STICK"}}});
        usb = tree.Mount("sdb1", "vfat");

        ASSERT_TRUE(OpenMainWindow([this](CMainWnd& w) {
            auto copyPage = std::make_unique<orvalis::pages::ByteCopyPage>(
                orvalis::pages::ByteCopyPage::Services{&disks, store.get(), &Clock::Read});
            copy = copyPage.get();
            w.AddPageHandler(std::move(copyPage));
            w.AddPageHandler(std::make_unique<orvalis::pages::ReportPage>(store.get()));
        }));
    }

    static void Click(HWND window, CControlUI* control) {
        page_screenshots::Click(window, control);
        Pump();
    }
    static void MoveAway(HWND window) {
        if (CWindowWnd* w = CWindowWnd::FromHandle(window)) w->OnHostMessage(WM_MOUSEMOVE, 0, MakeLParam(1, 1));
        Pump();
    }
    std::string Msg(const std::string& key) { return catalogue->GetLanguageSection("Messages").at(key); }

    orvalis::testing::TempDir data, images;
    orvalis::testing::ScopedEnv opener{"ORVALIS_SHELL_OPEN", "/bin/true"};
    std::unique_ptr<orvalis::reports::ReportStore> store;
    orvalis::testing::FakeDiskTree tree;
    orvalis::platform::DiskSystem disks{tree.Roots()};
    std::string usb;
    orvalis::pages::ByteCopyPage* copy = nullptr;
};


TEST_F(PageScreenshotTest, TheByteCopyPageTheImageWindowAndTheReports) {
    Click(main->GetHWND(), main->Ctl().OptByteBackup);
    auto* list = copy->Ctl().DiskList;
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetCount(), 6);  // two disks, three volumes and a free stretch
    Click(main->GetHWND(), list->GetItemAt(5));
    MoveAway(main->GetHWND());
    ASSERT_TRUE(Compose({main->GetHWND()}, "pages-byte-copy.png"));
    ExpectAPicture("pages-byte-copy.png");

    // The box that refuses a destination, over the page.
    PostTask(main->GetHWND(), [this] {
        HWND box = WindowOfClass("UIMessageBox");
        ASSERT_NE(box, nullptr);
        CPaintManagerUI* pm = CPaintManagerUI::FromWindow(box);
        if (pm && !pm->IsInitialised()) SendMessage(box, WM_DUI_FIRSTLAYOUT);
        QCoreApplication::processEvents();
        EXPECT_TRUE(Compose({main->GetHWND(), box}, "pages-byte-copy-refused.png"));
        PostMessage(box, WM_CLOSE, kBoxOk);
    });
    ShowMessageBox(kBoxInformation, main->GetHWND(), Msg("MSG0309"), 300, 170);
    ExpectAPicture("pages-byte-copy-refused.png");

    // The image window with the copy held after a few pieces.
    Click(main->GetHWND(), list->GetItemAt(1));
    // Runs inside the window's loop until the copy stands at the held reading, then once more
    // so that the labels the copy posted are shown, and draws.
    int heldRounds = 0;
    std::function<void()> shoot = [this, &shoot, &heldRounds] {
        HWND window = WindowOfClass("UICreateImageProcessWnd");
        ASSERT_NE(window, nullptr);
        if (!Clock::Get().Held() || heldRounds++ < 2) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            PostTask(window, shoot);
            return;
        }
        QCoreApplication::processEvents();
        EXPECT_TRUE(Compose({main->GetHWND(), window}, "pages-image-window.png"));
        Clock::Get().Release();
    };
    PostTask(main->GetHWND(), shoot);
    copy->RunImageJob(images / "System.img");
    ExpectAPicture("pages-image-window.png");
    ASSERT_EQ(store->ReportFiles().size(), 1u);

    Click(main->GetHWND(), main->Ctl().OptReport);
    MoveAway(main->GetHWND());
    ASSERT_TRUE(Compose({main->GetHWND()}, "pages-reports.png"));
    ExpectAPicture("pages-reports.png");
}

}  // namespace
