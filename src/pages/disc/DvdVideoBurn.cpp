// The DVD-Video kind of the disc page: its burn button, its output modes and its television
// standard.
#include <iterator>
#include <utility>

#include "pages/disc/DiscPage.h"

#include "disc/ErrorText.h"
#include "platform/recorders/RecorderResults.h"
#include "reports/ReportStore.h"
#include "shell/CMainWnd.h"
#include "shell/CMessageBox.h"
#include "shell/FilePickers.h"
#include "shell/ShellLanguage.h"
#include "toolkit/ListLabelElementUI.h"

namespace orvalis::pages {

using namespace DuiLib;

namespace {

constexpr int kFailureBoxWidth = 450;
constexpr int kFailureBoxHeight = 180;

void Enable(CControlUI* control, bool enabled) {
    if (control) control->SetEnabled(enabled);
}

// The message of a failed DVD job, by its result.
const char* DvdFailureKey(int32_t result) {
    switch (result) {
    case recorders::kMediaNotBlank: return "MSG0602";
    case recorders::kMediaNotSupported: return "MSG0603";
    case kNoImageObject: return "MSG0608";
    case kInsertDiscRefused: return "MSG0606";
    default: return "MSG0615";
    }
}

// The report's title of a DVD job that ended well.
const char* DoneTitleKey(int32_t mode) {
    switch (mode) {
    case kDvdSaveAsIso: return "VUDUrived";
    case kDvdSaveAsFolder: return "DVDFolderBurned";
    default: return "DVDDiscBurned";
    }
}

// The standards in the order the combo lists them, with the keys of their texts.
constexpr std::pair<media::TvStandardChoice, const char*> kTvStandards[] = {
    {media::TvStandardChoice::kAuto, "TvStandardAuto"},
    {media::TvStandardChoice::kNtsc, "TvStandardNtsc"},
    {media::TvStandardChoice::kPal, "TvStandardPal"},
};
constexpr int kComboItemHeight = 22;

}  // namespace

void DiscPage::FillTvStandardCombo() {
    CComboUI* combo = ctl_.ComboTvStandard;
    if (!combo) return;
    combo->RemoveAll();
    int selected = 0;
    for (const auto& [choice, key] : kTvStandards) {
        if (choice == TvStandard) selected = combo->GetCount();
        auto* item = new CListLabelElementUI;
        item->SetFixedHeight(kComboItemHeight);
        item->SetText(Text(key));
        combo->Add(item);
    }
    // Showing the choice is not choosing it again.
    combo->SelectItem(selected, false, false);
}

bool DiscPage::OnTvStandardSelected(TNotifyUI& msg) {
    const size_t index = static_cast<size_t>(msg.wParam);
    if (index >= std::size(kTvStandards)) return true;
    TvStandard = kTvStandards[index].first;
    shell::Catalogue().SetSetting(media::kTvStandardSection, media::kTvStandardKey,
                                  media::TvStandardChoiceName(TvStandard));
    return true;
}

void DiscPage::ShowDvdMode() {
    // Only a burn uses the recorder, the disc type, finalizing and ejecting; an image or a
    // folder leaves them greyed out, so a person does not think they matter.
    const bool burning = kind_ != shell::kPageDvdBurner || DvdOutputMode == kDvdBurnToDisc;
    Enable(ctl_.ComboDevice, burning);
    Enable(ctl_.ComboMediaType, burning);
    Enable(ctl_.OptCloseMedia, burning);
    Enable(ctl_.OptEject, burning);
    Enable(ctl_.OptVerify, burning);
    UpdateCapacityDisplay();
}

bool DiscPage::OnBurnDvdVideo(TNotifyUI&) {
    if (!ctl_.FileList || ctl_.FileList->GetCount() == 0) {
        Box(shell::kBoxInformation, "MSG0203", 300, 170);
        return true;
    }
    const int32_t mode = DvdOutputMode;
    const bool burn = mode != kDvdSaveAsIso && mode != kDvdSaveAsFolder;
    if (burn && !ProjectFitsDiscType()) {
        Box(shell::kBoxWarning, "MSG0208", 400, 170);
        return true;
    }
    reports::ReportStore& store = Reports();
    if (!store.UsedMarkerExists()) store.CreateUsedMarker();
    if (burn && !MakeDiscReady()) return true;

    projects::BurnJob job = PageJob();
    job.mode = burn ? projects::kJobBurnToDisc : mode;
    if (!burn) {
        shell::FolderRequest request;
        request.owner = window_->GetHWND();
        if (shell::PickFolders(request) != shell::kPickConfirmed || request.folder.empty()) return true;
        job.outputFolder = request.folder;
    }

    Project->Kind = media::DiscProject::kDvdVideo;
    std::string resultPath;
    const int32_t result = RunJobWindow(job, "BurnerDVD", resultPath);
    if (result == kOk) {
        ReportDone(DoneTitleKey(mode));
        return true;
    }
    if (result == kVerifyMismatch) {
        ReportVerifyMismatch();
        return true;
    }
    const char* key = DvdFailureKey(result);
    ReportFailed(key);
    // The cause in words on a second line, with the output it concerns and the code: the same
    // line the command line prints.
    std::string text = Text(key);
    if (!jobProblem_.empty()) {
        // The job named the video or folder it failed on.
        text += "\n" + jobProblem_;
    } else if (std::string_view(key) == "MSG0615") {
        // A failed job keeps no output of its own: the folder chosen for it is what it concerns.
        const std::string concerned = !resultPath.empty() ? resultPath : !burn ? job.outputFolder : std::string();
        text += "\n" + disc::FailureText(result, concerned);
    }
    shell::ShowMessageBox(shell::kBoxError, window_->GetHWND(), text, kFailureBoxWidth, kFailureBoxHeight);
    return true;
}

}  // namespace orvalis::pages
