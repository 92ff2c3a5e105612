/*
 * Maps the toolkit's controls onto an accessibility tree: each control's role, name, states, value
 * and actions, and the parent and child links a screen-reader bridge walks. Controls whose role is
 * None are transparent. ChildrenOf and Collect pass down through them to the first described
 * descendants, and ParentOf skips them on the way up, so both directions describe the same tree.
 * In a list, visible header items and rows are its direct children, rows are leaves, and a row's
 * parent is its owner list. Changes reach the single registered observer through Notify.
 */
#include "toolkit/Accessibility.h"

#include <algorithm>

#include "toolkit/ButtonUI.h"
#include "toolkit/CheckBoxUI.h"
#include "toolkit/ComboUI.h"
#include "toolkit/ContainerUI.h"
#include "toolkit/EditUI.h"
#include "toolkit/LabelUI.h"
#include "toolkit/ListContainerElementUI.h"
#include "toolkit/ListElementUI.h"
#include "toolkit/ListHeaderItemUI.h"
#include "toolkit/ListHeaderUI.h"
#include "toolkit/ListTextElementUI.h"
#include "toolkit/ListUI.h"
#include "toolkit/OptionUI.h"
#include "toolkit/PaintManagerUI.h"
#include "toolkit/ProgressUI.h"
#include "toolkit/ScrollBarUI.h"
#include "toolkit/TabLayoutUI.h"
#include "toolkit/TextMarkup.h"
#include "toolkit/TreeNodeUI.h"
#include "toolkit/TreeViewUI.h"

