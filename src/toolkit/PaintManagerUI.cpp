/*
 * Keeps the per-window state of the control toolkit. A process-wide list maps native windows to
 * their managers. Each manager owns the root control tree, a name index, focus and capture,
 * control timers mapped to native ids, notification receivers, message filters, and caches of
 * fonts, styles, images and image descriptions. Controls enter through AttachDialog and
 * InitControls, which register their names; ReapObjects strips a subtree from names, pointers,
 * timers, queued notifications and option groups, and ReleaseControl deletes it later if an event
 * or notification is still being delivered. Layout is lazy: changes mark it stale, and
 * EnsureLayout positions the root before hit tests and painting.
 */
#include "toolkit/PaintManagerUI.h"

#include <algorithm>
#include <mutex>

#include "toolkit/ContainerUI.h"
#include "toolkit/SkinPackage.h"
#include "toolkit/WindowWnd.h"

namespace DuiLib {

namespace {

// Guards g_managers across Init, FromWindow and the destructor.
std::mutex g_managersMutex;
// Holds each manager from its Init until its destructor; FromWindow searches it linearly.
std::vector<CPaintManagerUI*> g_managers;

template <typename T>
bool AddUnique(std::vector<T*>& list, T* item) {
    // Null and duplicate items are refused with false, so the Add methods report whether anything
    // was added.
    if (!item || std::find(list.begin(), list.end(), item) != list.end()) return false;
    list.push_back(item);
    return true;
}

template <typename T>
bool RemoveItem(std::vector<T*>& list, T* item) {
    // Removes the first occurrence only, and returns false when the item is absent.
    auto it = std::find(list.begin(), list.end(), item);
    if (it == list.end()) return false;
    list.erase(it);
    return true;
}

// Walks up through the parents. A control counts as part of its own subtree, so IsInSubtree(x, x)
// is true, and a null control gives false.
bool IsInSubtree(CControlUI* control, CControlUI* root) {
    for (CControlUI* c = control; c; c = c->GetParent()) {
        if (c == root) return true;
    }
    return false;
}

// Keeps a manager's delivery depth raised while an event or notification is delivered.
class DeliveryScope {
public:
    // Raises the depth on entry and lowers it on exit, even when delivery returns early; onLeave
    // runs only when the outermost scope ends.
    DeliveryScope(int& depth, std::function<void()> onLeave) : depth_(depth), onLeave_(std::move(onLeave)) { ++depth_; }
    ~DeliveryScope() {
        if (--depth_ == 0) onLeave_();
    }

private:
    int& depth_;
    std::function<void()> onLeave_;
};

}  // namespace

bool PreTranslateMessage(const MSG* msg) { return CPaintManagerUI::TranslateMessage(msg); }

CPaintManagerUI::CPaintManagerUI() {
    // Used until AddFont is called with isDefault, and for every id that has no registered font.
    m_defaultFont.name = "DejaVu Sans";
    m_defaultFont.size = 12;
}

// The manager leaves the global list first, so FromWindow stops returning it; then its native
// timers are killed, the tree is deleted, and the controls still waiting for delayed cleanup are
// deleted.
CPaintManagerUI::~CPaintManagerUI() {
    {
        std::lock_guard lock(g_managersMutex);
        RemoveItem(g_managers, this);
    }
    for (auto& t : m_timers) {
        if (m_hWnd) ::DuiLib::KillTimer(m_hWnd, t.nativeId);
    }
    m_timers.clear();
    // m_pRoot is cleared before the delete, so code that runs while the tree is destroyed finds no
    // root.
    CControlUI* root = m_pRoot;
    m_pRoot = nullptr;
    delete root;
    m_nDeliveryDepth = 0;
    for (CControlUI* c : m_delayedCleanup) delete c;
    m_delayedCleanup.clear();
}

// A second Init only replaces the handles, and AddUnique keeps the manager listed once.
void CPaintManagerUI::Init(HWND hwnd, CWindowWnd* window) {
    m_hWnd = hwnd;
    m_pWindow = window;
    std::lock_guard lock(g_managersMutex);
    AddUnique(g_managers, this);
}

CPaintManagerUI* CPaintManagerUI::FromWindow(HWND hwnd) {
    std::lock_guard lock(g_managersMutex);
    for (CPaintManagerUI* pm : g_managers) {
        if (pm->m_hWnd == hwnd) return pm;
    }
    return nullptr;
}

// The size is always stored, but the live window is resized only when it exists, keeping its
// top-left corner: a rect of (10,20,…) with 300x200 becomes (10,20,310,220).
void CPaintManagerUI::SetInitSize(int cx, int cy) {
    m_szInitWindowSize = {cx, cy};
    if (m_pWindow && m_pWindow->GetHWND()) {
        RECT rc = m_pWindow->GetWindowRect();
        m_pWindow->SetWindowRect({rc.left, rc.top, rc.left + cx, rc.top + cy});
    }
}

void CPaintManagerUI::SetRoundCorner(int cx, int cy) {
    m_szRoundCorner = {cx, cy};
    if (m_pWindow && m_pWindow->GetHostWindow()) m_pWindow->GetHostWindow()->SetRoundCorners(m_szRoundCorner);
}

void CPaintManagerUI::SetWindowBorderColor(ARGB color) {
    m_dwWindowBorder = color;
    if (m_pWindow && m_pWindow->GetHostWindow()) m_pWindow->GetHostWindow()->SetBorderColor(color);
}

// Without a window, this returns the stored initial size; otherwise it returns the width and
// height of the window rectangle.
SIZE CPaintManagerUI::GetClientSize() const {
    if (!m_pWindow) return m_szInitWindowSize;
    RECT rc = m_pWindow->GetWindowRect();
    return {rc.Width(), rc.Height()};
}

// Clearing the focus first gives the old focused control its kill-focus event before the old tree
// is reaped and deleted; the new root marks the layout stale.
bool CPaintManagerUI::AttachDialog(CControlUI* root) {
    if (!root) return false;
    SetFocus(nullptr);
    m_pEventKey = m_pEventHover = m_pEventClick = nullptr;
    if (m_pRoot) {
        ReapObjects(m_pRoot);
        delete m_pRoot;
    }
    m_pRoot = root;
    m_bUpdateNeeded = true;
    return InitControls(root);
}

bool CPaintManagerUI::InitControls(CControlUI* control, CControlUI* parent) {
    if (!control) return false;
    // When no parent is given, the control keeps its current parent.
    control->SetManager(this, parent ? parent : control->GetParent(), true);
    // Register every name of the subtree.
    control->FindControl(
        [this](CControlUI* c) {
            // The multimap keeps every control of a duplicate name; the lambda returns false so
            // that the search visits the whole subtree.
            if (!c->GetName().empty()) m_names.emplace(c->GetName(), c);
            return false;
        },
        UIFIND_ALL);
    accessibility::Notify(control, AccessibleChange::Created);
    return true;
}

// Removes only this control's entry under the old name, leaving other controls of that name in
// place, then adds the new name unless it is empty.
void CPaintManagerUI::NameChanged(CControlUI* control, const std::string& oldName) {
    auto range = m_names.equal_range(oldName);
    for (auto it = range.first; it != range.second; ++it) {
        if (it->second == control) {
            m_names.erase(it);
            break;
        }
    }
    if (!control->GetName().empty()) m_names.emplace(control->GetName(), control);
}

// Clears the focus, key, hover and press pointers into the subtree, and drops its names, its
// timers (killed natively), its queued async notifications and its option-group memberships, so
// this manager keeps no pointer to controls about to be deleted.
void CPaintManagerUI::ReapObjects(CControlUI* control) {
    if (!control) return;
    if (m_pFocus && IsInSubtree(m_pFocus, control)) m_pFocus = nullptr;
    if (m_pEventKey && IsInSubtree(m_pEventKey, control)) m_pEventKey = nullptr;
    if (m_pEventHover && IsInSubtree(m_pEventHover, control)) m_pEventHover = nullptr;
    if (m_pEventClick && IsInSubtree(m_pEventClick, control)) m_pEventClick = nullptr;
    std::erase_if(m_names, [control](const auto& entry) { return IsInSubtree(entry.second, control); });
    for (auto it = m_timers.begin(); it != m_timers.end();) {
        if (IsInSubtree(it->control, control)) {
            if (m_hWnd) ::DuiLib::KillTimer(m_hWnd, it->nativeId);
            it = m_timers.erase(it);
        } else {
            ++it;
        }
    }
    std::erase_if(m_asyncNotify, [control](const auto& n) { return IsInSubtree(n->pSender, control); });
    for (auto& [group, members] : m_optionGroups) {
        std::erase_if(members, [control](CControlUI* c) { return IsInSubtree(c, control); });
    }
}

void CPaintManagerUI::ReleaseControl(CControlUI* control) {
    if (!control) return;
    ReapObjects(control);
    // While an event or notification is being delivered, the delete waits until the outermost
    // delivery ends.
    if (m_nDeliveryDepth > 0) {
        m_delayedCleanup.push_back(control);
    } else {
        delete control;
    }
}

void CPaintManagerUI::FlushDelayedCleanup() {
    // The list is swapped out first, so controls released while these deletes run go into a fresh
    // list rather than the one being walked.
    std::vector<CControlUI*> pending;
    pending.swap(m_delayedCleanup);
    for (CControlUI* c : pending) delete c;
}

CControlUI* CPaintManagerUI::FindControl(const std::string& name) const {
    // When a name is shared, find returns one of the controls that bear it.
    auto it = m_names.find(name);
    return it == m_names.end() ? nullptr : it->second;
}

CControlUI* CPaintManagerUI::FindControl(POINT pt) const {
    if (!m_pRoot) return nullptr;
    // The predicate accepts any control whose position rectangle contains pt; the flags are passed
    // unchanged to the root's search.
    return m_pRoot->FindControl([pt](CControlUI* c) { return c->GetPos().Contains(pt); },
                                UIFIND_VISIBLE | UIFIND_HITTEST | UIFIND_TOP_FIRST);
}

CControlUI* CPaintManagerUI::FindSubControlByName(CControlUI* parent, const std::string& name) const {
    if (!parent) return nullptr;
    return parent->FindControl([&name](CControlUI* c) { return c->GetName() == name; }, UIFIND_ALL);
}

void CPaintManagerUI::SetFocus(CControlUI* control) {
    // Setting the current focus again raises no events and no notifications.
    if (control == m_pFocus) return;
    if (m_pFocus) {
        CControlUI* old = m_pFocus;
        // Cleared before the kill-focus event, so GetFocus returns null inside its handlers.
        m_pFocus = nullptr;
        TEventUI event = MakeEvent(UIEVENT_KILLFOCUS, old, 0, 0);
        DispatchToControl(old, event);
        SendNotify(old, DUI_MSGTYPE_KILLFOCUS);
    }
    // A control of another manager, or a hidden or disabled one, leaves the focus empty, because
    // the old focus is already gone; SetFocus(nullptr) just removes the focus.
    if (control && control->GetManager() == this && control->IsVisible() && control->IsEnabled()) {
        m_pFocus = control;
        TEventUI event = MakeEvent(UIEVENT_SETFOCUS, control, 0, 0);
        DispatchToControl(control, event);
        SendNotify(control, DUI_MSGTYPE_SETFOCUS);
        accessibility::Notify(control, AccessibleChange::Focus);
    }
}

// A plain assignment: no events, no notifications, no accessibility update and no visibility
// check.
void CPaintManagerUI::SetFocusNeeded(CControlUI* control) { m_pFocus = control; }

void CPaintManagerUI::SetCapture() {
    m_bMouseCapture = true;
    if (m_pWindow && m_pWindow->GetHostWindow()) m_pWindow->GetHostWindow()->SetCapture(true);
}

void CPaintManagerUI::ReleaseCapture() {
    m_bMouseCapture = false;
    if (m_pWindow && m_pWindow->GetHostWindow()) m_pWindow->GetHostWindow()->SetCapture(false);
}

// Returns false for a null control, a missing window, a (control, id) pair that is already
// running, or a failed native call; a native id is used up even when the native call fails.
bool CPaintManagerUI::SetTimer(CControlUI* control, UINT_PTR id, UINT elapseMs) {
    if (!control || !m_hWnd) return false;
    if (HasTimer(control, id)) return false;
    UINT_PTR nativeId = m_nextTimerId++;
    if (!::DuiLib::SetTimer(m_hWnd, nativeId, elapseMs)) return false;
    m_timers.push_back({control, id, nativeId});
    return true;
}

bool CPaintManagerUI::HasTimer(CControlUI* control, UINT_PTR id) const {
    return std::any_of(m_timers.begin(), m_timers.end(),
                       [&](const TimerInfo& t) { return t.control == control && t.id == id; });
}

// Removes only the timer that matches both control and id; returns false when no such timer
// exists.
bool CPaintManagerUI::KillTimer(CControlUI* control, UINT_PTR id) {
    for (auto it = m_timers.begin(); it != m_timers.end(); ++it) {
        if (it->control == control && it->id == id) {
            ::DuiLib::KillTimer(m_hWnd, it->nativeId);
            m_timers.erase(it);
            return true;
        }
    }
    return false;
}

// Removes every timer of the control, whatever its id.
void CPaintManagerUI::KillTimer(CControlUI* control) {
    for (auto it = m_timers.begin(); it != m_timers.end();) {
        if (it->control == control) {
            ::DuiLib::KillTimer(m_hWnd, it->nativeId);
            it = m_timers.erase(it);
        } else {
            ++it;
        }
    }
}

void CPaintManagerUI::SendNotify(CControlUI* sender, const std::string& type, WPARAM wParam, LPARAM lParam,
                                 bool async) {
    TNotifyUI msg;
    msg.pSender = sender;
    msg.sType = type;
    msg.wParam = wParam;
    msg.lParam = lParam;
    SendNotify(msg, async);
}

void CPaintManagerUI::SendNotify(TNotifyUI& msg, bool async) {
    // The mouse point and timestamp are stamped when the notification is sent, so an async
    // notification keeps the values from the time it was queued.
    msg.ptMouse = m_ptLastMousePos;
    msg.dwTimestamp = TickCountMs();
    if (async) {
        // The heap copy waits for WM_DUI_ASYNCNOTIFY, and ReapObjects drops it if its sender
        // leaves the tree first.
        m_asyncNotify.push_back(std::make_unique<TNotifyUI>(msg));
        if (m_hWnd) PostMessage(m_hWnd, WM_DUI_ASYNCNOTIFY);
        return;
    }
    // The scope keeps ReleaseControl deferring for the whole delivery, and it flushes the cleanup
    // list when the outermost delivery exits.
    DeliveryScope scope(m_nDeliveryDepth, [this] { FlushDelayedCleanup(); });
    if (msg.pSender) {
        // The sender's own handlers first; one returning false stops the delivery there.
        if (!msg.pSender->OnNotify(msg)) return;
    }
    // Runs over a copy; each notifier is checked against the live list, so one removed during
    // delivery is skipped, and one added during delivery is not called this time.
    std::vector<INotifyUI*> notifiers = m_notifiers;
    for (INotifyUI* notifier : notifiers) {
        if (std::find(m_notifiers.begin(), m_notifiers.end(), notifier) != m_notifiers.end()) notifier->Notify(msg);
    }
}

bool CPaintManagerUI::AddNotifier(INotifyUI* notifier) { return AddUnique(m_notifiers, notifier); }
bool CPaintManagerUI::RemoveNotifier(INotifyUI* notifier) { return RemoveItem(m_notifiers, notifier); }
bool CPaintManagerUI::AddPreMessageFilter(IMessageFilterUI* filter) { return AddUnique(m_preFilters, filter); }
bool CPaintManagerUI::RemovePreMessageFilter(IMessageFilterUI* filter) { return RemoveItem(m_preFilters, filter); }
bool CPaintManagerUI::AddMessageFilter(IMessageFilterUI* filter) { return AddUnique(m_filters, filter); }
bool CPaintManagerUI::RemoveMessageFilter(IMessageFilterUI* filter) { return RemoveItem(m_filters, filter); }

bool CPaintManagerUI::TranslateMessage(const MSG* msg) {
    if (!msg->hwnd) return false;
    CPaintManagerUI* pm = FromWindow(msg->hwnd);
    if (!pm) return false;
    LRESULT lRes = 0;
    // Only the handled flag is returned; lRes is not used.
    return pm->PreMessageHandler(msg->message, msg->wParam, msg->lParam, lRes);
}

bool CPaintManagerUI::PreMessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes) {
    std::vector<IMessageFilterUI*> filters = m_preFilters;
    for (IMessageFilterUI* filter : filters) {
        bool handled = false;
        LRESULT r = filter->MessageHandler(uMsg, wParam, lParam, handled);
        if (handled) {
            lRes = r;
            return true;
        }
    }
    return false;
}

