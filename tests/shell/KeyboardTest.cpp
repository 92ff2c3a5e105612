// The main window worked from the keyboard alone: Tab and Shift+Tab through a page in the
// order of its layout, Enter and Space on the focused control, the arrow keys in a group of
// options, a list and a closed combo.
#include <gmock/gmock.h>

#include <algorithm>

#include "ShellFixture.h"
#include "toolkit/OptionUI.h"
#include "toolkit/ListUI.h"
#include "toolkit/ComboUI.h"
#include "toolkit/ListLabelElementUI.h"
#include "toolkit/ListTextElementUI.h"

namespace shell_test {
namespace {

using ::testing::ElementsAre;

class KeyboardTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        window = OpenMainWindow();
        pm = &window->GetPaintManager();
        window->GetPaintManager().AddNotifier(&selections);
    }
    void Press(int vk, LPARAM modifiers = 0) { ASSERT_TRUE(driver.Key(vk, modifiers, window->GetHWND())); }
    std::string Focused() const {
        CControlUI* f = pm->GetFocus();
        return f ? f->GetName() : "<none>";
    }
    // The names Tab (or Shift+Tab) visits from the current focus until it comes round.
    std::vector<std::string> TabRound(LPARAM modifiers = 0) {
        std::vector<std::string> visited;
        for (int i = 0; i < 100; ++i) {
            Press(VK_TAB, modifiers);
            if (!visited.empty() && Focused() == visited.front()) break;
            visited.push_back(Focused());
        }
        return visited;
    }
    void TabTo(const std::string& name) {
        for (int i = 0; i < 100 && Focused() != name; ++i) Press(VK_TAB);
        ASSERT_EQ(Focused(), name);
    }
    // "itemselect" notifications as sender:index.
    struct Selections : INotifyUI {
        std::vector<std::string> seen;
        void Notify(TNotifyUI& msg) override {
            if (msg.sType == DUI_MSGTYPE_ITEMSELECT && msg.pSender)
                seen.push_back(msg.pSender->GetName() + ":" + std::to_string(static_cast<int>(msg.wParam)));
        }
    } selections;

    CMainWnd* window = nullptr;
    CPaintManagerUI* pm = nullptr;
};

TEST_F(KeyboardTest, TabVisitsEveryShownControlInLayoutOrderAndShiftTabGoesBack) {
    std::vector<std::string> forward = TabRound();
    // The header, the navigation (one stop for its group, where the chosen page stands), the
    // footer, then the DVD burner page from top to bottom; a group of options is one stop.
    EXPECT_THAT(forward, ElementsAre("minbtn", "closebtn", "BtnHelp", "OptBurner", "Version", "OptDVDT1", "ComboDevice",
                                     "ComboMediaType", "EdtVolumeLabel", "OptCloseMedia", "OptEject", "OptVerify", "OptISOT1",
                                     "ComboTvStandard", "FileList", "BtnAddFile", "BtnAddFolder", "BtnRemoveFile",
                                     "BtnRemoveAll", "BtnBurnISO"));
    // Nothing hidden, and nothing of another page, is ever reached.
    for (const char* hidden : {"maxbtn", "restorebtn", "BtnCreateFileISO", "BtnLoadISO", "ReportList"})
        EXPECT_EQ(std::count(forward.begin(), forward.end(), hidden), 0) << hidden;

    std::vector<std::string> backward = TabRound(KEYMOD_SHIFT);
    // From the first stop Shift+Tab goes round to the last one and back along the same way.
    EXPECT_EQ(backward, std::vector<std::string>(forward.rbegin(), forward.rend()));

    // On another page Tab reaches that page's controls.
    driver.Click("OptConvert");
    std::vector<std::string> convert = TabRound();
    EXPECT_NE(std::find(convert.begin(), convert.end(), "BtnLoadISO"), convert.end());
    EXPECT_EQ(std::find(convert.begin(), convert.end(), "BtnBurnISO"), convert.end());
}

