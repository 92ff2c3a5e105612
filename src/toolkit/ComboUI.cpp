/*
 * Keeps the combo's list items as its own children, tracks the selected index, paints the closed
 * box, and opens a CComboWnd pop-up that borrows those items while it is open. Adding or removing
 * an item renumbers the items and moves m_iCurSel so that it still points at the same item, or
 * becomes -1. Every selection goes through SelectItem. Closing happens later: CloseDropDown only
 * posts WM_CLOSE, and m_pWindow stays set until the pop-up calls DropDownClosed. A close caused by
 * focus loss records the time, so the press that caused it does not reopen the list.
 */
#include "toolkit/ComboUI.h"

#include <algorithm>

#include "toolkit/ComboWnd.h"
#include "toolkit/ControlFactory.h"
#include "toolkit/ListLabelElementUI.h"
#include "toolkit/PaintManagerUI.h"

namespace DuiLib {

DUI_REGISTER_CONTROL("Combo", CComboUI);

namespace {

// Builds a setter for one colour field of the list info, given as a pointer to member, so each
// item colour needs only one table line. The colour is stored in m_ListInfo, not on the combo
// itself.
template <typename F>
AttributeSetter<CComboUI> ComboInfoColor(F field) {
    return [field](CComboUI& c, std::string_view v) {
        auto color = ParseColor(v);
        if (!color) return AttrResult::Malformed("expected a colour like #FF336699, got " + QuoteForMessage(v));
        c.GetListInfo()->*field = *color;
        return AttrResult::Ok();
    };
}

// SetAttribute passes any name missing from this table on to the container.
const AttributeTable<CComboUI> kAttributes = {
    {"normalimage", AttrImage<CComboUI>(&CComboUI::SetNormalImage)},
    {"hotimage", AttrImage<CComboUI>(&CComboUI::SetHotImage)},
    {"pushedimage", AttrImage<CComboUI>(&CComboUI::SetPushedImage)},
    {"disabledimage", AttrImage<CComboUI>(&CComboUI::SetDisabledImage)},
    {"textpadding", AttrRect<CComboUI>(&CComboUI::SetTextPadding)},
    {"dropboxsize", AttrSize<CComboUI>(&CComboUI::SetDropBoxSize)},
    {"arrowcolor", AttrColor<CComboUI>(&CComboUI::SetArrowColor)},
    {"itemfont", [](CComboUI& c, std::string_view v) {
         // The font is kept as an id and looked up through the manager's GetFont each time DoPaint
         // draws the text.
         auto n = ParseInt(v);
         if (!n) return AttrResult::Malformed("expected a font id, got " + QuoteForMessage(v));
         c.GetListInfo()->nFont = *n;
         return AttrResult::Ok();
     }},
    {"itemtextcolor", ComboInfoColor(&TListInfoUI::dwTextColor)},
    {"itembkcolor", ComboInfoColor(&TListInfoUI::dwBkColor)},
    {"itemselectedtextcolor", ComboInfoColor(&TListInfoUI::dwSelectedTextColor)},
    {"itemselectedbkcolor", ComboInfoColor(&TListInfoUI::dwSelectedBkColor)},
    {"itemhottextcolor", ComboInfoColor(&TListInfoUI::dwHotTextColor)},
    {"itemhotbkcolor", ComboInfoColor(&TListInfoUI::dwHotBkColor)},
};

}  // namespace

CComboUI::CComboUI() {
    m_dwBorderColor = 0xFFC5CBD3;
    m_nBorderSize = 1;
    m_dwBackColor = 0xFFFFFFFF;
}

// m_pWindow is cleared before the window goes. The pop-up's OnFinalMessage compares the owner's
// m_pWindow with itself, so it then skips DropDownClosed on a combo that is being destroyed.
CComboUI::~CComboUI() {
    if (m_pWindow) {
        CComboWnd* window = m_pWindow;
        window->ReturnItems();
        m_pWindow = nullptr;
        DestroyWindow(window->GetHWND());
    }
}

std::string CComboUI::GetClass() const { return "ComboUI"; }

void* CComboUI::GetInterface(std::string_view name) {
    if (name == "Combo" || name == "ComboUI") return this;
    if (name == "IListOwner") return static_cast<IListOwnerUI*>(this);
    return CContainerUI::GetInterface(name);
}

void CComboUI::Renumber() {
    for (int i = 0; i < static_cast<int>(m_items.size()); ++i) {
        if (IListItemUI* item = AsListItem(m_items[i])) item->SetIndex(i);
    }
}

bool CComboUI::Add(CControlUI* control) { return AddAt(control, GetCount()); }

// Only list items are accepted. An insert at or before the selection moves it along: with
// m_iCurSel 2, an insert at 1 makes it 3. A combo with no selection keeps -1.
bool CComboUI::AddAt(CControlUI* control, int index) {
    IListItemUI* item = AsListItem(control);
    if (!item) return false;
    if (!CContainerUI::AddAt(control, index)) return false;
    item->SetOwner(this);
    Renumber();
    if (m_iCurSel >= index) ++m_iCurSel;
    return true;
}

bool CComboUI::Remove(CControlUI* control, bool doNotDestroy) {
    int index = GetItemIndex(control);
    return index >= 0 && RemoveAt(index, doNotDestroy);
}

bool CComboUI::RemoveAt(int index, bool doNotDestroy) {
    if (m_pWindow) CloseDropDown();
    if (!CContainerUI::RemoveAt(index, doNotDestroy)) return false;
    Renumber();
    // Removing the selected item leaves nothing selected. Removing an earlier item shifts the
    // selection back: removing 0 when m_iCurSel is 3 gives 2.
    if (index == m_iCurSel) m_iCurSel = -1;
    else if (index < m_iCurSel) --m_iCurSel;
    Invalidate();
    return true;
}

void CComboUI::RemoveAll() {
    if (m_pWindow) CloseDropDown();
    m_iCurSel = -1;
    CContainerUI::RemoveAll();
    Invalidate();
}

// The second argument is not used. Choosing the current index succeeds without an event. An index
// out of range (GetItemAt gives null) or a disabled item fails. The observer hears of the Value
// change before listeners get "itemselect"; its lParam may be -1.
bool CComboUI::SelectItem(int index, bool, bool triggerEvent) {
    if (index == m_iCurSel) return true;
    CControlUI* control = GetItemAt(index);
    if (!control || !control->IsEnabled()) return false;
    int old = m_iCurSel;
    if (IListItemUI* previous = AsListItem(GetItemAt(old))) previous->SetSelectedState(false);
    m_iCurSel = index;
    AsListItem(control)->SetSelectedState(true);
    Invalidate();
    if (m_pManager) accessibility::Notify(this, AccessibleChange::Value);
    if (triggerEvent && m_pManager)
        m_pManager->SendNotify(this, DUI_MSGTYPE_ITEMSELECT, static_cast<WPARAM>(index), old);
    return true;
}

// Selects, then posts the close, so "itemselect" is sent while the list is still open.
void CComboUI::ItemClicked(int index, WPARAM) {
    SelectItem(index);
    CloseDropDown();
}

std::string CComboUI::GetText() const {
    CControlUI* item = GetItemAt(m_iCurSel);
    return item ? item->GetText() : std::string();
}

bool CComboUI::Activate() {
    if (!CControlUI::Activate() || !m_pManager) return false;
    if (m_pWindow) return true;
    m_pWindow = new CComboWnd(this);
    // When creation fails, Open deletes the window and clears m_pWindow. The check keeps
    // "dropdown" from being sent for a window that is gone.
    m_pWindow->Open();
    if (m_pWindow) m_pManager->SendNotify(this, DUI_MSGTYPE_DROPDOWN);
    Invalidate();
    return true;
}

void CComboUI::CloseDropDown() {
    if (m_pWindow) PostMessage(m_pWindow->GetHWND(), WM_CLOSE);
}

void CComboUI::DropDownClosed(bool byFocusLoss) {
    m_pWindow = nullptr;
    // 0 means no guard, so a close by Escape, Return or a choice never blocks the next press.
    m_dwClosedByFocusAt = byFocusLoss ? TickCountMs() : 0;
    Invalidate();
}

// True when the press comes less than 300 ms after a focus-loss close. If the close was at 10000,
// a press at 10120 is swallowed and one at 10400 opens the list. The >= test stops an earlier
// press from wrapping the unsigned difference.
bool CComboUI::WasJustClosedByThisPress(uint64_t pressTime) const {
    return m_dwClosedByFocusAt != 0 && pressTime >= m_dwClosedByFocusAt &&
           pressTime - m_dwClosedByFocusAt < kReopenGuardMs;
}

void CComboUI::SetPos(RECT rc, bool needInvalidate) {
    // The items are laid out by the pop-up, not here.
    CControlUI::SetPos(rc, needInvalidate);
}

// Uses CControlUI's search, so the items are not searched through the combo.
CControlUI* CComboUI::FindControl(const FindPredicate& pred, UINT flags) {
    return CControlUI::FindControl(pred, flags);
}

void CComboUI::DoEvent(TEventUI& event) {
    switch (event.Type) {
    case UIEVENT_BUTTONDOWN:
        // A press on an open combo closes it. So does one that took the focus from the
        // drop-down a moment ago: that press closed it, and must not open it again.
        if (!IsEnabled()) return;
        if (m_pWindow) CloseDropDown();
        else if (!WasJustClosedByThisPress(event.dwTimestamp)) Activate();
        return;
    case UIEVENT_BUTTONUP:
        return;
    case UIEVENT_KEYDOWN:
        // With nothing selected, both Up and Down pick 0. On an empty combo, Down gives min(-1, 0)
        // = -1, which equals m_iCurSel, so SelectItem returns at once.
        if (event.chKey == VK_UP) SelectItem(std::max(0, m_iCurSel - 1));
        else if (event.chKey == VK_DOWN) SelectItem(std::min(GetCount() - 1, m_iCurSel + 1));
        else if (event.chKey == VK_SPACE || event.chKey == VK_RETURN) Activate();
        return;
    case UIEVENT_SCROLLWHEEL:
        if (!IsDropped()) {
            // The low word of wParam is read as a signed wheel delta; a positive value moves to
            // the previous item.
            bool up = static_cast<int16_t>(event.wParam) > 0;
            SelectItem(up ? std::max(0, m_iCurSel - 1) : std::min(GetCount() - 1, m_iCurSel + 1));
        }
        return;
    case UIEVENT_MOUSEENTER:
        m_uButtonState |= UISTATE_HOT;
        Invalidate();
        return;
    case UIEVENT_MOUSELEAVE:
        m_uButtonState &= ~UISTATE_HOT;
        Invalidate();
        return;
    case UIEVENT_MOUSEMOVE:
        return;
    default:
        CControlUI::DoEvent(event);
    }
}

void CComboUI::DoPaint(IRenderContext& ctx, const RECT& paint) {
    RECT clip;
    if (!IntersectRect(&clip, paint, m_rcItem)) return;
    ctx.PushClip(clip);
    CControlUI::PaintBkColor(ctx);
    CControlUI::PaintBkImage(ctx);
    // The open look lasts exactly as long as the drop-down.
    bool drew = false;
    // Disabled wins over open, and open wins over hot. If the chosen state has no image, the
    // normal image is tried; if that draws nothing too, an arrow is drawn.
    if (!IsEnabled()) drew = DrawImage(ctx, m_sDisabledImage);
    else if (IsDropped()) drew = DrawImage(ctx, m_sPushedImage);
    else if (m_uButtonState & UISTATE_HOT) drew = DrawImage(ctx, m_sHotImage);
    if (!drew && !DrawImage(ctx, m_sNormalImage)) {
        // A plain arrow when the skin gives no picture.
        int cx = m_rcItem.right - 11, cy = (m_rcItem.top + m_rcItem.bottom) / 2;
        ctx.DrawLine({cx - 4, cy - 2}, {cx, cy + 2}, 2, m_dwArrowColor);
        ctx.DrawLine({cx, cy + 2}, {cx + 4, cy - 2}, 2, m_dwArrowColor);
    }
    std::string text = GetText();
    if (!text.empty() && m_pManager) {
        RECT rc = m_rcItem;
        // The default padding (6 on the left, 20 on the right) keeps the text clear of the arrow.
        rc.Deflate(m_rcTextPadding);
        ARGB color = IsEnabled() ? m_ListInfo.dwTextColor : m_ListInfo.dwDisabledTextColor;
        ctx.DrawText(rc, text, m_pManager->GetFont(m_ListInfo.nFont), color,
                     DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
    }
    CControlUI::PaintBorder(ctx);
    ctx.PopClip();
}

AttrResult CComboUI::SetAttribute(std::string_view name, std::string_view value) {
    AttrResult r = kAttributes.Apply(*this, name, value);
    if (r.outcome != AttrOutcome::Unknown) return r;
    return CContainerUI::SetAttribute(name, value);
}

}  // namespace DuiLib
