#pragma once
// The program's one top-level window: the header, the navigation and the five pages of
// "TabPage". It owns what is the window's own (navigation and the page kind, the language
// texts, the device-change timers, the private messages the context menus post) and knows
// the pages only as IPageHandler: each page finds its own controls, keeps its own state and
// binds its own handlers (see PageHandler.h).

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "localization/LanguageCatalogue.h"
#include "shell/OpenedPaths.h"
#include "shell/PageHandler.h"
#include "shell/SkinnedWindow.h"
#include "toolkit/OptionUI.h"
#include "toolkit/TabLayoutUI.h"

namespace orvalis::shell {

inline constexpr const char* kMainWindowTitle = "Orvalis";
inline constexpr const char* kMainWindowClass = "RevereREZWnd";
inline constexpr DuiLib::DWORD kMainWindowStyle = 0x10CF0000;    // visible, overlapped window
inline constexpr DuiLib::DWORD kMainWindowExStyle = 0x00060000;  // app window, static edge

// Page kinds (PageKind) and the pages of "TabPage".
inline constexpr int32_t kPageStart = 0;
inline constexpr int32_t kPageByteBackup = 1;
inline constexpr int32_t kPageDvdToVideo = 2;
inline constexpr int32_t kPageCdBurner = 3;
inline constexpr int32_t kPageDvdBurner = 4;
inline constexpr int kTabWelcome = 0;
inline constexpr int kTabByteBackup = 1;
inline constexpr int kTabDvdToVideo = 2;
inline constexpr int kTabDisc = 3;
inline constexpr int kTabReport = 4;

// Paths given while another window of the program is open over this one wait for it.
inline constexpr DuiLib::UINT_PTR kOpenPathsTimerId = 1;
inline constexpr DuiLib::UINT kOpenPathsRetryMs = 250;
// The message box that names paths that were given but not opened.
inline constexpr int kNotOpenedBoxWidth = 460;
inline constexpr int kNotOpenedBoxHeight = 220;
inline constexpr size_t kNotOpenedNamesShown = 5;

// Device changes wait this long on "DiskList" so that a burst gives one refresh.
inline constexpr DuiLib::UINT_PTR kArrivalTimerId = 0;
inline constexpr DuiLib::UINT_PTR kRemovalTimerId = 1;
inline constexpr DuiLib::UINT kDeviceSettleMs = 5000;
// Modes of the disk list fill.
inline constexpr int kDiskFillStartUp = 0;
inline constexpr int kDiskFillArrival = 1;
inline constexpr int kDiskFillRemoval = 2;

// The moments of the main window that pages take part in.
enum class MainWndHook {
    ShowDiscKind,       // argument: kPageCdBurner or kPageDvdBurner, as the disc page is shown
    FillDiskList,       // argument: kDiskFill* (start-up, then device changes)
    FillRecorderCombo,  // once, while the window initialises
    FillOutputTypes,    // once, while the window initialises
    FillReportList,     // while the window initialises, and before the report page shows
    LanguageChanged,    // after a language change, once the window's own texts are replaced
};

class CMainWnd : public SkinnedWindow {
public:
    // A page's handler of one control's (or the window's) notifications of one type; true
    // when it handled the notification.
    using NotifyHandler = std::function<bool(DuiLib::TNotifyUI&)>;
    using HookHandler = std::function<void(int)>;
    // A page's part in a context menu it shares with the window: called with the menu's
    // controls after the menu has opened (to enable what can be done now).
    using MenuHandler = std::function<void(DuiLib::CPaintManagerUI&)>;
    // A page's entry for paths given from outside the window, shared with its own Add or
    // Load buttons.
    using PathHandler = std::function<void(const std::vector<std::string>& paths)>;

    CMainWnd();
    ~CMainWnd() override;

    std::string GetWindowClassName() const override { return kMainWindowClass; }
    DuiLib::UINT GetClassStyle() const override { return DuiLib::CS_DBLCLKS; }
    std::string GetSkinFile() override;
    void Notify(DuiLib::TNotifyUI& msg) override;
    DuiLib::LRESULT MessageHandler(DuiLib::UINT uMsg, DuiLib::WPARAM wParam, DuiLib::LPARAM lParam,
                                   bool& bHandled) override;
    DuiLib::CControlUI* CreateControl(const std::string& tag) override;
    void OnFinalMessage(DuiLib::HWND hwnd) override;

    // Adds a page; before the window is created. Pages bind in the order they were added.
    void AddPageHandler(std::unique_ptr<IPageHandler> handler);