bool CPaintManagerUI::AddOptionGroup(const std::string& group, CControlUI* control) {
    // operator[] creates the group when it is first used.
    return AddUnique(m_optionGroups[group], control);
}

const std::vector<CControlUI*>* CPaintManagerUI::GetOptionGroup(const std::string& group) const {
    auto it = m_optionGroups.find(group);
    return it == m_optionGroups.end() ? nullptr : &it->second;
}

void CPaintManagerUI::RemoveOptionGroup(const std::string& group, CControlUI* control) {
    auto it = m_optionGroups.find(group);
    if (it == m_optionGroups.end()) return;
    RemoveItem(it->second, control);
    // An emptied group is erased, so GetOptionGroup returns null for it afterwards.
    if (it->second.empty()) m_optionGroups.erase(it);
}

void CPaintManagerUI::AddFont(int id, const TFontInfo& font, bool isDefault) {
    // Registering the same id again replaces the earlier font.
    m_fonts[id] = font;
    if (isDefault) m_defaultFont = font;
}

const TFontInfo& CPaintManagerUI::GetFont(int id) const {
    auto it = m_fonts.find(id);
    return it == m_fonts.end() ? m_defaultFont : it->second;
}

SIZE CPaintManagerUI::MeasureText(std::string_view text, int fontId) const {
    IHost* host = GetHost();
    // Without a host, text measures as zero size.
    return host ? host->MeasureText(text, GetFont(fontId)) : SIZE{};
}

