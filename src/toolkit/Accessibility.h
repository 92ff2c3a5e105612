#pragma once
// What assistive technology (a screen reader, a magnifier) learns about the painted
// controls: each control's role, name, states, value and place in a tree that leaves out
// the layouts that only arrange others. A host turns this into its platform's accessibility
// objects and is told of focus, state, value and name changes through an observer. Nothing
// here costs anything while no observer is set.

#include <optional>
#include <string>
#include <vector>

#include "toolkit/UIDefs.h"

namespace DuiLib {

class CControlUI;
class CPaintManagerUI;

enum class AccessibleRole {
    None,  // arranges other controls only: left out, its children take its place
    Grouping,
    StaticText,
    Graphic,
    Button,
    CheckBox,
    RadioButton,
    ComboBox,
    EditableText,
    ProgressBar,
    ScrollBar,
    List,
    ListItem,
    Table,
    Row,
    Cell,
    ColumnHeader,
    Tree,
    TreeItem,
    PageTabList,
    PageTab,
    Menu,
    MenuItem,
};

struct AccessibleStates {
    bool focusable = false;
    bool focused = false;
    bool disabled = false;
    bool invisible = false;
    bool checkable = false;
    bool checked = false;
    bool selectable = false;
    bool selected = false;
    bool expandable = false;
    bool expanded = false;
    bool readOnly = false;
    bool multiSelectable = false;
    bool hasPopup = false;
    bool editable = false;
};

struct AccessibleValue {
    int minimum = 0;
    int maximum = 0;
    int current = 0;
};

enum class AccessibleChange {
    Focus,      // the control took the keyboard focus
    State,      // checked, enabled, visible, expanded changed
    Selection,  // a row became selected or unselected
    Value,      // a progress value, an edit box's text, a combo's choice
    Name,       // the text that names the control
    Created,    // the control joined a window's tree (a row added, a layout attached)
    Destroyed,  // the control is going; forget it
};

class IAccessibilityObserver {
public:
    virtual ~IAccessibilityObserver() = default;
    virtual void OnAccessibleChange(CControlUI* control, AccessibleChange change) = 0;
};

namespace accessibility {

// One observer for the process (the host that exposes the controls); null for none.
void SetObserver(IAccessibilityObserver* observer);
bool HasObserver();
// Tells the observer, when there is one. UI thread.
void Notify(CControlUI* control, AccessibleChange change);

AccessibleRole RoleOf(CControlUI* control);
// The name a person hears: the control's own text (without markup), else its tool tip;
// a page of a tab layout takes its first text.
std::string NameOf(CControlUI* control);
// The tool tip, when it is not already the name.
std::string DescriptionOf(CControlUI* control);
AccessibleStates StatesOf(CControlUI* control);
// The value of a progress bar.
std::optional<AccessibleValue> ValueOf(CControlUI* control);
// The text an edit box holds or the choice a combo shows; empty for other controls.
std::string ValueTextOf(CControlUI* control);

// The tree: the children of a control (nullptr: the window's top level) with the layouts
// that only arrange them left out, and the inverse.
std::vector<CControlUI*> ChildrenOf(CPaintManagerUI& pm, CControlUI* control);
// The nearest ancestor that is part of the tree; nullptr for the window itself.
CControlUI* ParentOf(CControlUI* control);

// The name of a window without a title: the first text it shows (a box's caption).
std::string WindowNameOf(CPaintManagerUI& pm);

// A multi-column row's cells: how many, and the text of one.
int CellCountOf(CControlUI* row);
std::string CellTextOf(CControlUI* row, int column);
RECT CellRectOf(CControlUI* row, int column);

// What a person can do to it: "press" (buttons, items), "toggle" (check boxes, options),
// "open" (combos). Empty when nothing.
std::string ActionOf(CControlUI* control);
// Carries out that action as a click would; false when the control cannot be activated now.
bool DoAction(CControlUI* control);
// Gives the control the keyboard focus, when it takes it.
bool Focus(CControlUI* control);

}  // namespace accessibility

}  // namespace DuiLib
