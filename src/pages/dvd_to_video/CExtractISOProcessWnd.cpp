#include "pages/dvd_to_video/CExtractISOProcessWnd.h"

#include <chrono>
#include <optional>
#include <thread>

#include "media/DvdToVideo.h"
#include "media/ToolLocations.h"
#include "platform/FileSystem.h"
#include "platform/Paths.h"
#include "platform/ShellOpen.h"
#include "shell/CMessageBox.h"
#include "shell/ProgressTexts.h"
#include "shell/ShellLanguage.h"
#include "toolkit/MessageQueue.h"

namespace orvalis::pages {

using namespace DuiLib;

namespace {

constexpr int kBoxWidth = 370;
constexpr int kBoxHeight = 170;
constexpr auto kWorkerPoll = std::chrono::milliseconds(50);

std::string TextOf(const localization::LanguageSection& section, const char* key) {
    auto it = section.find(key);
    return it == section.end() ? std::string() : it->second;
}

}  // namespace

// What the window and its worker share. The worker holds it alive, so it never reaches the
// window object, which its owner deletes once the modal loop is over; it only posts to the
// window's handle, and a task for a window that is gone is dropped.
struct CExtractISOProcessWnd::Job : ProgressSink {
    // Guards cancelRequested, closeResult and the progress controls. The UI thread holds it
    // while the cancel question is open, so a worker reporting progress waits for the answer.
    std::recursive_mutex lock;
    bool cancelRequested = false;
    // Set by the worker once its job is over, together with the code it closes with.
    std::atomic<bool> workerDone{false};
    UINT closeResult = kExtractFailed;

    HWND hwnd = nullptr;
    CExtractISOProcessWnd* window = nullptr;  // used only in tasks run on the UI thread
    int mode = kExtractModeConvert;
    std::string source;
    std::string relative;
    std::string outputFolder;
    std::string extension;
    media::ArchiveToolState* listingState = nullptr;
    std::string progressText;  // MSG0201
    std::string doneText;      // MSG0402
    std::string notDvdText;    // MSG0613
    std::string unreadableText;  // MSG0650

    std::vector<media::IsoEntry> entries;
    std::string outputPath;
    std::string problem;
    std::optional<platform::TimeLeftEstimator> timeLeft;  // under lock

    ResultCode UpdateProgress(int32_t percent) override {
        std::lock_guard guard(lock);
        if (cancelRequested) return kJobCancelled;
        std::optional<int64_t> secondsLeft;
        if (timeLeft) {
            timeLeft->ReportPercent(percent);
            secondsLeft = timeLeft->SecondsLeft();
        }
        std::string text = shell::WithTimeLeft(progressText + " " + std::to_string(percent) + "%", secondsLeft);
        ::DuiLib::PostTask(hwnd, [w = window, text = std::move(text), percent] {
            if (w->percent_) w->percent_->SetText(text);
            if (w->progress_) w->progress_->SetValue(percent);
        });
        return kOk;
    }

    void Finish(UINT result) {
        closeResult = result;
        workerDone = true;
    }

    void RunListing() {
        std::vector<media::IsoEntry> found;
        std::string unreadable;
        if (platform::IsFolder(source)) {
            const std::string folder = relative.size() == 1 ? source : platform::JoinPath(source, relative);
            media::ListDiskFolder(folder, found);
        } else if (listingState) {
            if (media::ListIsoFolder(*listingState, relative, source, found) != 0) unreadable = listingState->Problem;
        }
        // Only the root is checked: a DVD has its VIDEO_TS folder there.
        bool accepted = relative.size() != 1;
        for (const media::IsoEntry& e : found) {
            if (e.IsFolder == 1 && e.Name.find("VIDEO_TS") != std::string::npos) accepted = true;
        }
        bool cancelled;
        UINT result;
        {
            std::lock_guard guard(lock);
            entries = std::move(found);
            cancelled = cancelRequested;
            result = accepted && !cancelled ? kExtractDone : kExtractStopped;
            Finish(result);
        }
        if (!accepted && !cancelled) {
            const HWND owner = hwnd;
            // A file the archive tool cannot read whole is named, with the tool's words.
            const std::string text = unreadable.empty() ? notDvdText : unreadableText + "\n" + unreadable;
            ::DuiLib::InvokeTask(hwnd, [owner, text] { shell::ShowMessageBox(shell::kBoxInformation, owner, text, kBoxWidth, kBoxHeight); });
        }
        ::DuiLib::PostMessage(hwnd, WM_CLOSE, result, 0);
    }

