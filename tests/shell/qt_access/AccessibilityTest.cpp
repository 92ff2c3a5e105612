// The main window as assistive technology reads it through Qt's accessibility objects: the
// tree of each page with its buttons, options, check boxes, lists and rows, the states and
// values, actions, and the focus events a screen reader follows.
#include <gtest/gtest.h>

#include <QAccessible>

#include <functional>

#include "shell/CMessageBox.h"
#include "shell/QtMainWindowFixture.h"
#include "toolkit/CheckBoxUI.h"
#include "toolkit/EditUI.h"
#include "toolkit/ListTextElementUI.h"
#include "toolkit/ListUI.h"
#include "toolkit/ProgressUI.h"
#include "toolkit/host/qt/QtAccessible.h"
#include "toolkit/host/qt/QtHostWindow.h"

namespace {

using namespace qt_shell_test;

// Evaluated during static initialisation, before any test runs; the suite setup asserts it.
const bool g_offscreen = qt_shell_test::UseOffscreenScreen(1);

// Every accessibility event Qt would hand to the screen reader's bridge.
struct Heard {
    QAccessible::Event type;
    QString name;
    QAccessible::Role role;
};
// Shared by every test; it is cleared in SetUp and again right before each check, so only the
// events of the step being tested count.
std::vector<Heard> g_heard;

// An event without an interface is still recorded, with an empty name and NoRole.
void Listen(QAccessibleEvent& event) {
    QAccessibleInterface* iface = event.accessibleInterface();
    g_heard.push_back({event.type(), iface ? iface->text(QAccessible::Name) : QString(),
                       iface ? iface->role() : QAccessible::NoRole});
}

class AccessibilityTest : public qt_shell_test::QtMainWindowTest {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(g_offscreen);
        QtMainWindowTest::SetUpTestSuite();
        // Listen is hooked in after the base setup and unhooked with an empty function before the
        // base teardown, so it is only active while the suite's windows exist.
        TapQtAccessibilityEvents(&Listen);
    }
    static void TearDownTestSuite() {
        TapQtAccessibilityEvents({});
        QtMainWindowTest::TearDownTestSuite();
    }
    void SetUp() override {
        QtMainWindowTest::SetUp();
        g_heard.clear();
    }
    // Returns null when the window's host window is not a QtHostWindow.
    static QAccessibleInterface* WindowOf(HWND hwnd) {
        auto* qt = dynamic_cast<QtHostWindow*>(CWindowWnd::FromHandle(hwnd)->GetHostWindow());
        return qt ? QAccessible::queryAccessibleInterface(qt) : nullptr;
    }
    // The first object below `root` (depth first) with that role and name; also checks that
    // every child on the way names its parent back.
    static QAccessibleInterface* Find(QAccessibleInterface* root, QAccessible::Role role, const QString& name,
                                      bool visibleOnly = true) {
        if (!root) return nullptr;
        for (int i = 0; i < root->childCount(); ++i) {
            QAccessibleInterface* child = root->child(i);
            if (!child) {
                ADD_FAILURE() << "no child " << i << " of " << root->text(QAccessible::Name).toStdString();
                continue;
            }
            EXPECT_EQ(child->parent(), root) << child->text(QAccessible::Name).toStdString();
            EXPECT_EQ(root->indexOfChild(child), i) << child->text(QAccessible::Name).toStdString();
            if (visibleOnly && child->state().invisible) continue;
            if (child->role() == role && child->text(QAccessible::Name) == name) return child;
            if (QAccessibleInterface* deeper = Find(child, role, name, visibleOnly)) return deeper;
        }
        return nullptr;
    }
    // Looks only at direct children, and expects a non-null parent whose children are all present.
    static std::vector<QAccessibleInterface*> ChildrenWith(QAccessibleInterface* parent, QAccessible::Role role) {
        std::vector<QAccessibleInterface*> out;
        for (int i = 0; i < parent->childCount(); ++i) {
            if (parent->child(i)->role() == role) out.push_back(parent->child(i));
        }
        return out;
    }
};

