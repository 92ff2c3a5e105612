/*
 * Emulates native windows over a host windowing layer. Each CWindowWnd receives an opaque handle
 * and is kept in a global registry in creation order. It mirrors its bounds, visibility, enabled,
 * minimized and maximized state in members, which free functions such as ShowWindow, EnableWindow,
 * SetFocus and DestroyWindow look up by handle and change. Host events arrive in OnHostMessage,
 * which filters them and turns presses on borders or caption into resize, move or non-client
 * messages before posting or sending the rest. DefWindowProc supplies default closing,
 * system-command and hit-test behaviour, and keyboard focus is one global handle.
 */
#include "toolkit/WindowWnd.h"

#include <algorithm>
#include <climits>
#include <mutex>
#include <vector>

#include "toolkit/PaintManagerUI.h"

namespace DuiLib {

namespace {

std::mutex g_mutex;
std::vector<std::pair<HWND, CWindowWnd*>> g_windows;  // creation order
// The registry is guarded by g_mutex; g_focus holds the single focused window, or null.
HWND g_focus = nullptr;

bool IsInputMessage(UINT m) {
    // Covers mouse messages from WM_MOUSEMOVE to WM_MOUSEWHEEL, key messages from WM_KEYDOWN to
    // WM_SYSKEYUP, and the listed IME, context-menu and non-client clicks. OnHostMessage drops
    // these for a disabled window.
    return (m >= WM_MOUSEMOVE && m <= WM_MOUSEWHEEL) || (m >= WM_KEYDOWN && m <= WM_SYSKEYUP) ||
           m == WM_IME_COMPOSITION || m == WM_CONTEXTMENU || m == WM_NCLBUTTONDBLCLK || m == WM_NCLBUTTONDOWN;
}

}  // namespace

CWindowWnd::CWindowWnd() = default;

CWindowWnd::~CWindowWnd() {
    // A window object deleted while its native window lives takes the native window along.
    if (m_hWnd) {
        // Unlike DestroyWindow, this sends no WM_DESTROY or WM_NCDESTROY and calls no
        // OnFinalMessage. Owned windows are not touched.
        HWND hwnd = m_hWnd;
        m_bDestroying = true;
        {
            std::lock_guard lock(g_mutex);
            std::erase_if(g_windows, [hwnd](const auto& e) { return e.first == hwnd; });
        }
        if (g_focus == hwnd) g_focus = nullptr;
        m_host.reset();
        ReleaseWindowHandle(hwnd);
    }
}

CWindowWnd* CWindowWnd::FromHandle(HWND hwnd) {
    std::lock_guard lock(g_mutex);
    // Linear search; a null or unknown handle gives nullptr.
    for (auto& [h, w] : g_windows) {
        if (h == hwnd) return w;
    }
    return nullptr;
}

std::vector<HWND> EnumWindows() {
    std::lock_guard lock(g_mutex);
    std::vector<HWND> out;
    // Returns a snapshot, so callers may create or destroy windows while walking it.
    for (auto& [h, w] : g_windows) out.push_back(h);
    return out;
}

HWND CWindowWnd::Create(HWND parent, const std::string& name, DWORD style, DWORD exStyle, const RECT& rc) {
    return Create(parent, name, style, exStyle, rc.left, rc.top, rc.Width(), rc.Height());
}

HWND CWindowWnd::Create(HWND parent, const std::string& name, DWORD style, DWORD exStyle, int x, int y, int cx,
                        int cy, void*) {
    IHost* host = GetHost();
    // Returns null when no host is installed or when this object already owns a window.
    if (!host || m_hWnd) return nullptr;
    m_hWnd = AllocateWindowHandle(this);
    m_hOwner = IsWindow(parent) ? parent : nullptr;
    m_sTitle = name;
    // The layout draws its own caption; the system one is never shown.
    m_dwCreateStyle = style;
    // m_dwCreateStyle keeps the requested style for GetWindowKind, because m_dwStyle has lost
    // WS_CAPTION.
    m_dwStyle = style & ~WS_CAPTION;
    m_dwExStyle = exStyle;
    // Negative sizes become zero.
    m_rcWindow = {x, y, x + std::max(0, cx), y + std::max(0, cy)};
    {
        std::lock_guard lock(g_mutex);
        // Registered before WM_CREATE so that lookups by handle, including the DestroyWindow on
        // failure below, find this object.
        g_windows.emplace_back(m_hWnd, this);
    }
    HostWindowParams params;
    params.hwnd = m_hWnd;
    params.title = name;
    params.className = GetWindowClassName();
    params.style = m_dwStyle;
    params.exStyle = exStyle;
    params.kind = GetWindowKind();
    params.bounds = m_rcWindow;
    CWindowWnd* owner = FromHandle(m_hOwner);
    params.owner = owner ? owner->GetHostWindow() : nullptr;
    params.events = this;
    m_host = host->CreateHostWindow(params);
    HWND hwnd = m_hWnd;
    // A missing host window or a WM_CREATE result of -1 destroys the window. If the create handler
    // destroyed the window itself, the IsWindow check below catches that.
    if (!m_host || SendMessage(WM_CREATE, 0, 0) == -1) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    if (!IsWindow(hwnd)) return nullptr;
    if (style & WS_VISIBLE) ShowWindow(true, true);
    return hwnd;
}

HostWindowKind CWindowWnd::GetWindowKind() const {
    // Example: WS_POPUP with an owner and WS_EX_TOOLWINDOW but no WS_CAPTION gives PopupMenu; the
    // same style without an owner gives TopLevel.
    if (!(m_dwCreateStyle & WS_POPUP) || !m_hOwner) return HostWindowKind::TopLevel;
    if (m_dwCreateStyle & WS_CAPTION) return HostWindowKind::Dialog;
    return (m_dwExStyle & WS_EX_TOOLWINDOW) ? HostWindowKind::PopupMenu : HostWindowKind::Dialog;
}

void CWindowWnd::ShowWindow(bool show, bool takeFocus) {
    if (!m_hWnd) return;
    ::DuiLib::ShowWindow(m_hWnd, show ? (takeFocus ? SW_SHOWNORMAL : SW_SHOWNOACTIVATE) : SW_HIDE);
}

UINT CWindowWnd::ShowModal() {
    HWND hwnd = m_hWnd;
    if (!hwnd) return 0;
    HWND owner = m_hOwner;
    ::DuiLib::ShowWindow(hwnd, SW_SHOWNORMAL);
    // The owner is disabled, and a nested loop runs until this window's handle is gone or a quit
    // message arrives.
    if (owner) EnableWindow(owner, false);
    if (IHost* host = GetHost()) host->OnModalLoopStarted(hwnd);
    UINT result = 0;
    bool closeSeen = false;
    MSG msg;
    bool quit = false;
    while (IsWindow(hwnd)) {
        if (!GetMessage(&msg)) {
            quit = true;
            break;
        }
        // On the first WM_CLOSE for this window, its wParam becomes the result. The owner is
        // re-enabled and focused while this window still exists, because SetFocus refuses disabled
        // windows. Later WM_CLOSE messages leave the result alone.
        if (msg.message == WM_CLOSE && msg.hwnd == hwnd && !closeSeen) {
            closeSeen = true;
            result = static_cast<UINT>(msg.wParam);
            if (owner) {
                EnableWindow(owner, true);
                SetFocus(owner);
            }
        }
        // Messages the paint manager takes are not translated or dispatched again.
        if (!CPaintManagerUI::TranslateMessage(&msg)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
    if (owner) {
        EnableWindow(owner, true);
        SetFocus(owner);
    }
    // The quit message consumed here is posted again with its code so that the outer loop ends
    // too.
    if (quit) PostQuitMessage(static_cast<int>(msg.wParam));
    return result;
}

void CWindowWnd::Close(UINT result) {
    // Posted, so the close happens when the loop dispatches it; the result travels as wParam.
    if (m_hWnd) ::DuiLib::PostMessage(m_hWnd, WM_CLOSE, result, 0);
}

void CWindowWnd::CenterWindow() {
    if (!m_hWnd) return;
    RECT rc = m_rcWindow;
    RECT work = GetMonitorWorkArea(rc);
    RECT center = work;
    CWindowWnd* owner = FromHandle(m_hOwner);
    // A visible, unminimized owner supplies the centre and its monitor supplies the bounds.
    // Otherwise the work area nearest this window is used for both.
    if (owner && owner->IsVisible() && !owner->IsMinimized()) {
        center = owner->GetWindowRect();
        work = GetMonitorWorkArea(center);
    }
    int w = rc.Width(), h = rc.Height();
    int x = (center.left + center.right) / 2 - w / 2;
    int y = (center.top + center.bottom) / 2 - h / 2;
    // Clamped so the window stays inside the work area, with left and top winning when it is
    // larger. Example: owner {100,100,900,700} and a 400 by 300 window give x = 500-200 = 300 and
    // y = 400-150 = 250.
    x = std::max(work.left, std::min(x, work.right - w));
    y = std::max(work.top, std::min(y, work.bottom - h));
    SetWindowRect({x, y, x + w, y + h});
}

LRESULT CWindowWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return ::DuiLib::SendMessage(m_hWnd, message, wParam, lParam);
}

bool CWindowWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return ::DuiLib::PostMessage(m_hWnd, message, wParam, lParam);
}

void CWindowWnd::SetMinimumSize(SIZE size) {
    m_szMinimum = size;
    if (m_host) m_host->SetMinimumSize(size);
    RECT rc = m_rcWindow;
    // A window already smaller than the new minimum grows at once through SetWindowRect.
    if (rc.Width() < size.cx || rc.Height() < size.cy) SetWindowRect(rc);
}

void CWindowWnd::SetWindowRect(const RECT& requested) {
    // Never smaller than the layout allows: the texts and buttons would be cut off.
    RECT rc = requested;
    // Example: minimum {300,200} and request {10,10,110,510} give {10,10,310,510}.
    rc.right = rc.left + std::max(rc.Width(), m_szMinimum.cx);
    rc.bottom = rc.top + std::max(rc.Height(), m_szMinimum.cy);
    bool resized = rc.Width() != m_rcWindow.Width() || rc.Height() != m_rcWindow.Height();
    m_rcWindow = rc;
    if (m_host) m_host->SetBounds(rc);
    // WM_SIZE is posted only when width or height change, with both packed into lParam. A pure
    // move posts nothing.
    if (resized && m_hWnd) PostMessage(WM_SIZE, 0, MakeLParam(rc.Width(), rc.Height()));
}

void CWindowWnd::SetTitle(const std::string& title) {
    m_sTitle = title;
    if (m_host) m_host->SetTitle(title);
}

LRESULT CWindowWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) { return HandleMessage(message, wParam, lParam); }

