// Notifications, option groups, tab pages, combos, timers and the edit box, driven through
// the headless host as a person would.
#include <gmock/gmock.h>

#include "ToolkitFixture.h"
#include "toolkit/ButtonUI.h"
#include "toolkit/CheckBoxUI.h"
#include "toolkit/ComboUI.h"
#include "toolkit/EditUI.h"
#include "toolkit/ListLabelElementUI.h"
#include "toolkit/OptionUI.h"
#include "toolkit/ProgressUI.h"
#include "toolkit/TabLayoutUI.h"

namespace toolkit_test {
namespace {

using ::testing::ElementsAre;

// Each recorded line is "bound:" or "window:" plus the message type and the sender. The expected
// list shows that the control's own handler always runs first, and that the window sees a
// notification only when that handler returns true.
TEST_F(ToolkitTest, NotificationGoesToTheBoundHandlerBeforeTheWindow) {
    auto w = OpenWindow(R"(<VerticalLayout><Button name="BtnGo" text="Go" height="30"/><Button name="BtnStop" height="30"/></VerticalLayout>)");
    auto* go = w->FindControl<CButtonUI>("BtnGo");
    ASSERT_NE(go, nullptr);
    go->OnNotify += [&](TNotifyUI& msg) {
        w->heard.push_back("bound:" + msg.sType + ":" + msg.pSender->GetName());
        return true;
    };
    // A handler that returns false keeps the notification from the window.
    w->FindControl("BtnStop")->OnNotify += [](TNotifyUI& msg) { return msg.sType != DUI_MSGTYPE_CLICK; };
    // Opening the window already filled heard, so it is cleared to keep only what the two clicks
    // cause.
    w->heard.clear();

    ASSERT_TRUE(driver.Click("BtnGo"));
    // Clicking BtnStop takes the focus from BtnGo, so BtnGo's killfocus lands between the two
    // clicks. BtnStop's setfocus reaches the window, but its handler returns false for the click,
    // so that click never appears; BtnStop's handler records nothing itself.
    ASSERT_TRUE(driver.Click("BtnStop"));

    EXPECT_THAT(w->heard, ElementsAre("bound:setfocus:BtnGo", "window:setfocus:BtnGo", "bound:click:BtnGo",
                                      "window:click:BtnGo", "bound:killfocus:BtnGo", "window:killfocus:BtnGo",
                                      "window:setfocus:BtnStop"));
}

TEST_F(ToolkitTest, WindowInitArrivesOnceBeforeAnyClick) {
    auto w = OpenWindow(R"(<Button name="BtnGo"/>)");
    // The click makes the test run past window creation; the count then shows the init message
    // came exactly once and was not repeated by the click.
    driver.Click("BtnGo");
    ASSERT_FALSE(w->heard.empty());
    EXPECT_EQ(w->heard.front(), "window:windowinit:BtnGo");  // the root is the sender
    EXPECT_EQ(std::count(w->heard.begin(), w->heard.end(), "window:windowinit:BtnGo"), 1);
}

TEST_F(ToolkitTest, OptionsOfAGroupSelectExclusivelyAndOnlyTheNewOneSpeaks) {
    auto w = OpenWindow(R"(<VerticalLayout>
        <Option name="OptA" group="Nav" height="30" selected="true"/>
        <Option name="OptB" group="Nav" height="30"/>
        <Option name="OptC" group="Nav" height="30"/>
        <CheckBox name="ChkX" height="30"/>
      </VerticalLayout>)");
    auto option = [&](const char* name) { return w->FindControl<COptionUI>(name); };
    w->heard.clear();

    // BtnB's click selects OptB and clears OptA through their shared group "Nav". Only OptB
    // reports selectchanged; OptA is deselected silently.
    driver.Click("OptB");
    EXPECT_FALSE(option("OptA")->IsSelected());
    EXPECT_TRUE(option("OptB")->IsSelected());
    EXPECT_EQ(std::count(w->heard.begin(), w->heard.end(), "window:selectchanged:OptB"), 1);
    EXPECT_EQ(std::count(w->heard.begin(), w->heard.end(), "window:selectchanged:OptA"), 0);

    // Clicking the selected option again changes nothing and says nothing.
    w->heard.clear();
    driver.Click("OptB");
    EXPECT_TRUE(option("OptB")->IsSelected());
    EXPECT_EQ(std::count(w->heard.begin(), w->heard.end(), "window:selectchanged:OptB"), 0);

    // A check box without a group toggles and speaks every time.
    w->heard.clear();
    // Two clicks return an unchecked box to unchecked, and each click reports a change, hence the
    // count of 2.
    driver.Click("ChkX");
    driver.Click("ChkX");
    EXPECT_FALSE(w->FindControl<CCheckBoxUI>("ChkX")->GetCheck());
    EXPECT_EQ(std::count(w->heard.begin(), w->heard.end(), "window:selectchanged:ChkX"), 2);
}

TEST_F(ToolkitTest, TabLayoutShowsOnePageByIndex) {
    auto w = OpenWindow(R"(<TabLayout name="TabPage" selectedid="1">
        <Control name="P0"/><Control name="P1"/><Control name="P2"/>
      </TabLayout>)");
    auto* tab = w->FindControl<CTabLayoutUI>("TabPage");
    ASSERT_NE(tab, nullptr);
    // selectedid="1" picks the second child, P1, and the other pages are hidden.
    EXPECT_EQ(tab->GetCurSel(), 1);
    EXPECT_TRUE(w->FindControl("P1")->IsVisible());
    EXPECT_FALSE(w->FindControl("P0")->IsVisible());

    EXPECT_TRUE(tab->SelectItem(2));
    EXPECT_TRUE(w->FindControl("P2")->IsVisible());
    EXPECT_FALSE(w->FindControl("P1")->IsVisible());
    // Index 3 is past the last of three pages, so SelectItem fails and the current page stays at
    // 2.
    EXPECT_FALSE(tab->SelectItem(3));
    EXPECT_EQ(tab->GetCurSel(), 2);
}

TEST_F(ToolkitTest, ComboSelectionRaisesItemSelectWithNewAndOldIndex) {
    auto w = OpenWindow(R"(<VerticalLayout><Combo name="ComboDevice" height="24"/><Edit name="EdtOther" height="24"/></VerticalLayout>)");
    auto* combo = w->FindControl<CComboUI>("ComboDevice");
    // Rows are added from code after the layout is loaded, so indices 0, 1 and 2 hold MP4, MKV and
    // AVI.
    for (const char* text : {"MP4", "MKV", "AVI"}) {
        auto* item = new CListLabelElementUI;
        item->SetText(text);
        item->SetFixedHeight(22);
        combo->Add(item);
    }
    std::vector<std::pair<WPARAM, LPARAM>> selects;
    // Only ITEMSELECT from the combo is recorded, as the pair wParam (new index) and lParam (old
    // index).
    w->onNotify = [&](TNotifyUI& msg) {
        if (msg.sType == DUI_MSGTYPE_ITEMSELECT && msg.pSender == combo) selects.emplace_back(msg.wParam, msg.lParam);
    };
    // Selecting from code leaves the focus where it is.
    driver.Click("EdtOther");
    // The edit box holds the focus first, so the check below can see whether a selection made from
    // code moved it.
    combo->SelectItem(0);
    EXPECT_EQ(w->GetPaintManager().GetFocus(), w->FindControl("EdtOther"));

    // The driver opens the drop list and picks row 2; afterwards the list must be closed again.
    ASSERT_TRUE(driver.Select("ComboDevice", 2));
    EXPECT_EQ(combo->GetCurSel(), 2);
    EXPECT_EQ(combo->GetText(), "AVI");
    EXPECT_FALSE(combo->IsDropped());
    combo->SelectItem(2);  // no change, no notification
    // The selection made from code goes from -1 to 0 and the driven one from 0 to 2. The repeated
    // SelectItem(2) adds no pair.
    EXPECT_EQ(selects, (std::vector<std::pair<WPARAM, LPARAM>>{{0, -1}, {2, 0}}));

    // Emptying the combo forgets the selection, so selecting 0 again speaks.
    combo->RemoveAll();
    EXPECT_EQ(combo->GetCurSel(), -1);
}

TEST_F(ToolkitTest, AToolTipShowsAfterTheMouseRestsOnItsControlAndGoesWithTheMouse) {
    auto w = OpenWindow(R"(<HorizontalLayout>
        <Button name="BtnAdd" tooltip="Adds videos to the project" width="100"/>
        <Button name="BtnPlain" width="100"/>
      </HorizontalLayout>)");
    // The tooltip is read from the headless native window, not from the control.
    HeadlessWindow* native = host.WindowOf(w->GetHWND());
    ASSERT_TRUE(driver.Hover("BtnAdd"));
    // Time here is simulated. After 300 ms of hover no tip is shown, and after 700 ms in all
    // BtnAdd's tip is shown, so the host's delay lies between the two.
    driver.AdvanceTime(300);
    EXPECT_EQ(native->toolTip(), "") << "not before the usual delay";
    driver.AdvanceTime(400);
    EXPECT_EQ(native->toolTip(), "Adds videos to the project");
    // Onto a control without one: it goes, and none comes.
    ASSERT_TRUE(driver.Hover("BtnPlain"));
    // Even a long rest over BtnPlain shows nothing, since it has no tooltip attribute.
    driver.AdvanceTime(2000);
    EXPECT_EQ(native->toolTip(), "");
    // A click takes it away too.
    ASSERT_TRUE(driver.Hover("BtnAdd"));
    driver.AdvanceTime(1000);
    ASSERT_EQ(native->toolTip(), "Adds videos to the project");
    ASSERT_TRUE(driver.Click("BtnAdd"));
    EXPECT_EQ(native->toolTip(), "");
}

TEST_F(ToolkitTest, RunningTimerIsNotSetAgainAndKillingAControlsTimersStopsThemAll) {
    auto w = OpenWindow(R"(<Label name="DiskList"/>)");
    CControlUI* disk = w->FindControl("DiskList");
    std::vector<WPARAM> fired;
    // The handler records the timer id and then kills every timer of the control, so one firing
    // also stops any other timer still pending.
    disk->OnNotify += [&](TNotifyUI& msg) {
        if (msg.sType == DUI_MSGTYPE_TIMER) {
            fired.push_back(msg.wParam);
            disk->KillAllTimers();
        }
        return true;
    };
    EXPECT_TRUE(disk->SetTimer(0, 5000));
    driver.AdvanceTime(3000);
    // A burst of events: the second arrival and a removal within the five seconds.
    EXPECT_FALSE(disk->SetTimer(0, 5000));
    EXPECT_TRUE(disk->SetTimer(1, 5000));
    // At t=5100 timer 0 has fired (it was due at 5000), and its handler also killed timer 1. That
    // is why nothing more fires through t=15100.
    driver.AdvanceTime(2100);
    EXPECT_EQ(fired, std::vector<WPARAM>{0});
    driver.AdvanceTime(10000);
    EXPECT_EQ(fired, std::vector<WPARAM>{0});
    EXPECT_TRUE(disk->SetTimer(0, 5000));  // may be set again once it stopped
}

TEST_F(ToolkitTest, EditBoxTypesSelectsAndUsesTheClipboard) {
    auto w = OpenWindow(R"(<VerticalLayout><Edit name="EdtVolumeLabel" height="26" maxchar="8"/></VerticalLayout>)");
    auto* edit = w->FindControl<CEditUI>("EdtVolumeLabel");
    int changes = 0;
    edit->OnNotify += [&](TNotifyUI& msg) {
        // The comparison adds 1 for each TEXTCHANGED notification and 0 for any other.
        changes += msg.sType == DUI_MSGTYPE_TEXTCHANGED;
        return true;
    };
    // "ä" is one character but two bytes in UTF-8, which the later length limit depends on.
    driver.Type("EdtVolumeLabel", "Disc ä1");
    EXPECT_EQ(edit->GetText(), "Disc ä1");
    driver.Key(VK_BACK);
    EXPECT_EQ(edit->GetText(), "Disc ä");
    // Shift+Left selects the whole character "ä", not one of its bytes, and Ctrl+X moves it to the
    // host clipboard.
    driver.Key(VK_LEFT, KEYMOD_SHIFT);
    driver.Key('X', KEYMOD_CONTROL);
    EXPECT_EQ(edit->GetText(), "Disc ");
    EXPECT_EQ(host.GetClipboardText(), "ä");
    // Home puts the caret before "D", so Ctrl+V inserts "ä" at the start.
    driver.Key(VK_HOME);
    driver.Key('V', KEYMOD_CONTROL);
    EXPECT_EQ(edit->GetText(), "äDisc ");
    // The limit counts characters, not bytes.
    driver.Type("EdtVolumeLabel", "12345");
    // "äDisc " has 6 characters, so only "12" of "12345" fits under maxchar 8, although the result
    // is 9 bytes.
    EXPECT_EQ(edit->GetText(), "äDisc 12");
    // Only a lower bound is checked, since the typing, erasing, cutting and pasting all edited the
    // text.
    EXPECT_GT(changes, 5);
}

TEST_F(ToolkitTest, ProgressKeepsItsValueInsideTheRange) {
    auto w = OpenWindow(R"(<HorizontalLayout><Progress name="progress" min="0" max="100" width="200" height="10"/></HorizontalLayout>)");
    auto* bar = w->FindControl<CProgressUI>("progress");
    struct Case {
        int set, expect, filled;
    };
    // With a range of 0..100 over 200 px, each unit is 2 px. So 25 fills 50 px, 150 is clamped to
    // 100 and fills 200, and -5 is clamped to 0 and fills nothing.
    for (Case c : {Case{25, 25, 50}, Case{150, 100, 200}, Case{-5, 0, 0}}) {
        bar->SetValue(c.set);
        EXPECT_EQ(bar->GetValue(), c.expect);
        EXPECT_EQ(bar->GetFilledRect().Width(), c.filled);
    }
}

TEST_F(ToolkitTest, CaptionBandDragsExceptOverButtonsAndItsDoubleClickMaximises) {
    // The caption attribute makes the top 40 px a caption band. Inside it the label spans x 0..100
    // and the button x 100..160.
    auto w = OpenWindow(R"(<VerticalLayout><HorizontalLayout height="40"><Label name="LblLogo" width="100"/><Button name="BtnHelp" width="60"/></HorizontalLayout><Control/></VerticalLayout>)",
                        R"(size="400,300" caption="0,0,0,40")");
    // WM_NCHITTEST takes screen coordinates, so the client point is converted first; the result is
    // the hit-test code.
    auto hit = [&](int x, int y) {
        POINT pt{x, y};
        ClientToScreen(w->GetHWND(), &pt);
        return w->SendMessage(WM_NCHITTEST, 0, MakeLParam(pt.x, pt.y));
    };
    // Over the label inside the band the window drags. At x=130 over the button it is client, so
    // the button keeps the mouse. At y=100 the point is below the band.
    EXPECT_EQ(hit(50, 20), HTCAPTION);
    EXPECT_EQ(hit(130, 20), HTCLIENT);
    EXPECT_EQ(hit(50, 100), HTCLIENT);

    // A double click on the band maximises the window, and its 400x300 size gives way to a rect of
    // 1920x1080 from the origin.
    ASSERT_TRUE(driver.DoubleClick("LblLogo"));
    EXPECT_TRUE(IsZoomed(w->GetHWND()));
    EXPECT_EQ(w->GetWindowRect(), (RECT{0, 0, 1920, 1080}));
}

}  // namespace
}  // namespace toolkit_test