    // For pages: the control of that name and class, found once while the page binds. A name
    // the layout lacks (or a control of another class) gives null and is kept in
    // MissingControls(), so that a misspelt name shows in a test instead of at a click.
    template <typename T = DuiLib::CControlUI>
    T* FindPageControl(const std::string& controlName) {
        T* control = m_pm.Find<T>(controlName);
        if (!control) m_missingControls.push_back(controlName);
        return control;
    }
    const std::vector<std::string>& MissingControls() const { return m_missingControls; }
    // Binds a handler to the notifications of one type from the control of that name; false
    // (and the name kept in MissingControls()) when the layout has no such control.
    bool BindControl(const std::string& controlName, const std::string& type, NotifyHandler handler);
    // A handler of the window-wide notifications of one type ("itemexpand",
    // "list_item_dbclick", ...), after the window's own handling.
    void AddWindowNotify(const std::string& type, NotifyHandler handler);
    void AddHook(MainWndHook hook, HookHandler handler);
    void RunHook(MainWndHook hook, int argument = 0);
    // A handler run each time the menu of that layout ("Menu_Extractor.xml") opens.
    void AddMenuHook(const std::string& layout, MenuHandler handler);
    // The page that opens paths of that kind given from outside the window: DvdSource gets
    // the one DVD to load, DiscItem the videos and other items together, in their order.
    void AddPathHandler(OpenedPathKind kind, PathHandler handler);
    // Opens files and folders given from outside the window (the command line, a later
    // start): each kind on its page as that page's buttons would, ending on the page of the
    // first path; what is missing or cannot be opened is named in a box. On the UI thread;
    // the work waits until no other window of the program (a job, a box, a picker) is open
    // over this one.
    void OpenPaths(const std::vector<std::string>& paths);

    // Acts as if the control had been clicked: "click" from it, with these parameters.
    bool ClickControl(const std::string& controlName, DuiLib::WPARAM wParam = 0, DuiLib::LPARAM lParam = 0);

    // Page switching, as the navigation options do it.
    void ShowPageKind(int32_t kind);
    // Both text passes: "MainWnd", then the page texts from "Messages".
    void ApplyLanguageTexts();

    // The window's own state.
    const localization::LanguageSection* MessagesSection = nullptr;
    int32_t PageKind = kPageStart;

    // The window's own named controls, found once when the window initialises; null when the
    // layout has no such control.
    struct Controls {
        DuiLib::CControlUI* LblLogo = nullptr;
        DuiLib::CControlUI* maxbtn = nullptr;
        DuiLib::CControlUI* restorebtn = nullptr;
        DuiLib::COptionUI* OptReport = nullptr;
        DuiLib::CControlUI* BtnHelp = nullptr;
        DuiLib::COptionUI* OptBurner = nullptr;
        DuiLib::COptionUI* OptConvert = nullptr;
        DuiLib::COptionUI* OptCreator = nullptr;
        DuiLib::COptionUI* OptByteBackup = nullptr;
        DuiLib::CTabLayoutUI* TabPage = nullptr;
        DuiLib::CControlUI* PageShare = nullptr;
        DuiLib::CControlUI* PageAD = nullptr;
        DuiLib::CControlUI* DiskList = nullptr;  // holds the device-change timers
        DuiLib::CControlUI* Version = nullptr;
    };
    const Controls& Ctl() const { return m_ctl; }

protected:
    void Init() override;
    DuiLib::LRESULT HandleMessage(DuiLib::UINT uMsg, DuiLib::WPARAM wParam, DuiLib::LPARAM lParam) override;
    DuiLib::LRESULT OnNcHitTest(DuiLib::UINT uMsg, DuiLib::WPARAM wParam, DuiLib::LPARAM lParam,
                                bool& bHandled) override;
    DuiLib::LRESULT OnSysCommand(DuiLib::UINT uMsg, DuiLib::WPARAM wParam, DuiLib::LPARAM lParam,
                                 bool& bHandled) override;

private:
    void FindControls();
    void BindOwnHandlers();
    void OnWindowInit();
    void OnSelectChanged(DuiLib::TNotifyUI& msg);
    void OnContextMenu(DuiLib::TNotifyUI& msg);
    bool OnDiskListTimer(DuiLib::TNotifyUI& msg);
    bool OnReportSelected(DuiLib::TNotifyUI& msg);
    bool OnHelpClicked(DuiLib::TNotifyUI& msg);
    void OnDeviceChange(DuiLib::WPARAM event);
    void ApplyPageTexts();
    void OpenPendingPaths();
    void ShowOpenedPage(int32_t kind);
    void OpenMenu(DuiLib::CControlUI* owner, const std::string& layout, DuiLib::POINT screen,
                  std::vector<std::string> idleItems = {});

    Controls m_ctl;
    std::vector<std::unique_ptr<IPageHandler>> m_pages;
    std::vector<std::string> m_missingControls;
    std::multimap<std::string, NotifyHandler> m_windowNotify;
    std::multimap<MainWndHook, HookHandler> m_hooks;
    std::multimap<std::string, MenuHandler> m_menuHooks;
    std::multimap<OpenedPathKind, PathHandler> m_pathHandlers;
    std::vector<std::string> m_pendingPaths;
    bool m_initialised = false;  // the window and its pages are ready for paths
};

}  // namespace orvalis::shell