LRESULT CWindowWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(m_hWnd, uMsg, wParam, lParam);
}

void CWindowWnd::OnFinalMessage(HWND) {}

void CWindowWnd::OnPaint(IRenderContext&, const RECT&) {}

void CWindowWnd::OnHostPaint(IRenderContext& ctx, const RECT& dirty) { OnPaint(ctx, dirty); }

void CWindowWnd::OnHostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (!m_hWnd) return;
    // Input to a disabled window, such as the owner of an open modal window, is dropped.
    if (IsInputMessage(message) && !m_bEnabled) return;
    switch (message) {
    case WM_MOUSEMOVE:
        // The sizing arrows over a border that resizes the window.
        if (m_host && !(wParam & MK_LBUTTON)) m_host->SetPointerFor(OnHostHitTest(PointFromLParam(lParam)));
        break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        POINT pt = PointFromLParam(lParam);
        LRESULT hit = OnHostHitTest(pt);
        // A press on a sizing border starts a host resize; a double click there is swallowed.
        if (IsSizingHit(hit)) {
            if (message == WM_LBUTTONDOWN && m_host) m_host->BeginResize(hit);
            return;
        }
        if (hit == HTCAPTION) {
            POINT screen = pt;
            ClientToScreen(m_hWnd, &screen);
            if (message == WM_LBUTTONDOWN) {
                // The non-client messages carry screen coordinates, and the host move starts after
                // the press is queued.
                PostMessage(WM_NCLBUTTONDOWN, static_cast<WPARAM>(HTCAPTION), MakeLParam(screen.x, screen.y));
                if (m_host) m_host->BeginMove();
            } else {
                PostMessage(WM_NCLBUTTONDBLCLK, static_cast<WPARAM>(HTCAPTION), MakeLParam(screen.x, screen.y));
            }
            return;
        }
        break;
    }
    case WM_SIZE:
    case WM_MOVE:
        if (m_host) {
            RECT bounds = m_host->GetBounds();
            // m_rcWindow is synced to the host bounds. A WM_SIZE that leaves width and height
            // unchanged is dropped.
            bool resized = bounds.Width() != m_rcWindow.Width() || bounds.Height() != m_rcWindow.Height();
            m_rcWindow = bounds;
            if (message == WM_SIZE && !resized) return;
        }
        break;
    case WM_CLOSE:
        // The window manager's close button or shortcut is the system close command.
        PostMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
        return;
    case WM_SETFOCUS:
        // Host focus becomes the global focus through SetFocus. The g_focus check ends the cycle
        // when SetFocus itself moves the host focus.
        if (g_focus != m_hWnd && m_bEnabled) SetFocus(m_hWnd);
        return;
    case WM_KILLFOCUS:
        // The host saw the focus leave for a window that is not ours.
        if (g_focus == m_hWnd) SetFocus(nullptr);
        return;
    case WM_IME_COMPOSITION:
        // Carries a pointer to the host's text: handled before the host's call returns.
        SendMessage(message, wParam, lParam);
        return;
    default:
        break;
    }
    // Everything else is queued rather than sent, so the window's message loop handles it.
    PostMessage(message, wParam, lParam);
}

