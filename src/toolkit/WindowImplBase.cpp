/*
 * Base window that builds its content from a layout. On creation it points the resource loader at
 * the skin folder and opens a zip file or embedded archive as the window asks. It then builds the
 * control tree into its paint manager and sizes itself from the layout. Messages pass to its own
 * handlers, then HandleCustomMessage, then the paint manager, then the default procedure. Clicks
 * on controls named closebtn, minbtn, maxbtn and restorebtn become close or system commands. Enter
 * and Escape are filtered before controls see them. A replaceable handler receives layout
 * failures, and its default ends the process.
 */
#include "toolkit/WindowImplBase.h"

#include <cstdio>
#include <cstdlib>

#include "platform/Paths.h"
#include "toolkit/Attributes.h"
#include "toolkit/SkinPackage.h"

namespace DuiLib {

namespace {

std::string g_errorCaption = "RevereREZ";

void DefaultResourceError(const std::string& detail) {
    // Reports on stderr, and in a message box when a host exists. All streams are then flushed,
    // because _Exit skips the usual flushing at exit.
    std::fprintf(stderr, "%s\n", detail.c_str());
    if (IHost* host = GetHost()) host->ShowSystemMessageBox(nullptr, "Load Resource Error", g_errorCaption, MB_ICONERROR);
    std::fflush(nullptr);
    // Nothing is saved at this point, and nothing half-built should run its destructors.
    std::_Exit(1);
}

ResourceErrorHandler& ErrorHandler() {
    // OnCreate calls whatever handler is stored here when a layout fails to build;
    // SetResourceErrorHandler replaces it.
    static ResourceErrorHandler handler = DefaultResourceError;
    return handler;
}

// The embedded archive is opened once per process and shared by every window.
bool OpenEmbeddedArchive(const std::string& type, int id) {
    static std::string openedType;
    static int openedId = -1;
    // Reopening is skipped only while an archive is open that came from this same type and id. The
    // remembered type and id change only on success, so a failed open is tried again by the next
    // window.
    if (CResourceManager::HasArchive() && openedType == type && openedId == id) return true;
    std::string_view bytes = FindEmbeddedResource(type, id);
    if (bytes.empty() || !CResourceManager::SetResourceZip(bytes)) return false;
    openedType = type;
    openedId = id;
    return true;
}

}  // namespace

void SetResourceErrorHandler(ResourceErrorHandler handler) {
    // A null handler restores the default rather than leaving nothing to call.
    ErrorHandler() = handler ? std::move(handler) : ResourceErrorHandler(DefaultResourceError);
}
void SetResourceErrorCaption(const std::string& caption) { g_errorCaption = caption; }

WindowImplBase::WindowImplBase() = default;
WindowImplBase::~WindowImplBase() = default;

LRESULT WindowImplBase::OnCreate(UINT, WPARAM, LPARAM, bool& bHandled) {
    bHandled = true;
    m_pm.Init(GetHWND(), this);
    m_pm.AddPreMessageFilter(this);
    std::string folder = GetSkinFolder();
    // Every window being created resets the shared resource folder to the instance path joined
    // with its normalized skin folder, which affects later loads for all windows.
    CResourceManager::SetResourcePath(orvalis::platform::JoinPath(CResourceManager::GetInstancePath(),
                                                                  CResourceManager::NormalizeName(folder)));
    switch (GetResourceType()) {
    case UILIB_RESOURCETYPE::UILIB_ZIP:
        // An archive already open, from this or an earlier window, is reused. A missing zip file
        // returns 0, so the window exists without a layout and InitWindow is never called.
        if (!CResourceManager::HasArchive()) {
            std::string path = orvalis::platform::JoinPath(CResourceManager::GetResourcePath(), GetZIPFileName());
            if (!CResourceManager::SetResourceZipFile(path)) return 0;
        }
        break;
    case UILIB_RESOURCETYPE::UILIB_RESOURCE:
    case UILIB_RESOURCETYPE::UILIB_ZIPRESOURCE:
        // Without the archive the window stays empty and is not initialised.
        if (!OpenEmbeddedArchive(GetResourceTypeName(), GetResourceID())) return 0;
        break;
    case UILIB_RESOURCETYPE::UILIB_FILE:
        break;
    }
    CDialogBuilder builder;
    CControlUI* root = builder.Create(GetSkinFile(), this, &m_pm);
    if (!root) {
        ErrorHandler()(builder.GetLastError());
        // Returning -1 makes CWindowWnd::Create destroy the window and return null. With the
        // default handler the process has already ended by then.
        return -1;
    }
    m_pm.AttachDialog(root);
    m_pm.AddNotifier(this);
    m_bLayoutLoaded = true;
    if (GetHostWindow()) GetHostWindow()->SetRoundCorners(m_pm.GetRoundCorner());
    // The minimum size is set before the initial size, so the resize below is already held to it.
    // Only width and height come from the layout; the top-left corner stays where the window was
    // created.
    SetMinimumSize(m_pm.GetMinInfo());
    SIZE init = m_pm.GetInitSize();
    if (init.cx > 0 && init.cy > 0) {
        RECT rc = GetWindowRect();
        SetWindowRect({rc.left, rc.top, rc.left + init.cx, rc.top + init.cy});
    }
    InitWindow();
    Init();
    return 0;
}

LRESULT WindowImplBase::OnClose(UINT, WPARAM, LPARAM, bool& bHandled) {
    bHandled = false;
    return 0;
}

LRESULT WindowImplBase::OnDestroy(UINT, WPARAM, LPARAM, bool& bHandled) {
    bHandled = false;
    return 0;
}

LRESULT WindowImplBase::CaptionHitTest(POINT screen, std::initializer_list<const char*> clientClasses) {
    POINT pt = screen;
    ScreenToClient(GetHWND(), &pt);
    RECT client;
    GetClientRect(GetHWND(), &client);
    RECT caption = m_pm.GetCaptionRect();
    // The size box along the edges resizes the window, unless it fills the work area.
    RECT box = m_pm.GetSizeBox();
    if (!IsZoomed(GetHWND()) && client.Contains(pt)) {
        // Works in client coordinates. Example: with a 400-wide client and a size box of 4 on each
        // side, (2,2) is HTTOPLEFT and (200,2) is HTTOP. Top and bottom are tested first so that
        // corners win over plain sides.
        bool left = pt.x < client.left + box.left, right = pt.x >= client.right - box.right;
        bool top = pt.y < client.top + box.top, bottom = pt.y >= client.bottom - box.bottom;
        if (top) return left ? HTTOPLEFT : right ? HTTOPRIGHT : HTTOP;
        if (bottom) return left ? HTBOTTOMLEFT : right ? HTBOTTOMRIGHT : HTBOTTOM;
        if (left) return HTLEFT;
        if (right) return HTRIGHT;
    }
    // The caption's left, top and right are insets from the client edges, but its bottom is a
    // height from the top. Caption {0,0,0,30} is therefore the top 30 pixels across the whole
    // width.
    RECT band{client.left + caption.left, client.top + caption.top, client.right - caption.right,
              client.top + caption.bottom};
    if (!band.Contains(pt)) return HTCLIENT;
    // The layout is brought up to date first so that the control found matches what is on screen.
    m_pm.EnsureLayout();
    CControlUI* control = m_pm.FindControl(pt);
    if (control) {
        std::string cls = control->GetClass();
        // Controls of the listed classes inside the band stay clickable, and any other spot there
        // drags the window. The class comparison ignores case.
        for (const char* c : clientClasses) {
            if (EqualsNoCase(cls, c)) return HTCLIENT;
        }
    }
    return HTCAPTION;
}

LRESULT WindowImplBase::OnNcHitTest(UINT, WPARAM, LPARAM lParam, bool& bHandled) {
    bHandled = true;
    return CaptionHitTest(PointFromLParam(lParam),
                          {"ButtonUI", "OptionUI", "TextUI", "EditUI", "CheckBoxUI", "FadeButtonUI", "ComboUI"});
}

LRESULT WindowImplBase::OnSysCommand(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) {
    bHandled = true;
    // The handle is kept because SC_CLOSE can destroy the window during the default handling.
    // After that, m_pm must not be touched.
    bool wasZoomed = IsZoomed(GetHWND());
    HWND hwnd = GetHWND();
    LRESULT r = CWindowWnd::HandleMessage(uMsg, wParam, lParam);
    if (!IsWindow(hwnd)) return r;
    // After a maximize or restore, the max button shows only when the window is no longer
    // maximized, and the restore button only when it now is.
    if (wasZoomed != IsZoomed(hwnd)) {
        CControlUI* maxButton = m_pm.FindControl("maxbtn");
        CControlUI* restoreButton = m_pm.FindControl("restorebtn");
        if (maxButton) maxButton->SetVisible(wasZoomed);
        if (restoreButton) restoreButton->SetVisible(!wasZoomed);
    }
    return r;
}

LRESULT WindowImplBase::OnKeyDown(UINT, WPARAM, LPARAM, bool& bHandled) {
    bHandled = false;
    return 0;
}

LRESULT WindowImplBase::HandleCustomMessage(UINT, WPARAM, LPARAM, bool& bHandled) {
    bHandled = false;
    return 0;
}

LRESULT WindowImplBase::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
    LRESULT lRes = 0;
    bool bHandled = true;
    switch (uMsg) {
    case WM_CREATE:
        lRes = OnCreate(uMsg, wParam, lParam, bHandled);
        break;
    case WM_CLOSE:
        lRes = OnClose(uMsg, wParam, lParam, bHandled);
        break;
    case WM_DESTROY:
        lRes = OnDestroy(uMsg, wParam, lParam, bHandled);
        break;
    case WM_NCHITTEST:
        lRes = OnNcHitTest(uMsg, wParam, lParam, bHandled);
        break;
    case WM_SYSCOMMAND:
        lRes = OnSysCommand(uMsg, wParam, lParam, bHandled);
        break;
    case WM_KEYDOWN:
        lRes = OnKeyDown(uMsg, wParam, lParam, bHandled);
        break;
    default:
        bHandled = false;
        break;
    }
    // Handlers that leave bHandled false, as OnClose, OnDestroy and OnKeyDown do here, pass the
    // message on to the later stages.
    if (bHandled) return lRes;
    lRes = HandleCustomMessage(uMsg, wParam, lParam, bHandled);
    if (bHandled) return lRes;
    if (m_pm.MessageHandler(uMsg, wParam, lParam, lRes)) return lRes;
    return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
}

