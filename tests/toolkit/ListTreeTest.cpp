// Lists (selection with Ctrl and Shift, removing rows, menus, double clicks) and trees
// (expanding, checking, the visible mark).
#include <gmock/gmock.h>

#include "ToolkitFixture.h"
#include "toolkit/ListImageTextElementUI.h"
#include "toolkit/ListUI.h"
#include "toolkit/TabLayoutUI.h"
#include "toolkit/TreeViewUI.h"

namespace toolkit_test {
namespace {

using ::testing::ElementsAre;

// Fixture holding a two-column list that allows multiple selection, with header widths 200 and 100
// px. Tests call OpenList before using window or list.
class ListTest : public ToolkitTest {
protected:
    // Each row is named rowN so the driver can click it by name, shows "fileN" and N*10 KB, and is
    // 24 px high. The pump lets the layout settle before any test clicks.
    void OpenList(int rows) {
        window = OpenWindow(R"(<List name="FileList" multiselect="true">
            <ListHeader><ListHeaderItem text="Name" width="200" sepwidth="1"/><ListHeaderItem text="Size" width="100" sepwidth="1"/></ListHeader>
          </List>)");
        list = window->FindControl<CListUI>("FileList");
        for (int i = 0; i < rows; ++i) {
            auto* row = new CListImageTextElementUI;
            row->SetName("row" + std::to_string(i));
            row->SetText(0, "file" + std::to_string(i));
            row->SetText(1, std::to_string(i * 10) + " KB");
            row->SetFixedHeight(24);
            list->Add(row);
        }
        driver.PumpUntilIdle();
    }
    // Returns the column 0 texts in the order GetSelectedItems gives them, which the tests show is
    // the order of selecting, not row order.
    std::vector<std::string> SelectedTexts() const {
        std::vector<std::string> out;
        for (int i : list->GetSelectedItems()) out.push_back(static_cast<CListTextElementUI*>(list->GetItemAt(i))->GetText(0));
        return out;
    }
    std::unique_ptr<LayoutWindow> window;
    CListUI* list = nullptr;
};

TEST_F(ListTest, CtrlTogglesShiftExtendsAndSelectionKeepsItsOrder) {
    OpenList(6);
    // A plain click selects row 4 alone; Ctrl then adds row 1 and row 2 after it.
    driver.Select("FileList", 4);
    driver.Select("FileList", 1, MK_CONTROL);
    driver.Select("FileList", 2, MK_CONTROL);
    EXPECT_THAT(SelectedTexts(), ElementsAre("file4", "file1", "file2"));
    // Ctrl on a selected row removes just that row and keeps the others in their order.
    driver.Select("FileList", 1, MK_CONTROL);
    EXPECT_THAT(SelectedTexts(), ElementsAre("file4", "file2"));
    // Shift selects from the last clicked row to this one.
    driver.Select("FileList", 5, MK_SHIFT);
    // The anchor is row 1, the last row clicked, even though that click deselected it. Shift
    // therefore gives rows 1..5 in row order and drops the earlier set.
    EXPECT_THAT(SelectedTexts(), ElementsAre("file1", "file2", "file3", "file4", "file5"));
    driver.Select("FileList", 0);
    EXPECT_THAT(SelectedTexts(), ElementsAre("file0"));
}

TEST_F(ListTest, RemovingTheSelectedRowsOneByOneRemovesExactlyThose) {
    OpenList(5);
    driver.Select("FileList", 1);
    driver.Select("FileList", 3, MK_CONTROL);
    // The page's walk: an index that stays while a qualifying row is removed.
    for (int i = 0; i < list->GetCount();) {
        // Removing shifts later rows down, so i advances only past rows that stay. Row 1 goes at
        // i=1, then file3 goes at i=2, leaving file0, file2 and file4.
        if (list->IsItemSelected(i)) list->RemoveAt(i);
        else ++i;
    }
    ASSERT_EQ(list->GetCount(), 3);
    std::vector<std::string> left;
    for (int i = 0; i < list->GetCount(); ++i) left.push_back(static_cast<CListTextElementUI*>(list->GetItemAt(i))->GetText(0));
    EXPECT_THAT(left, ElementsAre("file0", "file2", "file4"));
    // Removed rows take their selection with them, leaving no selected and no current row.
    EXPECT_EQ(list->GetSelectCount(), 0);
    EXPECT_EQ(list->GetCurSel(), -1);
    // Rows keep their indices in step.
    driver.Select("FileList", 2);
    EXPECT_THAT(SelectedTexts(), ElementsAre("file4"));
}

TEST_F(ListTest, RowHandlerMayRemoveItsOwnRow) {
    OpenList(3);
    // The handler removes its own row while the list is still dispatching that row's ITEMCLICK;
    // the count must then drop to 2.
    list->GetItemAt(1)->OnNotify += [this](TNotifyUI& msg) {
        if (msg.sType == DUI_MSGTYPE_ITEMCLICK) list->Remove(msg.pSender);
        return true;
    };
    ASSERT_TRUE(driver.Select("FileList", 1));
    EXPECT_EQ(list->GetCount(), 2);
}

TEST_F(ListTest, RightClickRaisesMenuWithTheRowAndPointAndDoubleClickRaisesItemDbClick) {
    OpenList(3);
    std::vector<std::string> seen;
    POINT menuPoint{};
    window->onNotify = [&](TNotifyUI& msg) {
        if (msg.sType == DUI_MSGTYPE_MENU) {
            seen.push_back("menu:" + msg.pSender->GetName() + ":" + std::to_string(static_cast<int>(msg.wParam)));
            menuPoint = msg.ptMouse;
        }
        if (msg.sType == DUI_MSGTYPE_LISTITEMDBCLICK) seen.push_back("dbclick:" + msg.pSender->GetName());
        if (msg.sType == DUI_MSGTYPE_ITEMSELECT) seen.push_back("itemselect:" + std::to_string(msg.wParam));
    };
    // The right click first selects row 2. The list, not the row, then sends MENU with the row
    // index in wParam and the press point in ptMouse.
    ASSERT_TRUE(driver.RightClick("row2"));
    // The first press of the double click selects row 0, and the row itself sends the double-click
    // notification.
    ASSERT_TRUE(driver.DoubleClick("row0"));
    EXPECT_THAT(seen, ElementsAre("itemselect:2", "menu:FileList:2", "itemselect:0", "dbclick:row0"));
    RECT row = list->GetItemAt(2)->GetPos();
    // ptMouse uses the same coordinates as GetPos and falls inside row 2's rectangle.
    EXPECT_TRUE(row.Contains(menuPoint));
}

TEST_F(ListTest, WheelScrollsTheBodyAndColumnsFollowTheHeader) {
    OpenList(40);
    // 40 rows of 24 px make 960 px of body, and the range check confirms that this exceeds the
    // view.
    EXPECT_GT(list->GetList()->GetScrollRange().cy, 0);
    // Five wheel notches of -120 scroll downward and must move the body off the top.
    for (int i = 0; i < 5; ++i) driver.Wheel("FileList", -120);
    EXPECT_GT(list->GetList()->GetScrollPos().cy, 0);
    ASSERT_EQ(list->GetListInfo()->columns.size(), 2u);
    EXPECT_EQ(list->GetListInfo()->columns[0].Width(), 200);
    // The texts drawn are those of the rows on screen only.
    host.TakeDrawnTexts();
    window->GetPaintManager().Invalidate();
    std::vector<std::string> drawn = host.TakeDrawnTexts();
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), "file0"), 0);
    // rfind from position 0 tests for the "file" prefix, so the size texts are not counted.
    EXPECT_LT(std::count_if(drawn.begin(), drawn.end(), [](const std::string& t) { return t.rfind("file", 0) == 0; }), 20);
}

