/*
 * A button with a selected state that either toggles on its own or, when given a group name, acts
 * as a radio button among the options the paint manager lists under that name. An option joins its
 * group when it is initialised with a manager or given a group. It leaves on a group change, a
 * manager change or destruction. Selecting a grouped option quietly deselects the other selected
 * members, and only the newly selected one sends selectchanged. Arrow keys move the selection
 * round the group, and selected colours and images override the button's own when set.
 */
#include "toolkit/OptionUI.h"

#include <algorithm>

#include "toolkit/ControlFactory.h"
#include "toolkit/PaintManagerUI.h"

namespace DuiLib {

DUI_REGISTER_CONTROL("Option", COptionUI);

namespace {
const AttributeTable<COptionUI> kAttributes = {
    {"group", AttrString<COptionUI>(&COptionUI::SetGroup)},
    {"selected", AttrBool<COptionUI>(+[](COptionUI& c, bool v) { c.Selected(v, false); })},
    {"selectedimage", AttrImage<COptionUI>(&COptionUI::SetSelectedImage)},
    {"selectedhotimage", AttrImage<COptionUI>(&COptionUI::SetSelectedHotImage)},
    {"selectedtextcolor", AttrColor<COptionUI>(&COptionUI::SetSelectedTextColor)},
    {"selectedbkcolor", AttrColor<COptionUI>(&COptionUI::SetSelectedBkColor)},
};
}  // namespace

COptionUI::COptionUI() = default;

COptionUI::~COptionUI() {
    // Leaves the group so the manager no longer lists this option.
    if (!m_sGroupName.empty() && m_pManager) m_pManager->RemoveOptionGroup(m_sGroupName, this);
}

std::string COptionUI::GetClass() const { return "OptionUI"; }

void* COptionUI::GetInterface(std::string_view name) {
    if (name == "Option" || name == "OptionUI") return this;
    return CButtonUI::GetInterface(name);
}

void COptionUI::SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init) {
    // Leaves the old manager's group before the base switches managers; joining the new one
    // happens only on init.
    if (m_pManager && manager != m_pManager && !m_sGroupName.empty()) m_pManager->RemoveOptionGroup(m_sGroupName, this);
    CButtonUI::SetManager(manager, parent, init);
    if (init && m_pManager && !m_sGroupName.empty()) m_pManager->AddOptionGroup(m_sGroupName, this);
}

void COptionUI::SetGroup(const std::string& group) {
    if (group == m_sGroupName) return;
    if (m_pManager && !m_sGroupName.empty()) m_pManager->RemoveOptionGroup(m_sGroupName, this);
    m_sGroupName = group;
    if (m_pManager && !m_sGroupName.empty()) m_pManager->AddOptionGroup(m_sGroupName, this);
    // Re-applies the current state, so a selected option clears the other selected members of its
    // new group.
    Selected(m_bSelected, false);
}

void COptionUI::Selected(bool selected, bool triggerEvent) {
    // An unchanged state returns early, except when selecting a grouped option. So Selected(true)
    // on an already selected grouped option still deselects the others.
    if (m_bSelected == selected && !(selected && !m_sGroupName.empty())) return;
    bool changed = m_bSelected != selected;
    m_bSelected = selected;
    if (m_bSelected) m_uButtonState |= UISTATE_SELECTED;
    else m_uButtonState &= ~UISTATE_SELECTED;
    if (m_pManager && !m_sGroupName.empty() && m_bSelected) {
        // Copy: deselecting may not change the group, but a handler could.
        if (const auto* group = m_pManager->GetOptionGroup(m_sGroupName)) {
            std::vector<CControlUI*> members = *group;
            for (CControlUI* member : members) {
                // Every group member is treated as a COptionUI.
                auto* option = static_cast<COptionUI*>(member);
                // Others are cleared with no event, so the group sends a single notification.
                if (option != this && option->m_bSelected) option->Selected(false, false);
            }
        }
    }
    Invalidate();
    if (changed && m_pManager) accessibility::Notify(this, AccessibleChange::State);
    if (changed && triggerEvent && m_pManager) {
        // In a group only the option that became selected speaks.
        if (m_sGroupName.empty() || m_bSelected) m_pManager->SendNotify(this, DUI_MSGTYPE_SELECTCHANGED);
    }
}

