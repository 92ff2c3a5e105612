#pragma once
// The progress window of a disc job (burn a data disc, or make a DVD-Video on disc, as an
// ISO image or as a folder). It runs the job on a worker thread, shows its steps and
// percentage, asks the insert-disc and cancel questions, and closes with 1 (done) or 2
// (cancelled or stopped) once the job has ended; only the job closes it.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "localization/LanguageCatalogue.h"
#include "platform/TimeLeftEstimator.h"
#include "projects/BurnJob.h"
#include "shell/CPopUpWnd.h"
#include "toolkit/ProgressUI.h"

namespace orvalis::pages {

inline constexpr int kBurnWindowWidth = 350;
inline constexpr int kBurnWindowHeight = 200;

class CBurnISOProcessWnd : public shell::CPopUpWnd, public projects::BurnJobHost {
public:
    CBurnISOProcessWnd();
    ~CBurnISOProcessWnd() override;

    std::string GetWindowClassName() const override { return "UIBurnISOProcessWnd"; }
    std::string GetSkinFile() override;
    void OnFinalMessage(DuiLib::HWND hwnd) override;
    // Handles nothing: Enter and Escape do not close this window.
    DuiLib::LRESULT MessageHandler(DuiLib::UINT uMsg, DuiLib::WPARAM wParam, DuiLib::LPARAM lParam,
                                   bool& bHandled) override;
    void OnWindowReady(DuiLib::TNotifyUI& msg) override;

    // The job, filled by the page before the window is shown.
    projects::BurnJob Job;
    // What the job left, read by the page after the window has closed.
    std::string ResultPath;
    int32_t Result = kOk;
    std::string Problem;  // a failure in words, naming its file; may be empty
    // The clock of the time-left estimate; the steady clock when empty.
    platform::TimeLeftEstimator::Clock TimeLeftClock;
    // The SHA-256 of the image the job wrote, and what reading the disc back found.
    std::string Sha256;
    bool Verified = false;
    int64_t FirstDifferingSector = -1;

    // The job's progress: 0, or kJobCancelled once the person confirmed a cancel. Waits
    // while the cancel question is open. Any thread.
    ResultCode UpdateBurnProgress(int32_t percent);
    // A progress message of the disc write (WM_BURN_PROGRESS): kBurnGoOn or kBurnStop.
    intptr_t OnBurnEvent(int32_t action, const disc::BurnProgressRecord& record);

    // The job's host.
    ResultCode UpdateProgress(int32_t percent) override { return UpdateBurnProgress(percent); }
    intptr_t SendBurnProgress(int32_t action, const disc::BurnProgressRecord& record) override;
    void ShowStep(std::string_view messageKey) override;
    void ShowVerifyStage() override;
    bool AskInsertDisc() override;

protected:
    void Init() override;
    void OnClick(DuiLib::TNotifyUI& msg) override;
    DuiLib::LRESULT HandleMessage(DuiLib::UINT uMsg, DuiLib::WPARAM wParam, DuiLib::LPARAM lParam) override;

private:
    std::string Message(const std::string& key) const;
    void ShowPercent(int32_t percent, std::optional<int64_t> secondsLeft);
    void SetButtonsEnabled(bool enabled);

    DuiLib::CControlUI* stageLabel_ = nullptr;
    DuiLib::CControlUI* titleLabel_ = nullptr;
    DuiLib::CControlUI* percentLabel_ = nullptr;
    DuiLib::CProgressUI* progressBar_ = nullptr;
    DuiLib::HWND hwnd_ = nullptr;  // for the worker, which must not read the window's own

    // The cancel question is asked while holding BurnLock, so that a progress report waits
    // for the answer; the window's own thread may enter it again (a burn message that
    // arrives while the question is open).
    std::recursive_mutex BurnLock;
    int32_t BurnCancelRequested = 0;  // read and written only under BurnLock
    int32_t postedPercent_ = -1;      // the last figure sent to the window, under BurnLock
    // The time left of the current step, under BurnLock.
    std::optional<platform::TimeLeftEstimator> timeLeft_;
};

}  // namespace orvalis::pages
