/*
 * Implements the main window: it finds its own named controls, binds its own handlers, then lets
 * each added page bind through BindControl, AddHook, AddWindowNotify, AddMenuHook and
 * AddPathHandler, and later runs those registrations at the matching moment. Init must run first;
 * the window-init notification then sets the texts, shows the DVD burner page, runs the fill hooks
 * and only then marks the window ready for paths. Paths from outside collect in m_pendingPaths and
 * are opened from a posted task, retried on a timer on the root while another window of the
 * program is open over this one. Device changes arm timers on "DiskList", whose expiry runs the
 * FillDiskList hook.
 */
#include "shell/CMainWnd.h"

#include <utility>

#include "controls/CDiskListUI.h"
#include "controls/CFileTreeUI.h"
#include "shell/CMenuWindow.h"
#include "shell/CMessageBox.h"
#include "shell/FilePickers.h"
#include "shell/MainWndMessages.h"
#include "shell/ShellLanguage.h"

namespace orvalis::shell {

using namespace DuiLib;

namespace {

// The page texts that come from "Messages": control, key.
constexpr std::pair<const char*, const char*> kPageTexts[] = {
    {"OptCreator", "CDBurn"},
    {"OptBurner", "DVDBurn"},
    {"OptConvert", "DVD2Video"},
    {"LblRevereREZTitle", "CreateCD"},
    {"LblBurnISOTitle", "CreateDVD"},
    {"OptDVDT1", "OptDVDT1"},
    {"OptDVDT2", "OptDVDT2"},
    {"OptDVDT3", "OptDVDT3"},
    {"LblVolumLabel", "LblVolumLabel"},
    {"OptCloseMedia", "OptCloseMedia"},
    {"OptEject", "OptEject"},
    {"OptVerify", "OptVerify"},
    {"LblDevice", "LblDevice"},
    {"LblMediaType", "LblMediaType"},
    {"BtnAddFile", "AddFile"},
    {"BtnRemoveFile", "RemoveFile"},
    {"BtnRemoveAll", "RemoveAll"},
    {"BtnCreateFileISO", "BurnCDBtn"},
    {"BtnBurnISO", "BurnDVDBtn"},
    {"BtnLoadISO", "LoadISO"},
    {"BtnLoadFolder", "LoadDVD"},
    {"TgtDevice", "SaveVideo"},
    {"BtnExtractISO", "ConvertBtn"},
    {"LblConvertTitle", "ConvertDes"},
};

constexpr const char* kLogoImage = "file='logo-head.png' dest='0,4,72,76'";

// Tolerates null because any of the window's controls is null when the layout lacks it.
void Show(CControlUI* control, bool visible) {
    if (control) control->SetVisible(visible);
}

// Gives an empty string when the section is not yet set (before the window-init notification) or
// lacks the key, so a missing text blanks the control instead of failing.
std::string TextOf(const localization::LanguageSection* section, const std::string& key) {
    if (!section) return {};
    auto it = section->find(key);
    return it == section->end() ? std::string() : it->second;
}

// The lead text of a box, then the paths it is about, a few of them by name.
std::string NamingText(const std::string& lead, const std::vector<std::string>& paths) {
    std::string text = lead;
    // With kNotOpenedNamesShown at 5, seven paths give the lead, five lines with one path each,
    // and a last line holding only an ellipsis; exactly five paths give no ellipsis.
    for (size_t i = 0; i < paths.size() && i < kNotOpenedNamesShown; ++i) text += "\n" + paths[i];
    if (paths.size() > kNotOpenedNamesShown) text += "\n\u2026";
    return text;
}

}  // namespace

CMainWnd::CMainWnd() = default;

CMainWnd::~CMainWnd() = default;

std::string CMainWnd::GetSkinFile() {
    return GuardWindowCall("CMainWnd::GetSkinFile", [] { return std::string("xml/skin.xml"); });
}

void CMainWnd::AddPageHandler(std::unique_ptr<IPageHandler> handler) {
    // A null handler is dropped; the order kept here is the order in which Init lets pages bind.
    if (handler) m_pages.push_back(std::move(handler));
}

CControlUI* CMainWnd::CreateControl(const std::string& tag) {
    // Only the layout's two custom tags are made here; every other tag gives null.
    if (tag == "FileTree") return new controls::CFileTreeUI;
    if (tag == "DiskList") return new controls::CDiskListUI;
    return nullptr;
}

void CMainWnd::FindControls() {
    // The typed lookup gives null for a control of another class; unlike FindPageControl, neither
    // lookup records a miss in m_missingControls.
    auto find = [this](const char* name) { return m_pm.FindControl(name); };
    auto option = [this](const char* name) { return m_pm.Find<COptionUI>(name); };
    Controls& c = m_ctl;
    c.LblLogo = find("LblLogo");
    c.maxbtn = find("maxbtn");
    c.restorebtn = find("restorebtn");
    c.OptReport = option("OptReport");
    c.BtnHelp = find("BtnHelp");
    c.OptBurner = option("OptBurner");
    c.OptConvert = option("OptConvert");
    c.OptCreator = option("OptCreator");
    c.OptByteBackup = option("OptByteBackup");
    c.TabPage = m_pm.Find<CTabLayoutUI>("TabPage");
    c.PageShare = find("PageShare");
    c.PageAD = find("PageAD");
    c.DiskList = find("DiskList");
    c.Version = find("Version");
}

void CMainWnd::Init() {
    GuardWindowCall("CMainWnd::Init", [this] {
        // Paired with ForgetUiThreadWindow in OnFinalMessage.
        SetUiThreadWindow(GetHWND());
        FindControls();
        BindOwnHandlers();
        // The window's own handlers are bound before any page binds, and pages bind in the order
        // AddPageHandler received them.
        for (auto& page : m_pages) page->Bind(*this);
    });
}

bool CMainWnd::BindControl(const std::string& controlName, const std::string& type, NotifyHandler handler) {
    CControlUI* control = m_pm.FindControl(controlName);
    // Only a missing control is recorded; an existing control with a null handler returns false
    // without being recorded.
    if (!control) m_missingControls.push_back(controlName);
    if (!control || !handler) return false;
    // Each handler looks only at its own type; the notification always goes on to the window.
    control->OnNotify += [type, handler = std::move(handler)](TNotifyUI& msg) {
        // The handler's bool result is ignored here.
        if (msg.sType == type) handler(msg);
        return true;
    };
    return true;
}

void CMainWnd::AddWindowNotify(const std::string& type, NotifyHandler handler) {
    // A multimap keeps equal keys in insertion order, so several handlers of one type run in the
    // order they were added.
    if (handler) m_windowNotify.emplace(type, std::move(handler));
}

void CMainWnd::AddHook(MainWndHook hook, HookHandler handler) {
    if (handler) m_hooks.emplace(hook, std::move(handler));
}

void CMainWnd::RunHook(MainWndHook hook, int argument) {
    auto [first, last] = m_hooks.equal_range(hook);
    std::vector<HookHandler> handlers;
    // The handlers are copied before any runs: a handler that adds a hook of the same kind would
    // otherwise be inserted inside the range being walked and run in this same pass.
    for (auto it = first; it != last; ++it) handlers.push_back(it->second);
    for (HookHandler& handler : handlers) handler(argument);
}

void CMainWnd::AddMenuHook(const std::string& layout, MenuHandler handler) {
    if (handler) m_menuHooks.emplace(layout, std::move(handler));
}

bool CMainWnd::ClickControl(const std::string& controlName, WPARAM wParam, LPARAM lParam) {
    CControlUI* control = m_pm.FindControl(controlName);
    if (!control) return false;
    // Used by the private WM_CLICK_* messages so that a menu item does exactly what the page's
    // button does.
    m_pm.SendNotify(control, DUI_MSGTYPE_CLICK, wParam, lParam);
    return true;
}

void CMainWnd::BindOwnHandlers() {
    BindControl("DiskList", DUI_MSGTYPE_TIMER, [this](TNotifyUI& msg) { return OnDiskListTimer(msg); });
    BindControl("OptReport", DUI_MSGTYPE_SELECTCHANGED, [this](TNotifyUI& msg) { return OnReportSelected(msg); });
    BindControl("BtnHelp", DUI_MSGTYPE_CLICK, [this](TNotifyUI& msg) { return OnHelpClicked(msg); });
}

void CMainWnd::Notify(TNotifyUI& msg) {
    // The sender check matters because kOpenPathsTimerId and kRemovalTimerId are both 1; only the
    // root's timer means the open-paths retry.
    if (msg.sType == DUI_MSGTYPE_TIMER && msg.pSender && msg.pSender == m_pm.GetRoot() &&
        msg.wParam == kOpenPathsTimerId) {
        OpenPendingPaths();
    } else if (msg.sType == DUI_MSGTYPE_WINDOWINIT) {
        OnWindowInit();
    } else if (msg.sType == DUI_MSGTYPE_SELECTCHANGED) {
        // The report option is an OptionUI too, but OnSelectChanged ignores its name; its own
        // bound handler shows the report tab.
        if (msg.pSender && msg.pSender->GetClass() == "OptionUI") OnSelectChanged(msg);
    } else if (msg.sType == DUI_MSGTYPE_MENU) {
        OnContextMenu(msg);
    } else {
        // The four types handled above never reach the base class.
        WindowImplBase::Notify(msg);
    }
    // The window-wide handlers run after every notification, including the four types the window
    // handles itself.
    auto [first, last] = m_windowNotify.equal_range(msg.sType);
    std::vector<NotifyHandler> handlers;
    for (auto it = first; it != last; ++it) handlers.push_back(it->second);
    for (NotifyHandler& handler : handlers) handler(msg);
}

void CMainWnd::OnWindowInit() {
    // Must be set before ApplyPageTexts and TextOf read it; a language change fetches it again.
    MessagesSection = &Catalogue().GetLanguageSection("Messages");
    ApplyWindowTexts(m_pm, "MainWnd", DisabledControls::EnableWhileSetting);
    // Hidden while texts and pages are set up, then shown again with focus taken.
    ShowWindow(false);
    Show(m_ctl.PageShare, false);
    Show(m_ctl.PageAD, false);
    if (m_ctl.LblLogo) m_ctl.LblLogo->SetBkImage(kLogoImage);
    PageKind = kPageStart;
    if (m_ctl.LblLogo) m_ctl.LblLogo->SetText(TextOf(MessagesSection, "MSG0002"));
    // The first page is the DVD burner, and its navigation option shows where one is.
    ShowPageKind(kPageDvdBurner);
    if (m_ctl.OptBurner) m_ctl.OptBurner->Selected(true, false);
    ShowWindow(true, true);
    ApplyPageTexts();
    // Hooks run in this order; the disk list is filled in start-up mode.
    RunHook(MainWndHook::FillDiskList, kDiskFillStartUp);
    RunHook(MainWndHook::FillRecorderCombo);
    RunHook(MainWndHook::FillOutputTypes);
    RunHook(MainWndHook::FillReportList);
    // Set only after all fill hooks, so an OpenPendingPaths that ran earlier returned with its
    // paths still waiting.
    m_initialised = true;
    // Paths given before the window was ready open now that the pages are.
    if (!m_pendingPaths.empty()) PostTask(GetHWND(), [this] { OpenPendingPaths(); });
}

// Any other kind, kPageStart included, leaves PageKind and the tab as they are.
void CMainWnd::ShowPageKind(int32_t kind) {
    CTabLayoutUI* tab = m_ctl.TabPage;
    switch (kind) {
    case kPageByteBackup:
        PageKind = kind;
        if (tab) tab->SelectItem(kTabByteBackup);
        break;
    case kPageDvdToVideo:
        PageKind = kind;
        if (tab) tab->SelectItem(kTabDvdToVideo);
        break;
    case kPageCdBurner:
    case kPageDvdBurner:
        // The CD and the DVD burner are two kinds of one page; the page shows its own kind.
        PageKind = kind;
        // The ShowDiscKind hook runs before the tab switches, so the disc page already shows its
        // kind when it appears.
        RunHook(MainWndHook::ShowDiscKind, kind);
        if (tab) tab->SelectItem(kTabDisc);
        break;
    default:
        break;
    }
}

void CMainWnd::AddPathHandler(OpenedPathKind kind, PathHandler handler) {
    if (handler) m_pathHandlers.emplace(kind, std::move(handler));
}

void CMainWnd::OpenPaths(const std::vector<std::string>& paths) {
    if (paths.empty()) return;
    // Appended rather than replaced, so several calls before the posted task runs merge into one
    // plan.
    m_pendingPaths.insert(m_pendingPaths.end(), paths.begin(), paths.end());
    // Posted, so the opening runs later from the message loop instead of inside the caller.
    PostTask(GetHWND(), [this] { OpenPendingPaths(); });
}

void CMainWnd::OpenPendingPaths() {
    if (m_pendingPaths.empty()) return;
    CControlUI* root = m_pm.GetRoot();
    // Returning here leaves the paths pending; OnWindowInit posts the task again once the window
    // is ready.
    if (!root || !m_initialised) return;
    // A job, a box or a picker open over the window has the person's attention, and a job
    // may be using the page's list: the paths wait until it is closed.
    if (!IsWindowEnabled(GetHWND()) || PickerIsOpen()) {
        // Retries every kOpenPathsRetryMs (250 ms): Notify routes the root's timer back here.
        root->SetTimer(kOpenPathsTimerId, kOpenPathsRetryMs);
        return;
    }
    // The retry timer stops once the paths are actually taken.
    root->KillTimer(kOpenPathsTimerId);
    // The pending list is emptied before any handler runs, so paths given while these open form a
    // new batch of their own.
    const OpenPlan plan = PlanOpening(std::exchange(m_pendingPaths, {}));

    auto tell = [this](const char* key, const std::vector<std::string>& paths) {
        if (paths.empty()) return;
        ShowMessageBox(kBoxWarning, GetHWND(), NamingText(TextOf(MessagesSection, key), paths), kNotOpenedBoxWidth,
                       kNotOpenedBoxHeight);
    };
    // Both boxes come before any page opens: missing paths first, then the DVD sources beyond the
    // one that is loaded.
    tell("MissingPaths", plan.missing);
    tell("OneDvdAtATime", plan.otherDvdSources);

    auto open = [this](OpenedPathKind kind, const std::vector<std::string>& paths) {
        auto [first, last] = m_pathHandlers.equal_range(kind);
        std::vector<PathHandler> handlers;
        for (auto it = first; it != last; ++it) handlers.push_back(it->second);
        for (PathHandler& handler : handlers) handler(paths);
    };
    auto openDvd = [&] {
        // At most one DVD source is loaded.
        if (!plan.dvdSource) return;
        ShowOpenedPage(kPageDvdToVideo);
        open(OpenedPathKind::DvdSource, {*plan.dvdSource});
    };
    auto openDisc = [&] {
        if (plan.discItems.empty()) return;
        ShowOpenedPage(plan.discKind);
        open(OpenedPathKind::DiscItem, plan.discItems);
    };
    // The page of the first path opens last, so that it is the one left on the screen.
    if (plan.shownKind == kPageDvdToVideo) {
        openDisc();
        openDvd();
    } else {
        openDvd();
        openDisc();
    }
}

void CMainWnd::ShowOpenedPage(int32_t kind) {
    // DvdToVideo maps to OptConvert, CdBurner to OptCreator, and any other kind to OptBurner, so
    // the navigation matches the page ShowPageKind then selects.
    COptionUI* option = kind == kPageDvdToVideo ? m_ctl.OptConvert
                        : kind == kPageCdBurner ? m_ctl.OptCreator
                                                : m_ctl.OptBurner;
    if (option) option->Selected(true, false);
    ShowPageKind(kind);
}

void CMainWnd::OnSelectChanged(TNotifyUI& msg) {
    // Notify has already checked that the sender is not null.
    const std::string& name = msg.pSender->GetName();
    if (name == "OptByteBackup") ShowPageKind(kPageByteBackup);
    else if (name == "OptConvert") ShowPageKind(kPageDvdToVideo);
    else if (name == "OptCreator") ShowPageKind(kPageCdBurner);
    else if (name == "OptBurner") ShowPageKind(kPageDvdBurner);
}

bool CMainWnd::OnReportSelected(TNotifyUI&) {
    // The report list is refilled each time, before its tab shows; PageKind does not change.
    RunHook(MainWndHook::FillReportList);
    if (m_ctl.TabPage) m_ctl.TabPage->SelectItem(kTabReport);
    return true;
}

bool CMainWnd::OnHelpClicked(TNotifyUI& msg) {
    CControlUI* button = msg.pSender;
    if (!button) return false;
    // The help menu opens at the button's bottom-left corner, converted from client to screen
    // coordinates.
    POINT corner{button->GetPos().left, button->GetPos().bottom};
    ClientToScreen(GetHWND(), &corner);
    OpenMenu(button, "Menu_Help.xml", corner);
    return true;
}

void CMainWnd::OnContextMenu(TNotifyUI& msg) {
    if (!msg.pSender) return;
    const std::string& name = msg.pSender->GetName();
    const char* layout = nullptr;
    // Items that would do nothing now show greyed: removing from an empty list or without a
    // chosen row, converting before anything is loaded.
    std::vector<std::string> idle;
    auto* list = static_cast<CListUI*>(msg.pSender->GetInterface("List"));
    // A sender that is not a list counts as empty, so its items show greyed.
    bool empty = !list || list->GetCount() == 0;
    if (name == "FileList") {
        layout = "Menu_Creater.xml";
        // Because empty is tested first, list is never null when its selection is read.
        if (empty || list->GetSelectedItems().empty()) idle.push_back("ItemRemove");
        if (empty) idle.push_back("ItemRemoveAll");
    } else if (name == "ExtractFileList" || name == "FileTree") {
        layout = "Menu_Extractor.xml";
        if (empty) idle.push_back("ItemExtractISOFile");
    }
    // Senders other than these three show no menu.
    if (!layout) return;
    POINT point = msg.ptMouse;
    ClientToScreen(GetHWND(), &point);
    OpenMenu(msg.pSender, layout, point, std::move(idle));
}

void CMainWnd::OpenMenu(CControlUI* owner, const std::string& layout, POINT screen, std::vector<std::string> idle) {
    auto* menu = new CMenuWindow(GetHWND());
    menu->SetOwnerControl(owner);
    menu->SetLayoutFile("xml/" + layout);
    menu->DisableItems(std::move(idle));
    // When the menu fails to show, no menu hooks run.
    if (!menu->ShowAt(screen)) return;
    auto [first, last] = m_menuHooks.equal_range(layout);
    // The hooks run after DisableItems and after showing, with the menu's own controls, so a page
    // may adjust items the window has already greyed.
    for (auto it = first; it != last; ++it) it->second(menu->GetPaintManager());
}

bool CMainWnd::OnDiskListTimer(TNotifyUI& msg) {
    // Any other timer id returns false, which lets the list's scrolling timer pass untouched.
    if (msg.wParam != kArrivalTimerId && msg.wParam != kRemovalTimerId) return false;
    RunHook(MainWndHook::FillDiskList, msg.wParam == kArrivalTimerId ? kDiskFillArrival : kDiskFillRemoval);
    // Both device timers stop, so that a burst of events gives one refresh. The list's own
    // scrolling timer keeps running.
    if (m_ctl.DiskList) {
        m_ctl.DiskList->KillTimer(kArrivalTimerId);
        m_ctl.DiskList->KillTimer(kRemovalTimerId);
    }
    return true;
}

void CMainWnd::OnDeviceChange(WPARAM event) {
    if (!m_ctl.DiskList) return;
    // A timer that is already running is not set again: the first event of a burst counts.
    if (event == DBT_DEVICEARRIVAL) m_ctl.DiskList->SetTimer(kArrivalTimerId, kDeviceSettleMs);
    else if (event == DBT_DEVICEREMOVECOMPLETE) m_ctl.DiskList->SetTimer(kRemovalTimerId, kDeviceSettleMs);
}

void CMainWnd::ApplyLanguageTexts() {
    ApplyWindowTexts(m_pm, "MainWnd", DisabledControls::EnableWhileSetting);
    ApplyPageTexts();
}

void CMainWnd::ApplyPageTexts() {
    for (const auto& [control, key] : kPageTexts) {
        // A key missing from the section blanks that control's text.
        if (CControlUI* c = m_pm.FindControl(control)) c->SetText(TextOf(MessagesSection, key));
    }
}

LRESULT CMainWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
    return GuardWindowCall("CMainWnd::HandleMessage", [&]() -> LRESULT {
        switch (uMsg) {
        case WM_NCLBUTTONDBLCLK:
            // A double click on the caption neither maximises nor restores.
            return 1;
        case WM_DEVICECHANGE:
            OnDeviceChange(wParam);
            return 1;
        case WM_LANGUAGE_CHANGED:
            // Fetched again before the texts, because ApplyPageTexts reads MessagesSection.
            MessagesSection = &Catalogue().GetLanguageSection("Messages");
            ApplyLanguageTexts();
            // What the pages compose from texts (the capacity figures) in the new language.
            RunHook(MainWndHook::LanguageChanged);
            return 1;
        case WM_CLICK_ADD_FILE:
            ClickControl("BtnAddFile");
            return 1;
        case WM_CLICK_ADD_FOLDER:
            ClickControl("BtnAddFolder");
            return 1;
        case WM_CLICK_REMOVE_FILE:
            ClickControl("BtnRemoveFile");
            return 1;
        case WM_CLICK_LOAD_ISO:
            ClickControl("BtnLoadISO");
            return 1;
        case WM_CLICK_LOAD_FOLDER:
            ClickControl("BtnLoadFolder");
            return 1;
        case WM_CLICK_EXTRACT_ISO:
            // Only extraction passes the posted parameters through to the click; every other click
            // sends zeros.
            ClickControl("BtnExtractISO", wParam, lParam);
            return 1;
        case WM_CLICK_REMOVE_ALL:
            ClickControl("BtnRemoveAll");
            return 1;
        default:
            // Every message not listed above goes to the base class.
            return WindowImplBase::HandleMessage(uMsg, wParam, lParam);
        }
    });
}

