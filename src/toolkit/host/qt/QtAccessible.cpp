/*
 * Exposes the toolkit's painted controls to Qt's accessibility framework. A factory gives each
 * QtHostWindow a HostWindowAccessible whose children are the controls with no toolkit parent.
 * Below that, the Bridge singleton creates and registers a ControlAccessible for each control on
 * first request, or a CellAccessible for each column of a row with a positive CellCountOf, and
 * keys their Qt ids by (control, cell) pair. Every interface answers through the accessibility::
 * queries and reports itself invalid once the Bridge forgets its control or the control loses its
 * Qt host window. As the toolkit's observer, the Bridge turns change notices into Qt events and
 * drops objects on Destroyed.
 */
#include "toolkit/host/qt/QtAccessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QWindow>

#include <algorithm>
#include <climits>
#include <functional>
#include <map>
#include <utility>

#include "toolkit/Accessibility.h"
#include "toolkit/ControlUI.h"
#include "toolkit/EditUI.h"
#include "toolkit/PaintManagerUI.h"
#include "toolkit/WindowWnd.h"
#include "toolkit/host/qt/QtHostWindow.h"

namespace DuiLib {

namespace {

// Follows control, then paint manager, then window, then host window; null at any missing link, or
// when the host window is not a Qt one.
QtHostWindow* WindowOf(CControlUI* c) {
    CPaintManagerUI* pm = c ? c->GetManager() : nullptr;
    CWindowWnd* window = pm ? pm->GetWindow() : nullptr;
    return window ? dynamic_cast<QtHostWindow*>(window->GetHostWindow()) : nullptr;
}

// A toolkit Menu is reported as a PopupMenu, and None or any value outside the listed cases
// becomes Client.
QAccessible::Role QtRole(AccessibleRole role) {
    switch (role) {
    case AccessibleRole::None: return QAccessible::Client;
    case AccessibleRole::Grouping: return QAccessible::Grouping;
    case AccessibleRole::StaticText: return QAccessible::StaticText;
    case AccessibleRole::Graphic: return QAccessible::Graphic;
    case AccessibleRole::Button: return QAccessible::Button;
    case AccessibleRole::CheckBox: return QAccessible::CheckBox;
    case AccessibleRole::RadioButton: return QAccessible::RadioButton;
    case AccessibleRole::ComboBox: return QAccessible::ComboBox;
    case AccessibleRole::EditableText: return QAccessible::EditableText;
    case AccessibleRole::ProgressBar: return QAccessible::ProgressBar;
    case AccessibleRole::ScrollBar: return QAccessible::ScrollBar;
    case AccessibleRole::List: return QAccessible::List;
    case AccessibleRole::ListItem: return QAccessible::ListItem;
    case AccessibleRole::Table: return QAccessible::Table;
    case AccessibleRole::Row: return QAccessible::Row;
    case AccessibleRole::Cell: return QAccessible::Cell;
    case AccessibleRole::ColumnHeader: return QAccessible::ColumnHeader;
    case AccessibleRole::Tree: return QAccessible::Tree;
    case AccessibleRole::TreeItem: return QAccessible::TreeItem;
    case AccessibleRole::PageTabList: return QAccessible::PageTabList;
    case AccessibleRole::PageTab: return QAccessible::PageTab;
    case AccessibleRole::Menu: return QAccessible::PopupMenu;
    case AccessibleRole::MenuItem: return QAccessible::MenuItem;
    }
    return QAccessible::Client;
}

// Copies the toolkit flags one for one and derives three: offscreen follows invisible, active
// follows focused, and collapsed is set only for an expandable item that is not expanded.
QAccessible::State QtState(const AccessibleStates& a) {
    QAccessible::State s;
    s.focusable = a.focusable;
    s.focused = a.focused;
    s.disabled = a.disabled;
    s.invisible = a.invisible;
    s.offscreen = a.invisible;
    s.checkable = a.checkable;
    s.checked = a.checked;
    s.selectable = a.selectable;
    s.selected = a.selected;
    s.expandable = a.expandable;
    s.expanded = a.expanded;
    s.collapsed = a.expandable && !a.expanded;
    s.readOnly = a.readOnly;
    s.editable = a.editable;
    s.multiSelectable = a.multiSelectable;
    s.hasPopup = a.hasPopup;
    s.active = a.focused;
    return s;
}

// The state every interface reports once it is no longer valid.
QAccessible::State InvalidState() {
    QAccessible::State s;
    s.invalid = true;
    return s;
}

// Maps the top-left corner from the window's coordinates to the screen and keeps the size. For
// example, (10,20)-(110,40) in a window whose origin is at (300,200) on screen gives a 100x20 rect
// at (310,220). Without a Qt host window the rect is empty.
QRect ScreenRect(CControlUI* c, const RECT& client) {
    QtHostWindow* window = WindowOf(c);
    if (!window) return {};
    return QRect(window->mapToGlobal(QPoint(client.left, client.top)), QSize(client.Width(), client.Height()));
}

// When set, this receives every event the Bridge sends, before Qt does, and keeps change handling
// running with no screen reader active.
std::function<void(QAccessibleEvent&)> g_tap;

// Keeps one registered Qt object per control (and per cell of a multi-column row), made the
// first time assistive technology asks, dropped when the control goes.
class Bridge : public IAccessibilityObserver {
public:
    // Cell -1 stands for the control itself; any other value stands for that column of a row.
    QAccessibleInterface* InterfaceFor(CControlUI* c, int cell = -1);
    // Looks up without creating, so it stays null for a pair nobody has asked for yet.
    QAccessibleInterface* Existing(CControlUI* c, int cell = -1) const;
    // The interfaces use this as their validity test, so it turns false as soon as Forget runs.
    bool Knows(CControlUI* c, int cell) const { return m_ids.count({c, cell}) > 0; }
    void Clear();
    void OnAccessibleChange(CControlUI* c, AccessibleChange change) override;

private:
    void Send(QAccessibleEvent& event) {
        if (g_tap) g_tap(event);
        QAccessible::updateAccessibility(&event);
    }
    void Forget(CControlUI* c);

