// The translation of window messages into control events: hover, capture, focus, clicks,
// keys, the wheel, timers and the window's first layout.
#include <algorithm>

#include "toolkit/PaintManagerUI.h"
#include "toolkit/WindowWnd.h"

namespace DuiLib {

namespace {

// Keys that move the focus or a selection: from them on, the focus ring shows.
// The native timer of the tool-tip delay, apart from the controls' timers.
constexpr UINT_PTR kToolTipTimer = 0x0FFF;
// How long, in milliseconds, HoverChanged waits after the pointer enters a control with a tool tip
// before WM_TIMER shows the tip.
constexpr UINT kToolTipDelayMs = 600;
// Added to the pointer's y: with the pointer at (100, 40), the tip is placed at (100, 60).
constexpr int kToolTipBelowPointer = 20;

// True for the arrows, Home, End, Page Up and Page Down; a WM_KEYDOWN of one of them turns on the
// focus cues in MessageHandler.
bool IsNavigationKey(WPARAM key) {
    switch (static_cast<int>(key)) {
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
    case VK_HOME:
    case VK_END:
    case VK_PRIOR:
    case VK_NEXT:
        return true;
    default:
        return false;
    }
}

}  // namespace

// The mouse position comes from the stored m_ptLastMousePos, not from lParam, so the mouse cases
// store the current point before they build an event.
TEventUI CPaintManagerUI::MakeEvent(int type, CControlUI* sender, WPARAM wParam, LPARAM lParam) const {
    TEventUI event;
    event.Type = type;
    event.pSender = sender;
    event.ptMouse = m_ptLastMousePos;
    event.wParam = wParam;
    event.lParam = lParam;
    event.dwTimestamp = TickCountMs();
    return event;
}

// The depth counts nested dispatches. A control that ReleaseControl receives while the depth is
// above zero waits in m_delayedCleanup and is deleted only when the outermost dispatch returns, so
// a control may release itself inside its own Event handler.
void CPaintManagerUI::DispatchToControl(CControlUI* control, TEventUI& event) {
    if (!control) return;
    ++m_nDeliveryDepth;
    control->Event(event);
    if (--m_nDeliveryDepth == 0) FlushDelayedCleanup();
}

bool CPaintManagerUI::MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes) {
    if (!m_hWnd) return false;
    // The loop runs over a copy, so a filter may add or remove filters while it runs; the first
    // filter that sets handled ends processing with its result.
    std::vector<IMessageFilterUI*> filters = m_filters;
    for (IMessageFilterUI* filter : filters) {
        bool handled = false;
        LRESULT r = filter->MessageHandler(uMsg, wParam, lParam, handled);
        if (handled) {
            lRes = r;
            return true;
        }
    }
    auto mousePoint = [&] { return PointFromLParam(lParam); };
    // Keeps only the Ctrl and Shift bits of a mouse message's wParam, so MK_LBUTTON | MK_SHIFT
    // yields MK_SHIFT.
    auto keyState = [&] {
        WPARAM state = 0;
        if (wParam & MK_CONTROL) state |= MK_CONTROL;
        if (wParam & MK_SHIFT) state |= MK_SHIFT;
        return state;
    };
    switch (uMsg) {
    // Lays out first, sends WINDOWINIT to the root once, then lays out again, because WINDOWINIT
    // handlers may change the tree. Paint draws nothing until m_bWindowInitSent is set.
    case WM_DUI_FIRSTLAYOUT:
        EnsureLayout();
        if (!m_bWindowInitSent && m_pRoot) {
            m_bWindowInitSent = true;
            SendNotify(m_pRoot, DUI_MSGTYPE_WINDOWINIT);
            EnsureLayout();
        }
        Invalidate();
        return true;
    case WM_SHOWWINDOW:
        // Posted rather than handled here, so the layout runs after the window has been shown;
        // m_bFirstLayoutPosted keeps later shows from posting it again.
        if (wParam && !m_bFirstLayoutPosted) {
            m_bFirstLayoutPosted = true;
            PostMessage(m_hWnd, WM_DUI_FIRSTLAYOUT);
        }
        return false;
    case WM_DUI_ASYNCNOTIFY: {
        // The queue is swapped out first, so a notification queued by these handlers goes into a
        // new batch with its own posted message.
        std::vector<std::unique_ptr<TNotifyUI>> pending;
        pending.swap(m_asyncNotify);
        for (auto& msg : pending) SendNotify(*msg, false);
        return true;
    }
    case WM_SIZE:
        if (m_pRoot) {
            // Only marks the layout stale; the next EnsureLayout, from a mouse message or from
            // Paint, sizes the root to the new client size.
            m_bUpdateNeeded = true;
            m_pRoot->NeedUpdate();
            Invalidate();
        }
        return false;
    case WM_TIMER: {
        // The tool-tip id 0x0FFF lies below the native ids that SetTimer hands out, which start at
        // 0x1000 and count up.
        if (wParam == kToolTipTimer) {
            ShowToolTip();
            return true;
        }
        // Maps the native id back to the owning control; the event carries the control's own timer
        // id in wParam.
        for (const TimerInfo& t : m_timers) {
            if (t.nativeId == wParam) {
                TEventUI event = MakeEvent(UIEVENT_TIMER, t.control, t.id, 0);
                DispatchToControl(t.control, event);
                return true;
            }
        }
        return false;
    }
    case WM_MOUSEMOVE: {
        EnsureLayout();
        m_ptLastMousePos = mousePoint();
        CControlUI* hit = FindControl(m_ptLastMousePos);
        // A hit that belongs to another manager is treated as empty space.
        if (hit && hit->GetManager() != this) hit = nullptr;
        if (hit != m_pEventHover) {
            if (CControlUI* old = m_pEventHover) {
                // Cleared before the leave event, so a handler that calls GetHover already sees no
                // hover.
                m_pEventHover = nullptr;
                TEventUI leave = MakeEvent(UIEVENT_MOUSELEAVE, old, wParam, lParam);
                DispatchToControl(old, leave);
            }
            m_pEventHover = hit;
            if (hit) {
                TEventUI enter = MakeEvent(UIEVENT_MOUSEENTER, hit, wParam, lParam);
                DispatchToControl(hit, enter);
            }
            HoverChanged();
        }
        // While a button is held, the pressed control receives every move, even outside its
        // bounds, so a drag keeps tracking.
        CControlUI* target = m_pEventClick ? m_pEventClick : hit;
        if (target) {
            TEventUI move = MakeEvent(UIEVENT_MOUSEMOVE, target, wParam, lParam);
            move.wKeyState = keyState();
            DispatchToControl(target, move);
        }
        return false;
    }
    case WM_MOUSELEAVE:
        HideToolTip();
        if (CControlUI* old = m_pEventHover) {
            m_pEventHover = nullptr;
            TEventUI leave = MakeEvent(UIEVENT_MOUSELEAVE, old, wParam, lParam);
            DispatchToControl(old, leave);
        }
        return false;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        EnsureLayout();
        // A click hides the focus ring that navigation keys turned on.
        ShowFocusCues(false);
        HideToolTip();
        m_ptLastMousePos = mousePoint();
        CControlUI* hit = FindControl(m_ptLastMousePos);
        if (!hit || hit->GetManager() != this) return false;
        // The pressed control takes the focus and the capture, and WM_LBUTTONUP sends BUTTONUP to
        // it even when the button is released elsewhere.
        m_pEventClick = hit;
        hit->SetFocus();
        SetCapture();
        TEventUI event = MakeEvent(uMsg == WM_LBUTTONDOWN ? UIEVENT_BUTTONDOWN : UIEVENT_DBLCLICK, hit, wParam, lParam);
        event.wKeyState = keyState();
        DispatchToControl(hit, event);
        return false;
    }
    case WM_LBUTTONUP: {
        m_ptLastMousePos = mousePoint();
        ReleaseCapture();
        // Cleared before dispatch; when the press landed on no control of this window, nothing is
        // sent.
        CControlUI* target = m_pEventClick;
        m_pEventClick = nullptr;
        if (!target) return false;
        TEventUI event = MakeEvent(UIEVENT_BUTTONUP, target, wParam, lParam);
        event.wKeyState = keyState();
        DispatchToControl(target, event);
        return false;
    }
    case WM_RBUTTONDOWN: {
        EnsureLayout();
        m_ptLastMousePos = mousePoint();
        CControlUI* hit = FindControl(m_ptLastMousePos);
        if (!hit || hit->GetManager() != this) return false;
        hit->SetFocus();
        TEventUI event = MakeEvent(UIEVENT_RBUTTONDOWN, hit, wParam, lParam);
        event.wKeyState = keyState();
        DispatchToControl(hit, event);
        return false;
    }
    case WM_RBUTTONUP:
    case WM_CONTEXTMENU: {
        EnsureLayout();
        // WM_CONTEXTMENU reuses the last stored point, and the event's lParam packs that point.
        if (uMsg == WM_RBUTTONUP) m_ptLastMousePos = mousePoint();
        CControlUI* hit = FindControl(m_ptLastMousePos);
        if (!hit || hit->GetManager() != this) return false;
        TEventUI event = MakeEvent(UIEVENT_CONTEXTMENU, hit, 0, MakeLParam(m_ptLastMousePos.x, m_ptLastMousePos.y));
        DispatchToControl(hit, event);
        return false;
    }
    case WM_MOUSEWHEEL: {
        EnsureLayout();
        POINT pt = mousePoint();
        CControlUI* hit = FindControl(pt);
        if (!hit || hit->GetManager() != this) return false;
        // The stored point changes only when a control of this window lies under the wheel.
        m_ptLastMousePos = pt;
        TEventUI event = MakeEvent(UIEVENT_SCROLLWHEEL, hit, wParam, lParam);
        event.wKeyState = keyState();
        DispatchToControl(hit, event);
        return true;
    }
    case WM_CHAR:
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_IME_COMPOSITION: {
        // Tab without Ctrl or Alt is consumed here, so the focused control never sees it; with
        // Shift, the focus moves backwards.
        if (uMsg == WM_KEYDOWN && wParam == static_cast<WPARAM>(VK_TAB) && !(lParam & (KEYMOD_CONTROL | KEYMOD_ALT))) {
            MoveFocus(!(lParam & KEYMOD_SHIFT));
            return true;
        }
        if (uMsg == WM_KEYDOWN && IsNavigationKey(wParam)) ShowFocusCues(true);
        CControlUI* target = m_pFocus;
        if (!target) return false;
        int type = uMsg == WM_CHAR ? UIEVENT_CHAR : uMsg == WM_KEYDOWN ? UIEVENT_KEYDOWN
                 : uMsg == WM_KEYUP ? UIEVENT_KEYUP : UIEVENT_IME;
        TEventUI event = MakeEvent(type, target, wParam, lParam);
        event.chKey = static_cast<uint32_t>(wParam);
        // Only key down and key up get a key state, which is taken from the modifier bits in
        // lParam.
        if (uMsg == WM_KEYDOWN || uMsg == WM_KEYUP) event.wKeyState = KeyStateFromLParam(lParam);
        // For IME composition, a nonzero lParam points to the composed std::string, which is
        // copied into the event.
        if (uMsg == WM_IME_COMPOSITION && lParam) event.text = *reinterpret_cast<const std::string*>(lParam);
        DispatchToControl(target, event);
        return false;
    }
    case WM_KILLFOCUS:
        // Losing focus ends any press: the capture is released, and the next WM_LBUTTONUP finds no
        // pressed control.
        ReleaseCapture();
        m_pEventClick = nullptr;
        return false;
    default:
        return false;
    }
}