void CPaintManagerUI::AddDefaultAttributeList(const std::string& controlName, const std::string& attributes) {
    m_defaultAttributes[controlName] = attributes;
}

const std::string* CPaintManagerUI::GetDefaultAttributeList(const std::string& controlName) const {
    auto it = m_defaultAttributes.find(controlName);
    return it == m_defaultAttributes.end() ? nullptr : &it->second;
}

void CPaintManagerUI::AddStyle(const std::string& name, const std::string& attributes) { m_styles[name] = attributes; }

const std::string* CPaintManagerUI::GetStyle(const std::string& name) const {
    auto it = m_styles.find(name);
    return it == m_styles.end() ? nullptr : &it->second;
}

std::shared_ptr<IHostImage> CPaintManagerUI::GetImage(const std::string& file) {
    auto it = m_images.find(file);
    if (it != m_images.end()) return it->second;
    std::shared_ptr<IHostImage> image;
    IHost* host = GetHost();
    if (host) {
        // On a screen with two or more pixels to the point the drawing made for it, when the
        // skin has one: a picture of the usual size would be blown up and blurred.
        if (host->DpiScale() > 1.0) {
            size_t dot = file.rfind('.');
            size_t slash = file.find_last_of("/\\");
            if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
                std::string sharp = file.substr(0, dot) + "@2x" + file.substr(dot);
                if (auto bytes = CResourceManager::LoadFile(sharp)) image = host->DecodeScaledImage(*bytes, 2);
            }
        }
        // Falls back to the plain file when there is no sharp variant or it failed to load.
        if (!image) {
            if (auto bytes = CResourceManager::LoadFile(file)) image = host->DecodeImage(*bytes);
        }
    }
    // A missing image is remembered too, so that painting does not read the disk each frame.
    m_images[file] = image;
    return image;
}

