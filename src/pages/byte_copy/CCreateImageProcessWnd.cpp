/*
 * Runs a sector copy on a worker thread behind a modal progress window. OnWindowReady starts the
 * worker. RunCopy calls CopySectors with OnPiece as its callback, stores the checksum and the
 * result under stateMutex_, wakes any waiter, and posts OnCopyEnded to the UI thread. OnPiece
 * holds lock_, so an open cancel question halts the copy; it checks cancelRequested_ and keeps at
 * most one ShowProgress posted. AskToCancel, OnCopyEnded and endCode_ together make sure the
 * window closes only after the question is answered, with the copy's own code when it ended in the
 * meantime.
 */
#include "pages/byte_copy/CCreateImageProcessWnd.h"

#include <cinttypes>
#include <cstdio>

#include "imaging/SectorCopyJob.h"
#include "platform/Result.h"
#include "localization/TimeLeftText.h"
#include "shell/ShellLanguage.h"

namespace orvalis::pages {

using namespace DuiLib;

namespace {

inline constexpr int kCancelBoxWidth = 400;
inline constexpr int kCancelBoxHeight = 170;

// Only '/' counts as a separator: "a/b/disk.img" gives "disk.img", and a path without '/' comes
// back whole.
std::string FileNamePart(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

CCreateImageProcessWnd::CCreateImageProcessWnd() = default;

CCreateImageProcessWnd::~CCreateImageProcessWnd() {
    if (worker_.joinable()) {
        {
            std::lock_guard<std::recursive_mutex> hold(lock_);
            // Setting the flag under lock_ makes the worker's next OnPiece answer kJobCancelled,
            // so the join below does not wait for the whole copy.
            cancelRequested_ = true;
        }
        worker_.join();
    }
}

std::string CCreateImageProcessWnd::GetSkinFile() {
    return shell::GuardWindowCall("CCreateImageProcessWnd::GetSkinFile",
                                  [] { return std::string("xml/CreateImageProcessWnd.xml"); });
}

void CCreateImageProcessWnd::OnFinalMessage(HWND hwnd) {
    shell::GuardWindowCall("CCreateImageProcessWnd::OnFinalMessage", [&] { CPopUpWnd::OnFinalMessage(hwnd); });
}

void CCreateImageProcessWnd::Init() {
    {
        // Both flags are reset before the controls are looked up, under the locks their readers
        // use.
        std::lock_guard<std::recursive_mutex> hold(lock_);
        cancelRequested_ = false;
    }
    {
        std::lock_guard<std::mutex> hold(stateMutex_);
        finished_ = false;
    }
    ctl_.stage = m_pm.Find<CLabelUI>("stage");
    ctl_.percent = m_pm.Find<CLabelUI>("percent");
    ctl_.time = m_pm.Find<CLabelUI>("time");
    ctl_.progress = m_pm.Find<CProgressUI>("progress");
    ctl_.sectors = m_pm.Find<CLabelUI>("sectors");
    if (ctl_.progress) {
        ctl_.progress->SetMinValue(0);
        // A range of 0 to 100 lets the reported percent go straight into SetValue.
        ctl_.progress->SetMaxValue(100);
    }
}

std::string CCreateImageProcessWnd::Message(const std::string& key) const {
    return shell::Catalogue().LookUpText("Messages", key);
}

void CCreateImageProcessWnd::OnWindowReady(TNotifyUI&) {
    ApplyTexts("CreateImageWnd");
    if (ctl_.stage) ctl_.stage->SetText(Message("MSG0302") + " " + FileNamePart(ImagePath));
    if (ctl_.time) ctl_.time->SetText(Message("MSG0304"));
    // Assigning to a thread that is still joinable would call std::terminate, so a second ready
    // notification never starts a second worker.
    if (worker_.joinable()) return;
    // hwnd_ is written before the thread starts, so every post from the worker has its target.
    hwnd_ = GetHWND();
    {
        std::lock_guard<std::mutex> hold(stateMutex_);
        // The estimator is created under stateMutex_, the same lock OnPiece reads it under.
        timeLeft_.emplace(TimeLeftClock);
    }
    worker_ = std::thread([this] { RunCopy(); });
}

void CCreateImageProcessWnd::RunCopy() {
    imaging::SectorCopyJob job;
    // OnPiece receives this window as its context argument.
    job.Progress = &CCreateImageProcessWnd::OnPiece;
    job.Disks = Disks;
    job.Ticks = Ticks;
    ResultCode result;
    if (Region) {
        result = imaging::CopySectors(job, Region->DiskNumber, Region->StartSector, Region->SectorCount,
                                      ImagePath, this);
    } else {
        result = imaging::CopySectors(job, DiskNumber, 0, 0, ImagePath, this);
    }
    // kOk maps to kImageDone and kJobCancelled to kImageCancelled; any other result maps to
    // kImageFailed.
    const UINT code = result == kOk ? kImageDone : result == kJobCancelled ? kImageCancelled : kImageFailed;
    {
        std::lock_guard<std::mutex> hold(stateMutex_);
        // All three fields are written before the notify, so CopyResult and a waiting AskToCancel
        // see them together.
        Sha256 = job.Sha256;
        finished_ = true;
        result_ = result;
    }
    // This wakes AskToCancel if it waits for the worker after a confirmed cancel.
    finishedChanged_.notify_all();
    // The window closes on its own thread, once no cancel question is open there.
    PostTask(hwnd_, [this, code] { OnCopyEnded(code); });
}

ResultCode CCreateImageProcessWnd::CopyResult() const {
    std::lock_guard<std::mutex> hold(stateMutex_);
    return result_;
}

int32_t CCreateImageProcessWnd::OnPiece(void* context, int32_t percent, uint64_t sectorsDone,
                                        uint64_t totalSectors, int32_t /*remainingSeconds*/) {
    auto* self = static_cast<CCreateImageProcessWnd*>(context);
    std::lock_guard<std::recursive_mutex> hold(self->lock_);
    // Once a cancel is confirmed, every piece answers kJobCancelled; 0 lets the copy go on.
    if (self->cancelRequested_) return kJobCancelled;
    bool post = false;
    {
        std::lock_guard<std::mutex> state(self->stateMutex_);
        // The window says the time left as every progress window does, from the sectors copied.
        std::optional<int64_t> secondsLeft;
        // A total of zero gives no estimate, so the label keeps the MSG0304 text. For example, 250
        // of 1000 sectors reports 0.25.
        if (self->timeLeft_ && totalSectors != 0) {
            self->timeLeft_->Report(static_cast<double>(sectorsDone) / static_cast<double>(totalSectors));
            secondsLeft = self->timeLeft_->SecondsLeft();
        }
        self->shown_ = {percent, sectorsDone, totalSectors, secondsLeft};
        // One refresh waits in the queue at a time: a fast disk reports thousands of pieces a
        // second, and the labels only need the latest.
        post = !self->refreshPosted_;
        self->refreshPosted_ = true;
    }
    // The post happens outside stateMutex_, but still under lock_.
    if (post) PostTask(self->hwnd_, [self] { self->ShowProgress(); });
    return 0;
}

void CCreateImageProcessWnd::ShowProgress() {
    Progress now;
    {
        std::lock_guard<std::mutex> hold(stateMutex_);
        now = shown_;
        // Clearing the flag while copying shown_ lets the next piece post a fresh refresh.
        refreshPosted_ = false;
    }
    if (ctl_.percent) ctl_.percent->SetText(Message("MSG0301") + " " + std::to_string(now.percent) + "%");
    if (ctl_.progress) ctl_.progress->SetValue(now.percent);
    if (ctl_.time) {
        ctl_.time->SetText(now.secondsLeft ? localization::TimeLeftText(*now.secondsLeft, shell::Catalogue())
                                           : Message("MSG0304"));
    }
    if (ctl_.sectors) {
        char counts[64];
        // For example, this shows "250 / 1000".
        std::snprintf(counts, sizeof counts, "%" PRIu64 " / %" PRIu64, now.sectorsDone, now.totalSectors);
        ctl_.sectors->SetText(Message("MSG0303") + " " + counts);
    }
}

void CCreateImageProcessWnd::OnCopyEnded(UINT code) {
    if (asking_) {
        // Closing now would take the window away from under its own question.
        endCode_ = code;
        return;
    }
    // With no question open, the window closes at once with the copy's code.
    Close(code);
}

void CCreateImageProcessWnd::OnClick(TNotifyUI& msg) {
    if (!msg.pSender) return;
    const std::string& name = msg.pSender->GetName();
    // Both buttons ask before closing; every other click goes to the base window.
    if (name == "closebtn" || name == "cancelbtn") {
        AskToCancel();
        return;
    }
    CPopUpWnd::OnClick(msg);
}

void CCreateImageProcessWnd::AskToCancel() {
    if (asking_) return;
    // With no worker there is nothing to stop, so the window closes as cancelled.
    if (!worker_.joinable()) {
        Close(kImageCancelled);  // nothing copies yet
        return;
    }
    {
        std::unique_lock<std::recursive_mutex> hold(lock_);
        {
            std::lock_guard<std::mutex> state(stateMutex_);
            // After finished_ is set, OnCopyEnded is already posted and will close the window.
            if (finished_) return;  // the close is on its way
        }
        asking_ = true;
        const int answer =
            shell::ShowMessageBox(shell::kBoxQuestion, GetHWND(), Message("MSG0306"), kCancelBoxWidth, kCancelBoxHeight);
        asking_ = false;
        // The answer is written while lock_ is still held, so the worker's next piece sees it.
        if (answer == shell::kBoxOk) cancelRequested_ = true;
    }
    if (endCode_) {
        // The copy ended while the question was open; its own result stands.
        Close(*endCode_);
        return;
    }
    // A declined question releases lock_, and the copy carries on from where it stood.
    if (!cancelRequested_) return;
    // The worker stops at its next piece and closes the window with kImageCancelled.
    std::unique_lock<std::mutex> state(stateMutex_);
    // The UI thread blocks until RunCopy sets finished_. The OnCopyEnded it posted then closes the
    // window with kImageCancelled.
    finishedChanged_.wait(state, [this] { return finished_; });
}

LRESULT CCreateImageProcessWnd::MessageHandler(UINT uMsg, WPARAM wParam, LPARAM, bool& bHandled) {
    bHandled = false;
    // Only key presses are looked at; everything else goes to the other handlers.
    if (uMsg != WM_KEYDOWN) return 0;
    if (wParam == static_cast<WPARAM>(VK_ESCAPE)) {
        bHandled = true;
        AskToCancel();
        return 1;
    }
    if (wParam == static_cast<WPARAM>(VK_RETURN)) {
        bHandled = true;
        return 1;
    }
    return 0;
}

}  // namespace orvalis::pages
