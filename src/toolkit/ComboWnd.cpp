/*
 * Shows a combo's items in a pop-up window by lending them to a layout owned by the pop-up's own
 * paint manager, and hands them back when the window closes. Open sizes the window and places it
 * below the combo, or above it when there is no room. WM_CREATE builds the layout and borrows the
 * items. WM_CLOSE and OnFinalMessage both return the items; the second return does nothing,
 * because the first one empties the layout. The final message tells the combo the list is gone,
 * then deletes the window object.
 */
#include "toolkit/ComboWnd.h"

#include <algorithm>

#include "toolkit/ComboUI.h"
#include "toolkit/ScrollBarUI.h"

namespace DuiLib {

namespace {

constexpr int kBorders = 2;
constexpr int kEmptyRowHeight = 22;
// Darker than a control's own border, so that the list stands out over a white page.
constexpr ARGB kDropDownBorder = 0xFF9AA5B4;

// A layout that shows another container's controls without owning them.
class CBorrowingLayout : public CVerticalLayoutUI {
public:
    // Copies the item pointers and moves each item under the pop-up's manager, with this layout as
    // its parent. The combo still lists the same items.
    void Borrow(const std::vector<CControlUI*>& items, CPaintManagerUI* pm) {
        m_items = items;
        for (CControlUI* item : m_items) {
            item->SetManager(pm, this, false);
            item->SetInternVisible(true);
        }
        NeedUpdate();
    }
    std::vector<CControlUI*> GiveBack() {
        std::vector<CControlUI*> items;
        items.swap(m_items);
        return items;
    }
};

}  // namespace

CComboWnd::CComboWnd(CComboUI* owner) : m_pOwner(owner) {}

void CComboWnd::Open() {
    CPaintManagerUI* ownerPm = m_pOwner->GetManager();
    HWND ownerWnd = ownerPm->GetPaintWindow();
    RECT pos = m_pOwner->GetPos();
    POINT origin{pos.left, pos.bottom};
    ClientToScreen(ownerWnd, &origin);
    // The height is the borders plus each visible item's estimated height (at least 1 each), with
    // a minimum of one row, then capped by the drop box. Three 24-pixel items give 74. No items
    // under a 30-pixel combo give 32. Ten items give 242, which the default cap cuts to 150.
    int height = kBorders;
    for (int i = 0; i < m_pOwner->GetCount(); ++i) {
        CControlUI* item = m_pOwner->GetItemAt(i);
        if (!item->IsOwnVisible()) continue;
        height += std::max(1, item->EstimateSize({pos.Width(), 0}).cy);
    }
    // An empty drop-down is still a box one row high, not a sliver.
    height = std::max(height, kBorders + std::max(kEmptyRowHeight, pos.Height()));
    SIZE box = m_pOwner->GetDropBoxSize();
    if (box.cy > 0) height = std::min(height, box.cy);
    int width = box.cx > 0 ? box.cx : pos.Width();
    RECT rc{origin.x, origin.y, origin.x + width, origin.y + height};
    RECT work = GetMonitorWorkArea(rc);
    // If the list would run past the bottom of the work area, it is placed above the combo and
    // ends at the combo's top.
    if (rc.bottom > work.bottom) rc = {origin.x, origin.y - pos.Height() - height, origin.x + width, origin.y - pos.Height()};
    HWND hwnd = Create(ownerWnd, "", WS_POPUP, WS_EX_TOOLWINDOW, rc);
    // On failure the object clears the combo's pointer and deletes itself, so the caller must
    // check m_pWindow again.
    if (!hwnd) {
        m_pOwner->m_pWindow = nullptr;
        delete this;
        return;
    }
    ShowWindow(true, true);
}

LRESULT CComboWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
    switch (uMsg) {
    case WM_CREATE: {
        m_pm.Init(GetHWND(), this);
        auto* layout = new CBorrowingLayout;
        m_pLayout = layout;
        layout->SetBkColor(0xFFFFFFFF);
        layout->SetBorderColor(kDropDownBorder);
        layout->SetBorderSize(1);
        layout->SetInset({1, 1, 1, 1});
        layout->EnableScrollBar(true, false);
        m_pm.AttachDialog(layout);
        m_pm.AddNotifier(this);
        std::vector<CControlUI*> items;
        // Every item is borrowed, including hidden ones, although only visible items counted
        // toward the height.
        for (int i = 0; i < m_pOwner->GetCount(); ++i) items.push_back(m_pOwner->GetItemAt(i));
        layout->Borrow(items, &m_pm);
        return 0;
    }
    case WM_KILLFOCUS:
        // Losing the focus to another window closes the drop-down.
        if (!m_bClosing) {
            m_bClosing = true;
            m_bClosedByFocusLoss = true;
            PostMessage(WM_CLOSE);
        }
        return 0;
    case WM_KEYDOWN:
        if (wParam == static_cast<WPARAM>(VK_ESCAPE) || wParam == static_cast<WPARAM>(VK_RETURN)) {
            PostMessage(WM_CLOSE);
            return 0;
        }
        // Moves the combo's selection while the list is open, using the same bounds as the combo's
        // own keys.
        if (wParam == static_cast<WPARAM>(VK_UP) || wParam == static_cast<WPARAM>(VK_DOWN)) {
            int cur = m_pOwner->GetCurSel();
            int next = wParam == static_cast<WPARAM>(VK_UP) ? std::max(0, cur - 1)
                                                            : std::min(m_pOwner->GetCount() - 1, cur + 1);
            m_pOwner->SelectItem(next);
            return 0;
        }
        break;
    case WM_CLOSE:
        m_bClosing = true;
        ReturnItems();
        break;
    default:
        break;
    }
    LRESULT lRes = 0;
    if (m_pm.MessageHandler(uMsg, wParam, lParam, lRes)) return lRes;
    return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
}

void CComboWnd::ReturnItems() {
    if (!m_pLayout) return;
    auto* layout = static_cast<CBorrowingLayout*>(m_pLayout);
    std::vector<CControlUI*> items = layout->GiveBack();
    // The pop-up's manager lets go of each item before the item goes back under the combo and its
    // manager.
    for (CControlUI* item : items) m_pm.ReapObjects(item);
    CPaintManagerUI* ownerPm = m_pOwner ? m_pOwner->GetManager() : nullptr;
    for (CControlUI* item : items) item->SetManager(ownerPm, m_pOwner, false);
    if (m_pOwner) m_pOwner->Invalidate();
}

void CComboWnd::OnPaint(IRenderContext& ctx, const RECT& dirty) { m_pm.Paint(ctx, dirty); }

void CComboWnd::OnFinalMessage(HWND) {
    ReturnItems();
    // Only the window the combo still points at reports its close. The combo's destructor clears
    // that pointer first, so a combo being destroyed is not called.
    if (m_pOwner && m_pOwner->m_pWindow == this) m_pOwner->DropDownClosed(m_bClosedByFocusLoss);
    delete this;
}

}  // namespace DuiLib