// Every change of hover restarts the wait. The old tip or timer goes, and a new timer starts only
// for a hovered control with a nonempty tip; m_bToolTipTimer records whether the native timer was
// set.
void CPaintManagerUI::HoverChanged() {
    HideToolTip();
    if (m_pEventHover && !m_pEventHover->GetToolTip().empty() && m_hWnd) {
        // One wait per control entered; nothing runs while the mouse rests.
        m_bToolTipTimer = ::DuiLib::SetTimer(m_hWnd, kToolTipTimer, kToolTipDelayMs) != 0;
    }
}

// The timer is killed first so that it fires only once. Nothing shows if the hover has moved off
// the control or its tip has emptied in the meantime.
void CPaintManagerUI::ShowToolTip() {
    if (m_bToolTipTimer) ::DuiLib::KillTimer(m_hWnd, kToolTipTimer);
    m_bToolTipTimer = false;
    if (!m_pEventHover || m_pEventHover->GetToolTip().empty() || !m_pWindow || !m_pWindow->GetHostWindow()) return;
    // Below the pointer, where the pointer does not hide it.
    POINT at{m_ptLastMousePos.x, m_ptLastMousePos.y + kToolTipBelowPointer};
    m_pWindow->GetHostWindow()->ShowToolTip(m_pEventHover->GetToolTip(), at);
    m_bToolTipShown = true;
}

// Sending empty text to the host window clears the tip; both flags are reset, so a second call
// does nothing.
void CPaintManagerUI::HideToolTip() {
    if (m_bToolTipTimer && m_hWnd) ::DuiLib::KillTimer(m_hWnd, kToolTipTimer);
    m_bToolTipTimer = false;
    if (m_bToolTipShown && m_pWindow && m_pWindow->GetHostWindow()) m_pWindow->GetHostWindow()->ShowToolTip("", {});
    m_bToolTipShown = false;
}

}  // namespace DuiLib