TEST_F(KeyboardTest, EnterAndSpacePressTheFocusedButtonAndTheRingShowsOnlyWhileTheKeyboardIsUsed) {
    TabTo("BtnAddFile");
    EXPECT_TRUE(pm->IsShowingFocusCues());
    Press(VK_RETURN);
    Press(VK_SPACE);
    ASSERT_EQ(page->clicks.size(), 2u);
    EXPECT_EQ(page->clicks[0].control, "BtnAddFile");
    EXPECT_EQ(page->clicks[1].control, "BtnAddFile");
    // A click with the mouse hides the ring again.
    driver.Click("BtnRemoveAll");
    EXPECT_FALSE(pm->IsShowingFocusCues());
    // Escape still does nothing to the main window.
    Press(VK_ESCAPE);
    EXPECT_TRUE(IsWindow(window->GetHWND()));
}

TEST_F(KeyboardTest, ArrowsChooseWithinAGroupOfOptionsRoundTheGroup) {
    TabTo("OptDVDT1");
    Press(VK_RIGHT);
    EXPECT_EQ(Focused(), "OptDVDT2");
    EXPECT_TRUE(window->FindControl<COptionUI>("OptDVDT2")->IsSelected());
    Press(VK_DOWN);
    EXPECT_TRUE(window->FindControl<COptionUI>("OptDVDT3")->IsSelected());
    Press(VK_RIGHT);
    EXPECT_TRUE(window->FindControl<COptionUI>("OptDVDT1")->IsSelected()) << "the arrows go round the group";
    Press(VK_LEFT);
    EXPECT_TRUE(window->FindControl<COptionUI>("OptDVDT3")->IsSelected());
    EXPECT_TRUE(window->FindControl<COptionUI>("OptDVDT3")->IsSelected());
    // In the navigation the arrows switch pages.
    TabTo("OptBurner");
    Press(VK_DOWN);
    EXPECT_EQ(window->PageKind, kPageCdBurner);
    EXPECT_TRUE(window->Ctl().OptCreator->IsSelected());
}

TEST_F(KeyboardTest, ArrowsMoveTheSelectionOfAListAndOfAClosedCombo) {
    CListUI* list = window->FindControl<CListUI>("FileList");
    ASSERT_NE(list, nullptr);
    for (const char* name : {"a.mkv", "b.mkv", "c.mkv"}) {
        auto* row = new CListTextElementUI;
        list->Add(row);
        row->SetText(0, name);
    }
    TabTo("FileList");
    Press(VK_DOWN);
    Press(VK_DOWN);
    EXPECT_EQ(list->GetCurSel(), 1);
    Press(VK_END);
    EXPECT_EQ(list->GetCurSel(), 2);
    Press(VK_UP);
    EXPECT_EQ(list->GetCurSel(), 1);
    // Tab goes on from the list, not from the row that holds the focus.
    Press(VK_TAB);
    EXPECT_EQ(Focused(), "BtnAddFile");

    CComboUI* combo = window->FindControl<CComboUI>("ComboMediaType");
    ASSERT_NE(combo, nullptr);
    for (const char* name : {"DVD+R", "DVD-R", "DVD+R DL"}) {
        auto* item = new CListLabelElementUI;
        item->SetText(name);
        item->SetFixedHeight(22);
        combo->Add(item);
    }
    combo->SelectItem(0, false, false);
    selections.seen.clear();
    TabTo("ComboMediaType");
    Press(VK_DOWN);
    Press(VK_DOWN);
    Press(VK_UP);
    EXPECT_EQ(combo->GetCurSel(), 1);
    EXPECT_FALSE(combo->IsDropped());
    EXPECT_THAT(selections.seen, ElementsAre("ComboMediaType:1", "ComboMediaType:2", "ComboMediaType:1"));
    // Enter opens it.
    Press(VK_RETURN);
    EXPECT_TRUE(combo->IsDropped());
}

}  // namespace
}  // namespace shell_test
