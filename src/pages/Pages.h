#pragma once
// The pages of the main window, in the order they bind: the disc page first (its kind is the
// one the window opens on), then DVD to Video, Byte Copy and Reports.

namespace orvalis::shell {
class CMainWnd;
}

namespace orvalis::pages {

// Hands the window one of each page; before the window is created.
void AddPages(shell::CMainWnd& window);

}  // namespace orvalis::pages
