/*
 * Implements a menu item control whose menu-element children form a sub-menu that
 * CMenuWindow::OpenSubMenu shows, never laid out in the item itself. Mouse entry selects the item
 * and either opens its sub-menu or broadcasts that menus below this one close. Button-up invokes
 * the item: a sub-menu item opens its sub-menu, any other item sends "itemclick" and then
 * broadcasts that all menus close. Destroying the item detaches and closes a sub-menu still open,
 * and painting draws the text in the owner list's colours.
 */
#include "shell/CMenuElementUI.h"

#include "shell/CMenuWindow.h"
#include "toolkit/PaintManagerUI.h"
#include "toolkit/WindowWnd.h"

namespace orvalis::shell {

using namespace DuiLib;

namespace {
constexpr int kItemHeight = 28;
}

CMenuElementUI::CMenuElementUI() = default;

CMenuElementUI::~CMenuElementUI() {
    // A sub-menu that still shows this item's children must not hand them back to it.
    if (m_subMenu) {
        m_subMenu->DetachOwnerItem();
        m_subMenu->Close();
    }
}

std::string CMenuElementUI::GetClass() const { return "MenuElementUI"; }

void* CMenuElementUI::GetInterface(std::string_view name) {
    if (name == "MenuElement" || name == "MenuElementUI") return this;
    return CListContainerElementUI::GetInterface(name);
}

int CMenuElementUI::ChildItemCount() const {
    int count = 0;
    // Only children answering "MenuElement" count as sub-menu items; other children are ignored.
    for (CControlUI* item : m_items) {
        if (item->GetInterface("MenuElement")) ++count;
    }
    return count;
}

SIZE CMenuElementUI::EstimateSize(SIZE) {
    // The fixed width is kept as set; a height of zero or less falls back to kItemHeight (28).
    return {m_cxyFixed.cx, m_cxyFixed.cy > 0 ? m_cxyFixed.cy : kItemHeight};
}

void CMenuElementUI::SetPos(RECT rc, bool needInvalidate) {
    // The child items belong to the sub-menu; they are never laid out inside the item.
    CControlUI::SetPos(rc, needInvalidate);
}

CMenuWindow* CMenuElementUI::MenuWindow() const {
    // Null when there is no manager or its window is not a menu window.
    return m_pManager ? dynamic_cast<CMenuWindow*>(m_pManager->GetWindow()) : nullptr;
}

bool CMenuElementUI::HasSubMenu() const { return m_subMenu || ChildItemCount() > 0; }

void CMenuElementUI::Invoke() {
    if (!IsEnabled()) return;
    // While its sub-menu is open the item's children live there: it is still a sub-menu item.
    if (HasSubMenu()) {
        OpenSubMenu();
        return;
    }
    if (m_pManager) m_pManager->SendNotify(this, DUI_MSGTYPE_ITEMCLICK);
    // Sent after the click notification, so a handler sees the click before the menus close.
    ContextMenuObserver().Broadcast({ContextMenuParam::kCloseAll, nullptr});
}

void CMenuElementUI::OpenSubMenu() {
    // Does nothing when a sub-menu is already open or there are no child items, so repeated mouse
    // entry does not open it twice.
    if (m_subMenu || ChildItemCount() == 0) return;
    CMenuWindow::OpenSubMenu(this);
}

void CMenuElementUI::DoEvent(TEventUI& event) {
    switch (event.Type) {
    case UIEVENT_MOUSEENTER: {
        CListContainerElementUI::DoEvent(event);
        if (HasSubMenu()) {
            if (m_pOwner) m_pOwner->SelectItem(m_iIndex, false, false);
            OpenSubMenu();
            return;
        }
        // Another item under the mouse closes what this menu opened below it.
        if (m_pManager) {
            ContextMenuObserver().Broadcast({ContextMenuParam::kCloseDescendants, m_pManager->GetPaintWindow()});
        }
        if (m_pOwner) m_pOwner->SelectItem(m_iIndex, false, false);
        return;
    }
    case UIEVENT_BUTTONDOWN:
        // A disabled item is not selected on press; its button-up returns at once in Invoke.
        if (IsEnabled() && m_pOwner) m_pOwner->SelectItem(m_iIndex, false, false);
        return;
    case UIEVENT_BUTTONUP:
        Invoke();
        return;
    case UIEVENT_RBUTTONDOWN:
    case UIEVENT_RBUTTONUP:
    case UIEVENT_CONTEXTMENU:
    case UIEVENT_DBLCLICK:
        // Right clicks, context-menu requests and double clicks are swallowed and do nothing on an
        // item.
        return;
    default:
        CListContainerElementUI::DoEvent(event);
    }
}

void CMenuElementUI::DoPaint(IRenderContext& ctx, const RECT& paint) {
    RECT clip;
    if (!IntersectRect(&clip, paint, m_rcItem)) return;
    DrawItemBk(ctx, m_rcItem);
    PaintBkImage(ctx);
    TListInfoUI* info = m_pOwner ? m_pOwner->GetListInfo() : nullptr;
    if (info && m_pManager && !m_sText.empty()) {
        RECT rc = m_rcItem;
        rc.Deflate(info->rcTextPadding);
        // Disabled wins over selected, selected over hot, and hot over the normal colour.
        ARGB color = !IsEnabled() ? info->dwDisabledTextColor
                   : m_bSelected  ? info->dwSelectedTextColor
                   : m_bHot       ? info->dwHotTextColor
                                  : info->dwTextColor;
        // The owner's text style is extended to one line, centred vertically, with an ellipsis
        // where the text is cut.
        ctx.DrawText(rc, m_sText, m_pManager->GetFont(info->nFont), color,
                     info->uTextStyle | DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
    }
    if (!m_sForeImage.empty()) DrawImage(ctx, m_sForeImage);
}

}  // namespace orvalis::shell