LRESULT CWindowWnd::OnHostHitTest(POINT client) {
    POINT screen = client;
    ClientToScreen(m_hWnd, &screen);
    // Sent synchronously. The WM_NCHITTEST handler receives screen coordinates and converts them
    // back.
    return SendMessage(WM_NCHITTEST, 0, MakeLParam(screen.x, screen.y));
}

bool DestroyWindow(HWND hwnd) {
    CWindowWnd* w = CWindowWnd::FromHandle(hwnd);
    // m_bDestroying stops re-entry, for example from a WM_DESTROY handler or from an owned
    // window's cascade reaching this one.
    if (!w || w->m_bDestroying) return false;
    w->m_bDestroying = true;
    // Owned windows go first.
    for (HWND other : EnumWindows()) {
        // Because the loop walks a snapshot, the recursion can remove registry entries while it
        // runs; FromHandle skips entries already gone.
        if (CWindowWnd* o = CWindowWnd::FromHandle(other); o && o->GetOwner() == hwnd) DestroyWindow(other);
    }
    ::DuiLib::SendMessage(hwnd, WM_DESTROY, 0, 0);
    // WM_DESTROY and then WM_NCDESTROY are sent while the handle still resolves, with focus
    // cleared between them.
    if (g_focus == hwnd) g_focus = nullptr;
    ::DuiLib::SendMessage(hwnd, WM_NCDESTROY, 0, 0);
    {
        std::lock_guard lock(g_mutex);
        std::erase_if(g_windows, [hwnd](const auto& e) { return e.first == hwnd; });
    }
    w->m_host.reset();
    ReleaseWindowHandle(hwnd);
    // The object is detached and can Create again.
    w->m_hWnd = nullptr;
    w->m_bVisible = false;
    w->m_bDestroying = false;
    // Wakes the thread's message wait, so a loop such as ShowModal's rechecks IsWindow.
    PostThreadWake();
    // Called last, and nothing touches w afterwards, so an override may free the object.
    w->OnFinalMessage(hwnd);
    return true;
}

