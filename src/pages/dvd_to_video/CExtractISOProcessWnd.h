#pragma once
// The small modal window of the DVD to Video page that runs one job on a worker thread. In
// listing mode the worker reads one folder of the loaded DVD source (and, for its root,
// checks that the source is a DVD); in conversion mode it converts the whole source into one
// video file while the window shows the percentage and lets the user cancel.
//
// Use: make it on the heap, set Mode and that mode's inputs, CreatePopUp(main window, 350,
// 200), RunModal() for the close code, read the outputs, Delete().

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "media/ArchiveToolState.h"
#include "media/IsoListing.h"
#include "platform/ProgressSink.h"
#include "platform/TimeLeftEstimator.h"
#include "shell/CPopUpWnd.h"
#include "toolkit/ProgressUI.h"

namespace orvalis::pages {

inline constexpr int kExtractModeConvert = 0;
inline constexpr int kExtractModeList = 1;

// How the window closed.
inline constexpr DuiLib::UINT kExtractDone = 1;       // listed and accepted, or converted
inline constexpr DuiLib::UINT kExtractStopped = 2;    // closed after a confirmed cancel; not a DVD
inline constexpr DuiLib::UINT kExtractFailed = 3;     // the conversion failed or was cancelled

inline constexpr int kExtractWndWidth = 350;
inline constexpr int kExtractWndHeight = 200;

class CExtractISOProcessWnd : public shell::CPopUpWnd {
public:
    CExtractISOProcessWnd();
    ~CExtractISOProcessWnd() override;

    std::string GetWindowClassName() const override { return "UIExtractISOProcessWnd"; }
    std::string GetSkinFile() override;
    void OnFinalMessage(DuiLib::HWND hwnd) override;
    // Neither Enter nor Escape does anything here: a job is stopped only through the
    // cancel question.
    DuiLib::LRESULT MessageHandler(DuiLib::UINT uMsg, DuiLib::WPARAM wParam, DuiLib::LPARAM lParam,
                                   bool& bHandled) override;
    void OnWindowReady(DuiLib::TNotifyUI& msg) override;
    // After the modal loop, the worker's outputs reach the caller's fields.
    DuiLib::UINT RunModal() override;

    // The conversion's progress: 0, or kJobCancelled once the user confirmed a cancel. Called
    // by the worker; it waits while the cancel question is open.
    ResultCode UpdateConvertProgress(int32_t percent);

    // Inputs.
    std::string SourcePath;    // the image file or DVD folder
    std::string OutputFolder;  // conversion: where the video goes
    int Mode = kExtractModeConvert;
    std::vector<media::IsoEntry>* Entries = nullptr;     // listing: receives the entries
    const std::string* RelativePath = nullptr;           // listing: the folder below the root
    media::ArchiveToolState* ArchiveState = nullptr;     // listing: the page's record
    std::string Extension;                               // conversion: "MP4", "MKV", ...
    platform::TimeLeftEstimator::Clock TimeLeftClock;    // conversion: the steady clock when empty

    // Outputs: the video file the conversion made (empty when none).
    const std::string& OutputPath() const { return outputPath_; }
    // Why the conversion failed, in words naming the source or the folder; may be empty.
    const std::string& Problem() const { return problem_; }

    struct Job;

protected:
    void Init() override;
    void OnClick(DuiLib::TNotifyUI& msg) override;

private:
    void OnCancelAsked();

    std::shared_ptr<Job> job_;
    DuiLib::CControlUI* percent_ = nullptr;
    DuiLib::CProgressUI* progress_ = nullptr;
    DuiLib::CControlUI* btnCancel_ = nullptr;
    DuiLib::CControlUI* btnOpen_ = nullptr;
    std::string outputPath_;
    std::string problem_;
};

}  // namespace orvalis::pages
