#pragma once
// The small window shown while paths are added to the disc project: its worker adds every
// new item, measures folders, shows the file being counted, and closes the window with 1
// (done), 2 (cancelled) or 3 (a path was in the project already).

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "localization/LanguageCatalogue.h"
#include "media/DiscProject.h"
#include "platform/TimeLeftEstimator.h"
#include "projects/CountJob.h"
#include "shell/CPopUpWnd.h"

namespace orvalis::pages {

inline constexpr int kCountWindowWidth = 400;
inline constexpr int kCountWindowHeight = 200;
// The waiting dots of the "percent" label.
inline constexpr DuiLib::UINT_PTR kDotTimerId = 1000;
inline constexpr DuiLib::UINT kDotTimerMs = 100;

class CCountFileProcessWnd : public shell::CPopUpWnd, public projects::CountSink {
public:
    CCountFileProcessWnd();
    ~CCountFileProcessWnd() override;

    std::string GetWindowClassName() const override { return "UIExtractISOProcessWnd"; }
    std::string GetSkinFile() override;
    void OnFinalMessage(DuiLib::HWND hwnd) override;
    // Handles nothing: Enter and Escape do not close this window.
    DuiLib::LRESULT MessageHandler(DuiLib::UINT uMsg, DuiLib::WPARAM wParam, DuiLib::LPARAM lParam,
                                   bool& bHandled) override;
    void OnWindowReady(DuiLib::TNotifyUI& msg) override;

    // Filled by the page before the window is shown; not owned.
    std::vector<media::ProjectItem>* Items = nullptr;
    media::DiscProject* Project = nullptr;
    // Read by the page after the window has closed.
    uint64_t CountedTotal() const;
    // Per item: whether this count put it into the project.
    const std::vector<bool>& Added() const { return added_; }
    // The clock of the time-left estimate; the steady clock when empty.
    platform::TimeLeftEstimator::Clock TimeLeftClock;

    // Any thread: adds the file's size to the total and shows its path; kJobCancelled once
    // the person confirmed a cancel. Waits while the cancel question is open.
    ResultCode UpdateCountProgress(const media::ProjectItem& item) override;
    // Any thread: the items added so far feed the estimate of the time left.
    void ItemsCounted(size_t done, size_t total) override;

protected:
    void Init() override;
    void OnClick(DuiLib::TNotifyUI& msg) override;

private:
    void RunCountJob();
    bool OnDotTimer(DuiLib::TNotifyUI& msg);
    void ShowLatestPath();
    std::string Message(const std::string& key) const;

    DuiLib::CControlUI* stageLabel_ = nullptr;
    DuiLib::CControlUI* percentLabel_ = nullptr;
    DuiLib::CControlUI* cancelButton_ = nullptr;
    DuiLib::CControlUI* filePathLabel_ = nullptr;
    DuiLib::HWND hwnd_ = nullptr;
    int32_t dotCount_ = 1;
    std::vector<bool> added_;

    // Guards the cancel flag, the total and the path to show; the cancel question is asked
    // while holding it, so a report waits for the answer.
    mutable std::recursive_mutex CountLock;
    int32_t CountCancelRequested = 0;
    int32_t CountFinished = 0;
    uint64_t countedTotal_ = 0;
    std::string latestPath_;
    // One path update waits on the window's thread at most: a folder of many files does not
    // flood the window with updates it could never paint.
    bool pathUpdatePending_ = false;
    std::optional<platform::TimeLeftEstimator> timeLeft_;
};

}  // namespace orvalis::pages