bool ShowWindow(HWND hwnd, int cmd) {
    CWindowWnd* w = CWindowWnd::FromHandle(hwnd);
    if (!w) return false;
    // Returns whether the window was visible before the call.
    bool wasVisible = w->m_bVisible;
    switch (cmd) {
    case SW_HIDE:
        w->m_bVisible = false;
        break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
        w->m_bVisible = true;
        w->m_bMinimized = true;
        break;
    case SW_SHOWMAXIMIZED:
        // The restore rectangle is saved only when the window is not already maximized, so a
        // second maximize keeps the original.
        if (!w->m_bMaximized) w->m_rcRestore = w->m_rcWindow;
        w->m_bVisible = true;
        w->m_bMaximized = true;
        w->m_bMinimized = false;
        w->SetWindowRect(GetMonitorWorkArea(w->m_rcWindow));
        break;
    case SW_RESTORE:
        w->m_bVisible = true;
        // Restoring a minimized window keeps it maximized if it was; a second restore returns it
        // to m_rcRestore.
        if (w->m_bMinimized) {
            w->m_bMinimized = false;
        } else if (w->m_bMaximized) {
            w->m_bMaximized = false;
            w->SetWindowRect(w->m_rcRestore);
        }
        break;
    default:
        // SW_SHOW, SW_SHOWNORMAL, SW_SHOWNOACTIVATE and any other code simply show the window
        // unminimized.
        w->m_bVisible = true;
        w->m_bMinimized = false;
        break;
    }
    if (w->m_host) w->m_host->Show(cmd);
    if (w->m_bVisible != wasVisible) ::DuiLib::SendMessage(hwnd, WM_SHOWWINDOW, w->m_bVisible ? 1 : 0, 0);
    // SW_SHOWNOACTIVATE and the minimize commands do not take focus.
    if (w->m_bVisible && (cmd == SW_SHOWNORMAL || cmd == SW_SHOW || cmd == SW_SHOWMAXIMIZED || cmd == SW_RESTORE))
        SetFocus(hwnd);
    return wasVisible;
}