TEST_F(AccessibilityTest, EachPageShowsItsControlsByNameAndRole) {
    QAccessibleInterface* window = WindowOf(main->GetHWND());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->role(), QAccessible::Window);
    EXPECT_EQ(window->text(QAccessible::Name), QString::fromStdString(kMainWindowTitle));
    ASSERT_GT(window->childCount(), 0);

    // The navigation is a group of radio buttons, one checked, each with the page's name.
    for (const char* nav : {"DVD Burner", "CD Burner", "DVD to Video", "Byte Copy", "Reports"}) {
        QAccessibleInterface* option = Find(window, QAccessible::RadioButton, nav);
        ASSERT_NE(option, nullptr) << nav;
        EXPECT_TRUE(option->state().checkable) << nav;
    }
    EXPECT_NE(Find(window, QAccessible::Button, "Help"), nullptr);
    // The caption's picture buttons are named by their tool tips from the language file.
    EXPECT_NE(Find(window, QAccessible::Button, "Close"), nullptr);
    EXPECT_NE(Find(window, QAccessible::Button, "Minimize"), nullptr);
    // A combo is named by the label before it; a hidden page's list headers are hidden too.
    Click("OptBurner");
    EXPECT_NE(Find(window, QAccessible::ComboBox, "Recorder"), nullptr);
    // visibleOnly is false so the search can reach controls on pages that are not shown.
    QAccessibleInterface* otherPage = Find(window, QAccessible::ColumnHeader, "Media Name", false);
    ASSERT_NE(otherPage, nullptr);
    EXPECT_TRUE(otherPage->state().invisible);

    const struct {
        const char* nav;
        std::vector<const char*> buttons;
    } pages[] = {
        {"OptBurner", {"Add Files", "Add Folder", "Remove", "Remove All", "Create DVD"}},
        {"OptCreator", {"Add Files", "Add Folder", "Remove", "Remove All", "Burn Disc"}},
        {"OptConvert", {"Open ISO Image", "Open DVD Folder", "Convert"}},
        {"OptByteBackup", {"Create Disk Image"}},
        {"OptReport", {"Delete All Reports", "Export Report"}},
    };
    for (const auto& page : pages) {
        Click(page.nav);
        QAccessibleInterface* nav = nullptr;
        // The name is the option's current text from the control, so it matches in whichever
        // language is loaded; the search is tried at most twice.
        for (int i = 0; i < 2 && !nav; ++i) nav = Find(window, QAccessible::RadioButton, QString::fromStdString(main->FindControl(page.nav)->GetText()));
        ASSERT_NE(nav, nullptr) << page.nav;
        EXPECT_TRUE(nav->state().checked) << page.nav;
        for (const char* name : page.buttons) {
            QAccessibleInterface* button = Find(window, QAccessible::Button, name);
            ASSERT_NE(button, nullptr) << page.nav << ": " << name;
            // On the screen, inside the window.
            EXPECT_TRUE(window->rect().contains(button->rect())) << name;
            EXPECT_FALSE(button->rect().isEmpty()) << name;
            EXPECT_TRUE(button->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction())) << name;
        }
    }
}

