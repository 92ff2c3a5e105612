#pragma once
// The row of column headings of a list.

#include "toolkit/HorizontalLayoutUI.h"

namespace DuiLib {

class CListHeaderUI : public CHorizontalLayoutUI {
public:
    CListHeaderUI();
    std::string GetClass() const override;
    void* GetInterface(std::string_view name) override;
    SIZE EstimateSize(SIZE available) override;
    // The last shown column reaches the end of the header, so that no empty column is left
    // after it, and it widens with the list.
    void SetPos(RECT rc, bool needInvalidate = true) override;
    CControlUI* GetLastColumn() const;
};

}  // namespace DuiLib
