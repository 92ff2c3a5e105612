/*
 * A list row that is itself a horizontal layout of child controls. Left clicks and double clicks
 * go to the page as notifications, and clicks also go to the owning list. Keys, the wheel and the
 * context menu are forwarded to the owner. The row tracks hover and selection, and it paints a
 * background from the owner's list info before its children draw.
 */
#include "toolkit/ListContainerElementUI.h"

#include "toolkit/ControlFactory.h"
#include "toolkit/PaintManagerUI.h"

namespace DuiLib {

DUI_REGISTER_CONTROL("ListContainerElement", CListContainerElementUI);

namespace {
// Height used when no fixed height is set.
constexpr int kDefaultRowHeight = 24;
}

CListContainerElementUI::CListContainerElementUI() = default;

std::string CListContainerElementUI::GetClass() const { return "ListContainerElementUI"; }

void* CListContainerElementUI::GetInterface(std::string_view name) {
    if (name == "ListContainerElement" || name == "ListContainerElementUI") return this;
    // Hands back the IListItemUI base, so callers get a pointer adjusted to that interface rather
    // than this.
    if (name == "ListItem") return static_cast<IListItemUI*>(this);
    return CHorizontalLayoutUI::GetInterface(name);
}

void CListContainerElementUI::SetSelectedState(bool selected) {
    if (m_bSelected == selected) return;
    m_bSelected = selected;
    Invalidate();
    if (m_pManager) accessibility::Notify(this, AccessibleChange::Selection);
}

bool CListContainerElementUI::Select(bool triggerEvent) {
    return m_pOwner && m_pOwner->SelectItem(m_iIndex, false, triggerEvent);
}

// The available size is ignored. Width is the fixed width, and height is the fixed height, or 24
// when that is zero or less.
SIZE CListContainerElementUI::EstimateSize(SIZE) {
    return {m_cxyFixed.cx, m_cxyFixed.cy > 0 ? m_cxyFixed.cy : kDefaultRowHeight};
}

void CListContainerElementUI::DoEvent(TEventUI& event) {
    switch (event.Type) {
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_RBUTTONDOWN:
        if (IsEnabled()) {
            if (m_pManager && event.Type == UIEVENT_BUTTONDOWN) m_pManager->SendNotify(this, DUI_MSGTYPE_ITEMCLICK);
            // A right press on a row that is already selected leaves the selection alone. Only a
            // left press passes its key state, so a right press on an unselected row acts as a
            // plain click.
            if (m_pOwner && !(event.Type == UIEVENT_RBUTTONDOWN && m_bSelected))
                m_pOwner->ItemClicked(m_iIndex, event.Type == UIEVENT_BUTTONDOWN ? event.wKeyState : 0);
        }
        return;
    case UIEVENT_DBLCLICK:
        if (IsEnabled() && m_pManager) m_pManager->SendNotify(this, DUI_MSGTYPE_ITEMDBCLICK, m_iIndex);
        return;
    case UIEVENT_CONTEXTMENU:
    case UIEVENT_KEYDOWN:
    case UIEVENT_SCROLLWHEEL:
        // Without an owner these fall through to the layout's own handling.
        if (m_pOwner) {
            m_pOwner->DoEvent(event);
            return;
        }
        break;
    case UIEVENT_MOUSEENTER:
        m_bHot = true;
        Invalidate();
        return;
    case UIEVENT_MOUSELEAVE:
        m_bHot = false;
        Invalidate();
        return;
    // Swallowed so the base layout does not act on them.
    case UIEVENT_BUTTONUP:
    case UIEVENT_MOUSEMOVE:
        return;
    default:
        break;
    }
    CHorizontalLayoutUI::DoEvent(event);
}

void CListContainerElementUI::DrawItemBk(IRenderContext& ctx, const RECT& rc) {
    TListInfoUI* info = m_pOwner ? m_pOwner->GetListInfo() : nullptr;
    if (!info) return;
    ARGB color = info->dwBkColor;
    // Selection wins over hover, and hover wins over the base colour. A zero colour counts as
    // unset, and when the result is zero nothing is filled.
    if (m_bHot && info->dwHotBkColor) color = info->dwHotBkColor;
    if (m_bSelected && info->dwSelectedBkColor) color = info->dwSelectedBkColor;
    if (color) ctx.FillRect(rc, color);
}

void CListContainerElementUI::DoPaint(IRenderContext& ctx, const RECT& paint) {
    RECT clip;
    // The background goes first so the child controls paint over it.
    if (!IntersectRect(&clip, paint, m_rcItem)) return;
    DrawItemBk(ctx, m_rcItem);
    CHorizontalLayoutUI::DoPaint(ctx, paint);
}

}  // namespace DuiLib
