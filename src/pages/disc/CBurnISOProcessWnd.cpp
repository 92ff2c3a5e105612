/*
 * Runs a burn job behind a modal progress window. Init resets the cancel flag and the time-left
 * estimate under BurnLock and finds the labels. OnWindowReady then starts a detached worker that
 * runs projects::RunBurnJob with this window as its host, copies the outcome into the public
 * result fields and posts WM_CLOSE with the job's close code. While the job runs, its reports go
 * through UpdateBurnProgress, ShowStep and ShowVerifyStage: shared state changes under BurnLock
 * and painting is handed to the window's thread by PostTask. Disc-write events come back to the
 * window as WM_BURN_PROGRESS, and a confirmed cancel makes the next progress report return
 * kJobCancelled.
 */
#include "pages/disc/CBurnISOProcessWnd.h"

#include <cstdio>
#include <thread>

#include "shell/ProgressTexts.h"
#include "shell/ShellLanguage.h"
#include "toolkit/MessageQueue.h"

namespace orvalis::pages {

using namespace DuiLib;

namespace {

// Size of each question box this window opens, both the one in AskInsertDisc and the cancel
// question in OnClick.
constexpr int kQuestionWidth = 380;
constexpr int kQuestionHeight = 170;

}  // namespace

CBurnISOProcessWnd::CBurnISOProcessWnd() = default;
CBurnISOProcessWnd::~CBurnISOProcessWnd() = default;

std::string CBurnISOProcessWnd::GetSkinFile() {
    return shell::GuardWindowCall("CBurnISOProcessWnd::GetSkinFile",
                                  [] { return std::string("xml/BurnISOProcessWnd.xml"); });
}

void CBurnISOProcessWnd::OnFinalMessage(HWND hwnd) {
    shell::GuardWindowCall("CBurnISOProcessWnd::OnFinalMessage", [&] { CPopUpWnd::OnFinalMessage(hwnd); });
}

LRESULT CBurnISOProcessWnd::MessageHandler(UINT, WPARAM, LPARAM, bool& bHandled) {
    bHandled = false;
    return 0;
}

void CBurnISOProcessWnd::Init() {
    {
        // The flag and the estimate are set under BurnLock, like every later read of them. The
        // estimate is built on TimeLeftClock, so a clock assigned before the window is created is
        // the one used.
        std::lock_guard lock(BurnLock);
        BurnCancelRequested = 0;
        timeLeft_.emplace(TimeLeftClock);
    }
    // Init runs before OnWindowReady, so hwnd_ is set before the worker or any host call reads it.
    hwnd_ = GetHWND();
    // A control missing from the skin leaves its pointer null, and each use below checks it first.
    stageLabel_ = m_pm.FindControl("Stage");
    titleLabel_ = m_pm.FindControl("Title");
    percentLabel_ = m_pm.FindControl("percent");
    progressBar_ = m_pm.Find<CProgressUI>("progress");
}

void CBurnISOProcessWnd::OnWindowReady(TNotifyUI&) {
    if (stageLabel_) stageLabel_->SetText(Message("WaitMoment"));
    const HWND hwnd = hwnd_;
    // The job ends by closing the window; the page reads the results once the modal loop has
    // ended, and nothing here is touched after the close is posted.
    std::thread([this, hwnd] {
        // The whole job runs on this worker thread, and the host calls it makes land back in this
        // object from here.
        const projects::BurnJobResult outcome = projects::RunBurnJob(Job, *this);
        // The result fields are written only after the job has returned. The page reads them once
        // RunModal ends, which the WM_CLOSE below brings about.
        ResultPath = outcome.resultPath;
        Result = outcome.result;
        Problem = outcome.problem;
        Sha256 = outcome.sha256;
        Verified = outcome.verified;
        FirstDifferingSector = outcome.firstDifferingSector;
        // The close code becomes the modal result of RunModal in the page.
        DuiLib::PostMessage(hwnd, WM_CLOSE, static_cast<WPARAM>(outcome.closeCode), 0);
    }).detach();
}

std::string CBurnISOProcessWnd::Message(const std::string& key) const {
    return shell::Catalogue().LookUpText("Messages", key);
}

// The cancel flag is checked first, so a confirmed cancel stops the job at its next report even
// when the figure has not changed. The estimator sees every report, but the window sees only a
// changed figure: reports of 12, 12 and 13 paint twice. On the window's thread (OnBurnEvent via
// SendMessage) the labels are set at once; from the worker a task is posted with the figure and
// time left captured by value.
ResultCode CBurnISOProcessWnd::UpdateBurnProgress(int32_t percent) {
    std::lock_guard lock(BurnLock);
    if (BurnCancelRequested) return kJobCancelled;
    if (timeLeft_) timeLeft_->ReportPercent(percent);
    // An image is written in small chunks, each reported: only a new figure goes to the window.
    if (percent == postedPercent_) return kOk;
    postedPercent_ = percent;
    const std::optional<int64_t> secondsLeft = timeLeft_ ? timeLeft_->SecondsLeft() : std::nullopt;
    if (IsWindowOnCurrentThread(hwnd_)) ShowPercent(percent, secondsLeft);
    else PostTask(hwnd_, [this, percent, secondsLeft] { ShowPercent(percent, secondsLeft); });
    return kOk;
}

// Builds the figure as " 42%" after the text of MSG0201, then lets WithTimeLeft add the estimate
// only when secondsLeft holds a value.
void CBurnISOProcessWnd::ShowPercent(int32_t percent, std::optional<int64_t> secondsLeft) {
    if (percentLabel_) {
        char text[32];
        std::snprintf(text, sizeof text, " %d%%", percent);
        percentLabel_->SetText(shell::WithTimeLeft(Message("MSG0201") + text, secondsLeft));
    }
    if (progressBar_) progressBar_->SetValue(percent);
}

// Runs on the window's thread when SendBurnProgress delivers a write event, and events for which
// WritePercent gives no figure are let through. For action 4 with sectors to write, the fraction
// (lastWrittenLba - startLba) / sectorCount feeds the estimate; for example, 5000 written of 20000
// gives 0.25. Any result of UpdateBurnProgress other than kOk, such as a confirmed cancel, answers
// kBurnStop.
intptr_t CBurnISOProcessWnd::OnBurnEvent(int32_t action, const disc::BurnProgressRecord& record) {
    const std::optional<int32_t> percent = projects::WritePercent(action, record);
    if (!percent) return disc::kBurnGoOn;
    if (action == 4 && record.sectorCount > 0) {
        // The written sectors measure the write more finely than its percentage.
        std::lock_guard lock(BurnLock);
        if (timeLeft_) timeLeft_->Report(static_cast<double>(record.lastWrittenLba - record.startLba) / record.sectorCount);
    }
    return UpdateBurnProgress(*percent) != kOk ? disc::kBurnStop : disc::kBurnGoOn;
}

intptr_t CBurnISOProcessWnd::SendBurnProgress(int32_t action, const disc::BurnProgressRecord& record) {
    // The record is copied into this frame so its address stays valid for the whole SendMessage
    // call, which returns only after HandleMessage and OnBurnEvent have handled it on the window's
    // thread.
    disc::BurnProgressRecord copy = record;
    return static_cast<intptr_t>(DuiLib::SendMessage(hwnd_, disc::WM_BURN_PROGRESS, static_cast<WPARAM>(action),
                                             reinterpret_cast<LPARAM>(&copy)));
}

void CBurnISOProcessWnd::ShowStep(std::string_view messageKey) {
    {
        // Each step has its own pace: the estimate starts again with it.
        std::lock_guard lock(BurnLock);
        if (timeLeft_) timeLeft_->Restart();
    }
    // The text is looked up here on the calling thread and captured by value, so the posted task
    // only sets the label.
    PostTask(hwnd_, [this, text = Message(std::string(messageKey))] {
        if (titleLabel_) titleLabel_->SetText(text);
    });
}

void CBurnISOProcessWnd::ShowVerifyStage() {
    {
        // The read-back counts from zero again, so its first figure is shown, and it has a
        // pace of its own: the estimate starts again with it.
        std::lock_guard lock(BurnLock);
        postedPercent_ = 0;
        if (timeLeft_) timeLeft_->Restart();
    }
    // The stage text and 0% with no time left are shown until the read-back reports its first
    // figure.
    PostTask(hwnd_, [this, text = Message("MSG0641")] {
        if (stageLabel_) stageLabel_->SetText(text);
        ShowPercent(0, std::nullopt);
    });
}

// True only when the box returns kBoxOk; any other answer counts as a refusal.
bool CBurnISOProcessWnd::AskInsertDisc() {
    return shell::ShowMessageBox(shell::kBoxQuestion, hwnd_, Message("MSG0611"), kQuestionWidth, kQuestionHeight) ==
           shell::kBoxOk;
}

// Both buttons are looked up each time, and a missing one is skipped.
void CBurnISOProcessWnd::SetButtonsEnabled(bool enabled) {
    for (const char* name : {"closebtn", "BtnCancel"}) {
        if (CControlUI* button = m_pm.FindControl(name)) button->SetEnabled(enabled);
    }
}

// Other clicks go to CPopUpWnd. The buttons are disabled before asking, so a second cancel
// question cannot be opened. The question is asked while holding BurnLock: the worker's next
// UpdateBurnProgress blocks until it is answered, and a WM_BURN_PROGRESS handled inside the box's
// message loop re-enters the recursive lock on this thread. Declining enables the buttons again,
// while confirming leaves them disabled and stops the job at its next report.
void CBurnISOProcessWnd::OnClick(TNotifyUI& msg) {
    const std::string name = msg.pSender ? msg.pSender->GetName() : std::string();
    if (name != "closebtn" && name != "BtnCancel") {
        CPopUpWnd::OnClick(msg);
        return;
    }
    SetButtonsEnabled(false);
    std::lock_guard lock(BurnLock);
    const int answer =
        shell::ShowMessageBox(shell::kBoxQuestion, GetHWND(), Message("MSG0204"), kQuestionWidth, kQuestionHeight);
    if (answer == shell::kBoxOk) BurnCancelRequested = 1;
    else SetButtonsEnabled(true);
}

LRESULT CBurnISOProcessWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
    return shell::GuardWindowCall("CBurnISOProcessWnd::HandleMessage", [&]() -> LRESULT {
        if (uMsg == disc::WM_BURN_PROGRESS) {
            // A message without a record lets the job go on.
            if (!lParam) return disc::kBurnGoOn;
            return OnBurnEvent(static_cast<int32_t>(wParam), *reinterpret_cast<const disc::BurnProgressRecord*>(lParam));
        }
        return CPopUpWnd::HandleMessage(uMsg, wParam, lParam);
    });
}

}  // namespace orvalis::pages