TEST_F(ListTest, TheLastColumnFillsTheListAndAColumnEdgeCanBeDragged) {
    OpenList(3);
    CListHeaderUI* header = list->GetHeader();
    CControlUI* name = header->GetItemAt(0);
    CControlUI* size = header->GetItemAt(1);
    // No empty column after the last one, also when the list grows.
    EXPECT_EQ(size->GetPos().right, header->GetPos().right);
    // Widening the window to 900 px must stretch the last column again once layout runs.
    window->SetWindowRect({0, 0, 900, 500});
    driver.PumpUntilIdle();
    window->GetPaintManager().EnsureLayout();
    EXPECT_EQ(size->GetPos().right, header->GetPos().right);
    // A press a few pixels left of the thin separator drags the first column's edge; the rows
    // follow.
    HWND hwnd = window->GetHWND();
    // Raw mouse messages in client coordinates go straight to the window, bypassing the driver, so
    // the press can land 3 px left of the first separator.
    CWindowWnd* w = CWindowWnd::FromHandle(hwnd);
    int y = (name->GetPos().top + name->GetPos().bottom) / 2;
    int edge = name->GetPos().right - 3;
    w->OnHostMessage(WM_MOUSEMOVE, 0, MakeLParam(edge, y));
    w->OnHostMessage(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(edge, y));
    w->OnHostMessage(WM_MOUSEMOVE, MK_LBUTTON, MakeLParam(edge + 60, y));
    w->OnHostMessage(WM_LBUTTONUP, 0, MakeLParam(edge + 60, y));
    driver.PumpUntilIdle();
    window->GetPaintManager().EnsureLayout();
    // Dragging 60 px widens Name from 200 to 260, the list's column info follows, and Size still
    // ends at the header's right edge.
    EXPECT_EQ(name->GetPos().Width(), 260);
    EXPECT_EQ(list->GetListInfo()->columns[0].Width(), 260);
    EXPECT_EQ(size->GetPos().right, header->GetPos().right);
}

