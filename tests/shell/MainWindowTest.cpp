// The main window: its first page, the navigation, the texts in both languages, the keys and
// the caption, the system commands, device changes and closing.
#include <gmock/gmock.h>

#include "ShellFixture.h"
#include "shell/MainWndMessages.h"
#include "toolkit/ComboUI.h"
#include "toolkit/ListHeaderUI.h"
#include "toolkit/ListUI.h"

namespace shell_test {
namespace {

using ::testing::ElementsAre;

// Treats a null control as hidden, so a control the window never bound reads as not visible
// instead of crashing the check.
bool Visible(CControlUI* c) { return c && c->IsVisible(); }

TEST_F(ShellTest, TheFirstPageIsTheDvdBurnerWithItsNavigationOptionSelected) {
    CMainWnd* w = OpenMainWindow();
    const CMainWnd::Controls& c = w->Ctl();
    RECT rc = w->GetWindowRect();
    // The window opens at 1000x650, the same size the host later reports as the minimum.
    EXPECT_EQ(rc.Width(), 1000);
    EXPECT_EQ(rc.Height(), 650);
    EXPECT_EQ(w->PageKind, kPageDvdBurner);
    ASSERT_NE(c.TabPage, nullptr);
    EXPECT_EQ(c.TabPage->GetCurSel(), kTabDisc);
    ASSERT_NE(c.OptBurner, nullptr);
    EXPECT_TRUE(c.OptBurner->IsSelected());
    // Of the five navigation options only the burner one is selected; each other option is named
    // in the failure message.
    for (COptionUI* nav : {c.OptCreator, c.OptConvert, c.OptByteBackup, c.OptReport}) {
        ASSERT_NE(nav, nullptr);
        EXPECT_FALSE(nav->IsSelected()) << nav->GetName();
    }
    EXPECT_FALSE(Visible(c.PageShare));
    EXPECT_FALSE(Visible(c.PageAD));
    EXPECT_EQ(Text("LblLogo"), "Orvalis");
    EXPECT_EQ(c.LblLogo->GetBkImage(), "file='logo-head.png' dest='0,4,72,76'");
    EXPECT_TRUE(IsWindowVisible(w->GetHWND()));
    // The pages fill themselves in this order once the window is initialised.
    EXPECT_THAT(page->hooks, ElementsAre("ShowDiscKind(4)", "FillDiskList(0)", "FillRecorderCombo(0)",
                                         "FillOutputTypes(0)", "FillReportList(0)"));
    // The window binds no control of a page: with no page, nothing is missing.
    EXPECT_TRUE(w->MissingControls().empty());
}

TEST_F(ShellTest, NavigationSwitchesPagesAndTheReportPageLeavesThePageKind) {
    CMainWnd* w = OpenMainWindow();
    const CMainWnd::Controls& c = w->Ctl();
    CControlUI* fileList = driver.Find("FileList");
    // Each case pairs a navigation option with the page kind and tab it should leave; both burners
    // share kTabDisc, and OptBurner comes last so the loop ends back on the first page.
    struct Case {
        const char* option;
        int32_t kind;
        int tab;
    };
    const Case cases[] = {{"OptCreator", kPageCdBurner, kTabDisc}, {"OptConvert", kPageDvdToVideo, kTabDvdToVideo},
                          {"OptByteBackup", kPageByteBackup, kTabByteBackup}, {"OptBurner", kPageDvdBurner, kTabDisc}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.option);
        ASSERT_TRUE(driver.Click(k.option));
        EXPECT_EQ(w->PageKind, k.kind);
        EXPECT_EQ(c.TabPage->GetCurSel(), k.tab);
    }

    // The CD burner and the DVD burner are one page with one file list; the page is told
    // which kind to show.
    page->hooks.clear();
    // Going from CD to DVD finds the same FileList object both times, while the hooks record one
    // ShowDiscKind call per switch with a different argument for each kind, 3 then 4 in this
    // trace.
    driver.Click("OptCreator");
    EXPECT_EQ(driver.Find("FileList"), fileList);
    driver.Click("OptBurner");
    EXPECT_EQ(driver.Find("FileList"), fileList);
    EXPECT_THAT(page->hooks, ElementsAre("ShowDiscKind(3)", "ShowDiscKind(4)"));

