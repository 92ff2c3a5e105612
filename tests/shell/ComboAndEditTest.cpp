// The combo boxes and the volume-label box of the disc page as a person uses them: a combo
// looks open exactly while its drop-down is open, a second click closes it, an empty one
// still drops a box; a long label scrolls so that the caret stays in sight.
#include <gmock/gmock.h>

#include "ShellFixture.h"
#include "toolkit/ComboUI.h"
#include "toolkit/ComboWnd.h"
#include "toolkit/EditUI.h"
#include "toolkit/ListLabelElementUI.h"

namespace shell_test {
namespace {

// The part of "combo.png" the combo shows open (its third picture).
constexpr int kOpenPictureLeft = 120;

class ComboAndEditTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        window = OpenMainWindow();
    }
    void Fill(CComboUI* combo, std::initializer_list<const char*> texts) {
        for (const char* text : texts) {
            auto* item = new CListLabelElementUI;
            item->SetText(text);
            item->SetFixedHeight(22);
            combo->Add(item);
        }
    }
    // Whether the combo was last drawn with its open picture.
    bool LooksOpen(CComboUI* combo) {
        combo->Invalidate();
        bool open = false;
        for (const DrawnShape& s : host.TakeDrawnShapes()) {
            if (s.kind == DrawnShape::Kind::Image && s.rect == combo->GetPos()) open = s.source.left == kOpenPictureLeft;
        }
        return open;
    }
    CMainWnd* window = nullptr;
};

TEST_F(ComboAndEditTest, AComboLooksOpenOnlyWhileItsDropDownIsOpenAndASecondClickClosesIt) {
    CComboUI* combo = window->FindControl<CComboUI>("ComboDevice");
    ASSERT_NE(combo, nullptr);
    Fill(combo, {"Recorder A", "Recorder B"});
    ASSERT_TRUE(driver.Click("ComboDevice"));
    EXPECT_TRUE(combo->IsDropped());
    EXPECT_TRUE(LooksOpen(combo));
    // Clicking the open combo closes it, and it stays closed.
    ASSERT_TRUE(driver.Click("ComboDevice"));
    EXPECT_FALSE(combo->IsDropped());
    EXPECT_FALSE(LooksOpen(combo));
    // A moment later: choosing an item closes it with the closed look too; so does a click
    // elsewhere.
    driver.AdvanceTime(1000);
    ASSERT_TRUE(driver.Select("ComboDevice", 1));
    EXPECT_FALSE(combo->IsDropped());
    EXPECT_FALSE(LooksOpen(combo));
    ASSERT_TRUE(driver.Click("ComboDevice"));
    ASSERT_TRUE(driver.Click("BtnAddFile"));
    EXPECT_FALSE(combo->IsDropped());
    EXPECT_FALSE(LooksOpen(combo));
    // A later click opens it again.
    driver.AdvanceTime(1000);
    ASSERT_TRUE(driver.Click("ComboDevice"));
    EXPECT_TRUE(combo->IsDropped());
}

TEST_F(ComboAndEditTest, AnEmptyComboDropsABoxOneRowHigh) {
    CComboUI* combo = window->FindControl<CComboUI>("ComboMediaType");
    ASSERT_NE(combo, nullptr);
    ASSERT_EQ(combo->GetCount(), 0);
    ASSERT_TRUE(driver.Click("ComboMediaType"));
    ASSERT_TRUE(combo->IsDropped());
    RECT box = combo->GetDropWindow()->GetWindowRect();
    EXPECT_GE(box.Height(), 22);
    EXPECT_EQ(box.Width(), combo->GetPos().Width());
}

TEST_F(ComboAndEditTest, ALongVolumeLabelScrollsSoThatTheCaretStaysInSight) {
    CEditUI* edit = window->FindControl<CEditUI>("EdtVolumeLabel");
    ASSERT_NE(edit, nullptr);
    const RECT box = edit->GetPos();
    auto caretInSight = [&] { return edit->GetCaretX() >= box.left && edit->GetCaretX() < box.right; };

    ASSERT_TRUE(driver.Type("EdtVolumeLabel", std::string(edit->GetMaxChar() > 0 ? edit->GetMaxChar() : 64, 'W')));
    EXPECT_GT(edit->GetScrollX(), 0);
    EXPECT_TRUE(caretInSight());
    HWND hwnd = window->GetHWND();
    ASSERT_TRUE(driver.Key(VK_HOME, 0, hwnd));
    EXPECT_EQ(edit->GetScrollX(), 0);
    EXPECT_TRUE(caretInSight());
    ASSERT_TRUE(driver.Key(VK_END, 0, hwnd));
    EXPECT_GT(edit->GetScrollX(), 0);
    EXPECT_TRUE(caretInSight());
    // Deleting from the end pulls the text back: no empty room is left at the right.
    int scrolled = edit->GetScrollX();
    ASSERT_TRUE(driver.Key(VK_BACK, 0, hwnd));
    EXPECT_LT(edit->GetScrollX(), scrolled);
    // A short text does not scroll at all.
    edit->SetText("DVD");
    EXPECT_EQ(edit->GetScrollX(), 0);
}

}  // namespace
}  // namespace shell_test