void COptionUI::DoEvent(TEventUI& event) {
    if (event.Type == UIEVENT_KEYDOWN && !m_sGroupName.empty() && IsKeyboardEnabled()) {
        int step = (event.chKey == VK_DOWN || event.chKey == VK_RIGHT) ? 1
                 : (event.chKey == VK_UP || event.chKey == VK_LEFT)   ? -1
                                                                       : 0;
        if (step != 0) {
            MoveInGroup(step);
            return;
        }
    }
    CButtonUI::DoEvent(event);
}

// The arrow keys in a group of options move to the next option that can be chosen, round
// the group, and choose it, as with radio buttons.
void COptionUI::MoveInGroup(int step) {
    const auto* group = m_pManager ? m_pManager->GetOptionGroup(m_sGroupName) : nullptr;
    if (!group) return;
    std::vector<COptionUI*> members;
    for (CControlUI* c : *group) {
        auto* option = static_cast<COptionUI*>(c);
        // This option is always kept, so it can be found as the starting point. Other members must
        // be visible, enabled, keyboard-enabled and laid out.
        if (option == this || (option->IsVisible() && option->IsEnabled() && option->IsKeyboardEnabled() &&
                               !option->GetPos().IsEmpty()))
            members.push_back(option);
    }
    auto self = std::find(members.begin(), members.end(), this);
    if (members.size() < 2 || self == members.end()) return;
    int count = static_cast<int>(members.size());
    int index = static_cast<int>(self - members.begin());
    // Wraps both ways: with 3 members, index 0 and step -1 give (-1 % 3 + 3) % 3 = 2, the last
    // member.
    COptionUI* next = members[static_cast<size_t>(((index + step) % count + count) % count)];
    next->SetFocus();
    // Activating next selects it, which deselects this option; selectchanged comes from next.
    next->Activate();
}

bool COptionUI::Activate() {
    // If the base button refuses activation, the state is not touched.
    if (!CButtonUI::Activate()) return false;
    if (!m_sGroupName.empty()) Selected(true);
    else Selected(!m_bSelected);
    return true;
}

ARGB COptionUI::CurrentTextColor() const {
    // Zero means unset, so the button's colour is used.
    if (m_bSelected && IsEnabled() && m_dwSelectedTextColor) return m_dwSelectedTextColor;
    return CButtonUI::CurrentTextColor();
}

void COptionUI::PaintBkColor(IRenderContext& ctx) {
    if (m_bSelected && m_dwSelectedBkColor) {
        // Rounded corners use the horizontal radius only.
        if (m_cxyBorderRound.cx > 0) ctx.FillRoundRect(m_rcItem, m_cxyBorderRound.cx, m_dwSelectedBkColor);
        else ctx.FillRect(m_rcItem, m_dwSelectedBkColor);
        return;
    }
    CButtonUI::PaintBkColor(ctx);
}

void COptionUI::PaintStateImage(IRenderContext& ctx) {
    if (m_bSelected) {
        // Falls back from the selected hot image to the selected image, then to the button's
        // images, when one is empty or fails to draw.
        if ((m_uButtonState & UISTATE_HOT) && DrawImage(ctx, m_sSelectedHotImage)) return;
        if (DrawImage(ctx, m_sSelectedImage)) return;
    }
    CButtonUI::PaintStateImage(ctx);
}

AttrResult COptionUI::SetAttribute(std::string_view name, std::string_view value) {
    AttrResult r = kAttributes.Apply(*this, name, value);
    if (r.outcome != AttrOutcome::Unknown) return r;
    return CButtonUI::SetAttribute(name, value);
}

}  // namespace DuiLib
