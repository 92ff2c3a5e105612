#pragma once
// The disk image window: copies the chosen disk or entry sector by sector into the image
// file on a worker thread and shows how far it has got, with the time left and the sector
// count. The cancel button, the close button and Escape ask whether to stop; while that
// question is open the copy stands still.
//
// Closes with kImageDone when every sector was copied, kImageCancelled after a confirmed
// cancel, kImageFailed when the copy failed.

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "imaging/VolumeRecord.h"
#include "platform/TimeLeftEstimator.h"
#include "platform/Result.h"
#include "shell/CPopUpWnd.h"
#include "toolkit/LabelUI.h"
#include "toolkit/ProgressUI.h"

namespace orvalis::platform {
class DiskSystem;
}

namespace orvalis::pages {

inline constexpr DuiLib::UINT kImageDone = 1;
inline constexpr DuiLib::UINT kImageCancelled = 2;
inline constexpr DuiLib::UINT kImageFailed = 3;

inline constexpr int kImageWindowWidth = 450;
inline constexpr int kImageWindowHeight = 250;

class CCreateImageProcessWnd : public shell::CPopUpWnd {
public:
    CCreateImageProcessWnd();
    // Stops a copy that still runs (the window went away without its close, for instance when
    // the program quits) and waits for the worker, which must not outlive the window.
    ~CCreateImageProcessWnd() override;

    std::string GetWindowClassName() const override { return "UICreateImageProcessWnd"; }
    std::string GetSkinFile() override;
    void OnFinalMessage(DuiLib::HWND hwnd) override;
    void OnWindowReady(DuiLib::TNotifyUI& msg) override;
    // Enter does nothing; Escape asks the cancel question like the cancel button, so that the
    // window never goes away while the worker still copies.
    DuiLib::LRESULT MessageHandler(DuiLib::UINT uMsg, DuiLib::WPARAM wParam, DuiLib::LPARAM lParam,
                                   bool& bHandled) override;

    // Inputs, set before the window is created.
    std::string ImagePath;
    int32_t DiskNumber = -1;                       // the whole disk, when no region is given
    std::optional<imaging::VolumeRecord> Region;   // the chosen entry
    platform::DiskSystem* Disks = nullptr;         // the process-wide one when null
    int64_t (*Ticks)() = nullptr;                  // the copy's clock; a steady clock when null
    platform::TimeLeftEstimator::Clock TimeLeftClock;  // the window's estimate; the steady clock when empty
    // Output, read once the window has closed: the SHA-256 of a complete image.
    std::string Sha256;

    // The copy's result, once the window has closed.
    ResultCode CopyResult() const;

    struct Controls {
        DuiLib::CLabelUI* stage = nullptr;
        DuiLib::CLabelUI* percent = nullptr;
        DuiLib::CLabelUI* time = nullptr;
        DuiLib::CLabelUI* sectors = nullptr;
        DuiLib::CProgressUI* progress = nullptr;
    };
    const Controls& Ctl() const { return ctl_; }

protected:
    void Init() override;
    void OnClick(DuiLib::TNotifyUI& msg) override;

private:
    // What the labels show; written by the worker, shown by the UI thread.
    struct Progress {
        int32_t percent = 0;
        uint64_t sectorsDone = 0;
        uint64_t totalSectors = 0;
        std::optional<int64_t> secondsLeft;
    };

    static int32_t OnPiece(void* context, int32_t percent, uint64_t sectorsDone, uint64_t totalSectors,
                           int32_t remainingSeconds);
    void RunCopy();
    void ShowProgress();
    void OnCopyEnded(DuiLib::UINT code);
    void AskToCancel();
    std::string Message(const std::string& key) const;

    Controls ctl_;
    // Held by the worker while it reports a piece and by the UI thread while it asks the
    // cancel question, so that the copy stands still until the answer. Recursive: the UI
    // thread runs posted work inside the question's loop.
    std::recursive_mutex lock_;
    bool cancelRequested_ = false;  // under lock_

    mutable std::mutex stateMutex_;  // guards what follows
    std::condition_variable finishedChanged_;
    bool finished_ = false;
    ResultCode result_ = kOk;
    Progress shown_;
    bool refreshPosted_ = false;
    std::optional<platform::TimeLeftEstimator> timeLeft_;

    // UI thread only.
    bool asking_ = false;                     // the cancel question is open
    std::optional<DuiLib::UINT> endCode_;     // the copy ended while the question was open

    DuiLib::HWND hwnd_ = nullptr;  // set before the worker starts; what it posts to
    std::thread worker_;
};

}  // namespace orvalis::pages