TEST_F(ListTest, RowsHiddenByTheListStayHiddenWhenItsPageComesBack) {
    // The list is page 1 of the tab, so it starts hidden behind P0.
    window = OpenWindow(R"(<TabLayout name="TabPage"><Control name="P0"/>
        <List name="DiskList"><ListHeader><ListHeaderItem text="Name" width="200"/></ListHeader></List></TabLayout>)");
    list = window->FindControl<CListUI>("DiskList");
    for (int i = 0; i < 3; ++i) {
        auto* row = new CListImageTextElementUI;
        row->SetText(0, "r" + std::to_string(i));
        list->Add(row);
    }
    // Row 1 is hidden through the list's internal visibility, the kind that page switching must
    // not undo.
    list->GetItemAt(1)->SetInternVisible(false);
    auto* tab = window->FindControl<CTabLayoutUI>("TabPage");
    // Showing, hiding and showing the page again must re-show rows 0 and 2 but leave row 1 hidden.
    tab->SelectItem(1);
    tab->SelectItem(0);
    tab->SelectItem(1);
    EXPECT_TRUE(list->GetItemAt(0)->IsVisible());
    EXPECT_FALSE(list->GetItemAt(1)->IsVisible());
}

// Fixture with the tree Root > (A > A1, B), with check buttons, in a 300x400 window.
class TreeTest : public ToolkitTest {
protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        window = OpenWindow(R"(<TreeView name="FileTree" visiblecheckbtn="true"/>)", R"(size="300,400")");
        tree = window->FindControl<CTreeViewUI>("FileTree");
        root = Node("Root");
        tree->Add(root);
        a = Node("A");
        b = Node("B");
        root->Add(a);
        root->Add(b);
        a1 = Node("A1");
        a->Add(a1);
        driver.PumpUntilIdle();
    }
    // The node, its folder button and its check box get names from the text, e.g. nodeA, foldA and
    // checkA, so the driver can click each one.
    CTreeNodeUI* Node(const std::string& text) {
        auto* n = new CTreeNodeUI;
        n->SetText(text);
        n->SetName("node" + text);
        n->GetFolderButton()->SetName("fold" + text);
        n->GetCheckBox()->SetName("check" + text);
        return n;
    }
    // Walks the tree's flat node list in order and joins the texts of the visible nodes, each
    // followed by a space.
    std::string Shown() const {
        std::string out;
        for (int i = 0; i < tree->GetCount(); ++i) {
            CTreeNodeUI* n = tree->GetNodeAt(i);
            if (n->IsVisible()) out += n->GetText() + " ";
        }
        return out;
    }
    std::unique_ptr<LayoutWindow> window;
    CTreeViewUI* tree = nullptr;
    CTreeNodeUI *root = nullptr, *a = nullptr, *b = nullptr, *a1 = nullptr;
};