namespace toolkit_test {
namespace {

TEST_F(ToolkitTest, FileDialogsAreAnsweredFromTheScriptAndRecorded) {
    auto w = OpenWindow(R"(<Control/>)");
    // One scripted answer of two paths is queued; the first dialog call takes it.
    host.ScriptFileDialog(std::vector<std::string>{"/media/a.mkv", "/media/b.mkv"});
    FileDialogRequest request;
    request.kind = FileDialogKind::OpenFile;
    request.owner = w->GetHWND();
    request.filters = {{"ISO Files (*.iso)", "*.iso"}};
    request.multiSelect = true;
    // Both paths come back although the filter names ISO files, so the scripted answer is not
    // checked against the filters.
    FileDialogResult chosen = GetHost()->ShowFileDialog(request);
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(chosen->size(), 2u);
    // Without an answer the dialog counts as cancelled, and the test can see it was asked.
    request.kind = FileDialogKind::SaveFile;
    EXPECT_FALSE(GetHost()->ShowFileDialog(request).has_value());
    // Both calls are recorded with their requests, answered or not; UnansweredCount counts only
    // the second.
    ASSERT_EQ(host.FileDialogRecords().size(), 2u);
    EXPECT_EQ(host.FileDialogRecords()[0].request.owner, w->GetHWND());
    EXPECT_EQ(host.FileDialogRecords()[1].request.kind, FileDialogKind::SaveFile);
    EXPECT_EQ(host.UnansweredCount(), 1);
}

}  // namespace
}  // namespace toolkit_test
