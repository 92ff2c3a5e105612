// Keyboard reach of a window's controls: the tab order (the controls that take the focus,
// in the order of the layout), moving the focus along it, and the ring that shows which
// control has the focus once the keyboard is in use.
#include <algorithm>
#include <map>

#include "toolkit/ContainerUI.h"
#include "toolkit/OptionUI.h"
#include "toolkit/PaintManagerUI.h"

namespace DuiLib {

namespace {

constexpr ARGB kFocusRingColor = 0xFF1A73E8;
constexpr int kFocusRingWidth = 2;

bool TakesFocus(CControlUI* c) {
    return (c->GetControlFlags() & UIFLAG_TABSTOP) && c->IsEnabled() && c->IsKeyboardEnabled() &&
           c->IsMouseEnabled() && !c->GetPos().IsEmpty();
}

// Depth first, children in layout order. A control that takes the focus stands for its
// whole subtree (a list for its rows, a combo for its items): the keys move inside it.
void CollectTabStops(CControlUI* c, std::vector<CControlUI*>& out) {
    if (!c || !c->IsVisible()) return;
    if (TakesFocus(c)) {
        out.push_back(c);
        return;
    }
    auto* container = dynamic_cast<CContainerUI*>(c);
    if (!container || !container->IsMouseChildEnabled()) return;
    for (int i = 0; i < container->GetCount(); ++i) CollectTabStops(container->GetItemAt(i), out);
}

const std::string& GroupOf(CControlUI* c) {
    static const std::string none;
    auto* option = dynamic_cast<COptionUI*>(c);
    return option ? option->GetGroup() : none;
}

// A group of options is one stop, as a group of radio buttons is: its selected option, or
// its first one while none is selected; the arrow keys move inside the group.
std::vector<CControlUI*> GroupStops(const std::vector<CControlUI*>& all) {
    std::map<std::string, COptionUI*> groupStop;
    for (CControlUI* c : all) {
        if (GroupOf(c).empty()) continue;
        auto* option = static_cast<COptionUI*>(c);
        COptionUI*& stop = groupStop[option->GetGroup()];
        if (!stop || (option->IsSelected() && !stop->IsSelected())) stop = option;
    }
    std::vector<CControlUI*> stops;
    for (CControlUI* c : all) {
        if (GroupOf(c).empty() || groupStop[GroupOf(c)] == c) stops.push_back(c);
    }
    return stops;
}

}  // namespace

std::vector<CControlUI*> CPaintManagerUI::GetTabOrder() {
    EnsureLayout();
    std::vector<CControlUI*> all;
    CollectTabStops(m_pRoot, all);
    return GroupStops(all);
}

bool CPaintManagerUI::MoveFocus(bool forward) {
    EnsureLayout();
    std::vector<CControlUI*> all;
    CollectTabStops(m_pRoot, all);
    std::vector<CControlUI*> stops = GroupStops(all);
    if (stops.empty()) return false;
    // Where the focus stands: the focused control itself or the list it is a row of.
    int n = static_cast<int>(all.size());
    int at = -1;
    for (CControlUI* c = m_pFocus; c && at < 0; c = c->GetParent()) {
        auto it = std::find(all.begin(), all.end(), c);
        if (it != all.end()) at = static_cast<int>(it - all.begin());
    }
    const std::string& fromGroup = at >= 0 ? GroupOf(all[at]) : GroupOf(nullptr);
    for (int step = 1; step <= n; ++step) {
        int i = at < 0 ? (forward ? step - 1 : n - step) : ((at + (forward ? step : -step)) % n + n) % n;
        CControlUI* c = all[i];
        if (std::find(stops.begin(), stops.end(), c) == stops.end()) continue;
        // Tab leaves a group of options as a whole.
        if (!fromGroup.empty() && GroupOf(c) == fromGroup) continue;
        ShowFocusCues(true);
        c->SetFocus();
        return true;
    }
    return false;
}

void CPaintManagerUI::ShowFocusCues(bool show) {
    if (m_bFocusCues == show) return;
    m_bFocusCues = show;
    if (m_pFocus) m_pFocus->Invalidate();
}

void CPaintManagerUI::PaintFocusRing(IRenderContext& ctx) {
    if (!m_bFocusCues || !m_pFocus || !m_pFocus->IsVisible() || !m_pFocus->ShowsFocusRing()) return;
    RECT ring = m_pFocus->GetPos();
    RECT visible = ring;
    for (CControlUI* p = m_pFocus->GetParent(); p; p = p->GetParent()) {
        if (!IntersectRect(&visible, visible, p->GetPos())) return;
    }
    ctx.PushClip(visible);
    ctx.DrawRect(ring, kFocusRingWidth, kFocusRingColor);
    ctx.PopClip();
}

}  // namespace DuiLib
