#pragma once
// The list of a menu window: its items are CMenuElementUI rows.

#include "toolkit/ListUI.h"

namespace orvalis::shell {

class CMenuElementUI;

class CMenuUI : public DuiLib::CListUI {
public:
    CMenuUI();
    std::string GetClass() const override;
    void* GetInterface(std::string_view name) override;
    DuiLib::AccessibleRole GetAccessibleRole() const override { return DuiLib::AccessibleRole::Menu; }

    // The size the menu needs to show all its items, inset included.
    DuiLib::SIZE ContentSize() const;
    // The first item that can be chosen, selected (a sub-menu opened from the keyboard).
    void SelectFirstItem();
    // The keys of an open menu: Up and Down (round the menu), Home and End choose an item;
    // Enter, Space and Right open or run it; Left closes a sub-menu.
    void DoEvent(DuiLib::TEventUI& event) override;
    // The chosen item shows where the keyboard is; a ring around the menu would only add noise.
    bool ShowsFocusRing() const override { return false; }

private:
    // The next item that can be chosen from `from` in `step` direction, round the menu; -1
    // when none can.
    int NextChoosable(int from, int step) const;
};

}  // namespace orvalis::shell