bool EnableWindow(HWND hwnd, bool enable) {
    CWindowWnd* w = CWindowWnd::FromHandle(hwnd);
    if (!w) return false;
    bool was = w->m_bEnabled;
    // Returns true when the window was disabled before the call, including when nothing changes.
    if (was == enable) return !was;
    w->m_bEnabled = enable;
    if (w->m_host) w->m_host->SetEnabled(enable);
    ::DuiLib::SendMessage(hwnd, WM_ENABLE, enable ? 1 : 0, 0);
    // A disabled window also loses focus, leaving no window focused.
    if (!enable && g_focus == hwnd) SetFocus(nullptr);
    return !was;
}

bool IsWindowEnabled(HWND hwnd) {
    CWindowWnd* w = CWindowWnd::FromHandle(hwnd);
    return w && w->IsEnabled();
}

bool IsWindowVisible(HWND hwnd) {
    CWindowWnd* w = CWindowWnd::FromHandle(hwnd);
    return w && w->IsVisible();
}

bool IsZoomed(HWND hwnd) {
    CWindowWnd* w = CWindowWnd::FromHandle(hwnd);
    return w && w->IsMaximized();
}

bool IsIconic(HWND hwnd) {
    CWindowWnd* w = CWindowWnd::FromHandle(hwnd);
    return w && w->IsMinimized();
}

