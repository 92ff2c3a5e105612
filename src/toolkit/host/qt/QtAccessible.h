#pragma once
// The painted controls as Qt accessibility objects, so that screen readers (through
// AT-SPI on Linux) see each window's buttons, check boxes, lists, rows and cells, edit
// boxes, combos, progress bars and menus, follow the keyboard focus and hear changes.

#include <functional>

class QAccessibleEvent;

namespace DuiLib {

// Installs the interface factory for the host's windows and listens to the toolkit's
// accessibility changes; once, by the host, on the UI thread.
void InstallQtAccessibility();
// Forgets every control object; the host calls it when it goes.
void RemoveQtAccessibility();
// Also hands every event about the controls to `tap` (a recorder, a log), whether or not a
// screen reader listens; an empty function stops it.
void TapQtAccessibilityEvents(std::function<void(QAccessibleEvent&)> tap);

}  // namespace DuiLib
