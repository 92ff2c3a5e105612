#include "shell/JobEndNotice.h"

#include <atomic>
#include <mutex>

#include "platform/session/DesktopNotifier.h"
#include "shell/ShellLanguage.h"
#include "toolkit/Host.h"
#include "toolkit/MessageQueue.h"
#include "toolkit/WindowWnd.h"

namespace orvalis::shell {

using namespace DuiLib;

namespace {

std::mutex gThresholdMutex;
std::optional<std::chrono::milliseconds> gThreshold;

// The window a click on a notice brings back: the main window of the last job noticed.
std::atomic<HWND> gRaiseTarget{nullptr};

void BringBack(HWND hwnd) {
    if (!IsWindow(hwnd)) return;
    if (IsIconic(hwnd)) ShowWindow(hwnd, SW_RESTORE);
    ShowWindow(hwnd, SW_SHOWNORMAL);
}

// One notifier for the program's life: a click on a notice of an earlier job still counts.
platform::DesktopNotifier& Notifier() {
    static platform::DesktopNotifier notifier([] {
        const HWND target = gRaiseTarget.load();
        // Heard on the notifier's thread; the window is the UI thread's.
        if (target) PostTask(target, [target] { BringBack(target); });
    });
    return notifier;
}

std::string Fill(std::string text, const std::string& name) {
    const size_t at = text.find("%1");
    if (at != std::string::npos) text.replace(at, 2, name);
    return text;
}

const char* EndKey(JobEnd how) {
    switch (how) {
    case JobEnd::Done: return "NoticeDone";
    case JobEnd::Cancelled: return "NoticeCancelled";
    default: return "NoticeFailed";
    }
}

}  // namespace

JobEndNotice::JobEndNotice(HWND mainWindow, std::string jobNameKey)
    : mainWindow_(mainWindow), jobNameKey_(std::move(jobNameKey)), start_(std::chrono::steady_clock::now()) {}

void JobEndNotice::SetLongJobForTests(std::optional<std::chrono::milliseconds> threshold) {
    std::lock_guard hold(gThresholdMutex);
    gThreshold = threshold;
}

bool JobEndNotice::Ended(JobEnd how) {
    std::chrono::milliseconds threshold = kLongJob;
    {
        std::lock_guard hold(gThresholdMutex);
        if (gThreshold) threshold = *gThreshold;
    }
    if (std::chrono::steady_clock::now() - start_ < threshold) return false;
    // The person is looking at the program: the window itself says how the job ended.
    if (IHost* host = GetHost(); host && host->IsApplicationActive()) return false;
    const localization::LanguageCatalogue& texts = Catalogue();
    const std::string body = Fill(texts.LookUpText("Messages", EndKey(how)), texts.LookUpText("Messages", jobNameKey_));
    gRaiseTarget = mainWindow_;
    return Notifier().Notify(texts.LookUpText("Messages", "MSG0002"), body);
}

}  // namespace orvalis::shell
