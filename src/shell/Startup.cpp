#include "shell/Startup.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/DeviceMonitor.h"
#include "platform/Paths.h"
#include "platform/SingleInstance.h"
#include "reports/ReportStore.h"
#include "shell/CMainWnd.h"
#include "shell/CMessageBox.h"
#include "shell/OpenedPaths.h"
#include "toolkit/SkinPackage.h"
#include "toolkit/WindowImplBase.h"

namespace orvalis::shell {

using namespace DuiLib;

namespace {

constexpr int kStartupBoxWidth = 350;
constexpr int kThemeBoxHeight = 160;
constexpr int kRunningBoxHeight = 150;
constexpr int kWindowRefused = 1;
constexpr const char* kResourceErrorCaption = "RevereREZ";
constexpr std::chrono::milliseconds kShowAnswerTimeout{1500};
// A start with files waits this long for a running program that has no window yet (it is
// still starting up) before it gives up on handing them over.
constexpr std::chrono::milliseconds kHandOverPatience{5000};
constexpr std::chrono::milliseconds kHandOverRetry{250};
constexpr const char* kProgramName = "Orvalis";
constexpr int kIconSizes[] = {16, 24, 32, 48, 64, 128, 256};

// The host comes up once, on first need, and goes down at the end.
class HostLifetime {
public:
    explicit HostLifetime(StartupEnvironment& env) : m_env(env) {}
    ~HostLifetime() { Stop(); }
    bool Ensure() {
        if (m_started) return GetHost() != nullptr;
        m_started = true;
        IHost* host = m_env.startHost ? m_env.startHost() : GetHost();
        if (host) SetHost(host);
        return host != nullptr;
    }
    void Stop() {
        if (!m_started) return;
        m_started = false;
        if (m_env.stopHost) m_env.stopHost();
    }

private:
    StartupEnvironment& m_env;
    bool m_started = false;
};

int CheckReportTheme(StartupEnvironment& env) {
    if (env.checkReportTheme) return env.checkReportTheme();
    reports::ReportStore& store = reports::ReportStore::Instance();
    // A report that falls due while the templates are damaged is not written; the user is told.
    store.SetThemeFailureHandler(
        [] { ShowMessageBox(kBoxInformation, nullptr, kInvalidReportTheme, kStartupBoxWidth, kThemeBoxHeight); });
    return store.CheckReportTheme();
}

// Brings a window of that title back to normal, also from minimised or maximised.
bool ShowWindowTitled(const std::string& title) {
    HWND hwnd = FindWindow("", title);
    if (!hwnd) return false;
    if (IsIconic(hwnd)) ShowWindow(hwnd, SW_RESTORE);
    if (IsZoomed(hwnd)) SendMessage(hwnd, WM_SYSCOMMAND, SC_RESTORE, 0);
    ShowWindow(hwnd, SW_SHOWNORMAL);
    return true;
}

// The running window's answer to a later start, given on the UI thread.
struct ShowAnswer {
    std::mutex mutex;
    std::condition_variable changed;
    bool given = false;
    bool shown = false;
    bool abandoned = false;  // the asking thread stopped waiting
};

// The program's icon in every size the skin package holds (open once a window was made).
std::vector<std::string> ProgramIcons() {
    std::vector<std::string> icons;
    for (int size : kIconSizes) {
        if (auto png = CResourceManager::LoadFile("icons/orvalis-" + std::to_string(size) + ".png")) icons.push_back(*png);
    }
    return icons;
}

// The command line's paths as full paths; what names nothing is said on standard error
// here as well (the window says it in a box), for a start from a terminal.
std::vector<std::string> CommandLinePaths(const StartupEnvironment& env) {
    std::string folder = env.workingFolder;
    if (folder.empty()) {
        std::error_code error;
        folder = std::filesystem::current_path(error).string();
    }
    std::vector<std::string> paths;
    for (const std::string& given : env.paths) {
        if (given.empty()) {
            std::fprintf(stderr, "orvalis: an empty argument names no file or folder\n");
            continue;
        }
        paths.push_back(ResolveCommandLinePath(given, folder));
        if (ClassifyOpenedPath(paths.back()).kind == OpenedPathKind::Missing)
            std::fprintf(stderr, "orvalis: %s: no such file or folder\n", paths.back().c_str());
    }
    return paths;
}

// Hands the paths to the running program; it may still be starting up when there are paths
// to hand over, so it is asked again for a while.
bool HandOver(platform::SingleInstance& instance, const std::vector<std::string>& paths) {
    const auto giveUp = std::chrono::steady_clock::now() + (paths.empty() ? std::chrono::milliseconds(0) : kHandOverPatience);
    for (;;) {
        if (instance.AskToShowWindow(kMainWindowTitle, paths)) return true;
        if (std::chrono::steady_clock::now() >= giveUp) return false;
        std::this_thread::sleep_for(kHandOverRetry);
    }
}

}  // namespace

int RunOrvalis(StartupEnvironment& env) {
    HostLifetime host(env);

    // The report store first (it makes the data folders), then its template check.
    if (CheckReportTheme(env) != 0) {
        if (host.Ensure()) ShowMessageBox(kBoxInformation, nullptr, kInvalidReportTheme, kStartupBoxWidth, kThemeBoxHeight);
        return 0;
    }

    // The main window's handle, for the listener thread of the single instance; null until
    // the window is up and again once the loop has ended.
    std::atomic<HWND> mainWindow{nullptr};
    platform::SingleInstance instance(env.instanceName);
    const std::vector<std::string> paths = CommandLinePaths(env);
    if (instance.AnotherIsRunning()) {
        if (HandOver(instance, paths)) return 0;
        if (!paths.empty()) std::fprintf(stderr, "orvalis: the running Orvalis did not take the files\n");
        if (host.Ensure()) ShowMessageBox(kBoxInformation, nullptr, kAlreadyRunning, kStartupBoxWidth, kRunningBoxHeight);
        return 0;
    }
    instance.SetShowRequestHandler([&mainWindow](const std::string& title, const std::vector<std::string>& handed) {
        HWND anchor = mainWindow.load();
        if (!anchor) return false;
        // Asked on the UI thread; an answer that does not come in time counts as no window,
        // and then the request is dropped: the later start asks again or gives up, so its
        // files must not open late as well.
        auto answer = std::make_shared<ShowAnswer>();
        auto show = [answer, title, handed, anchor] {
            bool found = false;
            {
                std::lock_guard lock(answer->mutex);
                if (answer->abandoned) return;
                found = ShowWindowTitled(title);
                answer->shown = found;
                answer->given = true;
            }
            answer->changed.notify_all();
            // Opening runs windows of its own, so it waits until the answer is on its way.
            if (!found || handed.empty()) return;
            if (auto* main = dynamic_cast<CMainWnd*>(CWindowWnd::FromHandle(anchor))) main->OpenPaths(handed);
        };
        if (!PostTask(anchor, show)) return false;
        std::unique_lock lock(answer->mutex);
        if (!answer->changed.wait_for(lock, kShowAnswerTimeout, [&] { return answer->given; })) {
            answer->abandoned = true;
            return false;
        }
        return answer->shown;
    });

    CResourceManager::SetInstancePath(platform::ProgramFolder());
    if (!host.Ensure()) return 0;
    // A layout that cannot be read is told in a plain system box under this caption.
    SetResourceErrorCaption(kResourceErrorCaption);

    auto* window = new CMainWnd;
    if (env.prepareMainWindow) env.prepareMainWindow(*window);
    HWND hwnd = window->Create(nullptr, kMainWindowTitle, kMainWindowStyle, kMainWindowExStyle, 0, 0, 800, 600);
    if (!hwnd) {
        // The refused window has already been destroyed, and its object with it; the quit
        // request it left behind ends nothing now.
        MSG msg;
        while (PeekMessage(&msg)) {
        }
        return kWindowRefused;
    }
    // Before the window reaches the screen, which is when the desktop learns its class.
    GetHost()->SetApplicationIdentity(kProgramName, ProgramIcons());
    window->CenterWindow();
    window->ShowWindow(true, true);
    mainWindow.store(hwnd);

    std::optional<platform::DeviceMonitor> devices;
    if (env.watchDevices) {
        devices.emplace([hwnd](platform::DeviceMonitor::Event event) {
            WPARAM code = event == platform::DeviceMonitor::Event::Arrival ? DBT_DEVICEARRIVAL : DBT_DEVICEREMOVECOMPLETE;
            PostMessage(hwnd, WM_DEVICECHANGE, code, 0);
        });
    }
    if (IsWindow(hwnd)) window->OpenPaths(paths);
    if (env.onMainWindowShown && IsWindow(hwnd)) env.onMainWindowShown(*window);

    RunMessageLoop();

    mainWindow.store(nullptr);
    devices.reset();
    CResourceManager::CloseArchive();
    host.Stop();
    return 0;
}

}  // namespace orvalis::shell