    // Ordered by control first, so all entries of one control, its own and its cells', sit next to
    // each other, which Forget relies on.
    std::map<std::pair<CControlUI*, int>, QAccessible::Id> m_ids;
    // The text each edit box had when last told of, for the insert and delete events.
    std::map<CControlUI*, QString> m_editTexts;
};

// A function-local static, so the single Bridge is made on first use.
Bridge& TheBridge() {
    static Bridge bridge;
    return bridge;
}

// Guards install and remove so that each runs its body once per pairing.
bool g_installed = false;

// The host window's own interface, which Qt gets from Factory.
QAccessibleInterface* WindowInterface(CControlUI* c) {
    QtHostWindow* window = WindowOf(c);
    return window ? QAccessible::queryAccessibleInterface(window) : nullptr;
}

// A control with a toolkit parent hangs under that parent's object; a top-level control hangs
// under the window's object, which lists it among its children.
QAccessibleInterface* ParentInterface(CControlUI* c) {
    if (CControlUI* parent = accessibility::ParentOf(c)) return TheBridge().InterfaceFor(parent);
    return WindowInterface(c);
}

// The interface of a control among `children` that holds a screen point.
QAccessibleInterface* ChildAt(const std::vector<CControlUI*>& children, int x, int y) {
    for (CControlUI* child : children) {
        if (!child->IsVisible()) continue;
        if (ScreenRect(child, child->GetPos()).contains(x, y)) return TheBridge().InterfaceFor(child);
    }
    return nullptr;
}

// An edit box's text as screen readers read it: offsets in UTF-16 units of the shown text
// (a password shows as stars), the edit box keeps byte offsets into its UTF-8 text.
QString ShownText(CEditUI* edit) { return QString::fromStdString(edit->GetShownText()); }

// The UTF-8 prefix up to the byte is decoded and measured: in password mode each code point is one
// star, so UCS-4 units are counted, otherwise UTF-16 units. For "aé😀", byte 3 gives 2, and byte 7
// gives 4, or 3 in password mode. Offsets past the end are cut to the text's length.
int TextOffset(CEditUI* edit, size_t byteOffset) {
    std::string prefix = edit->GetText().substr(0, std::min(byteOffset, edit->GetText().size()));
    return static_cast<int>(edit->IsPasswordMode() ? QString::fromStdString(prefix).toUcs4().size()
                                                   : QString::fromStdString(prefix).size());
}

// Inverse of TextOffset; the offset is first clamped to the text's UTF-16 length. In password mode
// it counts code points, so the first that many are re-encoded and measured. Otherwise it steps
// back out of a surrogate pair: for "aé😀", offset 3 falls between the emoji's halves, becomes 2
// and gives byte 3.
size_t ByteOffset(CEditUI* edit, int textOffset) {
    QString text = QString::fromStdString(edit->GetText());
    textOffset = std::clamp(textOffset, 0, static_cast<int>(text.size()));
    if (edit->IsPasswordMode()) {
        // Stars stand for whole characters.
        QList<uint> chars = text.toUcs4();
        textOffset = std::min(textOffset, static_cast<int>(chars.size()));
        return QString::fromUcs4(reinterpret_cast<const char32_t*>(chars.constData()), textOffset).toUtf8().size();
    }
    // Never inside a surrogate pair.
    if (textOffset > 0 && textOffset < text.size() && text.at(textOffset).isLowSurrogate()) --textOffset;
    return static_cast<size_t>(text.left(textOffset).toUtf8().size());
}

// Holds only the control pointer and asks the toolkit on every call, so names, states and child
// lists are never cached. It also serves as its own action, value and text interface, and most
// calls check isValid first, because Qt may keep the object after the control is gone.
class ControlAccessible : public QAccessibleInterface,
                          public QAccessibleActionInterface,
                          public QAccessibleValueInterface,
                          public QAccessibleTextInterface {
public:
    explicit ControlAccessible(CControlUI* c) : m_c(c) {}

    // Knows is tested first, so a forgotten and possibly destroyed control is never dereferenced
    // here.
    bool isValid() const override { return TheBridge().Knows(m_c, -1) && WindowOf(m_c); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override {
        QtHostWindow* w = isValid() ? WindowOf(m_c) : nullptr;
        return w ? w->windowHandle() : nullptr;
    }
    QAccessibleInterface* parent() const override { return isValid() ? ParentInterface(m_c) : nullptr; }
    int childCount() const override {
        if (!isValid()) return 0;
        int cells = accessibility::CellCountOf(m_c);
        // A row with cells exposes its columns as its children in place of its child controls.
        return cells > 0 ? cells : static_cast<int>(Children().size());
    }
    QAccessibleInterface* child(int index) const override {
        if (!isValid() || index < 0) return nullptr;
        if (int cells = accessibility::CellCountOf(m_c); cells > 0) {
            return index < cells ? TheBridge().InterfaceFor(m_c, index) : nullptr;
        }
        auto children = Children();
        return index < static_cast<int>(children.size()) ? TheBridge().InterfaceFor(children[index]) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override;
    // Rows with cells answer no hit test; their cells are reached only through child().
    QAccessibleInterface* childAt(int x, int y) const override {
        if (!isValid() || accessibility::CellCountOf(m_c) > 0) return nullptr;
        return ChildAt(Children(), x, y);
    }
    // Climbs from the focused control through its ancestors and returns the one whose parent is
    // this control. The result is null when the focus is outside this subtree or nowhere.
    QAccessibleInterface* focusChild() const override {
        if (!isValid()) return nullptr;
        CPaintManagerUI* pm = m_c->GetManager();
        CControlUI* focus = pm ? pm->GetFocus() : nullptr;
        // A list with the focus has it on its selected row.
        if (focus == m_c) {
            // The first selected child wins; with none selected the result is null.
            for (CControlUI* child : Children()) {
                if (accessibility::StatesOf(child).selected) return TheBridge().InterfaceFor(child);
            }
            return nullptr;
        }
        for (CControlUI* f = focus; f; f = accessibility::ParentOf(f)) {
            if (accessibility::ParentOf(f) == m_c) return TheBridge().InterfaceFor(f);
        }
        return nullptr;
    }
    // Only Name, Description and Value are answered; other kinds give an empty string.
    QString text(QAccessible::Text t) const override {
        if (!isValid()) return {};
        switch (t) {
        case QAccessible::Name: return QString::fromStdString(accessibility::NameOf(m_c));
        case QAccessible::Description: return QString::fromStdString(accessibility::DescriptionOf(m_c));
        case QAccessible::Value: return QString::fromStdString(accessibility::ValueTextOf(m_c));
        default: return {};
        }
    }
    // Names and values cannot be set through this object.
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override { return isValid() ? ScreenRect(m_c, m_c->GetPos()) : QRect(); }
    QAccessible::Role role() const override { return QtRole(accessibility::RoleOf(m_c)); }
    QAccessible::State state() const override {
        return isValid() ? QtState(accessibility::StatesOf(m_c)) : InvalidState();
    }
    // Action is offered by any valid control, value only when the control has a numeric value, and
    // text only by edit boxes; an invalid object offers none.
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (!isValid()) return nullptr;
        if (type == QAccessible::ActionInterface) return static_cast<QAccessibleActionInterface*>(this);
        if (type == QAccessible::ValueInterface && accessibility::ValueOf(m_c))
            return static_cast<QAccessibleValueInterface*>(this);
        if (type == QAccessible::TextInterface && Edit()) return static_cast<QAccessibleTextInterface*>(this);
        return nullptr;
    }

    // Actions.
    QStringList actionNames() const override {
        QStringList names;
        if (!isValid()) return names;
        std::string action = accessibility::ActionOf(m_c);
        if (action == "press") names << pressAction();
        else if (action == "toggle") names << toggleAction();
        else if (action == "open") names << showMenuAction();
        if (accessibility::StatesOf(m_c).focusable) names << setFocusAction();
        return names;
    }
    // setFocus moves the focus, and any other listed name runs the control's single action, so
    // press, toggle and open all go through DoAction. Unlisted names are ignored.
    void doAction(const QString& name) override {
        if (!isValid()) return;
        if (name == setFocusAction()) accessibility::Focus(m_c);
        else if (actionNames().contains(name)) accessibility::DoAction(m_c);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    // The value of a progress bar.
    QVariant currentValue() const override { return Value().current; }
    void setCurrentValue(const QVariant&) override {}
    QVariant maximumValue() const override { return Value().maximum; }
    QVariant minimumValue() const override { return Value().minimum; }
    // The step is fixed at 1.
    QVariant minimumStepSize() const override { return 1; }

    // The text of an edit box.
    void selection(int index, int* start, int* end) const override {
        *start = *end = 0;
        CEditUI* e = Edit();
        // There is only selection 0, and only while anchor and caret differ; otherwise both ends
        // stay 0. The anchor may lie after the caret, so the ends are ordered before conversion.
        if (!e || index != 0 || e->GetAnchor() == e->GetCaret()) return;
        *start = TextOffset(e, std::min(e->GetAnchor(), e->GetCaret()));
        *end = TextOffset(e, std::max(e->GetAnchor(), e->GetCaret()));
    }
    int selectionCount() const override {
        CEditUI* e = Edit();
        return e && e->GetAnchor() != e->GetCaret() ? 1 : 0;
    }
    // With a single selection, adding one replaces it.
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int) override {
        // Collapses the selection onto the caret, leaving the cursor where it was.
        if (CEditUI* e = Edit()) e->SetSel(e->GetCaret(), e->GetCaret());
    }
    void setSelection(int, int start, int end) override {
        // Qt gives shown-text offsets, and SetSel takes byte offsets, hence the conversion.
        if (CEditUI* e = Edit()) e->SetSel(ByteOffset(e, start), ByteOffset(e, end));
    }
    int cursorPosition() const override {
        CEditUI* e = Edit();
        return e ? TextOffset(e, e->GetCaret()) : 0;
    }
    void setCursorPosition(int position) override {
        // An empty selection at the position puts the caret there.
        if (CEditUI* e = Edit()) e->SetSel(ByteOffset(e, position), ByteOffset(e, position));
    }
    QString text(int start, int end) const override {
        CEditUI* e = Edit();
        if (!e) return {};
        QString shown = ShownText(e);
        // On a 5-character text, (3, 99) gives the last 2 characters, and (4, 2) gives an empty
        // string because end is raised to start.
        start = std::clamp(start, 0, static_cast<int>(shown.size()));
        end = std::clamp(end, start, static_cast<int>(shown.size()));
        return shown.mid(start, end - start);
    }
    int characterCount() const override {
        CEditUI* e = Edit();
        // Counts in UTF-16 units of the shown text, the unit every offset of this interface uses.
        return e ? static_cast<int>(ShownText(e).size()) : 0;
    }
    // There is no per-character geometry: each character reports the whole control's rect, and
    // offsetAtPoint gives -1.
    QRect characterRect(int) const override { return rect(); }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int* start, int* end) const override {
        *start = 0;
        *end = std::max(offset, characterCount());
        return {};
    }

    // Lets IndexAmong tell which control an interface stands for.
    CControlUI* control() const { return m_c; }

private:
    // Null when invalid or not an edit box, so each text method then answers with empty values.
    CEditUI* Edit() const { return isValid() ? dynamic_cast<CEditUI*>(m_c) : nullptr; }
    std::vector<CControlUI*> Children() const {
        CPaintManagerUI* pm = m_c->GetManager();
        // Empty when the control has no paint manager.
        return pm ? accessibility::ChildrenOf(*pm, m_c) : std::vector<CControlUI*>{};
    }
    AccessibleValue Value() const {
        // Invalid or valueless controls get an empty optional here, so Value falls back to a
        // default AccessibleValue.
        auto v = isValid() ? accessibility::ValueOf(m_c) : std::nullopt;
        return v.value_or(AccessibleValue{});
    }

    CControlUI* m_c;
};

// One cell of a row of a list with several columns.
class CellAccessible : public QAccessibleInterface {
public:
    CellAccessible(CControlUI* row, int column) : m_row(row), m_column(column) {}
    // The column must still exist, since the row's cell count can shrink after the object is made;
    // Knows goes first so a forgotten row is not dereferenced.
    bool isValid() const override {
        return TheBridge().Knows(m_row, m_column) && WindowOf(m_row) && m_column < accessibility::CellCountOf(m_row);
    }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override {
        QtHostWindow* w = isValid() ? WindowOf(m_row) : nullptr;
        return w ? w->windowHandle() : nullptr;
    }
    // A cell's parent is its row's registered object.
    QAccessibleInterface* parent() const override { return isValid() ? TheBridge().InterfaceFor(m_row) : nullptr; }
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QString text(QAccessible::Text t) const override {
        // Only Name is answered, with the column's text.
        if (!isValid() || t != QAccessible::Name) return {};
        return QString::fromStdString(accessibility::CellTextOf(m_row, m_column));
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        return isValid() ? ScreenRect(m_row, accessibility::CellRectOf(m_row, m_column)) : QRect();
    }
    QAccessible::Role role() const override { return QAccessible::Cell; }
    // Only invisible, selected, selectable and disabled come from the row, so a cell is never
    // reported focusable or checkable on its own.
    QAccessible::State state() const override {
        if (!isValid()) return InvalidState();
        AccessibleStates row = accessibility::StatesOf(m_row);
        AccessibleStates cell;
        cell.invisible = row.invisible;
        cell.selected = row.selected;
        cell.selectable = row.selectable;
        cell.disabled = row.disabled;
        return QtState(cell);
    }
    // The column doubles as the cell's index among its row's children.
    int column() const { return m_column; }

private:
    CControlUI* m_row;
    int m_column;
};

// Where a control's object stands among `children`; -1 when it is not one of them.
int IndexAmong(const std::vector<CControlUI*>& children, const QAccessibleInterface* child) {
    // Any interface that is not a ControlAccessible, such as a cell, never matches.
    auto* other = dynamic_cast<const ControlAccessible*>(child);
    auto at = other ? std::find(children.begin(), children.end(), other->control()) : children.end();
    return at == children.end() ? -1 : static_cast<int>(at - children.begin());
}

int ControlAccessible::indexOfChild(const QAccessibleInterface* child) const {
    if (!isValid() || !child) return -1;
    // A cell counts only when its parent is this very object, and its index is then its column.
    if (auto* cell = dynamic_cast<const CellAccessible*>(child)) return child->parent() == this ? cell->column() : -1;
    return IndexAmong(Children(), child);
}

// A host window: its own widget object, with the painted controls as its children.
class HostWindowAccessible : public QAccessibleWidget {
public:
    // The role is fixed once, when the object is built, from the window's kind.
    explicit HostWindowAccessible(QtHostWindow* w) : QAccessibleWidget(w, RoleFor(w)) {}