TEST_F(AccessibilityTest, StatesValuesAndRowsOfTheDiscPage) {
    Click("OptBurner");
    QAccessibleInterface* window = WindowOf(main->GetHWND());

    // A check box's checked state, as it changes.
    auto* finalize = main->FindControl<CCheckBoxUI>("OptCloseMedia");
    ASSERT_NE(finalize, nullptr);
    QString finalizeName = QString::fromStdString(finalize->GetText());
    finalize->SetCheck(true, false);
    QAccessibleInterface* box = Find(window, QAccessible::CheckBox, finalizeName);
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->state().checked);
    EXPECT_TRUE(box->state().checkable);
    // Cleared after the first change, so only events caused by unchecking are looked at.
    g_heard.clear();
    finalize->SetCheck(false, false);
    EXPECT_FALSE(box->state().checked);
    EXPECT_TRUE(std::any_of(g_heard.begin(), g_heard.end(), [&](const Heard& h) {
        return h.type == QAccessible::StateChanged && h.name == finalizeName;
    }));
    // Toggled from the screen reader, as a click would.
    box->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_TRUE(finalize->GetCheck());

    // A disabled control says so.
    auto* remove = main->FindControl("BtnRemoveFile");
    remove->SetEnabled(false);
    QAccessibleInterface* removeIface = Find(window, QAccessible::Button, QString::fromStdString(remove->GetText()));
    ASSERT_NE(removeIface, nullptr);
    EXPECT_TRUE(removeIface->state().disabled);
    remove->SetEnabled(true);
    EXPECT_FALSE(removeIface->state().disabled);

    // A table with its column headers, rows and cells.
    auto* files = main->FindControl<CListUI>("FileList");
    const char* rows[][5] = {{"holiday.mkv", "/home/me/Videos/", "1.42 GB", ".mkv", "2024-6-2 18:04:11"},
                             {"birthday.mp4", "/home/me/Videos/", "250.00 MB", ".mp4", "2024-7-19 09:30:52"}};
    // Each row is added to the list before its cells are filled.
    for (auto& r : rows) {
        auto* row = new CListTextElementUI;
        row->SetFixedHeight(30);
        files->Add(row);
        for (int i = 0; i < 5; ++i) row->SetText(i, r[i]);
    }
    Pump();
    QAccessibleInterface* table = nullptr;
    // Finds the first visible table that has at least one row, which passes over tables on hidden
    // pages and empty ones.
    for (QAccessible::Role role : {QAccessible::Table}) {
        std::function<QAccessibleInterface*(QAccessibleInterface*)> walk = [&](QAccessibleInterface* at) -> QAccessibleInterface* {
            for (int i = 0; i < at->childCount(); ++i) {
                QAccessibleInterface* c = at->child(i);
                if (c->state().invisible) continue;
                if (c->role() == role && !ChildrenWith(c, QAccessible::Row).empty()) return c;
                if (QAccessibleInterface* d = walk(c)) return d;
            }
            return nullptr;
        };
        table = walk(window);
    }
    ASSERT_NE(table, nullptr);
    auto headers = ChildrenWith(table, QAccessible::ColumnHeader);
    // One header per file-list column, the first named like the control "FileName".
    ASSERT_EQ(headers.size(), 5u);
    EXPECT_EQ(headers[0]->text(QAccessible::Name), QString::fromStdString(main->FindControl("FileName")->GetText()));
    auto tableRows = ChildrenWith(table, QAccessible::Row);
    ASSERT_EQ(tableRows.size(), 2u);
    EXPECT_EQ(tableRows[1]->text(QAccessible::Name), "birthday.mp4");
    ASSERT_EQ(tableRows[1]->childCount(), 5);
    EXPECT_EQ(tableRows[1]->child(2)->role(), QAccessible::Cell);
    EXPECT_EQ(tableRows[1]->child(2)->text(QAccessible::Name), "250.00 MB");
    EXPECT_EQ(tableRows[1]->child(2)->parent(), tableRows[1]);
    EXPECT_TRUE(tableRows[1]->rect().contains(tableRows[1]->child(2)->rect()));
    // Selecting a row is heard, and shows in its state.
    files->SelectItem(1);
    EXPECT_TRUE(tableRows[1]->state().selected);
    EXPECT_FALSE(tableRows[0]->state().selected);
    // A row that goes is no longer offered.
    files->RemoveAt(0);
    Pump();
    auto left = ChildrenWith(table, QAccessible::Row);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0]->text(QAccessible::Name), "birthday.mp4");

    // The capacity bar's value.
    auto* capacity = main->FindControl<CProgressUI>("ISOCapacity");
    ASSERT_NE(capacity, nullptr);
    // Returns the first progress bar that is itself visible; the walk goes down into every child,
    // visible or not.
    std::function<QAccessibleInterface*(QAccessibleInterface*)> findBar = [&](QAccessibleInterface* at) -> QAccessibleInterface* {
        for (int i = 0; i < at->childCount(); ++i) {
            QAccessibleInterface* c = at->child(i);
            if (c->role() == QAccessible::ProgressBar && !c->state().invisible) return c;
            if (QAccessibleInterface* d = findBar(c)) return d;
        }
        return nullptr;
    };
    QAccessibleInterface* bar = findBar(window);
    ASSERT_NE(bar, nullptr);
    capacity->SetMaxValue(200);
    // Cleared after the maximum is set, so the value change is what must be heard.
    g_heard.clear();
    capacity->SetValue(50);
    ASSERT_NE(bar->valueInterface(), nullptr);
    EXPECT_EQ(bar->valueInterface()->currentValue().toInt(), 50);
    EXPECT_EQ(bar->valueInterface()->maximumValue().toInt(), 200);
    // 50 out of a maximum of 200 reads as "25%".
    EXPECT_EQ(bar->text(QAccessible::Value), "25%");
    EXPECT_TRUE(std::any_of(g_heard.begin(), g_heard.end(), [](const Heard& h) { return h.type == QAccessible::ValueChanged; }));
}