void WindowImplBase::OnPaint(IRenderContext& ctx, const RECT& dirty) { m_pm.Paint(ctx, dirty); }

void WindowImplBase::Notify(TNotifyUI& msg) {
    // A notification taken by LoopDispatch is not also treated as a click.
    if (LoopDispatch(msg)) return;
    if (msg.sType == DUI_MSGTYPE_CLICK) OnClick(msg);
}

void WindowImplBase::OnClick(TNotifyUI& msg) {
    if (!msg.pSender) return;
    const std::string& name = msg.pSender->GetName();
    if (name == "closebtn") {
        // IDOK travels as the WM_CLOSE wParam, which is what ShowModal returns.
        Close(IDOK);
    } else if (name == "minbtn") {
        // Sent rather than posted, so the command passes through OnSysCommand and its button swap
        // before this returns.
        SendMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0);
    } else if (name == "maxbtn") {
        SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    } else if (name == "restorebtn") {
        SendMessage(WM_SYSCOMMAND, SC_RESTORE, 0);
    }
}

LRESULT WindowImplBase::ResponseDefaultKeyEvent(WPARAM wParam) {
    // Enter returns 0, which leaves the key unhandled so the focused control still receives it.
    if (wParam == static_cast<WPARAM>(VK_RETURN)) return 0;
    if (wParam == static_cast<WPARAM>(VK_ESCAPE)) {
        Close(IDOK);
        return 1;
    }
    return 0;
}

LRESULT WindowImplBase::MessageHandler(UINT uMsg, WPARAM wParam, LPARAM, bool& bHandled) {
    if (uMsg == WM_KEYDOWN && (wParam == static_cast<WPARAM>(VK_RETURN) || wParam == static_cast<WPARAM>(VK_ESCAPE))) {
        LRESULT r = ResponseDefaultKeyEvent(wParam);
        // Runs as a pre-message filter; only a nonzero result marks the key as consumed.
        bHandled = r != 0;
        return r;
    }
    return 0;
}

CControlUI* WindowImplBase::CreateControl(const std::string&) { return nullptr; }

void WindowImplBase::OnFinalMessage(HWND) {
    // Undoes the filter and notifier registrations made in OnCreate before the control tree is
    // reaped.
    m_pm.RemovePreMessageFilter(this);
    m_pm.RemoveNotifier(this);
    m_pm.ReapObjects(m_pm.GetRoot());
}

}  // namespace DuiLib
