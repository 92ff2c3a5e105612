/*
 * The header row of a list: a horizontal layout of column headings. It takes no space when empty.
 * After each layout it stretches its last visible column to its inner right edge.
 */
#include "toolkit/ListHeaderUI.h"

#include "toolkit/ControlFactory.h"

namespace DuiLib {

DUI_REGISTER_CONTROL("ListHeader", CListHeaderUI);

namespace {
constexpr int kDefaultHeaderHeight = 26;
}

CListHeaderUI::CListHeaderUI() = default;

std::string CListHeaderUI::GetClass() const { return "ListHeaderUI"; }

void* CListHeaderUI::GetInterface(std::string_view name) {
    if (name == "ListHeader" || name == "ListHeaderUI") return this;
    return CHorizontalLayoutUI::GetInterface(name);
}

SIZE CListHeaderUI::EstimateSize(SIZE) {
    // With no columns the header has no height, so an empty header takes no room.
    if (GetCount() == 0) return {0, 0};
    return {m_cxyFixed.cx, m_cxyFixed.cy > 0 ? m_cxyFixed.cy : kDefaultHeaderHeight};
}

CControlUI* CListHeaderUI::GetLastColumn() const {
    // Scans from the end and skips hidden columns; returns null when none are visible.
    for (int i = GetCount() - 1; i >= 0; --i) {
        if (GetItemAt(i)->IsVisible()) return GetItemAt(i);
    }
    return nullptr;
}

void CListHeaderUI::SetPos(RECT rc, bool needInvalidate) {
    CHorizontalLayoutUI::SetPos(rc, needInvalidate);
    CControlUI* last = GetLastColumn();
    if (!last) return;
    RECT inner = m_rcItem;
    inner.Deflate(m_rcInset);
    RECT pos = last->GetPos();
    // This only widens the column. With the inner right edge at 500 and the last column ending at
    // 420, the column is set to end at 500; a column already reaching or passing 500 is left
    // alone.
    if (pos.right < inner.right) {
        pos.right = inner.right;
        last->SetPos(pos, needInvalidate);
    }
}

}  // namespace DuiLib