namespace DuiLib {

namespace {

// Only one observer at a time: setting another replaces it, and null turns notifications off.
IAccessibilityObserver* g_observer = nullptr;

// The list a row belongs to, as a control.
CControlUI* OwnerOf(CControlUI* row) {
    // Null for a control that is not a list item, or for an item that has no owner.
    auto* item = dynamic_cast<IListItemUI*>(row);
    IListOwnerUI* owner = item ? item->GetOwner() : nullptr;
    return owner ? owner->GetOwnerControl() : nullptr;
}

// Counts the visible header items. A hidden or absent header gives 0, which makes the list a plain
// List and its items ListItems rather than a Table with Rows.
int ColumnCount(CListUI* list) {
    CListHeaderUI* header = list->GetHeader();
    if (!header || !header->IsVisible()) return 0;
    int shown = 0;
    for (int i = 0; i < header->GetCount(); ++i) {
        if (header->GetItemAt(i)->IsVisible()) ++shown;
    }
    return shown;
}

bool IsRow(CControlUI* c) { return dynamic_cast<IListItemUI*>(c) != nullptr; }

// The text a control shows, with the brace markup of lists and labels that use it removed.
std::string ShownText(CControlUI* c, const std::string& text) {
    // A label's own flag decides whether markup is stripped; for a row, the owning list's
    // bShowHtml overrides it.
    bool markup = false;
    if (auto* label = dynamic_cast<CLabelUI*>(c)) markup = label->IsShowHtml();
    if (CControlUI* owner = IsRow(c) ? OwnerOf(c) : nullptr) {
        if (auto* listOwner = dynamic_cast<IListOwnerUI*>(owner)) markup = listOwner->GetListInfo()->bShowHtml;
    }
    std::string plain = markup ? MarkupPlainText(text) : text;
    // Markup spacing and the odd padding blank are not part of the name.
    size_t first = plain.find_first_not_of(" \t\r\n");
    // A text that is all blanks gives an empty name, so the caller moves on to the next source of
    // a name.
    if (first == std::string::npos) return {};
    size_t last = plain.find_last_not_of(" \t\r\n");
    return plain.substr(first, last - first + 1);
}

// Depth-first search for the first visible static text that has a name, at most 13 levels deep
// (depth 0 to 12). It names tab pages and windows.
std::string FirstText(CPaintManagerUI& pm, CControlUI* c, int depth) {
    if (depth > 12) return {};
    for (CControlUI* child : accessibility::ChildrenOf(pm, c)) {
        // A hidden child is skipped together with everything it holds.
        if (!child->IsOwnVisible()) continue;
        AccessibleRole role = accessibility::RoleOf(child);
        if (role == AccessibleRole::StaticText) {
            std::string name = accessibility::NameOf(child);
            if (!name.empty()) return name;
        }
        std::string inner = FirstText(pm, child, depth + 1);
        if (!inner.empty()) return inner;
    }
    return {};
}

// A text right before a control in its row or column names it, as "Recorder:" names the
// combo beside it.
std::string LabelBefore(CPaintManagerUI& pm, CControlUI* c) {
    // Siblings in accessibility order, so "right before" passes through transparent containers. In
    // [label "Recorder:", combo], the label names the combo.
    auto siblings = accessibility::ChildrenOf(pm, accessibility::ParentOf(c));
    auto at = std::find(siblings.begin(), siblings.end(), c);
    // A control that is first among its siblings, or that is not found among them, gets no label.
    if (at == siblings.begin() || at == siblings.end()) return {};
    CControlUI* before = *(at - 1);
    if (accessibility::RoleOf(before) != AccessibleRole::StaticText) return {};
    std::string label = accessibility::NameOf(before);
    // "Recorder:" is read as "Recorder".
    while (!label.empty() && (label.back() == ':' || label.back() == ' ')) label.pop_back();
    return label;
}

// Stops at the first described control on each branch; a transparent control that is not a
// container is dropped with nothing beneath it.
void Collect(CControlUI* c, std::vector<CControlUI*>& out) {
    if (!c) return;
    if (accessibility::RoleOf(c) != AccessibleRole::None) {
        out.push_back(c);
        return;
    }
    auto* container = dynamic_cast<CContainerUI*>(c);
    if (!container) return;
    for (int i = 0; i < container->GetCount(); ++i) Collect(container->GetItemAt(i), out);
}

}  // namespace

namespace accessibility {

void SetObserver(IAccessibilityObserver* observer) { g_observer = observer; }
bool HasObserver() { return g_observer != nullptr; }

void Notify(CControlUI* control, AccessibleChange change) {
    if (g_observer && control) g_observer->OnAccessibleChange(control, change);
}

AccessibleRole RoleOf(CControlUI* c) { return c ? c->GetAccessibleRole() : AccessibleRole::None; }

std::string NameOf(CControlUI* c) {
    if (!c) return {};
    AccessibleRole role = RoleOf(c);
    // The text of an edit box is its value, not its name.
    std::string text = role == AccessibleRole::EditableText || role == AccessibleRole::ComboBox ? std::string()
                                                                                                  : ShownText(c, c->GetText());
    if (!text.empty()) return text;
    if (!c->GetToolTip().empty()) return c->GetToolTip();
    if (role == AccessibleRole::PageTab && c->GetManager()) return FirstText(*c->GetManager(), c, 0);
    if ((role == AccessibleRole::ComboBox || role == AccessibleRole::EditableText || role == AccessibleRole::ProgressBar ||
         role == AccessibleRole::List || role == AccessibleRole::Table || role == AccessibleRole::Tree) &&
        c->GetManager()) {
        return LabelBefore(*c->GetManager(), c);
    }
    // A multi-column row with no text of its own is named by its first cell.
    if (role == AccessibleRole::Row && CellCountOf(c) > 0) return CellTextOf(c, 0);
    return {};
}

std::string WindowNameOf(CPaintManagerUI& pm) { return FirstText(pm, nullptr, 0); }

std::string DescriptionOf(CControlUI* c) {
    // The tool tip is a description only when it is not already the name, so a reader does not say
    // it twice.
    if (!c || c->GetToolTip().empty() || NameOf(c) == c->GetToolTip()) return {};
    return c->GetToolTip();
}

AccessibleStates StatesOf(CControlUI* c) {
    AccessibleStates s;
    if (!c) return s;
    AccessibleRole role = RoleOf(c);
    CPaintManagerUI* pm = c->GetManager();
    // Focusable only when the control is both a tab stop and keyboard-enabled.
    s.focusable = (c->GetControlFlags() & UIFLAG_TABSTOP) && c->IsKeyboardEnabled();
    s.focused = pm && pm->GetFocus() == c;
    s.disabled = !c->IsEnabled();
    // Hidden with any of its containers (a page not shown hides its lists' headers too).
    for (CControlUI* p = c; p && !s.invisible; p = p->GetParent()) s.invisible = !p->IsVisible();
    if (auto* option = dynamic_cast<COptionUI*>(c)) {
        s.checkable = true;
        s.checked = option->IsSelected();
    }
    if (auto* item = dynamic_cast<IListItemUI*>(c)) {
        s.selectable = true;
        s.selected = item->IsSelected();
        // A row is reached through its list, which holds the focus for it.
        CControlUI* owner = OwnerOf(c);
        s.focusable = owner && (owner->GetControlFlags() & UIFLAG_TABSTOP);
        // Example: a selected row of a list that has the focus counts as focused, although the
        // manager's focus is the list.
        s.focused = s.focused || (s.selected && pm && owner && pm->GetFocus() == owner);
    }
    if (auto* node = dynamic_cast<CTreeNodeUI*>(c)) {
        // Expandable only with children, and expanded only when also expandable.
        s.expandable = node->GetCountChild() > 0;
        s.expanded = s.expandable && node->IsExpanded();
        // A node is checkable only when its check box exists and is shown.
        if (node->GetCheckBox() && node->GetVisibleCheckBtn()) {
            s.checkable = true;
            s.checked = node->IsCheckBoxSelected();
        }
    }
    if (auto* list = dynamic_cast<CListUI*>(c)) s.multiSelectable = list->IsMultiSelect();
    if (auto* combo = dynamic_cast<CComboUI*>(c)) {
        s.hasPopup = true;
        s.expandable = true;
        s.expanded = combo->IsDropped();
    }
    if (auto* edit = dynamic_cast<CEditUI*>(c)) {
        s.editable = !edit->IsReadOnly();
        s.readOnly = edit->IsReadOnly();
    }
    if (role == AccessibleRole::PageTab) {
        auto* tabs = dynamic_cast<CTabLayoutUI*>(c->GetParent());
        s.selectable = true;
        // A tab page is selected when it is the tab layout's current item.
        s.selected = tabs && tabs->GetItemAt(tabs->GetCurSel()) == c;
    }
    return s;
}

std::optional<AccessibleValue> ValueOf(CControlUI* c) {
    auto* progress = dynamic_cast<CProgressUI*>(c);
    // Only progress bars carry a numeric value.
    if (!progress) return std::nullopt;
    return AccessibleValue{progress->GetMinValue(), progress->GetMaxValue(), progress->GetValue()};
}

std::string ValueTextOf(CControlUI* c) {
    // Never a password itself.
    if (auto* edit = dynamic_cast<CEditUI*>(c)) return edit->GetShownText();
    if (auto* combo = dynamic_cast<CComboUI*>(c)) return ShownText(c, combo->GetText());
    if (auto value = ValueOf(c)) {
        int span = value->maximum - value->minimum;
        // Example: minimum 0, maximum 200, current 50 gives 25%. The product is taken in long long
        // so large ranges do not overflow. A span of 0 or less gives 0%, and a current value
        // outside the range is clamped to 0 to 100.
        int percent = span > 0 ? static_cast<int>((static_cast<long long>(value->current - value->minimum) * 100) / span) : 0;
        return std::to_string(std::clamp(percent, 0, 100)) + "%";
    }
    return {};
}

std::vector<CControlUI*> ChildrenOf(CPaintManagerUI& pm, CControlUI* c) {
    std::vector<CControlUI*> out;
    // A null control stands for the window itself: a described root is its only child; otherwise
    // the children are the root's described descendants.
    if (!c) {
        CControlUI* root = pm.GetRoot();
        if (!root) return out;
        if (RoleOf(root) != AccessibleRole::None) {
            out.push_back(root);
            return out;
        }
        c = root;
        auto* container = dynamic_cast<CContainerUI*>(c);
        if (container) {
            for (int i = 0; i < container->GetCount(); ++i) Collect(container->GetItemAt(i), out);
        }
        return out;
    }
    // Rows are leaves: their cells are not controls, and the buttons a tree node is made of
    // show as the node's states.
    if (IsRow(c)) return out;
    if (auto* list = dynamic_cast<CListUI*>(c)) {
        // Header items come first, and only while the header and the item are shown.
        if (ColumnCount(list) > 0) {
            CListHeaderUI* header = list->GetHeader();
            for (int i = 0; i < header->GetCount(); ++i) {
                if (header->GetItemAt(i)->IsVisible()) out.push_back(header->GetItemAt(i));
            }
        }
        // Every row is a child whether it is shown or not; StatesOf reports its visibility.
        for (int i = 0; i < list->GetCount(); ++i) out.push_back(list->GetItemAt(i));
        return out;
    }
    if (auto* container = dynamic_cast<CContainerUI*>(c)) {
        for (int i = 0; i < container->GetCount(); ++i) Collect(container->GetItemAt(i), out);
    }
    return out;
}

CControlUI* ParentOf(CControlUI* c) {
    if (!c) return nullptr;
    if (IsRow(c)) {
        // A row without an owner falls through to the walk up its ordinary parents.
        if (CControlUI* owner = OwnerOf(c)) return owner;
    }
    // A header item skips the header control and belongs straight to its list.
    if (dynamic_cast<CListHeaderItemUI*>(c)) {
        // Header item -> header -> list.
        for (CControlUI* p = c->GetParent(); p; p = p->GetParent()) {
            if (dynamic_cast<CListUI*>(p)) return p;
        }
    }
    for (CControlUI* p = c->GetParent(); p; p = p->GetParent()) {
        if (RoleOf(p) != AccessibleRole::None) return p;
    }
    // Null means no described ancestor: the control hangs from the window root.
    return nullptr;
}

int CellCountOf(CControlUI* row) {
    // Only text rows have cells, and only in lists with more than one visible column; a single
    // column gives 0, and such a row is read by its text.
    if (!dynamic_cast<CListTextElementUI*>(row)) return 0;
    auto* list = dynamic_cast<CListUI*>(OwnerOf(row));
    int columns = list ? ColumnCount(list) : 0;
    return columns > 1 ? columns : 0;
}

std::string CellTextOf(CControlUI* row, int column) {
    auto* text = dynamic_cast<CListTextElementUI*>(row);
    return text ? ShownText(row, text->GetText(column)) : std::string();
}

RECT CellRectOf(CControlUI* row, int column) {
    RECT rc = row->GetPos();
    auto* list = dynamic_cast<CListUI*>(OwnerOf(row));
    if (!list) return rc;
    const auto& columns = list->GetListInfo()->columns;
    if (column < 0 || column >= static_cast<int>(columns.size())) return rc;
    // The cell takes its left and right from the list's column info and its top and bottom from
    // the row; an out-of-range column returns the whole row.
    return RECT{columns[column].left, rc.top, columns[column].right, rc.bottom};
}

std::string ActionOf(CControlUI* c) {
    switch (RoleOf(c)) {
    case AccessibleRole::Button:
    case AccessibleRole::MenuItem:
    case AccessibleRole::ListItem:
    case AccessibleRole::Row:
    case AccessibleRole::TreeItem:
    case AccessibleRole::PageTab:
        // These are the action names a bridge shows; DoAction performs the same action whatever
        // the name.
        return "press";
    case AccessibleRole::CheckBox:
    case AccessibleRole::RadioButton:
        return "toggle";
    case AccessibleRole::ComboBox:
        return "open";
    default:
        return {};
    }
}

bool DoAction(CControlUI* c) {
    // A hidden or disabled control takes no action.
    if (!c || !c->IsVisible() || !c->IsEnabled()) return false;
    if (auto* item = dynamic_cast<IListItemUI*>(c)) {
        IListOwnerUI* owner = item->GetOwner();
        if (!owner) return false;
        // A row is clicked through its owner at its index, as a mouse click would.
        owner->ItemClicked(item->GetIndex(), 0);
        return true;
    }
    if (RoleOf(c) == AccessibleRole::PageTab) {
        auto* tabs = dynamic_cast<CTabLayoutUI*>(c->GetParent());
        return tabs && tabs->SelectItem(c);
    }
    return c->Activate();
}

bool Focus(CControlUI* c) {
    if (!c || !c->GetManager() || !c->IsVisible() || !c->IsEnabled()) return false;
    if (IsRow(c)) {
        auto* item = dynamic_cast<IListItemUI*>(c);
        // A row is focused by selecting it in its owner, and counts as focused without further
        // check.
        if (item->GetOwner()) item->GetOwner()->SelectItem(item->GetIndex(), true);
        return true;
    }
    if (!(c->GetControlFlags() & UIFLAG_TABSTOP)) return false;
    c->SetFocus();
    // Succeeds only when the manager actually reports the focus on this control.
    return c->GetManager()->GetFocus() == c;
}

}  // namespace accessibility

// The role by the kind of control; controls of other libraries override it.
AccessibleRole CControlUI::GetAccessibleRole() const {
    // The order of the tests decides the role. Any control whose parent is a tab layout is a
    // PageTab, whatever its kind, and a tree node is recognised before the list-item test.
    auto* self = const_cast<CControlUI*>(this);
    if (dynamic_cast<CTabLayoutUI*>(m_pParent)) return AccessibleRole::PageTab;
    if (dynamic_cast<CTreeNodeUI*>(self)) return AccessibleRole::TreeItem;
    if (dynamic_cast<IListItemUI*>(self)) {
        CControlUI* owner = OwnerOf(self);
        if (auto* list = dynamic_cast<CListUI*>(owner); list && ColumnCount(list) > 1) return AccessibleRole::Row;
        return AccessibleRole::ListItem;
    }
    if (dynamic_cast<CListHeaderItemUI*>(self)) return AccessibleRole::ColumnHeader;
    if (dynamic_cast<CTreeViewUI*>(self)) return AccessibleRole::Tree;
    if (auto* list = dynamic_cast<CListUI*>(self)) return ColumnCount(list) > 1 ? AccessibleRole::Table : AccessibleRole::List;
    if (dynamic_cast<CComboUI*>(self)) return AccessibleRole::ComboBox;
    if (dynamic_cast<CTabLayoutUI*>(self)) return AccessibleRole::PageTabList;
    if (dynamic_cast<CEditUI*>(self)) return AccessibleRole::EditableText;
    if (dynamic_cast<CProgressUI*>(self)) return AccessibleRole::ProgressBar;
    if (dynamic_cast<CScrollBarUI*>(self)) return AccessibleRole::ScrollBar;
    // Check boxes are tested before options, so they never reach the group test below.
    if (dynamic_cast<CCheckBoxUI*>(self)) return AccessibleRole::CheckBox;
    if (auto* option = dynamic_cast<COptionUI*>(self)) {
        // An option without a group is a check box; with a group it is a radio button.
        return option->GetGroup().empty() ? AccessibleRole::CheckBox : AccessibleRole::RadioButton;
    }
    if (dynamic_cast<CButtonUI*>(self)) return AccessibleRole::Button;
    // Whatever is left needs a tool tip or shown text to be described: a named container is a
    // Grouping, an unnamed one stays transparent, and a named leaf is StaticText.
    bool named = !m_sToolTip.empty() || !ShownText(self, GetText()).empty();
    if (dynamic_cast<CContainerUI*>(self)) return named ? AccessibleRole::Grouping : AccessibleRole::None;
    if (named) return AccessibleRole::StaticText;
    return AccessibleRole::None;
}

}  // namespace DuiLib
