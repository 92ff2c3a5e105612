/*
 * A list column heading that paints a state image, a separator on its right edge and its text, and
 * raises a header click when pressed. A press inside the grip starts a drag instead. Each mouse
 * move then changes the fixed width by the movement since the last move and asks the list above
 * the header to lay out again, and button up ends the drag. The last visible column, found through
 * the parent header, neither drags nor draws a separator. Attributes go through a name table
 * before falling back to the base control.
 */
#include "toolkit/ListHeaderItemUI.h"

#include <algorithm>

#include "toolkit/ControlFactory.h"
#include "toolkit/LabelUI.h"
#include "toolkit/ListHeaderUI.h"
#include "toolkit/PaintManagerUI.h"

namespace DuiLib {

namespace {
// Smallest grip in pixels, used when the separator is thinner.
constexpr int kGripWidth = 6;
}  // namespace

DUI_REGISTER_CONTROL("ListHeaderItem", CListHeaderItemUI);

namespace {
// Both horizontal alignment bits are cleared first, so "left" leaves neither set. An unknown value
// returns malformed and leaves the style unchanged.
AttrResult SetHeaderAlign(CListHeaderItemUI& c, std::string_view v) {
    UINT style = c.GetTextStyle() & ~(DT_CENTER | DT_RIGHT);
    if (v == "center") style |= DT_CENTER;
    else if (v == "right") style |= DT_RIGHT;
    else if (v != "left") return AttrResult::Malformed("expected left, center or right, got " + QuoteForMessage(v));
    c.SetTextStyle(style);
    return AttrResult::Ok();
}

const AttributeTable<CListHeaderItemUI> kAttributes = {
    {"font", AttrInt<CListHeaderItemUI>(&CListHeaderItemUI::SetFont)},
    {"align", SetHeaderAlign},
    {"textcolor", AttrColor<CListHeaderItemUI>(&CListHeaderItemUI::SetTextColor)},
    {"textpadding", AttrRect<CListHeaderItemUI>(&CListHeaderItemUI::SetTextPadding)},
    {"normalimage", AttrImage<CListHeaderItemUI>(&CListHeaderItemUI::SetNormalImage)},
    {"hotimage", AttrImage<CListHeaderItemUI>(&CListHeaderItemUI::SetHotImage)},
    {"pushedimage", AttrImage<CListHeaderItemUI>(&CListHeaderItemUI::SetPushedImage)},
    {"sepimage", AttrImage<CListHeaderItemUI>(&CListHeaderItemUI::SetSepImage)},
    {"sepwidth", AttrInt<CListHeaderItemUI>(&CListHeaderItemUI::SetSepWidth)},
    {"sepcolor", AttrColor<CListHeaderItemUI>(&CListHeaderItemUI::SetSepColor)},
    {"dragable", AttrBool<CListHeaderItemUI>(&CListHeaderItemUI::SetDragable)},
};
// A column is never dragged narrower than this.
constexpr int kMinColumnWidth = 16;
}  // namespace

CListHeaderItemUI::CListHeaderItemUI() = default;

std::string CListHeaderItemUI::GetClass() const { return "ListHeaderItemUI"; }

void* CListHeaderItemUI::GetInterface(std::string_view name) {
    if (name == "ListHeaderItem" || name == "ListHeaderItemUI") return this;
    return CControlUI::GetInterface(name);
}

// The heading asks for exactly its fixed size, whatever is available.
SIZE CListHeaderItemUI::EstimateSize(SIZE) { return m_cxyFixed; }

RECT CListHeaderItemUI::SeparatorRect() const {
    return RECT{m_rcItem.right - m_iSepWidth, m_rcItem.top, m_rcItem.right, m_rcItem.bottom};
}

RECT CListHeaderItemUI::GripRect() const {
    // With a separator of 4 the grip is 6 pixels wide, so for a right edge at 300 it spans 294 to
    // 300. A separator of 10 gives a 10 pixel grip.
    return RECT{m_rcItem.right - std::max(m_iSepWidth, kGripWidth), m_rcItem.top, m_rcItem.right, m_rcItem.bottom};
}

bool CListHeaderItemUI::IsLastColumn() const {
    auto* header = dynamic_cast<CListHeaderUI*>(m_pParent);
    return header && header->GetLastColumn() == this;
}

void CListHeaderItemUI::DoEvent(TEventUI& event) {
    switch (event.Type) {
    case UIEVENT_BUTTONDOWN:
    // A double click is handled as a press, so it can start a drag or send another header click.
    case UIEVENT_DBLCLICK:
        if (!IsEnabled()) return;
        // The last column fills the rest of the list: it has no edge to drag.
        if (m_bDragable && !IsLastColumn() && GripRect().Contains(event.ptMouse)) {
            m_bDragging = true;
            m_ptLast = event.ptMouse;
        } else {
            m_uState |= UISTATE_PUSHED;
            if (m_pManager) m_pManager->SendNotify(this, DUI_MSGTYPE_HEADERCLICK);
        }
        Invalidate();
        return;
    case UIEVENT_BUTTONUP:
        // Ends any drag and clears the pushed look together, whichever was active.
        m_bDragging = false;
        m_uState &= ~UISTATE_PUSHED;
        Invalidate();
        return;
    case UIEVENT_MOUSEMOVE:
        if (m_bDragging) {
            // Width changes by the movement since the last event and never drops below 16. With a
            // fixed width of 80, a move from x 200 to 150 gives 30; a further move to 120 would
            // give 0 and is held at 16. The last point is updated even when the width is clamped.
            int width = std::max(kMinColumnWidth, GetFixedWidth() + event.ptMouse.x - m_ptLast.x);
            m_ptLast = event.ptMouse;
            SetFixedWidth(width);
            // The rows take their columns from the header.
            if (m_pParent && m_pParent->GetParent()) m_pParent->GetParent()->NeedUpdate();
        }
        return;
    case UIEVENT_MOUSEENTER:
        m_uState |= UISTATE_HOT;
        Invalidate();
        return;
    case UIEVENT_MOUSELEAVE:
        m_uState &= ~UISTATE_HOT;
        Invalidate();
        return;
    default:
        CControlUI::DoEvent(event);
    }
}

void CListHeaderItemUI::PaintStatusImage(IRenderContext& ctx) {
    // Each state falls back to the next when its image is empty or fails to draw: pushed, then
    // hot, then normal.
    if ((m_uState & UISTATE_PUSHED) && DrawImage(ctx, m_sPushedImage)) {
    } else if ((m_uState & UISTATE_HOT) && DrawImage(ctx, m_sHotImage)) {
    } else {
        DrawImage(ctx, m_sNormalImage);
    }
    if (IsLastColumn()) return;  // no separator with nothing after it
    RECT sep = SeparatorRect();
    if (!m_sSepImage.empty()) {
        DrawImage(ctx, m_sSepImage, &sep);
    } else if (m_dwSepColor) {
        ctx.DrawLine({m_rcItem.right - 1, m_rcItem.top + 4}, {m_rcItem.right - 1, m_rcItem.bottom - 4}, 1, m_dwSepColor);
    }
}

void CListHeaderItemUI::PaintText(IRenderContext& ctx) {
    if (m_sText.empty() || !m_pManager) return;
    RECT rc = m_rcItem;
    rc.Deflate(m_rcTextPadding);
    // A zero text colour means unset, so the manager's default font colour is used.
    ctx.DrawText(rc, m_sText, m_pManager->GetFont(m_iFont), m_dwTextColor ? m_dwTextColor : m_pManager->GetDefaultFontColor(),
                 m_uTextStyle);
}

AttrResult CListHeaderItemUI::SetAttribute(std::string_view name, std::string_view value) {
    // Unknown names fall through to the base control. A malformed value from the table is returned
    // as it is.
    AttrResult r = kAttributes.Apply(*this, name, value);
    if (r.outcome != AttrOutcome::Unknown) return r;
    return CControlUI::SetAttribute(name, value);
}

}  // namespace DuiLib
