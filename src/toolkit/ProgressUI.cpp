/*
 * Implements a progress bar: a label whose value is kept within a min–max range and whose filled
 * part is a matching fraction of its rectangle. The foreground colour or image is painted clipped
 * to that filled part. The layout attributes hor, min, max and value reach the setters through a
 * table, and any other attribute goes to the label.
 */
#include "toolkit/ProgressUI.h"

#include <algorithm>

#include "toolkit/ControlFactory.h"
#include "toolkit/PaintManagerUI.h"

namespace DuiLib {

DUI_REGISTER_CONTROL("Progress", CProgressUI);

namespace {
const AttributeTable<CProgressUI> kAttributes = {
    {"hor", AttrBool<CProgressUI>(&CProgressUI::SetHorizontal)},
    {"min", AttrInt<CProgressUI>(&CProgressUI::SetMinValue)},
    {"max", AttrInt<CProgressUI>(&CProgressUI::SetMaxValue)},
    {"value", AttrInt<CProgressUI>(&CProgressUI::SetValue)},
};
}  // namespace

CProgressUI::CProgressUI() { m_uTextStyle = DT_SINGLELINE | DT_CENTER | DT_VCENTER; }

std::string CProgressUI::GetClass() const { return "ProgressUI"; }

void* CProgressUI::GetInterface(std::string_view name) {
    if (name == "Progress" || name == "ProgressUI") return this;
    return CLabelUI::GetInterface(name);
}

void CProgressUI::SetMinValue(int min) { m_nMin = min; SetValue(m_nValue); }
void CProgressUI::SetMaxValue(int max) { m_nMax = max; SetValue(m_nValue); }

void CProgressUI::SetValue(int value) {
    // An empty or inverted range pins the value to m_nMin. Changing either bound re-runs this
    // clamp, so the stored value never lies outside the range.
    value = m_nMax > m_nMin ? std::clamp(value, m_nMin, m_nMax) : m_nMin;
    if (value == m_nValue) return;
    m_nValue = value;
    Invalidate();
    if (m_pManager) accessibility::Notify(this, AccessibleChange::Value);
}

RECT CProgressUI::GetFilledRect() const {
    RECT rc = m_rcItem;
    if (m_nMax <= m_nMin) return RECT{rc.left, rc.top, rc.left, rc.bottom};
    // The span and progress are 64-bit so that width times progress cannot overflow. Example:
    // width 200, min 0, max 50 and value 20 give right = left + 200*20/50 = left + 80. Vertical
    // bars fill upward from the bottom.
    int64_t span = m_nMax - m_nMin, done = m_nValue - m_nMin;
    if (m_bHorizontal) rc.right = rc.left + static_cast<int>(rc.Width() * done / span);
    else rc.top = rc.bottom - static_cast<int>(rc.Height() * done / span);
    return rc;
}

void CProgressUI::PaintStatusImage(IRenderContext& ctx) {
    RECT filled = GetFilledRect();
    if (filled.IsEmpty()) return;
    ctx.PushClip(filled);
    // The fill covers the whole item and is clipped, so rounded corners keep the shape of the full
    // bar rather than of the filled part.
    if (m_dwForeColor) {
        if (m_cxyBorderRound.cx > 0) ctx.FillRoundRect(m_rcItem, m_cxyBorderRound.cx, m_dwForeColor);
        else ctx.FillRect(m_rcItem, m_dwForeColor);
    }
    if (!m_sForeImage.empty()) DrawImage(ctx, m_sForeImage);
    ctx.PopClip();
}

AttrResult CProgressUI::SetAttribute(std::string_view name, std::string_view value) {
    AttrResult r = kAttributes.Apply(*this, name, value);
    if (r.outcome != AttrOutcome::Unknown) return r;
    return CLabelUI::SetAttribute(name, value);
}

}  // namespace DuiLib