    // Starting from the CD burner shows that opening the report tab keeps PageKind at
    // kPageCdBurner and only refills the report list.
    driver.Click("OptCreator");
    page->hooks.clear();
    ASSERT_TRUE(driver.Click("OptReport"));
    EXPECT_EQ(c.TabPage->GetCurSel(), kTabReport);
    EXPECT_EQ(w->PageKind, kPageCdBurner);
    EXPECT_THAT(page->hooks, ElementsAre("FillReportList(0)"));
}

TEST_F(ShellTest, EscapeEnterAndADoubleClickOnTheHeaderDoNothing) {
    CMainWnd* w = OpenMainWindow();
    HWND hwnd = w->GetHWND();
    // The results of these key presses are ignored; what counts is that the window survives and no
    // quit is posted.
    driver.Key(VK_ESCAPE, 0, hwnd);
    driver.Key(VK_RETURN, 0, hwnd);
    ASSERT_TRUE(IsWindow(hwnd));
    EXPECT_FALSE(driver.QuitSeen());
    // The logo lies in the caption band, yet a double-click there must not maximise, and neither
    // the maximise nor the restore button appears afterwards.
    ASSERT_TRUE(driver.DoubleClick("LblLogo"));
    EXPECT_FALSE(IsZoomed(hwnd));
    EXPECT_TRUE(Visible(w->Ctl().maxbtn) == false && Visible(w->Ctl().restorebtn) == false);
}

TEST_F(ShellTest, HitTestingKeepsButtonsAndOptionsClickableInTheCaptionBand) {
    CMainWnd* w = OpenMainWindow();
    HWND hwnd = w->GetHWND();
    // Aims at the centre of the control's rectangle, moved down by dy, converts that point to
    // screen coordinates as WM_NCHITTEST expects and returns the hit code.
    auto hit = [&](CControlUI* c, int dy = 0) {
        POINT pt{(c->GetPos().left + c->GetPos().right) / 2, (c->GetPos().top + c->GetPos().bottom) / 2 + dy};
        ClientToScreen(hwnd, &pt);
        return SendMessage(hwnd, WM_NCHITTEST, 0, MakeLParam(pt.x, pt.y));
    };
    EXPECT_EQ(hit(w->Ctl().LblLogo), HTCAPTION);
    // Thirty pixels below the header's centre is still draggable caption.
    EXPECT_EQ(hit(w->FindControl("Header"), 30), HTCAPTION);
    EXPECT_EQ(hit(w->Ctl().BtnHelp), HTCLIENT);
    EXPECT_EQ(hit(w->Ctl().OptReport), HTCLIENT);
    EXPECT_EQ(hit(w->FindControl("closebtn")), HTCLIENT);
    EXPECT_EQ(hit(w->Ctl().OptBurner), HTCLIENT);  // below the band
}

TEST_F(ShellTest, TheWindowIsNeverSmallerThanItsLayoutAndResizesFromItsBorder) {
    CMainWnd* w = OpenMainWindow();
    HWND hwnd = w->GetHWND();
    RECT rc = w->GetWindowRect();
    // The minimum equals the layout size, so the 700x400 request is clamped back to 1000x650 while
    // the 1200x700 one is honoured.
    EXPECT_EQ(host.WindowOf(hwnd)->minimumSize(), (SIZE{1000, 650}));
    MoveWindow(hwnd, {rc.left, rc.top, rc.left + 700, rc.top + 400});
    EXPECT_EQ(w->GetWindowRect().Width(), 1000);
    EXPECT_EQ(w->GetWindowRect().Height(), 650);
    MoveWindow(hwnd, {rc.left, rc.top, rc.left + 1200, rc.top + 700});
    EXPECT_EQ(w->GetWindowRect().Width(), 1200);

    // A press on the border starts resizing from that side; in the caption band too.
    auto pressAt = [&](int x, int y) {
        // Press and release go straight to the window in client coordinates; with the window at
        // 1200x700, x 1199 is the right border, y 699 the bottom and y 1 the top inside the
        // caption band.
        w->OnHostMessage(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(x, y));
        w->OnHostMessage(WM_LBUTTONUP, 0, MakeLParam(x, y));
        driver.PumpUntilIdle();
        return host.WindowOf(hwnd)->resizeEdge();
    };
    EXPECT_EQ(pressAt(1199, 300), HTRIGHT);
    EXPECT_EQ(pressAt(0, 300), HTLEFT);
    EXPECT_EQ(pressAt(600, 699), HTBOTTOM);
    EXPECT_EQ(pressAt(1199, 699), HTBOTTOMRIGHT);
    EXPECT_EQ(pressAt(600, 1), HTTOP);
    // Maximised there is nothing to drag.
    SendMessage(hwnd, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    RECT work = w->GetWindowRect();
    // Maximised, a press at the right border starts no resize, so resizeEdge still reports HTTOP
    // from the earlier press at (600, 1).
    EXPECT_EQ(pressAt(work.Width() - 1, 300), HTTOP) << "unchanged: no new resize started";
}

TEST_F(ShellTest, MaximisedTheDiscPageGrowsEvenly) {
    CMainWnd* w = OpenMainWindow();
    auto* deviceCombo = driver.Find<CComboUI>("ComboDevice");
    auto* mediaCombo = driver.Find<CComboUI>("ComboMediaType");
    auto* fileList = driver.Find<CListUI>("FileList");
    ASSERT_TRUE(deviceCombo && mediaCombo && fileList);
    // Widths are taken before maximising; grown is the width beyond the 1000-pixel layout, so a
    // 1920-pixel maximised window gives 920, which the device combo and the file list each gain in
    // full.
    int device = deviceCombo->GetWidth(), media = mediaCombo->GetWidth(), list = fileList->GetWidth();
    SendMessage(w->GetHWND(), WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    driver.PumpUntilIdle();
    // Forces the pending layout so GetWidth reflects the maximised size.
    w->GetPaintManager().EnsureLayout();
    // The recorder combo and the list take the new room; the disc type keeps its width.
    int grown = w->GetWindowRect().Width() - 1000;
    EXPECT_EQ(deviceCombo->GetWidth(), device + grown);
    EXPECT_EQ(mediaCombo->GetWidth(), media);
    EXPECT_EQ(fileList->GetWidth(), list + grown);
    CListHeaderUI* header = fileList->GetHeader();
    // The last header column ends at the header's right edge, so the columns stretch with the
    // list.
    EXPECT_EQ(header->GetItemAt(header->GetCount() - 1)->GetPos().right, header->GetPos().right);
}

TEST_F(ShellTest, MaximiseAndRestoreSwapTheirButtons) {
    CMainWnd* w = OpenMainWindow();
    HWND hwnd = w->GetHWND();
    SendMessage(hwnd, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    EXPECT_TRUE(IsZoomed(hwnd));
    EXPECT_FALSE(Visible(w->Ctl().maxbtn));
    EXPECT_TRUE(Visible(w->Ctl().restorebtn));
    ASSERT_TRUE(driver.Click("restorebtn"));
    EXPECT_FALSE(IsZoomed(hwnd));
    EXPECT_TRUE(Visible(w->Ctl().maxbtn));
    EXPECT_FALSE(Visible(w->Ctl().restorebtn));
    driver.Click("minbtn");
    EXPECT_TRUE(IsIconic(hwnd));
}

TEST_F(ShellTest, ALanguageChangeReplacesEveryTextAlsoOfDisabledControls) {
    CMainWnd* w = OpenMainWindow();
    // One control of each pass is disabled while the language changes.
    driver.Find("BtnEmptyReport")->SetEnabled(false);
    driver.Find("BtnAddFile")->SetEnabled(false);
    // Before the switch the disabled button already shows its MainWnd text from the catalogue.
    EXPECT_EQ(Text("BtnEmptyReport"), Section("MainWnd").at("BtnEmptyReport"));
    catalogue->SetCurrentLanguage("Deutsch");
    ASSERT_EQ(catalogue->GetCurrentLanguage(), "Deutsch");
    PostMessage(w->GetHWND(), WM_LANGUAGE_CHANGED);
    driver.PumpUntilIdle();

    // Only keys that name a control in the window are compared; requiring more than ten matches
    // keeps the loop from passing by matching nothing.
    int checked = 0;
    for (const auto& [key, text] : Section("MainWnd")) {
        if (!w->FindControl(key)) continue;
        EXPECT_EQ(w->FindControl(key)->GetText(), text) << key;
        ++checked;
    }
    EXPECT_GT(checked, 10);
    // Page controls take their text from the Messages section under a key that can differ from the
    // control name.
    const std::pair<const char*, const char*> pageTexts[] = {
        {"OptCreator", "CDBurn"}, {"OptBurner", "DVDBurn"}, {"BtnAddFile", "AddFile"},
        {"LblConvertTitle", "ConvertDes"}, {"TgtDevice", "SaveVideo"}, {"OptDVDT3", "OptDVDT3"}};
    for (auto [control, key] : pageTexts) EXPECT_EQ(Text(control), Section("Messages").at(key)) << control;
    // Differing from the English caption shows the text was really replaced.
    EXPECT_NE(Text("OptBurner"), "DVD Burner");
    // Disabling survives the language change.
    EXPECT_FALSE(driver.Find("BtnEmptyReport")->IsEnabled());
    EXPECT_FALSE(driver.Find("BtnAddFile")->IsEnabled());
    // The window points at the Messages section of the newly chosen language.
    EXPECT_EQ(w->MessagesSection, &Section("Messages"));
}

TEST_F(ShellTest, DeviceEventsWithinFiveSecondsGiveOneRefresh) {
    CMainWnd* w = OpenMainWindow();
    HWND hwnd = w->GetHWND();
    // Keeps only the FillDiskList entries of the recorded hooks.
    auto refreshes = [&] {
        std::vector<std::string> out;
        for (const std::string& h : page->hooks) {
            if (h.rfind("FillDiskList", 0) == 0) out.push_back(h);
        }
        return out;
    };
    page->hooks.clear();
    // Two disks plugged in three seconds apart: one refresh, five seconds after the first.
    PostMessage(hwnd, WM_DEVICECHANGE, DBT_DEVICEARRIVAL, 0);
    driver.PumpUntilIdle();
    // The first arrival arms a timer on DiskList under kArrivalTimerId.
    EXPECT_TRUE(w->GetPaintManager().HasTimer(w->Ctl().DiskList, kArrivalTimerId));
    driver.AdvanceTime(3000);
    PostMessage(hwnd, WM_DEVICECHANGE, DBT_DEVICEARRIVAL, 0);
    driver.PumpUntilIdle();
    // Trace: arrivals at 0 and 3000; nothing at 4900, one refresh at 5100, so the second event
    // does not restart the timer, otherwise the refresh would wait until 8000.
    driver.AdvanceTime(1900);
    EXPECT_TRUE(refreshes().empty());
    driver.AdvanceTime(200);
    EXPECT_THAT(refreshes(), ElementsAre("FillDiskList(1)"));
    // No further refresh follows in the next ten seconds.
    driver.AdvanceTime(10000);
    EXPECT_EQ(refreshes().size(), 1u);

    // One unplugged, another plugged in: a single refresh in the mode of the first event.
    page->hooks.clear();
    // Removal at 0, arrival at 1000; nothing at 4900, then one refresh at 5100 carrying 2, the
    // removal's argument, not the arrival's 1.
    PostMessage(hwnd, WM_DEVICECHANGE, DBT_DEVICEREMOVECOMPLETE, 0);
    driver.PumpUntilIdle();
    driver.AdvanceTime(1000);
    PostMessage(hwnd, WM_DEVICECHANGE, DBT_DEVICEARRIVAL, 0);
    PostMessage(hwnd, WM_DEVICECHANGE, 0x0007, 0);  // other events are ignored
    driver.PumpUntilIdle();
    driver.AdvanceTime(3900);
    EXPECT_TRUE(refreshes().empty());
    driver.AdvanceTime(200);
    EXPECT_THAT(refreshes(), ElementsAre("FillDiskList(2)"));
    driver.AdvanceTime(10000);
    EXPECT_THAT(refreshes(), ElementsAre("FillDiskList(2)"));
}

TEST_F(ShellTest, TheCloseButtonDestroysTheWindowAndEndsTheLoop) {
    CMainWnd* w = OpenMainWindow();
    HWND hwnd = w->GetHWND();
    // The close button destroys the window, which also ends the message loop with exit code 0.
    ASSERT_TRUE(driver.Click("closebtn"));
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_TRUE(pageDestroyed);  // the window object went with its window
    EXPECT_TRUE(driver.QuitSeen());
    EXPECT_EQ(driver.QuitCode(), 0);
}

TEST_F(ShellTest, TheSystemCloseCommandClosesToo) {
    CMainWnd* w = OpenMainWindow();
    HWND hwnd = w->GetHWND();
    // Alt+F4 takes the same path as the close button.
    driver.Key(VK_F4, KEYMOD_ALT, hwnd);
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_TRUE(driver.QuitSeen());
}

}  // namespace
}  // namespace shell_test