TEST_F(TreeTest, FolderButtonsExpandAndCollapseAndAGrandchildWaitsForItsParent) {
    // Root and A start collapsed, so only Root shows. A1 sits at level 2, below Root at level 0.
    EXPECT_EQ(Shown(), "Root ");
    EXPECT_EQ(a1->GetTreeLevel(), 2);
    std::vector<std::string> changed;
    window->onNotify = [&](TNotifyUI& msg) {
        if (msg.sType == DUI_MSGTYPE_SELECTCHANGED) changed.push_back(msg.pSender->GetClass() + ":" + msg.pSender->GetName());
    };
    ASSERT_TRUE(driver.Click("foldRoot"));
    EXPECT_EQ(Shown(), "Root A B ");
    ASSERT_TRUE(driver.Click("foldA"));
    EXPECT_EQ(Shown(), "Root A A1 B ");
    ASSERT_TRUE(driver.Click("foldRoot"));
    EXPECT_EQ(Shown(), "Root ");
    // Reopening the root shows A's child again, because A stayed expanded.
    ASSERT_TRUE(driver.Click("foldRoot"));
    EXPECT_EQ(Shown(), "Root A A1 B ");
    ASSERT_TRUE(driver.Click("foldA"));
    EXPECT_EQ(Shown(), "Root A B ");
    // The folder button is a check box, so the first SELECTCHANGED comes from foldRoot with the
    // class CheckBoxUI.
    EXPECT_EQ(changed.front(), "CheckBoxUI:foldRoot");
    // The node holding a button is the button's parent's parent.
    EXPECT_EQ(a->GetFolderButton()->GetParent()->GetParent(), a);
}

TEST_F(TreeTest, CheckBoxChecksTheSubtreeAndTheVisibleMarkKeepsANodeHidden) {
    driver.Click("foldRoot");
    driver.Click("foldA");
    // Checking Root checks every node below it; unchecking A clears A1 and leaves its sibling B.
    ASSERT_TRUE(driver.Click("checkRoot"));
    EXPECT_TRUE(a->IsCheckBoxSelected());
    EXPECT_TRUE(a1->IsCheckBoxSelected());
    EXPECT_TRUE(b->IsCheckBoxSelected());
    driver.Click("checkA");
    EXPECT_FALSE(a1->IsCheckBoxSelected());
    EXPECT_TRUE(b->IsCheckBoxSelected());

    // A node without the mark is left as it is when its parent opens.
    driver.Click("foldRoot");
    // The mark is cleared while Root is collapsed. When Root reopens, B stays hidden, and A, still
    // expanded, shows A1.
    b->SetVisibleTag(false);
    driver.Click("foldRoot");
    EXPECT_EQ(Shown(), "Root A A1 ");
}

TEST_F(TreeTest, SelectingANodeRaisesItemSelectFromTheTreeAndDoubleClickToggles) {
    driver.Click("foldRoot");
    int selected = -1;
    window->onNotify = [&](TNotifyUI& msg) {
        if (msg.sType == DUI_MSGTYPE_ITEMSELECT && msg.pSender == tree) selected = static_cast<int>(msg.wParam);
    };
    // ITEMSELECT comes from the tree with B's flat index. With the order Root, A, A1, B, that
    // index is 3 even while A1 is hidden.
    ASSERT_TRUE(driver.Click("nodeB"));
    EXPECT_EQ(selected, tree->GetItemIndex(b));
    EXPECT_EQ(tree->GetNodeAt(tree->GetCurSel()), b);
    // A double click on the collapsed node A expands it and shows A1.
    ASSERT_TRUE(driver.DoubleClick("nodeA"));
    EXPECT_EQ(Shown(), "Root A A1 B ");
    // Removing a node removes its subtree.
    tree->Remove(a);
    // The four nodes become two: A and A1 go, and Root and B remain.
    EXPECT_EQ(tree->GetCount(), 2);
    EXPECT_EQ(root->GetCountChild(), 1);
}

}  // namespace
}  // namespace toolkit_test
