// Pictures of the shell drawn by the Qt host offscreen, for people to look at: the main
// window on each page, one message box of each kind, and the help menu with its language
// sub-menu open. They land in the build's artifacts folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "TestSupport.h"
#include "controls/CDiskListUI.h"
#include "controls/CFileTreeUI.h"
#include "controls/CListImageTextNodeUI.h"
#include "localization/LanguageCatalogue.h"
#include "pages/Pages.h"
#include "shell/CMainWnd.h"
#include "shell/CMenuWindow.h"
#include "shell/CMessageBox.h"
#include "shell/MainWndMessages.h"
#include "shell/QtMainWindowFixture.h"
#include "shell/ShellLanguage.h"
#include "toolkit/ListImageTextElementUI.h"
#include "toolkit/SkinPackage.h"
#include "toolkit/TreeNodeUI.h"
#include "toolkit/host/qt/QtHost.h"

namespace {

using namespace qt_shell_test;

const bool g_offscreen = qt_shell_test::UseOffscreenScreen(1);

// Joins the artifacts folder, given to the build as the macro ORVALIS_ARTIFACTS_DIR, and the file
// name with a slash, so every picture lands in that one folder.
std::string Artifact(const std::string& name) { return std::string(ORVALIS_ARTIFACTS_DIR) + "/" + name; }

class ScreenshotTest : public qt_shell_test::QtMainWindowTest {
protected:
    // Stops the whole suite at once when the offscreen screen could not be chosen during static
    // initialisation, before any window is made.
    static void SetUpTestSuite() {
        ASSERT_TRUE(g_offscreen);
        QtMainWindowTest::SetUpTestSuite();
    }
    // Opens the help menu and its language sub-menu, and draws them over the window.
    void OpenHelpAndLanguage(const std::string& file);
    // Returns a null QImage when the handle has no window, the window has no host window, or
    // rendering fails, so callers check isNull. The picture goes through a temporary PNG named
    // with the process id, so tests in separate processes writing at the same time don't overwrite
    // each other's file.
    static QImage Grab(HWND hwnd) {
        // Each test runs in a process of its own, possibly beside the others.
        std::string path = Artifact(".grab-" + std::to_string(getpid()) + ".png");
        CWindowWnd* w = CWindowWnd::FromHandle(hwnd);
        if (!w || !w->GetHostWindow() || !w->GetHostWindow()->RenderToPng(path)) return {};
        QImage image(QString::fromStdString(path));
        // The QImage constructor has already read the file, so removing it here leaves the picture
        // intact.
        std::filesystem::remove(path);
        return image;
    }
    // Several windows in one picture, placed as they are on the screen.
    static bool Compose(const std::vector<HWND>& windows, const std::string& file) {
        RECT all = CWindowWnd::FromHandle(windows[0])->GetWindowRect();
        for (HWND hwnd : windows) all = UnionRect(all, CWindowWnd::FromHandle(hwnd)->GetWindowRect());
        double scale = host->DpiScale();
        QImage canvas(int(all.Width() * scale), int(all.Height() * scale), QImage::Format_ARGB32_Premultiplied);
        // Transparent, so gaps between the windows and the rounded corners stay see-through in the
        // saved PNG.
        canvas.fill(Qt::transparent);
        QPainter painter(&canvas);
        for (HWND hwnd : windows) {
            RECT rc = CWindowWnd::FromHandle(hwnd)->GetWindowRect();
            QImage picture = Grab(hwnd);
            if (picture.isNull()) return false;
            painter.drawImage(QPointF((rc.left - all.left) * scale, (rc.top - all.top) * scale), picture);
        }
        // Painting is ended before the canvas is written out.
        painter.end();
        return canvas.save(QString::fromStdString(Artifact(file)), "PNG");
    }
    // width and height are in points and are scaled by the host's DPI factor before they are
    // compared. Every fourth pixel in each direction is sampled: a 1000 by 650 picture at scale 1
    // gives 250 by 163 samples, and more than 20 distinct colours among them counts as drawn
    // content.
    static void ExpectAPicture(const std::string& file, int width, int height) {
        QImage picture(QString::fromStdString(Artifact(file)));
        ASSERT_FALSE(picture.isNull()) << file;
        EXPECT_EQ(picture.width(), int(width * host->DpiScale())) << file;
        EXPECT_EQ(picture.height(), int(height * host->DpiScale())) << file;
        // Something was drawn: more than a handful of colours.
        std::set<QRgb> colours;
        for (int y = 0; y < picture.height(); y += 4)
            for (int x = 0; x < picture.width(); x += 4) colours.insert(picture.pixel(x, y));
        EXPECT_GT(colours.size(), 20u) << file;
    }