    void RunConversion() {
        // The conversion runs the staged copy of the transcoder; make sure there is one.
        media::PrepareTools();
        media::ArchiveToolState state;
        int outcome;
        if (platform::IsFolder(source)) {
            outcome = media::ConvertDvdFolderToVideo(extension, *this, source, outputFolder, &outputPath, &problem) == kOk
                          ? 0
                          : -1;
        } else {
            outcome = media::ConvertIsoToVideo(source, outputFolder, state, extension, *this, &outputPath, &problem);
        }
        UINT result;
        {
            // A cancel confirmed while the last report was being made still counts: the
            // user was told the job stops, so no video of it is left behind.
            std::lock_guard guard(lock);
            if (outcome == 0 && cancelRequested) {
                platform::DeleteFile(outputPath);
                outcome = -1;
            }
            if (outcome != 0) outputPath.clear();
            if (cancelRequested) problem.clear();
            result = outcome == 0 ? kExtractDone : kExtractFailed;
            Finish(result);
        }
        if (outcome == 0) {
            ::DuiLib::PostTask(hwnd, [w = window, text = doneText] {
                if (w->percent_) w->percent_->SetText(text);
                if (w->btnCancel_) w->btnCancel_->SetEnabled(true);
            });
            platform::ShellOpen(outputFolder);
        }
        ::DuiLib::PostMessage(hwnd, WM_CLOSE, result, 0);
    }
};

CExtractISOProcessWnd::CExtractISOProcessWnd() : job_(std::make_shared<Job>()) {}

CExtractISOProcessWnd::~CExtractISOProcessWnd() = default;

std::string CExtractISOProcessWnd::GetSkinFile() {
    return shell::GuardWindowCall("CExtractISOProcessWnd::GetSkinFile",
                                  [] { return std::string("xml/ExtractISOProcessWnd.xml"); });
}

void CExtractISOProcessWnd::OnFinalMessage(HWND hwnd) {
    shell::GuardWindowCall("CExtractISOProcessWnd::OnFinalMessage", [&] { CPopUpWnd::OnFinalMessage(hwnd); });
}

LRESULT CExtractISOProcessWnd::MessageHandler(UINT, WPARAM, LPARAM, bool& bHandled) {
    bHandled = false;
    return 0;
}

void CExtractISOProcessWnd::Init() {
    shell::GuardWindowCall("CExtractISOProcessWnd::Init", [this] {
        percent_ = FindControl("percent");
        progress_ = FindControl<CProgressUI>("progress");
        btnCancel_ = FindControl("BtnCancel");
        btnOpen_ = FindControl("BtnOpen");
    });
}

void CExtractISOProcessWnd::OnWindowReady(TNotifyUI&) {
    const localization::LanguageSection& messages = shell::Catalogue().GetLanguageSection("Messages");
    ApplyTexts("ExtractISOWnd");
    if (CControlUI* title = FindControl("Title")) title->SetText(TextOf(messages, "MSG0618"));
    if (btnOpen_) btnOpen_->SetText(TextOf(messages, "MSG0619"));

    Job& job = *job_;
    job.hwnd = GetHWND();
    job.window = this;
    job.mode = Mode;
    job.source = SourcePath;
    job.relative = RelativePath ? *RelativePath : std::string();
    job.outputFolder = OutputFolder;
    job.extension = Extension;
    job.listingState = ArchiveState;
    job.progressText = TextOf(messages, "MSG0201");
    job.doneText = TextOf(messages, "MSG0402");
    job.notDvdText = TextOf(messages, "MSG0613");
    job.unreadableText = TextOf(messages, "MSG0650");

    if (Mode == kExtractModeList) {
        // A listing cannot be stopped and has no percentage: it shows only that it runs.
        if (btnOpen_) btnOpen_->SetVisible(false);
        if (btnCancel_) btnCancel_->SetVisible(false);
        if (progress_) progress_->SetVisible(false);
        std::thread([job = job_] { job->RunListing(); }).detach();
    } else {
        // The conversion can be stopped from the cancel button as well as the title bar.
        if (btnCancel_) btnCancel_->SetEnabled(true);
        {
            std::lock_guard guard(job.lock);
            job.timeLeft.emplace(TimeLeftClock);
        }
        std::thread([job = job_] { job->RunConversion(); }).detach();
    }
}

UINT CExtractISOProcessWnd::RunModal() {
    UINT result = CPopUpWnd::RunModal();
    Job& job = *job_;
    if (job.workerDone) {
        std::lock_guard guard(job.lock);
        if (Mode == kExtractModeList && Entries) {
            Entries->insert(Entries->end(), job.entries.begin(), job.entries.end());
        }
        outputPath_ = job.outputPath;
        problem_ = job.problem;
    }
    return result;
}

ResultCode CExtractISOProcessWnd::UpdateConvertProgress(int32_t percent) { return job_->UpdateProgress(percent); }

void CExtractISOProcessWnd::OnClick(TNotifyUI& msg) {
    if (!msg.pSender) return;
    const std::string& name = msg.pSender->GetName();
    if (name == "closebtn" || name == "BtnCancel") {
        OnCancelAsked();
    } else if (name == "BtnOpen") {
        if (!OutputFolder.empty()) platform::ShellOpen(OutputFolder);
    } else {
        CPopUpWnd::OnClick(msg);
    }
}

void CExtractISOProcessWnd::OnCancelAsked() {
    Job& job = *job_;
    std::unique_lock guard(job.lock);
    if (job.workerDone) {
        // The worker is closing the window itself; close with the code it chose, so that a
        // failed job is never taken for a finished one.
        UINT result = job.closeResult;
        guard.unlock();
        Close(result);
        return;
    }
    const std::string question = TextOf(shell::Catalogue().GetLanguageSection("Messages"), "MSG0403");
    if (shell::ShowMessageBox(shell::kBoxQuestion, GetHWND(), question, kBoxWidth, kBoxHeight) != shell::kBoxOk) {
        return;
    }
    job.cancelRequested = true;
    guard.unlock();
    // The job stops at its next progress report; a listing runs to its end.
    while (!job.workerDone) std::this_thread::sleep_for(kWorkerPoll);
    Close(kExtractStopped);
}

}  // namespace orvalis::pages
