#pragma once
// The disc page: one layout that serves two kinds, the data-disc burner ("OptCreator") and
// the DVD-Video creator ("OptBurner"). Both kinds share one file list, one project, one
// recorder choice and one capacity display; the page shows the titles, tool bars and burn
// button of the kind the window asks for.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "disc/ImageBuilding.h"
#include "disc/MediaChoice.h"
#include "disc/RecorderInfo.h"
#include "media/DiscProject.h"
#include "media/TvStandard.h"
#include "projects/BurnJob.h"
#include "shell/PageHandler.h"
#include "toolkit/ComboUI.h"
#include "toolkit/EditUI.h"
#include "toolkit/ListUI.h"
#include "toolkit/OptionUI.h"
#include "toolkit/ProgressUI.h"

namespace orvalis::reports {
class ReportStore;
}

namespace orvalis::pages {

inline constexpr uint64_t kCdCapacity = disc::kCdCapacity;  // 700 MiB, the data disc's maximum

// What the DVD-Video kind makes (the "OptDVDT" options).
inline constexpr int32_t kDvdBurnToDisc = 1;
inline constexpr int32_t kDvdSaveAsIso = 2;
inline constexpr int32_t kDvdSaveAsFolder = 3;

// The language key naming a file-system choice in a report; null for an unknown one.
const char* FileSystemKey(int32_t choice);

class DiscPage : public shell::IPageHandler {
public:
    DiscPage();
    ~DiscPage() override;

    void Bind(shell::CMainWnd& window) override;

    // The page's controls; null where the layout lacks one.
    struct Controls {
        DuiLib::CControlUI* LblRevereREZTitle = nullptr;
        DuiLib::CControlUI* LblBurnISOTitle = nullptr;
        DuiLib::CListUI* FileList = nullptr;
        DuiLib::CControlUI* ToolBar1 = nullptr;
        DuiLib::COptionUI* OptDVDT1 = nullptr;
        DuiLib::COptionUI* OptDVDT2 = nullptr;
        DuiLib::COptionUI* OptDVDT3 = nullptr;
        DuiLib::CControlUI* ToolBar2 = nullptr;
        DuiLib::COptionUI* OptCloseMedia = nullptr;
        DuiLib::COptionUI* OptEject = nullptr;
        DuiLib::COptionUI* OptVerify = nullptr;
        DuiLib::CEditUI* EdtVolumeLabel = nullptr;
        DuiLib::CComboUI* ComboDevice = nullptr;
        DuiLib::CComboUI* ComboMediaType = nullptr;
        DuiLib::CControlUI* ToolBar3 = nullptr;
        DuiLib::CControlUI* LblCurCapacity = nullptr;
        DuiLib::CControlUI* LblMaxCapacity = nullptr;
        DuiLib::CProgressUI* ISOCapacity = nullptr;
        DuiLib::CControlUI* BtnCreateFileISO = nullptr;
        DuiLib::CControlUI* BtnBurnISO = nullptr;
        DuiLib::CControlUI* LblTvStandard = nullptr;
        DuiLib::CComboUI* ComboTvStandard = nullptr;
    };
    const Controls& Ctl() const { return ctl_; }

    // The page's state, shared by both kinds.
    std::unique_ptr<media::DiscProject> Project;
    std::vector<disc::RecorderInfo> Recorders;
    disc::RecorderInfo* SelectedRecorder = nullptr;
    int32_t FileSystemChoice = disc::kFileSystemJoliet;  // the "OptISOT" options
    int32_t DvdOutputMode = kDvdBurnToDisc;
    // The television standard of the DVD-Video kind, as the person last chose it.
    media::TvStandardChoice TvStandard = media::kDefaultTvStandardChoice;
    uint64_t ProjectTotalSize = 0;
    uint64_t CdCapacity = kCdCapacity;
    std::vector<uint64_t> MediaCapacities;

    // The kind the page shows: shell::kPageCdBurner or shell::kPageDvdBurner.
    int32_t Kind() const { return kind_; }

    // The store the page's reports go to; the process-wide one unless a test gives another.
    void UseReportStore(reports::ReportStore* store) { reportStore_ = store; }

    // The handlers, bound by control name in Bind. Each is true when it handled the
    // notification.
    bool OnAddFiles(DuiLib::TNotifyUI& msg);
    bool OnAddFolder(DuiLib::TNotifyUI& msg);
    bool OnRemoveSelected(DuiLib::TNotifyUI& msg);
    bool OnRemoveAll(DuiLib::TNotifyUI& msg);
    bool OnDeviceSelected(DuiLib::TNotifyUI& msg);
    bool OnMediaTypeSelected(DuiLib::TNotifyUI& msg);
    bool OnBurnDataDisc(DuiLib::TNotifyUI& msg);
    // "BtnBurnISO": the videos of the list made into a DVD-Video, burned, saved as an ISO
    // image or kept as a DVD folder, as DvdOutputMode says.
    bool OnBurnDvdVideo(DuiLib::TNotifyUI& msg);
    // "ComboTvStandard": the choice is kept for the next jobs and the next start.
    bool OnTvStandardSelected(DuiLib::TNotifyUI& msg);

    // Adds the paths (in picker order) through the counting window and lists the new ones:
    // what both Add buttons do, and what files given from outside the window come in through.
    void AddPathsToProject(const std::vector<std::string>& paths);
    void UpdateCapacityDisplay();
    // Lists the recorders, chooses the first with usable media and sets the default label.
    void FillRecorderCombo();

private:
    void FindControls(shell::CMainWnd& window);
    void ShowKind(int32_t kind);
    // Greys out what only a burn uses (recorder, disc type, finalize, eject) while the DVD
    // kind saves an image or a folder.
    void ShowDvdMode();
    // Lists the standards in the current language, the page's choice selected.
    void FillTvStandardCombo();
    enum class Rows { Selected, All };
    void RemoveRows(Rows which);
    // The steps both burn buttons take. The selected disc type holds the project.
    bool ProjectFitsDiscType() const;
    // The recorder holds a blank disc, erased first when the person agrees; false (after
    // telling the person) when the burn cannot go on.
    bool MakeDiscReady();
    // A job with the page's file system, label, recorder and check boxes.
    projects::BurnJob PageJob() const;
    // Runs the job in the burn window, its report started with the action and located at the
    // recorder, or at the job's output when it has one; the report's objects are emptied for
    // the outcome. The job's result; resultPath gets its output.
    int32_t RunJobWindow(const projects::BurnJob& job, const char* actionKey, std::string& resultPath);
    // The report of a job that ended well, listing every row; of one that failed, with the
    // text that says why (no report file is written for it).
    void ReportDone(const char* titleKey);
    void ReportFailed(const char* hintKey);
    // A burn whose disc did not read back as written: the box names the first differing
    // sector, and the job's report records it.
    void ReportVerifyMismatch();
    std::string VerifyMismatchText() const;
    std::string Text(const std::string& key) const;
    int Box(int kind, const std::string& key, int width, int height) const;
    reports::ReportStore& Reports() const;

    shell::CMainWnd* window_ = nullptr;
    Controls ctl_;
    int64_t lastDifferingSector_ = -1;  // of the last job's read-back, -1 when none is known
    int32_t kind_ = 0;
    reports::ReportStore* reportStore_ = nullptr;
    // The last job's failure in words, naming its file (empty when there is nothing to add).
    std::string jobProblem_;
};

}  // namespace orvalis::pages