LRESULT CMainWnd::MessageHandler(UINT uMsg, WPARAM wParam, LPARAM, bool& bHandled) {
    // Escape does not close the main window. Enter goes on to the focused control, which it
    // presses; with nothing focused it does nothing.
    if (uMsg == WM_KEYDOWN && wParam == static_cast<WPARAM>(VK_ESCAPE)) {
        bHandled = true;
        return 1;
    }
    bHandled = false;
    return 0;
}

LRESULT CMainWnd::OnNcHitTest(UINT, WPARAM, LPARAM lParam, bool& bHandled) {
    bHandled = true;
    return CaptionHitTest(PointFromLParam(lParam), {"ButtonUI", "OptionUI", "TextUI", "EditUI", "CheckBoxUI"});
}

LRESULT CMainWnd::OnSysCommand(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) {
    // The low four bits of wParam are used by the system, so they are masked off before comparing;
    // a close from the system menu goes through WM_CLOSE like any other close.
    if ((wParam & 0xFFF0) == SC_CLOSE) {
        bHandled = true;
        SendMessage(WM_CLOSE);
        return 0;
    }
    return WindowImplBase::OnSysCommand(uMsg, wParam, lParam, bHandled);
}

void CMainWnd::OnFinalMessage(HWND hwnd) {
    GuardWindowCall("CMainWnd::OnFinalMessage", [&] {
        WindowImplBase::OnFinalMessage(hwnd);
        ForgetUiThreadWindow(hwnd);
        PostQuitMessage(0);
    });
    // Deleted last and outside the guarded call, because nothing of the object may be touched
    // afterwards; the window must therefore have been created with new.
    delete this;
}

}  // namespace orvalis::shell
