/*
 * The list a menu window shows: it sizes itself from its visible items and moves its selection by
 * keyboard, wrapping at both ends and skipping hidden or disabled items. Enter, Space and Right
 * hand over to CMenuElementUI::Invoke, and Left closes only a sub-menu's window.
 */
#include "shell/CMenuUI.h"

#include <algorithm>

#include "shell/CMenuElementUI.h"
#include "shell/CMenuWindow.h"
#include "toolkit/PaintManagerUI.h"

namespace orvalis::shell {

using namespace DuiLib;

CMenuUI::CMenuUI() {
    // A menu is as tall as its items; it never scrolls sideways.
    GetHeader()->SetVisible(false);
}

std::string CMenuUI::GetClass() const { return "MenuUI"; }

void* CMenuUI::GetInterface(std::string_view name) {
    if (name == "Menu" || name == "MenuUI") return this;
    return CListUI::GetInterface(name);
}

// Items hidden inside another item, such as sub-menu items, are not in this list and so add
// nothing. The width is the widest item and the height is the sum of all item heights, with the
// inset added once.
SIZE CMenuUI::ContentSize() const {
    int width = 0, height = 0;
    for (int i = 0; i < GetCount(); ++i) {
        CControlUI* item = GetItemAt(i);
        if (!item || !item->IsOwnVisible()) continue;
        SIZE sz = item->EstimateSize({0, 0});
        width = std::max(width, sz.cx);
        height += sz.cy;
    }
    return {width + m_rcInset.left + m_rcInset.right, height + m_rcInset.top + m_rcInset.bottom};
}

// Steps from `from` by `step` with wrap-around. With 5 items, from -1 step 1 gives index 0, and
// from 0 step -1 gives 4, the last. The last try lands on `from` itself. An empty list runs no
// step, so there is no modulo by zero, and returns -1.
int CMenuUI::NextChoosable(int from, int step) const {
    int count = GetCount();
    for (int i = 1; i <= count; ++i) {
        int index = ((from + step * i) % count + count) % count;
        CControlUI* item = GetItemAt(index);
        if (item && item->IsVisible() && item->IsEnabled()) return index;
    }
    return -1;
}

void CMenuUI::SelectFirstItem() {
    int first = NextChoosable(-1, 1);
    if (first >= 0) SelectItem(first, false, false);
}

void CMenuUI::DoEvent(TEventUI& event) {
    if (event.Type != UIEVENT_KEYDOWN) {
        CListUI::DoEvent(event);
        return;
    }
    int current = GetCurSel();
    // With no selection, `current` is -1, so `item` may be null; the branches below check for
    // that.
    auto* item = dynamic_cast<CMenuElementUI*>(GetItemAt(current));
    auto* window = m_pManager ? dynamic_cast<CMenuWindow*>(m_pManager->GetWindow()) : nullptr;
    int next = -1;
    switch (event.chKey) {
    case VK_DOWN:
        next = NextChoosable(current < 0 ? -1 : current, 1);
        break;
    case VK_UP:
        next = NextChoosable(current < 0 ? 0 : current, -1);
        break;
    case VK_HOME:
        next = NextChoosable(-1, 1);
        break;
    case VK_END:
        next = NextChoosable(0, -1);
        break;
    // Right acts only on an item with a sub-menu. It then opens that sub-menu like Enter does.
    case VK_RIGHT:
        if (!item || !item->HasSubMenu()) return;
        [[fallthrough]];
    case VK_RETURN:
    case VK_SPACE:
        if (!item) return;
        item->Invoke();
        // A sub-menu opened from the keyboard starts with its first choosable item selected.
        if (CMenuWindow* sub = item->GetSubMenuWindow(); sub && sub->GetMenu()) sub->GetMenu()->SelectFirstItem();
        return;
    case VK_LEFT:
        // A top-level menu has no owner item, so Left does nothing there.
        if (window && window->GetOwnerItem()) window->Close();
        return;
    // Other keys are swallowed and never reach CListUI.
    default:
        return;
    }
    if (next >= 0) SelectItem(next, false, false);
}

}  // namespace orvalis::shell