    // The children are the controls with no toolkit parent, asked for with a null parent.
    int childCount() const override { return static_cast<int>(Children().size()); }
    QAccessibleInterface* child(int index) const override {
        auto children = Children();
        return index >= 0 && index < static_cast<int>(children.size()) ? TheBridge().InterfaceFor(children[index]) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override { return IndexAmong(Children(), child); }
    QAccessibleInterface* childAt(int x, int y) const override { return ChildAt(Children(), x, y); }
    // Climbs from the focused control to its top-most ancestor, the window's child that contains
    // the focus.
    QAccessibleInterface* focusChild() const override {
        CPaintManagerUI* pm = Manager();
        CControlUI* focus = pm ? pm->GetFocus() : nullptr;
        if (!focus) return nullptr;
        CControlUI* top = focus;
        while (CControlUI* p = accessibility::ParentOf(top)) top = p;
        return TheBridge().InterfaceFor(top);
    }
    // The widget's title wins, and only an untitled window falls back to the name the toolkit
    // gives it.
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) {
            QString title = widget()->windowTitle();
            CPaintManagerUI* pm = Manager();
            if (title.isEmpty() && pm) title = QString::fromStdString(accessibility::WindowNameOf(*pm));
            return title;
        }
        return QAccessibleWidget::text(t);
    }

private:
    static QAccessible::Role RoleFor(QtHostWindow* w) {
        // Message boxes and progress windows are dialogs; a menu's window only carries it.
        return w->Kind() == HostWindowKind::Dialog ? QAccessible::Dialog : QAccessible::Window;
    }
    // Factory builds this only for QtHostWindow objects, so the static cast holds.
    CPaintManagerUI* Manager() const { return static_cast<QtHostWindow*>(widget())->PaintManager(); }
    std::vector<CControlUI*> Children() const {
        CPaintManagerUI* pm = Manager();
        return pm ? accessibility::ChildrenOf(*pm, nullptr) : std::vector<CControlUI*>{};
    }
};

// Qt asks this for each object needing an interface; returning null for anything other than a host
// window leaves that object to Qt's own handling.
QAccessibleInterface* Factory(const QString&, QObject* object) {
    if (auto* w = dynamic_cast<QtHostWindow*>(object)) return new HostWindowAccessible(w);
    return nullptr;
}

QAccessibleInterface* Bridge::Existing(CControlUI* c, int cell) const {
    auto it = m_ids.find({c, cell});
    return it == m_ids.end() ? nullptr : QAccessible::accessibleInterface(it->second);
}

// Reuses the registered object if there is one. Otherwise it builds a control or cell object,
// registers it with Qt, which owns it from then on, and for an edit box records the shown text as
// the baseline for later text-change events.
QAccessibleInterface* Bridge::InterfaceFor(CControlUI* c, int cell) {
    if (!c) return nullptr;
    if (QAccessibleInterface* known = Existing(c, cell)) return known;
    QAccessibleInterface* made = cell < 0 ? static_cast<QAccessibleInterface*>(new ControlAccessible(c))
                                          : new CellAccessible(c, cell);
    // Known before it is registered: the cache asks whether it is valid.
    m_ids[{c, cell}] = 0;
    // Replaces the placeholder 0 with the real id.
    m_ids[{c, cell}] = QAccessible::registerAccessibleInterface(made);
    if (auto* e = dynamic_cast<CEditUI*>(c); e && cell < 0) m_editTexts[c] = ShownText(e);
    return made;
}

// Starts at the control's smallest key and removes its own entry and each of its cells. A
// registered id is deleted from Qt only while an application object still exists, and an id of 0
// is skipped.
void Bridge::Forget(CControlUI* c) {
    auto it = m_ids.lower_bound({c, INT_MIN});
    while (it != m_ids.end() && it->first.first == c) {
        QAccessible::Id id = it->second;
        it = m_ids.erase(it);
        m_editTexts.erase(c);
        if (id && QCoreApplication::instance()) QAccessible::deleteAccessibleInterface(id);
    }
}

// Each pass removes every entry of the first control in the map.
void Bridge::Clear() {
    while (!m_ids.empty()) Forget(m_ids.begin()->first.first);
}

void Bridge::OnAccessibleChange(CControlUI* c, AccessibleChange change) {
    // Destroyed is handled before the listener check, so objects are dropped even when nobody
    // listens.
    if (change == AccessibleChange::Destroyed) {
        Forget(c);
        return;
    }
    // Nobody listens while no screen reader is on (and no tap is set): changes cost nothing.
    if ((!g_tap && !QAccessible::isActive()) || !WindowOf(c)) return;
    switch (change) {
    case AccessibleChange::Focus: {
        // Focus on a list speaks its selected row.
        QAccessibleInterface* iface = InterfaceFor(c);
        // InterfaceFor creates the object on demand, so focus is always reported; a selected child
        // of the control replaces it in the event.
        if (QAccessibleInterface* row = iface->focusChild()) iface = row;
        QAccessibleEvent event(iface, QAccessible::Focus);
        Send(event);
        break;
    }
    case AccessibleChange::Selection: {
        AccessibleStates states = accessibility::StatesOf(c);
        CControlUI* list = accessibility::ParentOf(c);
        bool inMenu = list && accessibility::RoleOf(list) == AccessibleRole::Menu;
        // In a menu and in a list that has the focus, the chosen row is where the person is.
        if (states.selected && (inMenu || states.focused)) {
            // InterfaceFor creates the row's object if needed, so a newly chosen item is reported
            // even before anyone read it.
            QAccessibleEvent event(InterfaceFor(c), QAccessible::Focus);
            Send(event);
        }
        // Other changes matter only to objects assistive technology has already read.
        QAccessibleInterface* iface = Existing(c);
        if (!iface) return;
        QAccessible::State changed;
        // Only the selected flag is named; Qt reads the new value from the object.
        changed.selected = true;
        QAccessibleStateChangeEvent event(iface, changed);
        Send(event);
        break;
    }
    case AccessibleChange::State: {
        // Which of these flags changed is not known here, so all four are named together.
        QAccessible::State changed;
        changed.checked = true;
        changed.disabled = true;
        changed.invisible = true;
        changed.expanded = true;
        QAccessibleInterface* iface = Existing(c);
        if (!iface) return;
        QAccessibleStateChangeEvent event(iface, changed);
        Send(event);
        break;
    }
    case AccessibleChange::Value: {
        QAccessibleInterface* iface = Existing(c);
        if (!iface) return;
        if (auto* e = dynamic_cast<CEditUI*>(c)) {
            // What was typed or deleted, as one replacement of the changed middle.
            QString now = ShownText(e);
            // A reference to the stored baseline; a missing entry starts as an empty string, so
            // the first change reports the whole text as inserted.
            QString& before = m_editTexts[c];
            if (before != now) {
                // Length of the common prefix.
                int head = 0;
                while (head < before.size() && head < now.size() && before[head] == now[head]) ++head;
                // Common suffix, bounded so it never overlaps the prefix. "abc" to "abbc" gives
                // head 2 and tail 1: nothing removed, "b" inserted at 2. "hello" to "help!" gives
                // head 3 and tail 0: "lo" replaced by "p!".
                int tail = 0;
                while (tail < before.size() - head && tail < now.size() - head &&
                       before[before.size() - 1 - tail] == now[now.size() - 1 - tail])
                    ++tail;
                QAccessibleTextUpdateEvent event(iface, head, before.mid(head, before.size() - head - tail),
                                                 now.mid(head, now.size() - head - tail));
                before = now;
                Send(event);
            }
            // The caret goes out on every value change of an edit box, even when the text is
            // unchanged.
            QAccessibleTextCursorEvent cursor(iface, TextOffset(e, e->GetCaret()));
            Send(cursor);
            return;
        }
        // A numeric value wins; otherwise the value text is sent.
        QVariant value = accessibility::ValueOf(c) ? QVariant(accessibility::ValueOf(c)->current)
                                                  : QVariant(QString::fromStdString(accessibility::ValueTextOf(c)));
        QAccessibleValueChangeEvent event(iface, value);
        Send(event);
        break;
    }
    case AccessibleChange::Name: {
        if (!Existing(c)) return;  // nobody has asked for it yet
        QAccessibleEvent event(Existing(c), QAccessible::NameChanged);
        Send(event);
        break;
    }
    case AccessibleChange::Created: {
        // Only for controls that join a part of the tree someone has already looked at.
        CControlUI* parent = accessibility::ParentOf(c);
        // Top-level controls always qualify, while a child qualifies only if its parent's object
        // exists.
        if (parent && !Existing(parent)) return;
        // Controls with no role are not announced.
        if (accessibility::RoleOf(c) == AccessibleRole::None) return;
        QAccessibleEvent event(InterfaceFor(c), QAccessible::ObjectCreated);
        Send(event);
        break;
    }
    case AccessibleChange::Destroyed:
        break;
    }
}

}  // namespace

// A second call does nothing until RemoveQtAccessibility has run.
void InstallQtAccessibility() {
    if (g_installed) return;
    g_installed = true;
    QAccessible::installFactory(&Factory);
    accessibility::SetObserver(&TheBridge());
}

// Replaces any earlier tap.
void TapQtAccessibilityEvents(std::function<void(QAccessibleEvent&)> tap) { g_tap = std::move(tap); }

// The observer is detached first, so no notice arrives while the Bridge deletes its objects; the
// factory is unregistered last.
void RemoveQtAccessibility() {
    if (!g_installed) return;
    g_installed = false;
    accessibility::SetObserver(nullptr);
    TheBridge().Clear();
    QAccessible::removeFactory(&Factory);
}

}  // namespace DuiLib