HWND SetFocus(HWND hwnd) {
    HWND old = g_focus;
    if (hwnd == old) return old;
    CWindowWnd* w = CWindowWnd::FromHandle(hwnd);
    // Unknown or disabled windows are refused and the old focus is returned; null clears the
    // focus.
    if (hwnd && (!w || !w->IsEnabled())) return old;
    // g_focus changes before any message is sent, so handlers and OnHostMessage's WM_SETFOCUS
    // check already see the new value. WM_KILLFOCUS carries the new handle and WM_SETFOCUS carries
    // the old one.
    g_focus = hwnd;
    if (old && IsWindow(old)) ::DuiLib::SendMessage(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
    if (w) {
        if (w->GetHostWindow()) w->GetHostWindow()->SetFocus();
        ::DuiLib::SendMessage(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
    }
    return old;
}

HWND GetFocus() { return g_focus; }

HWND GetWindowOwner(HWND hwnd) {
    CWindowWnd* w = CWindowWnd::FromHandle(hwnd);
    return w ? w->GetOwner() : nullptr;
}

bool GetWindowRect(HWND hwnd, RECT* rc) {
    CWindowWnd* w = CWindowWnd::FromHandle(hwnd);
    if (!w) return false;
    *rc = w->GetWindowRect();
    return true;
}

bool GetClientRect(HWND hwnd, RECT* rc) {
    CWindowWnd* w = CWindowWnd::FromHandle(hwnd);
    if (!w) return false;
    RECT r = w->GetWindowRect();
    *rc = {0, 0, r.Width(), r.Height()};
    return true;
}

bool MoveWindow(HWND hwnd, const RECT& rc) {
    CWindowWnd* w = CWindowWnd::FromHandle(hwnd);
    if (!w) return false;
    w->SetWindowRect(rc);
    return true;
}

bool ClientToScreen(HWND hwnd, POINT* pt) {
    CWindowWnd* w = CWindowWnd::FromHandle(hwnd);
    if (!w) return false;
    pt->x += w->GetWindowRect().left;
    pt->y += w->GetWindowRect().top;
    return true;
}

bool ScreenToClient(HWND hwnd, POINT* pt) {
    CWindowWnd* w = CWindowWnd::FromHandle(hwnd);
    if (!w) return false;
    pt->x -= w->GetWindowRect().left;
    pt->y -= w->GetWindowRect().top;
    return true;
}

HWND FindWindow(const std::string& className, const std::string& title) {
    for (HWND hwnd : EnumWindows()) {
        CWindowWnd* w = CWindowWnd::FromHandle(hwnd);
        // Only unowned windows match, and an empty class name matches any class. The first match
        // in creation order wins.
        if (!w || w->GetOwner()) continue;
        if (w->GetTitle() == title && (className.empty() || w->GetWindowClassName() == className)) return hwnd;
    }
    return nullptr;
}

LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_NCHITTEST:
        return HTCLIENT;
    case WM_NCLBUTTONDBLCLK:
        ::DuiLib::SendMessage(hwnd, WM_SYSCOMMAND, IsZoomed(hwnd) ? SC_RESTORE : SC_MAXIMIZE, 0);
        return 0;
    case WM_SYSKEYDOWN:
        if (wParam == static_cast<WPARAM>(VK_F4)) ::DuiLib::SendMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;
    case WM_SYSCOMMAND:
        // The low four bits are masked off before the command code is compared.
        switch (wParam & 0xFFF0) {
        case SC_CLOSE:
            ::DuiLib::SendMessage(hwnd, WM_CLOSE, 0, 0);
            return 0;
        case SC_MINIMIZE:
            ShowWindow(hwnd, SW_MINIMIZE);
            return 0;
        case SC_MAXIMIZE:
            ShowWindow(hwnd, SW_SHOWMAXIMIZED);
            return 0;
        case SC_RESTORE:
            ShowWindow(hwnd, SW_RESTORE);
            return 0;
        default:
            return 0;
        }
    default:
        return 0;
    }
}

RECT GetMonitorWorkArea(const RECT& near) {
    IHost* host = GetHost();
    std::vector<RECT> areas = host ? host->MonitorWorkAreas() : std::vector<RECT>{};
    // Without a host or any monitors, a fixed rectangle at the origin is returned.
    if (areas.empty()) return RECT{0, 0, 1920, 1080};
    POINT c{(near.left + near.right) / 2, (near.top + near.bottom) / 2};
    const RECT* best = &areas.front();
    long long bestDistance = LLONG_MAX;
    for (const RECT& a : areas) {
        // An area containing the centre wins at once. Otherwise the nearest area by squared
        // distance wins, with the earliest one kept on ties.
        if (a.Contains(c)) return a;
        // Right and bottom are exclusive, so a centre at x = right is 1 away. Example: centre
        // (-50,500) and area {0,0,800,600} give dx = 50, dy = 0 and d = 2500.
        long long dx = c.x < a.left ? a.left - c.x : c.x >= a.right ? c.x - a.right + 1 : 0;
        long long dy = c.y < a.top ? a.top - c.y : c.y >= a.bottom ? c.y - a.bottom + 1 : 0;
        long long d = dx * dx + dy * dy;
        if (d < bestDistance) {
            bestDistance = d;
            best = &a;
        }
    }
    return *best;
}

}  // namespace DuiLib
