/*
 * Runs the count that adds paths to the disc project behind a modal window. Init resets the cancel
 * and finished flags and the estimator under CountLock and hooks a timer handler on the percent
 * label; OnWindowReady then starts a detached worker in RunCountJob. The worker runs
 * projects::RunCountJob with this object as its sink, which calls UpdateCountProgress per file and
 * ItemsCounted per item. These add to the total and keep the latest path under CountLock, posting
 * at most one path update at a time. When the count returns, the worker stores the added flags,
 * marks the count finished and posts WM_CLOSE with its close code.
 */
#include "pages/disc/CCountFileProcessWnd.h"

#include <thread>

#include "shell/ProgressTexts.h"
#include "shell/ShellLanguage.h"
#include "toolkit/MessageQueue.h"

namespace orvalis::pages {

using namespace DuiLib;

namespace {

constexpr int kQuestionWidth = 370;
constexpr int kQuestionHeight = 170;
constexpr int32_t kMostDots = 7;

}  // namespace

CCountFileProcessWnd::CCountFileProcessWnd() = default;
CCountFileProcessWnd::~CCountFileProcessWnd() = default;

std::string CCountFileProcessWnd::GetSkinFile() {
    return shell::GuardWindowCall("CCountFileProcessWnd::GetSkinFile",
                                  [] { return std::string("xml/CountFileProcessWnd.xml"); });
}

void CCountFileProcessWnd::OnFinalMessage(HWND hwnd) {
    shell::GuardWindowCall("CCountFileProcessWnd::OnFinalMessage", [&] { CPopUpWnd::OnFinalMessage(hwnd); });
}

LRESULT CCountFileProcessWnd::MessageHandler(UINT, WPARAM, LPARAM, bool& bHandled) {
    bHandled = false;
    return 0;
}

// Locked because the worker adds to the total while the page may read it.
uint64_t CCountFileProcessWnd::CountedTotal() const {
    std::lock_guard lock(CountLock);
    return countedTotal_;
}

void CCountFileProcessWnd::Init() {
    {
        std::lock_guard lock(CountLock);
        CountCancelRequested = 0;
        CountFinished = 0;
        timeLeft_.emplace(TimeLeftClock);
    }
    hwnd_ = GetHWND();
    stageLabel_ = m_pm.FindControl("Stage");
    percentLabel_ = m_pm.FindControl("percent");
    cancelButton_ = m_pm.FindControl("BtnCancel");
    filePathLabel_ = m_pm.FindControl("LblFilePath");
    if (percentLabel_) {
        // RunCountJob starts and stops the timer through posted tasks, and this handler reports
        // every notification of the label as handled.
        percentLabel_->OnNotify += [this](TNotifyUI& msg) {
            if (msg.sType == DUI_MSGTYPE_TIMER) OnDotTimer(msg);
            return true;
        };
    }
}

void CCountFileProcessWnd::OnWindowReady(TNotifyUI&) {
    ApplyTexts("CountFileWnd");
    std::thread([this] { RunCountJob(); }).detach();
}

std::string CCountFileProcessWnd::Message(const std::string& key) const {
    return shell::Catalogue().LookUpText("Messages", key);
}

void CCountFileProcessWnd::RunCountJob() {
    const HWND hwnd = hwnd_;
    PostTask(hwnd, [this] {
        if (percentLabel_) percentLabel_->SetTimer(kDotTimerId, kDotTimerMs);
    });
    std::vector<media::ProjectItem> none;
    media::DiscProject scratch;
    projects::CountOutcome outcome =
        projects::RunCountJob(Project ? *Project : scratch, Items ? *Items : none, this);
    PostTask(hwnd, [this] {
        if (percentLabel_) percentLabel_->KillTimer(kDotTimerId);
    });
    int code = outcome.closeCode;
    {
        std::lock_guard lock(CountLock);
        // added_ is stored before CountFinished is set, both under CountLock, and the page reads
        // it through Added() once the modal loop ends.
        added_ = std::move(outcome.added);
        CountFinished = 1;
        // A cancel confirmed while a folder was walked is heard here: the walk itself goes on
        // to the end, so that the folder's size is whole.
        if (CountCancelRequested && code == projects::kCountCloseDone) code = projects::kCountCloseCancelled;
    }
    DuiLib::PostMessage(hwnd, WM_CLOSE, static_cast<WPARAM>(code), 0);
}

ResultCode CCountFileProcessWnd::UpdateCountProgress(const media::ProjectItem& item) {
    std::lock_guard lock(CountLock);
    if (CountCancelRequested) return kJobCancelled;
    countedTotal_ += item.size;
    latestPath_ = item.path;
    // pathUpdatePending_ holds what PostTask returned and is cleared by ShowLatestPath. Many files
    // between two paints therefore yield one task, which shows only the newest path.
    if (!pathUpdatePending_) {
        pathUpdatePending_ = PostTask(hwnd_, [this] { ShowLatestPath(); });
    }
    return kOk;
}

void CCountFileProcessWnd::ItemsCounted(size_t done, size_t total) {
    std::lock_guard lock(CountLock);
    // A total of zero is skipped, which avoids a division by zero; for example, 3 of 12 items done
    // reports 0.25.
    if (timeLeft_ && total != 0) timeLeft_->Report(static_cast<double>(done) / static_cast<double>(total));
}

void CCountFileProcessWnd::ShowLatestPath() {
    std::string path;
    {
        std::lock_guard lock(CountLock);
        path = latestPath_;
        pathUpdatePending_ = false;
    }
    if (filePathLabel_) filePathLabel_->SetText(path);
}

bool CCountFileProcessWnd::OnDotTimer(TNotifyUI& msg) {
    if (msg.wParam != kDotTimerId || !percentLabel_) return false;
    // Shows 2 to 7 dots. Starting from 1, each tick adds one, and at 7 the count drops back to 1
    // before the increment, so 7 is followed by 2.
    if (dotCount_ >= kMostDots) dotCount_ = 1;
    ++dotCount_;
    std::optional<int64_t> secondsLeft;
    {
        std::lock_guard lock(CountLock);
        if (timeLeft_) secondsLeft = timeLeft_->SecondsLeft();
    }
    // The dots come last, so that the time left does not move with them.
    percentLabel_->SetText(shell::WithTimeLeft(Message("WaitMoment"), secondsLeft) + " " +
                           std::string(static_cast<size_t>(dotCount_), '.'));
    return true;
}

void CCountFileProcessWnd::OnClick(TNotifyUI& msg) {
    const std::string name = msg.pSender ? msg.pSender->GetName() : std::string();
    if (name != "closebtn" && name != "BtnCancel") {
        CPopUpWnd::OnClick(msg);
        return;
    }
    std::lock_guard lock(CountLock);
    // Once the count has finished, either button closes the window with the done code without
    // asking.
    if (CountFinished) {
        Close(projects::kCountCloseDone);
        return;
    }
    const int answer =
        shell::ShowMessageBox(shell::kBoxQuestion, GetHWND(), Message("MSG0403"), kQuestionWidth, kQuestionHeight);
    // After a confirmed cancel the worker closes the window once it has finished: the window
    // keeps painting meanwhile instead of waiting for it.
    if (answer == shell::kBoxOk) CountCancelRequested = 1;
}

}  // namespace orvalis::pages