    // A few rows, so that the lists show how they look when filled.
    void FillSampleRows() {
        // Each top-level disk node is the parent for the partition rows added under it; column 0
        // carries inline markup that puts the drive image before the name, and columns 1 to 4 hold
        // file system, used, free and size.
        auto* disks = main->FindControl<orvalis::controls::CDiskListUI>("DiskList");
        auto row = [](const std::string& name, const std::string& image, const std::string& fs, const std::string& used,
                      const std::string& free, const std::string& size) {
            auto* r = new orvalis::controls::CListImageTextNodeUI;
            r->SetFixedHeight(30);
            r->SetText(0, "{x 4}{i " + image + " 1 0}{x 6}" + name);
            r->SetText(1, fs);
            r->SetText(2, used);
            r->SetText(3, free);
            r->SetText(4, size);
            return r;
        };
        auto* disk = disks->AddNode(nullptr, row("Fixed Disk 1", "physical_drive.png", "", "", "", "476.94 GB"));
        disks->AddNode(disk, row("1: System", "drive.png", "ext4", "61.20 GB", "38.80 GB", "100.00 GB"));
        disks->AddNode(disk, row("2: Home", "drive.png", "ext4", "210.41 GB", "166.53 GB", "376.94 GB"));
        auto* usb = disks->AddNode(nullptr, row("Removable Disk 2", "removable_drive.png", "", "", "", "14.90 GB"));
        disks->AddNode(usb, row("3: USB STICK", "drive_usb.png", "FAT32", "2.10 GB", "12.80 GB", "14.90 GB"));

        auto* files = main->FindControl<CListUI>("FileList");
        // The five columns are name, folder, size, type and date, in the order SetText fills them.
        const char* names[][5] = {{"holiday-2019.mkv", "/home/me/Videos/", "1.42 GB", ".mkv", "2024-6-2 18:04:11"},
                                  {"birthday.mp4", "/home/me/Videos/", "250.00 MB", ".mp4", "2024-7-19 09:30:52"},
                                  {"Family", "/home/me/Pictures/", "3.02 GB", "Folder", "2024-8-1 12:00:00"}};
        for (auto& n : names) {
            auto* r = new CListImageTextElementUI;
            r->SetFixedHeight(30);
            for (int i = 0; i < 5; ++i) r->SetText(i, n[i]);
            files->Add(r);
        }

        auto* tree = main->FindControl<orvalis::controls::CFileTreeUI>("FileTree");
        auto node = [](const char* text) {
            auto* n = new CTreeNodeUI;
            n->SetText(text);
            n->SetFixedHeight(28);
            return n;
        };
        CTreeNodeUI* root = node("HOLIDAY_DVD");
        CTreeNodeUI* video = node("VIDEO_TS");
        root->Add(video);
        root->Add(node("AUDIO_TS"));
        tree->Add(root);
        // The root's folder button is selected, so the picture shows the tree in that state.
        root->GetFolderButton()->Selected(true);
        auto* list = main->FindControl<CListUI>("ExtractFileList");
        const char* entries[][4] = {{"VTS_01_1.VOB", "1.00 GB", "VOB", "2019-8-4 10:12:40"},
                                    {"VTS_01_2.VOB", "812.55 MB", "VOB", "2019-8-4 10:12:40"},
                                    {"VIDEO_TS.IFO", "18 KB", "IFO", "2019-8-4 10:12:40"}};
        for (auto& e : entries) {
            auto* r = new CListImageTextElementUI;
            r->SetFixedHeight(30);
            for (int i = 0; i < 4; ++i) r->SetText(i, e[i]);
            list->Add(r);
        }
        auto* report = new CListImageTextElementUI;
        report->SetFixedHeight(30);
        report->SetText(0, "2024-08-01 12_05_09.html");
        report->SetText(1, "2024-8-1 12:05:09");
        main->FindControl<CListUI>("ReportList")->Add(report);
        // Lets the added rows be handled before any picture is taken.
        Pump();
    }
};


TEST_F(ScreenshotTest, TheMainWindowOnEachPageInEachLanguage) {
    FillSampleRows();
    const std::pair<const char*, const char*> pages[] = {
        {"OptBurner", "dvd-burner"},
        {"OptCreator", "cd-burner"},
        {"OptConvert", "dvd-to-video"},
        {"OptByteBackup", "byte-copy"},
        {"OptReport", "reports"},
    };
    // English as the window opens, then German: "shell-main-<page>.png", "shell-main-de-<page>.png".
    for (const char* language : {"English", "Deutsch"}) {
        catalogue->SetCurrentLanguage(language);
        // Posted, then pumped, so the window has relabelled itself in the new language before the
        // first page is grabbed.
        PostMessage(main->GetHWND(), WM_LANGUAGE_CHANGED);
        Pump();
        // The empty prefix is for English only: "Deutsch" with "byte-copy" gives
        // "shell-main-de-byte-copy.png".
        std::string prefix = std::string("shell-main-") + (language == std::string("English") ? "" : "de-");
        for (auto [option, name] : pages) {
            // Moving onto the navigation option, then pressing and releasing, switches pages the
            // way a user's click would.
            Mouse(main->GetHWND(), main->FindControl(option), {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP});
            // Away from the controls, so that no hover look is in the picture.
            main->OnHostMessage(WM_MOUSEMOVE, 0, MakeLParam(990, 640));
            Pump();
            std::string file = prefix + name + ".png";
            ASSERT_TRUE(Compose({main->GetHWND()}, file));
            ExpectAPicture(file, 1000, 650);
        }
    }
}

TEST_F(ScreenshotTest, TheKeyboardFocusAndALongVolumeLabel) {
    CWindowWnd* w = main;
    // Sends both key down and key up for each key, then pumps, so each press is fully handled
    // before focus is read.
    auto key = [&](int vk, LPARAM mods = 0) {
        w->OnHostMessage(WM_KEYDOWN, static_cast<WPARAM>(vk), mods);
        w->OnHostMessage(WM_KEYUP, static_cast<WPARAM>(vk), mods);
        Pump();
    };
    auto tabTo = [&](const char* name) {
        // Gives up after 60 Tabs, so the test fails through the returned false instead of looping
        // forever when the control is never reached.
        for (int i = 0; i < 60 && main->GetPaintManager().GetFocus() != main->FindControl(name); ++i) key(VK_TAB);
        return main->GetPaintManager().GetFocus() == main->FindControl(name);
    };
    // Tab to the volume label, type past its end, then on to "Add Files".
    ASSERT_TRUE(tabTo("EdtVolumeLabel"));
    // The characters are sent straight to the window as WM_CHAR with no modifiers, and one pump
    // after the whole string is enough to redraw the edit box.
    for (char c : std::string("HOLIDAYS_2019_FAMILY_AND_FRIENDS")) w->OnHostMessage(WM_CHAR, static_cast<WPARAM>(c), 0);
    Pump();
    ASSERT_TRUE(Compose({main->GetHWND()}, "shell-long-volume-label.png"));
    ExpectAPicture("shell-long-volume-label.png", 1000, 650);
    ASSERT_TRUE(tabTo("BtnAddFile"));
    ASSERT_TRUE(Compose({main->GetHWND()}, "shell-focus-button.png"));
    ASSERT_TRUE(tabTo("OptDVDT1"));
    // The right arrow is sent after focus reaches the option, so the picture shows the option's
    // state after that key.
    key(VK_RIGHT);
    ASSERT_TRUE(Compose({main->GetHWND()}, "shell-focus-option.png"));
}

// A one-pixel edge in the skin's colour all round, so that the window stands out on a light
// desktop, and see-through corners outside the rounded outline.
TEST_F(ScreenshotTest, TheWindowHasAnEdgeAndRoundCorners) {
    // The sizes asserted below match the window in points, so this check expects a scale of 1.
    QImage picture = Grab(main->GetHWND());
    ASSERT_EQ(picture.width(), 1000);
    ASSERT_EQ(picture.height(), 650);
    const QColor edge(0x1C, 0x23, 0x30);
    // The middle of each side, plus two points at y 600 on the left and right sides, below where
    // the top corners round off.
    for (QPoint p : {QPoint(500, 0), QPoint(500, 649), QPoint(0, 325), QPoint(999, 325), QPoint(0, 600), QPoint(999, 600)}) {
        EXPECT_EQ(picture.pixelColor(p), edge) << p.x() << "," << p.y();
    }
    // Just inside the edge, the page's own colours.
    EXPECT_NE(picture.pixelColor(500, 648), edge);
    // Each corner pixel must be fully transparent.
    for (QPoint corner : {QPoint(0, 0), QPoint(999, 0), QPoint(0, 649), QPoint(999, 649)}) {
        EXPECT_EQ(picture.pixelColor(corner).alpha(), 0) << corner.x() << "," << corner.y();
    }
}

TEST_F(ScreenshotTest, OneMessageBoxOfEachKind) {
    const std::tuple<int, const char*, const char*> boxes[] = {
        {kBoxError, "shell-box-error.png", "The disc image could not be prepared, so nothing was burned."},
        {kBoxConfirm, "shell-box-confirm.png", "The disc in the recorder already holds data. Erase it and burn the new project onto it?"},
        {kBoxInformation, "shell-box-information.png", "Orvalis is running."},
        {kBoxWarning, "shell-box-warning.png", "One of the chosen files or folders is already in the list. The selection was not added."},
        {kBoxQuestion, "shell-box-question.png", "Stop the running job? A disc that is being written may become unusable."},
    };
    for (auto [kind, file, text] : boxes) {
        std::string path = file;
        // Drawn and closed from inside the box's own modal loop.
        auto shoot = [this, path] {
            HWND box = OpenMessageBox();
            ASSERT_NE(box, nullptr);
            QCoreApplication::processEvents();
            EXPECT_TRUE(Compose({main->GetHWND(), box}, path));
            // Closing with kBoxOk is what makes ShowMessageBox below return kBoxOk.
            PostMessage(box, WM_CLOSE, kBoxOk);
        };
        // Posted before ShowMessageBox blocks, so the task runs inside the box's own modal loop.
        PostTask(main->GetHWND(), shoot);
        EXPECT_EQ(ShowMessageBox(kind, main->GetHWND(), text, 400, 170), kBoxOk);
        // 1000 by 650 means the box lies within the main window, so the union of the two rects is
        // the main window alone.
        ExpectAPicture(path, 1000, 650);
    }
}

TEST_F(ScreenshotTest, TheHelpMenuWithItsLanguageSubMenu) {
    OpenHelpAndLanguage("shell-help-menu.png");
}

// Help must open exactly one menu window. Hovering the language item adds a second one, and
// hovering "Deutsch" must not open a third. All menus are drawn over the main window. Each menu is
// then checked to lie within a 1920 by 1080 screen.
void ScreenshotTest::OpenHelpAndLanguage(const std::string& file) {
    Mouse(main->GetHWND(), main->Ctl().BtnHelp, {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP});
    std::vector<HWND> menus;
    // Gathers every window whose class name is "UIMenuWnd", in the order EnumWindows lists them;
    // menus[1] is taken to be the sub-menu.
    auto findMenus = [&] {
        menus.clear();
        for (HWND hwnd : EnumWindows()) {
            CWindowWnd* w = CWindowWnd::FromHandle(hwnd);
            if (w && w->GetWindowClassName() == "UIMenuWnd") menus.push_back(hwnd);
        }
    };
    findMenus();
    ASSERT_EQ(menus.size(), 1u);
    CControlUI* language = CPaintManagerUI::FromWindow(menus[0])->FindControl("ItemLanguage");
    Mouse(menus[0], language, {WM_MOUSEMOVE});
    findMenus();
    ASSERT_EQ(menus.size(), 2u);
    CControlUI* deutsch = CPaintManagerUI::FromWindow(menus[1])->FindControl("Deutsch");
    Mouse(menus[1], deutsch, {WM_MOUSEMOVE});
    findMenus();
    ASSERT_EQ(menus.size(), 2u);
    std::vector<HWND> windows{main->GetHWND()};
    windows.insert(windows.end(), menus.begin(), menus.end());
    ASSERT_TRUE(Compose(windows, file));
    QImage picture(QString::fromStdString(Artifact(file)));
    EXPECT_FALSE(picture.isNull());
    // Every menu on the screen.
    for (HWND menu : menus) {
        RECT rc = CWindowWnd::FromHandle(menu)->GetWindowRect();
        EXPECT_GE(rc.left, 0);
        EXPECT_LE(rc.right, 1920);
        EXPECT_LE(rc.bottom, 1080);
    }
}

// The window against the screen's right edge: the menu and its sub-menu open to the left.
TEST_F(ScreenshotTest, TheHelpMenuAtTheRightEdgeOfTheScreen) {
    RECT rc = main->GetWindowRect();
    // Places the window flush with x 1920, so a 1000 point wide window spans 920 to 1920, with its
    // top at 200.
    MoveWindow(main->GetHWND(), RECT{1920 - rc.Width(), 200, 1920, 200 + rc.Height()});
    Pump();
    OpenHelpAndLanguage("shell-help-menu-screen-edge.png");
}

}  // namespace