void CPaintManagerUI::AddImage(const std::string& name, std::shared_ptr<IHostImage> image) {
    m_images[name] = std::move(image);
}

// Each distinct string is parsed once; a failed parse stores an empty description, so later calls
// return null without parsing again.
const TImageDesc* CPaintManagerUI::GetImageDesc(const std::string& desc) {
    auto it = m_imageDescs.find(desc);
    if (it != m_imageDescs.end()) return it->second.IsEmpty() ? nullptr : &it->second;
    std::string error;
    auto parsed = ParseImageDesc(desc, &error);
    auto& slot = m_imageDescs[desc];
    if (parsed) slot = *parsed;
    return slot.IsEmpty() ? nullptr : &slot;
}

void CPaintManagerUI::Invalidate() {
    // Invalidates the whole client area, from (0,0) to the client size.
    SIZE sz = GetClientSize();
    Invalidate(RECT{0, 0, sz.cx, sz.cy});
}

void CPaintManagerUI::Invalidate(const RECT& rc) {
    if (m_pWindow && m_pWindow->GetHostWindow()) m_pWindow->GetHostWindow()->Invalidate(rc);
}

void CPaintManagerUI::EnsureLayout() {
    if (!m_pRoot) return;
    // Lays out only when the manager or the root reports a stale layout; the root then fills the
    // client rectangle from (0,0).
    if (!m_bUpdateNeeded && !m_pRoot->IsUpdateNeeded()) return;
    m_bUpdateNeeded = false;
    SIZE sz = GetClientSize();
    m_pRoot->SetPos(RECT{0, 0, sz.cx, sz.cy}, false);
}

void CPaintManagerUI::Paint(IRenderContext& ctx, const RECT& dirty) {
    // Nothing is drawn before WINDOWINIT has been sent, and the focus ring is drawn last, over the
    // controls.
    if (!m_pRoot || !m_bWindowInitSent) return;
    EnsureLayout();
    m_pRoot->DoPaint(ctx, dirty);
    PaintFocusRing(ctx);
}

}  // namespace DuiLib