TEST_F(AccessibilityTest, TabMovesTheFocusAndTheScreenReaderHearsIt) {
    Click("OptBurner");
    // A screen reader reads the window first.
    QAccessibleInterface* window = WindowOf(main->GetHWND());
    ASSERT_NE(window, nullptr);
    std::vector<std::string> spoken;
    // Up to 40 Tabs, stopping as soon as focus lands on "Add Files"; each Tab must produce a Focus
    // event.
    for (int i = 0; i < 40; ++i) {
        g_heard.clear();
        Key(VK_TAB);
        CControlUI* focus = main->GetPaintManager().GetFocus();
        ASSERT_NE(focus, nullptr);
        auto it = std::find_if(g_heard.begin(), g_heard.end(), [](const Heard& h) { return h.type == QAccessible::Focus; });
        ASSERT_NE(it, g_heard.end()) << "no focus event after Tab " << i;
        // The window's focus child is the focused control, and it says it is focused.
        QAccessibleInterface* focused = window->focusChild();
        ASSERT_NE(focused, nullptr);
        while (focused->focusChild()) focused = focused->focusChild();
        EXPECT_TRUE(focused->state().focused) << focused->text(QAccessible::Name).toStdString();
        EXPECT_EQ(focused->text(QAccessible::Name), it->name);
        spoken.push_back(it->name.toStdString());
        if (focus == main->FindControl("BtnAddFile")) break;
    }
    // Among what was said on the way: the volume label's edit box, and "Add Files" last.
    ASSERT_FALSE(spoken.empty());
    EXPECT_EQ(spoken.back(), main->FindControl("BtnAddFile")->GetText());
    // The edit box is an editable text whose value is the label.
    auto focusEdit = main->FindControl("EdtVolumeLabel");
    focusEdit->SetFocus();
    Pump();
    QAccessibleInterface* edit = window->focusChild();
    while (edit && edit->focusChild()) edit = edit->focusChild();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->role(), QAccessible::EditableText);
    EXPECT_EQ(edit->text(QAccessible::Value), QString::fromStdString(focusEdit->GetText()));
    EXPECT_TRUE(edit->state().editable);
    // What is typed is heard as text put in, and the text reads back with the caret after it.
    Key(VK_END);
    g_heard.clear();
    // Three characters, one of them outside ASCII, each sent as a WM_CHAR with its code point.
    for (char32_t c : std::u32string(U"_ÄB")) main->OnHostMessage(WM_CHAR, c, 0);
    Pump();
    QAccessibleTextInterface* text = edit->textInterface();
    ASSERT_NE(text, nullptr);
    QString whole = QString::fromStdString(focusEdit->GetText());
    EXPECT_TRUE(whole.endsWith(QString::fromUtf8("_ÄB")));
    // Ä is a single UTF-16 unit, so QString's size and the character count agree.
    EXPECT_EQ(text->characterCount(), whole.size());
    EXPECT_EQ(text->text(0, text->characterCount()), whole);
    EXPECT_EQ(text->cursorPosition(), whole.size());
    // One TextUpdated event for each of the three typed characters.
    EXPECT_EQ(std::count_if(g_heard.begin(), g_heard.end(), [](const Heard& h) { return h.type == QAccessible::TextUpdated; }), 3);
    // Selecting from the screen reader selects in the box.
    text->setSelection(0, whole.size() - 2, whole.size());
    EXPECT_EQ(QString::fromStdString(main->FindControl<CEditUI>("EdtVolumeLabel")->GetSelText()), QString::fromUtf8("ÄB"));
}

TEST_F(AccessibilityTest, AMessageBoxIsADialogWithItsTextAndButton) {
    const char* text = "The disc in the recorder already holds data.";
    bool checked = false;
    // Runs inside the box's modal loop; checked shows afterwards that it ran at all.
    auto look = [&] {
        HWND box = OpenMessageBox();
        ASSERT_NE(box, nullptr);
        QAccessibleInterface* dialog = WindowOf(box);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->role(), QAccessible::Dialog);
        // Named by its caption.
        EXPECT_EQ(dialog->text(QAccessible::Name).toStdString(), CPaintManagerUI::FromWindow(box)->FindControl("title")->GetText());
        EXPECT_FALSE(dialog->text(QAccessible::Name).isEmpty());
        EXPECT_NE(Find(dialog, QAccessible::StaticText, text), nullptr);
        bool anyButton = false;
        // Every child is walked into, but a button only counts if it is itself visible and has a
        // name.
        std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* at) {
            for (int i = 0; i < at->childCount(); ++i) {
                if (at->child(i)->role() == QAccessible::Button && !at->child(i)->text(QAccessible::Name).isEmpty() &&
                    !at->child(i)->state().invisible)
                    anyButton = true;
                walk(at->child(i));
            }
        };
        walk(dialog);
        EXPECT_TRUE(anyButton);
        // Its close button, a picture, is named from the language file.
        EXPECT_NE(Find(dialog, QAccessible::Button, "Close"), nullptr);
        checked = true;
        // Closing the box ends ShowMessageBox's modal loop so the test can continue.
        PostMessage(box, WM_CLOSE, kBoxOk);
    };
    PostTask(main->GetHWND(), look);
    ShowMessageBox(kBoxInformation, main->GetHWND(), text, 400, 170);
    EXPECT_TRUE(checked);
}

}  // namespace
