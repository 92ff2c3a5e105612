/*
 * Drives the disc page for both the data-disc and DVD kinds. Bind finds the controls, registers
 * main-window hooks and binds the buttons, combos and options to handlers. Added paths go through
 * a modal CCountFileProcessWnd that puts them into Project; only the rows it reports as added are
 * listed and counted into ProjectTotalSize, which UpdateCapacityDisplay measures against the
 * chosen target. A data-disc burn checks the list and the capacity, readies the disc, runs a modal
 * CBurnISOProcessWnd on the job from PageJob, and writes the outcome to the report store.
 */
#include "pages/disc/DiscPage.h"

#include <cmath>

#include "disc/ErrorText.h"
#include "disc/MediaChecks.h"
#include "disc/RecorderDiscovery.h"
#include "disc/VolumeLabel.h"
#include "pages/disc/CBurnISOProcessWnd.h"
#include "pages/disc/CCountFileProcessWnd.h"
#include "pages/disc/CEraseProcessWnd.h"
#include "pages/disc/ProjectItemRow.h"
#include "platform/FileSystem.h"
#include "platform/recorders/RecorderResults.h"
#include "projects/CountJob.h"
#include "reports/FormatSize.h"
#include "reports/ReportStore.h"
#include "shell/CMainWnd.h"
#include "shell/CMessageBox.h"
#include "shell/FilePickers.h"
#include "shell/ShellLanguage.h"
#include "shell/JobEndNotice.h"
#include "toolkit/ListLabelElementUI.h"

namespace orvalis::pages {

using namespace DuiLib;

namespace {

void Show(CControlUI* control, bool visible) {
    if (control) control->SetVisible(visible);
}

constexpr int kComboItemHeight = 22;
// RunJobWindow loads this template at each job start, and the finished report is written as
// kBurnerReport.
constexpr const char* kBurnerTemplate = "ReportTheme/iso-burner.html";
constexpr const char* kBurnerReport = "iso-burner.html";

bool Selected(const COptionUI* option) { return option && option->IsSelected(); }

// The message a failed data-disc burn shows, by its result.
const char* FailureKey(int32_t result) {
    switch (result) {
    case recorders::kMediaNotBlank: return "MSG0602";
    case recorders::kMediaNotSupported: return "MSG0603";
    case kNoImageObject: return "MSG0608";
    case kInsertDiscRefused: return "MSG0606";
    // Every other result shares MSG0616, and OnBurnDataDisc appends the result's FailureText only
    // for this key.
    default: return "MSG0616";
    }
}

CListLabelElementUI* ComboItem(const std::string& text) {
    auto* item = new CListLabelElementUI;
    item->SetFixedHeight(kComboItemHeight);
    item->SetText(text);
    return item;
}

}  // namespace

// Maps the file-system choice to a catalogue key. An unknown choice gives null, and RunJobWindow
// then leaves the report's backup type unset.
const char* FileSystemKey(int32_t choice) {
    switch (choice) {
    case disc::kFileSystemJoliet: return "Joliet";
    case disc::kFileSystemIso9660: return "Iso9660";
    case disc::kFileSystemUdf: return "Isoudf";
    default: return nullptr;
    }
}

// Project is created here, so it exists for the page's whole life, and the count window and each
// burn job take its address.
DiscPage::DiscPage() : Project(std::make_unique<media::DiscProject>()) {}

DiscPage::~DiscPage() = default;

void DiscPage::FindControls(shell::CMainWnd& window) {
    Controls& c = ctl_;
    c.LblRevereREZTitle = window.FindPageControl("LblRevereREZTitle");
    c.LblBurnISOTitle = window.FindPageControl("LblBurnISOTitle");
    c.FileList = window.FindPageControl<CListUI>("FileList");
    c.ToolBar1 = window.FindPageControl("ToolBar1");
    c.OptDVDT1 = window.FindPageControl<COptionUI>("OptDVDT1");
    c.OptDVDT2 = window.FindPageControl<COptionUI>("OptDVDT2");
    c.OptDVDT3 = window.FindPageControl<COptionUI>("OptDVDT3");
    c.ToolBar2 = window.FindPageControl("ToolBar2");
    c.OptCloseMedia = window.FindPageControl<COptionUI>("OptCloseMedia");
    c.OptEject = window.FindPageControl<COptionUI>("OptEject");
    c.OptVerify = window.FindPageControl<COptionUI>("OptVerify");
    c.EdtVolumeLabel = window.FindPageControl<CEditUI>("EdtVolumeLabel");
    c.ComboDevice = window.FindPageControl<CComboUI>("ComboDevice");
    c.ComboMediaType = window.FindPageControl<CComboUI>("ComboMediaType");
    c.ToolBar3 = window.FindPageControl("ToolBar3");
    c.LblCurCapacity = window.FindPageControl("LblCurCapacity");
    c.LblMaxCapacity = window.FindPageControl("LblMaxCapacity");
    c.ISOCapacity = window.FindPageControl<CProgressUI>("ISOCapacity");
    c.BtnCreateFileISO = window.FindPageControl("BtnCreateFileISO");
    c.BtnBurnISO = window.FindPageControl("BtnBurnISO");
    c.LblTvStandard = window.FindPageControl("LblTvStandard");
    c.ComboTvStandard = window.FindPageControl<CComboUI>("ComboTvStandard");
}

void DiscPage::Bind(shell::CMainWnd& window) {
    // window_ is set first because Text, Box and every handler read it.
    window_ = &window;
    FindControls(window);
    window.AddHook(shell::MainWndHook::ShowDiscKind, [this](int kind) { ShowKind(kind); });
    window.AddHook(shell::MainWndHook::FillRecorderCombo, [this](int) { FillRecorderCombo(); });
    window.AddHook(shell::MainWndHook::LanguageChanged, [this](int) {
        UpdateCapacityDisplay();
        FillTvStandardCombo();
    });
    // The stored TV standard is read with the default's name as its fallback, and a stored name
    // that does not parse also gives kDefaultTvStandardChoice.
    const std::string standard =
        shell::Catalogue().Setting(media::kTvStandardSection, media::kTvStandardKey,
                                   media::TvStandardChoiceName(media::kDefaultTvStandardChoice));
    TvStandard = media::ParseTvStandardChoice(standard).value_or(media::kDefaultTvStandardChoice);

    // Wraps a member handler so that each binding calls it on this page and returns its result.
    auto bind = [&](const char* name, const char* type, bool (DiscPage::*handler)(TNotifyUI&)) {
        window.BindControl(name, type, [this, handler](TNotifyUI& msg) { return (this->*handler)(msg); });
    };
    // Videos and other items given from outside the window come in as the Add buttons add.
    window.AddPathHandler(shell::OpenedPathKind::DiscItem, [this](const std::vector<std::string>& paths) { AddPathsToProject(paths); });
    bind("BtnAddFile", DUI_MSGTYPE_CLICK, &DiscPage::OnAddFiles);
    bind("BtnAddFolder", DUI_MSGTYPE_CLICK, &DiscPage::OnAddFolder);
    bind("BtnRemoveFile", DUI_MSGTYPE_CLICK, &DiscPage::OnRemoveSelected);
    bind("BtnRemoveAll", DUI_MSGTYPE_CLICK, &DiscPage::OnRemoveAll);
    bind("ComboDevice", DUI_MSGTYPE_ITEMSELECT, &DiscPage::OnDeviceSelected);
    bind("ComboMediaType", DUI_MSGTYPE_ITEMSELECT, &DiscPage::OnMediaTypeSelected);
    bind("BtnCreateFileISO", DUI_MSGTYPE_CLICK, &DiscPage::OnBurnDataDisc);
    bind("BtnBurnISO", DUI_MSGTYPE_CLICK, &DiscPage::OnBurnDvdVideo);
    bind("ComboTvStandard", DUI_MSGTYPE_ITEMSELECT, &DiscPage::OnTvStandardSelected);

    // The DVD output modes and the image's file system.
    const std::pair<const char*, int32_t> modes[] = {
        {"OptDVDT1", kDvdBurnToDisc}, {"OptDVDT2", kDvdSaveAsIso}, {"OptDVDT3", kDvdSaveAsFolder}};
    // Selecting a mode stores it and shows or hides the DVD controls again through ShowDvdMode.
    for (const auto& [name, value] : modes) {
        const int32_t mode = value;  // a binding cannot be captured by every compiler we build with
        window.BindControl(name, DUI_MSGTYPE_SELECTCHANGED, [this, mode](TNotifyUI&) {
            DvdOutputMode = mode;
            ShowDvdMode();
            return true;
        });
    }
    const std::pair<const char*, int32_t> systems[] = {
        {"OptISOT1", disc::kFileSystemJoliet}, {"OptISOT2", disc::kFileSystemIso9660}, {"OptISOT3", disc::kFileSystemUdf}};
    // The file system is only stored here; PageJob copies it into the next job.
    for (const auto& [name, value] : systems) {
        const int32_t choice = value;
        window.BindControl(name, DUI_MSGTYPE_SELECTCHANGED, [this, choice](TNotifyUI&) {
            FileSystemChoice = choice;
            return true;
        });
    }
}

void DiscPage::ShowKind(int32_t kind) {
    kind_ = kind;
    const bool dvd = kind == shell::kPageDvdBurner;
    Show(ctl_.LblRevereREZTitle, !dvd);
    Show(ctl_.BtnCreateFileISO, !dvd);
    Show(ctl_.LblBurnISOTitle, dvd);
    Show(ctl_.ToolBar1, dvd);
    // The data disc is burned with the recorder, disc type and label of this bar too, so a
    // person sees and chooses them on both kinds.
    Show(ctl_.ToolBar2, true);
    Show(ctl_.BtnBurnISO, dvd);
    Show(ctl_.ToolBar3, true);
    Show(ctl_.LblTvStandard, dvd);
    Show(ctl_.ComboTvStandard, dvd);
    // The TV standard combo is filled when the DVD kind is first shown, and only while it is still
    // empty.
    if (dvd && ctl_.ComboTvStandard && ctl_.ComboTvStandard->GetCount() == 0) FillTvStandardCombo();
    ShowDvdMode();
}

// Gives an empty string when there is no window, no Messages section or no such key, so a missing
// text never throws.
std::string DiscPage::Text(const std::string& key) const {
    const localization::LanguageSection* section = window_ ? window_->MessagesSection : nullptr;
    if (!section) return {};
    auto it = section->find(key);
    return it == section->end() ? std::string() : it->second;
}

// With no window, the box gets a null owner.
int DiscPage::Box(int kind, const std::string& key, int width, int height) const {
    return shell::ShowMessageBox(kind, window_ ? window_->GetHWND() : nullptr, Text(key), width, height);
}

// A store set on the page is used first; otherwise the shared ReportStore::Instance is used.
reports::ReportStore& DiscPage::Reports() const {
    return reportStore_ ? *reportStore_ : reports::ReportStore::Instance();
}

bool DiscPage::OnAddFiles(TNotifyUI&) {
    shell::FileRequest request;
    request.owner = window_->GetHWND();
    request.multiple = true;
    // The file filter follows the main window's PageKind, not kind_.
    const bool dataDisc = window_->PageKind == shell::kPageCdBurner;
    // A data disc holds any kind of file: the audio filter comes first, all files second.
    request.allFilesToo = dataDisc;
    if (shell::PickFiles(request, dataDisc ? shell::FileMode::Audio : shell::FileMode::Video) == shell::kPickConfirmed)
        AddPathsToProject(request.chosenPaths);
    return true;
}

bool DiscPage::OnAddFolder(TNotifyUI&) {
    shell::FolderRequest request;
    request.owner = window_->GetHWND();
    if (shell::PickFolders(request) == shell::kPickConfirmed) AddPathsToProject(request.chosenFolders);
    return true;
}

// Builds one item per path. Folders are flagged and left at size 0, and files take their size now,
// or 0 when it cannot be read. The count window runs modally on items, a local that outlives it,
// and its Added() flags are copied before Delete. If the window cannot be created, added stays
// empty and nothing is listed.
void DiscPage::AddPathsToProject(const std::vector<std::string>& paths) {
    std::vector<media::ProjectItem> items;
    for (const std::string& path : paths) {
        media::ProjectItem item;
        item.path = path;
        if (platform::IsFolder(path)) item.isFolder = 1;
        else item.size = platform::FileSize(path).value_or(0);
        items.push_back(std::move(item));
    }
    auto* counter = new CCountFileProcessWnd;
    counter->Items = &items;
    counter->Project = Project.get();
    std::vector<bool> added;
    int code = 0;
    if (counter->CreatePopUp(window_->GetHWND(), kCountWindowWidth, kCountWindowHeight)) {
        code = static_cast<int>(counter->RunModal());
        added = counter->Added();
    }
    counter->Delete();
    // Only what this count put into the project becomes a row, with the size it was counted
    // with: a path that was there already is neither listed twice nor counted twice.
    for (size_t i = 0; i < items.size() && i < added.size(); ++i) {
        if (!added[i]) continue;
        // For example, items of 100 and 200 bytes with flags true and false add 100 to the total
        // and list one row.
        ProjectTotalSize += items[i].size;
        if (ctl_.FileList) ctl_.FileList->Add(new ProjectItemRow(items[i]));
    }
    UpdateCapacityDisplay();
    // The warning comes after any rows this count did add have been listed.
    if (code == projects::kCountCloseDuplicate) Box(shell::kBoxWarning, "MSG0209", 400, 160);
}

bool DiscPage::OnRemoveSelected(TNotifyUI&) {
    RemoveRows(Rows::Selected);
    return true;
}

bool DiscPage::OnRemoveAll(TNotifyUI&) {
    RemoveRows(Rows::All);
    return true;
}

// Walks the list by index: a kept row moves the index on, while a removed row does not, because
// the next row takes its place. Each removed row leaves Project, and its size leaves
// ProjectTotalSize clamped at zero; for example, a total of 50 less a row of 80 gives 0.
void DiscPage::RemoveRows(Rows which) {
    CListUI* list = ctl_.FileList;
    if (!list) return;
    int index = 0;
    while (index < list->GetCount()) {
        auto* row = dynamic_cast<ProjectItemRow*>(list->GetItemAt(index));
        if (!row || (which == Rows::Selected && !row->IsSelected())) {
            ++index;
            continue;
        }
        projects::RemoveProjectItem(*Project, row->Item());
        ProjectTotalSize -= std::min(ProjectTotalSize, row->Item().size);
        UpdateCapacityDisplay();
        // The next row moves into this place.
        list->RemoveAt(index);
    }
}

// Picks the capacity by page kind: CdCapacity for a data disc, disc::kDvdCapacity for a DVD saved
// as an image or folder, or the selected media type's capacity when burning a DVD. With no valid
// selection or any other kind it stays 0, and the bar shows 0%. The percent is floored, so 3.2 of
// 4.7 units is 68.08 and shows 68.
void DiscPage::UpdateCapacityDisplay() {
    const int32_t pageKind = window_ ? window_->PageKind : 0;
    uint64_t max = 0;
    if (pageKind == shell::kPageCdBurner) {
        max = CdCapacity;
    } else if (pageKind == shell::kPageDvdBurner && DvdOutputMode != kDvdBurnToDisc) {
        // An image or a folder is meant for a single-layer DVD later on.
        max = disc::kDvdCapacity;
    } else if (pageKind == shell::kPageDvdBurner && ctl_.ComboMediaType) {
        const int selected = ctl_.ComboMediaType->GetCurSel();
        if (selected >= 0 && static_cast<size_t>(selected) < MediaCapacities.size()) max = MediaCapacities[selected];
    }
    const int percent =
        max == 0 ? 0 : static_cast<int>(std::floor(static_cast<double>(ProjectTotalSize) / static_cast<double>(max) * 100));
    if (ctl_.LblCurCapacity)
        ctl_.LblCurCapacity->SetText(Text("TotalSize") + " " + reports::FormatSize(static_cast<int64_t>(ProjectTotalSize)));
    if (ctl_.LblMaxCapacity)
        ctl_.LblMaxCapacity->SetText(Text("MaxSize") + " " + reports::FormatSize(static_cast<int64_t>(max)));
    if (ctl_.ISOCapacity) ctl_.ISOCapacity->SetValue(percent);
}

// Enumerates the recorders into Recorders and lists them. It then selects the first recorder whose
// media check yields any choice, or the first recorder when none does. The checks use a scratch
// project so Project is untouched, and the volume label is reset to the default.
void DiscPage::FillRecorderCombo() {
    disc::EnumerateRecorders(Recorders);
    if (ctl_.ComboDevice) {
        ctl_.ComboDevice->RemoveAll();
        for (const disc::RecorderInfo& recorder : Recorders) ctl_.ComboDevice->Add(ComboItem(recorder.displayText));
    }
    size_t chosen = 0;
    for (size_t i = 0; i < Recorders.size(); ++i) {
        media::DiscProject scratch;
        std::vector<disc::MediaChoice> choices;
        disc::InspectMedia(Recorders[i].uniqueId, scratch, choices);
        if (!choices.empty()) {
            chosen = i;
            break;
        }
    }
    if (ctl_.ComboDevice && !Recorders.empty()) ctl_.ComboDevice->SelectItem(static_cast<int>(chosen), false);
    if (ctl_.EdtVolumeLabel) ctl_.EdtVolumeLabel->SetText(disc::DefaultVolumeLabel());
}

// msg.wParam carries the chosen index, and an index past the end of Recorders is ignored.
// SelectedRecorder points into Recorders. Unlike FillRecorderCombo, this inspection fills the real
// Project. MediaCapacities is rebuilt in step with the combo entries, so a combo index is also an
// index into it.
bool DiscPage::OnDeviceSelected(TNotifyUI& msg) {
    const size_t index = static_cast<size_t>(msg.wParam);
    if (index >= Recorders.size()) return true;
    SelectedRecorder = &Recorders[index];
    std::vector<disc::MediaChoice> choices;
    disc::InspectMedia(SelectedRecorder->uniqueId, *Project, choices);
    if (ctl_.ComboMediaType) ctl_.ComboMediaType->RemoveAll();
    MediaCapacities.clear();
    if (choices.empty() || !ctl_.ComboMediaType) {
        UpdateCapacityDisplay();
        return true;
    }
    for (const disc::MediaChoice& choice : choices) {
        ctl_.ComboMediaType->Add(ComboItem(choice.label));
        MediaCapacities.push_back(choice.capacity);
    }
    ctl_.ComboMediaType->SelectItem(0, false);
    return true;
}

bool DiscPage::OnMediaTypeSelected(TNotifyUI&) {
    UpdateCapacityDisplay();
    return true;
}

// Stops with a box when the list is empty or the project does not fit the chosen media type, and
// stops quietly when MakeDiscReady declines. The used marker is created on the first attempt that
// passes these checks. kOk writes a done report, kVerifyMismatch its own report, and any other
// result a failure record and an error box.
bool DiscPage::OnBurnDataDisc(TNotifyUI&) {
    if (!ctl_.FileList || ctl_.FileList->GetCount() == 0) {
        Box(shell::kBoxInformation, "MSG0617", 300, 170);
        return true;
    }
    if (!ProjectFitsDiscType()) {
        Box(shell::kBoxWarning, "MSG0208", 400, 170);
        return true;
    }
    reports::ReportStore& store = Reports();
    if (!store.UsedMarkerExists()) store.CreateUsedMarker();
    if (!MakeDiscReady()) return true;

    Project->Kind = media::DiscProject::kDataDisc;
    std::string resultPath;
    const int32_t result = RunJobWindow(PageJob(), "BurnerCD", resultPath);
    if (result == kOk) {
        ReportDone("CDDiscBurned");
        return true;
    }
    if (result == kVerifyMismatch) {
        ReportVerifyMismatch();
        return true;
    }
    const char* key = FailureKey(result);
    ReportFailed(key);
    // A failure without a message of its own says its cause on a second line, with the code.
    std::string text = Text(key);
    // Compares the key's text, not its pointer.
    if (key == std::string_view("MSG0616")) text += "\n" + disc::FailureText(result);
    shell::ShowMessageBox(shell::kBoxError, window_ ? window_->GetHWND() : nullptr, text, 380, 170);
    return true;
}

std::string DiscPage::VerifyMismatchText() const {
    // A negative sector means no differing sector is known, so MSG0643 is shown without a number;
    // otherwise MSG0642 is followed by the sector, such as 1024.
    if (lastDifferingSector_ < 0) return Text("MSG0643");
    return Text("MSG0642") + " " + std::to_string(lastDifferingSector_);
}

void DiscPage::ReportVerifyMismatch() {
    ReportFailed("MSG0643");
    reports::ReportStore& store = Reports();
    for (int i = 0; i < ctl_.FileList->GetCount(); ++i) {
        if (auto* row = dynamic_cast<ProjectItemRow*>(ctl_.FileList->GetItemAt(i))) store.AddObject(row->Item().path);
    }
    // The disc was written, so the job leaves its record: what was written, and where the
    // disc first differs from it.
    store.WriteReport(kBurnerReport);
    shell::ShowMessageBox(shell::kBoxError, window_->GetHWND(), VerifyMismatchText(), 450, 180);
}

// False when no media type is selected or the selection has no capacity, while a project exactly
// at the capacity fits.
bool DiscPage::ProjectFitsDiscType() const {
    const int media = ctl_.ComboMediaType ? ctl_.ComboMediaType->GetCurSel() : -1;
    return media >= 0 && static_cast<size_t>(media) < MediaCapacities.size() && ProjectTotalSize <= MediaCapacities[media];
}

// With no recorder selected, an empty id is passed to GetMediaState. A disc holding data asks
// first and, once confirmed, is erased behind a modal CEraseProcessWnd, after which this returns
// true. A blank disc goes straight on, and any other state shows a box and stops.
bool DiscPage::MakeDiscReady() {
    const std::string id = SelectedRecorder ? SelectedRecorder->uniqueId : std::string();
    switch (disc::GetMediaState(id)) {
    case disc::kMediaHoldsData: {
        if (Box(shell::kBoxQuestion, "MSG0610", 380, 170) != shell::kBoxOk) return false;
        auto* eraser = new CEraseProcessWnd(id);
        if (eraser->CreatePopUp(window_->GetHWND(), kBurnWindowWidth, kBurnWindowHeight)) eraser->RunModal();
        eraser->Delete();
        return true;
    }
    case disc::kMediaBlank:
        return true;
    default:
        Box(shell::kBoxInformation, "MSG0612", 380, 170);
        return false;
    }
}

// Builds the job from the page's current choices: each ticked option becomes 1, otherwise 0, and
// the project and recorder are passed as pointers into this page.
projects::BurnJob DiscPage::PageJob() const {
    projects::BurnJob job;
    job.project = Project.get();
    job.fileSystem = FileSystemChoice;
    job.closeMedia = Selected(ctl_.OptCloseMedia) ? 1 : 0;
    job.eject = Selected(ctl_.OptEject) ? 1 : 0;
    job.verify = Selected(ctl_.OptVerify) ? 1 : 0;
    job.volumeLabel = ctl_.EdtVolumeLabel ? ctl_.EdtVolumeLabel->GetText() : std::string();
    job.recorder = SelectedRecorder;
    job.standard = TvStandard;
    return job;
}

// The report is set up and its start marked even when the window could not be created, in which
// case the result stays kCannotSetUp. The job-end notice is told Done, Cancelled (kJobCancelled, a
// recorder-side cancel or a refused insert) or Failed. All results are read from the window before
// Delete. The store's objects are cleared at the end, so ReportDone and ReportFailed, called
// afterwards, add their own.
int32_t DiscPage::RunJobWindow(const projects::BurnJob& job, const char* actionKey, std::string& resultPath) {
    reports::ReportStore& store = Reports();
    auto* burner = new CBurnISOProcessWnd;
    burner->Job = job;
    const bool created = burner->CreatePopUp(window_->GetHWND(), kBurnWindowWidth, kBurnWindowHeight);

    store.LoadTemplate(kBurnerTemplate);
    store.SetAction(Text(actionKey));
    if (const char* key = FileSystemKey(job.fileSystem)) store.SetBackupType(Text(key));
    store.SetFileLocation(SelectedRecorder ? SelectedRecorder->displayText : std::string());
    store.MarkStarted();

    int32_t result = kCannotSetUp;
    // Reset for each job so that VerifyMismatchText never shows a sector from an earlier burn.
    jobProblem_.clear();
    lastDifferingSector_ = -1;
    if (created) {
        shell::JobEndNotice notice(window_->GetHWND(), actionKey);
        burner->RunModal();
        result = burner->Result;
        const bool cancelled =
            result == kJobCancelled || result == recorders::kRequestCancelled || result == kInsertDiscRefused;
        notice.Ended(result == kOk ? shell::JobEnd::Done : cancelled ? shell::JobEnd::Cancelled : shell::JobEnd::Failed);
        resultPath = burner->ResultPath;
        jobProblem_ = burner->Problem;
        lastDifferingSector_ = burner->FirstDifferingSector;
        store.AddDetail(Text("ReportChecksum"), burner->Sha256);
        if (burner->Verified) store.AddDetail(Text("ReportVerification"), Text("Verified"));
        else if (result == kVerifyMismatch) store.AddDetail(Text("ReportVerification"), VerifyMismatchText());
        // An image or a DVD folder is where the job's output went.
        if (!resultPath.empty()) store.SetFileLocation(resultPath);
    }
    burner->Delete();
    store.MarkFinished();
    store.ClearObjects();
    return result;
}

// Lists each row's path as an object and writes the report, keeping the template, action and times
// set by RunJobWindow.
void DiscPage::ReportDone(const char* titleKey) {
    reports::ReportStore& store = Reports();
    store.SetState(Text("Completed"));
    store.SetErrors(Text("None"));
    store.SetInfoTitle(Text(titleKey));
    store.SetObjectTitle(Text("Object"));
    for (int i = 0; i < ctl_.FileList->GetCount(); ++i) {
        if (auto* row = dynamic_cast<ProjectItemRow*>(ctl_.FileList->GetItemAt(i))) store.AddObject(row->Item().path);
    }
    store.WriteReport(kBurnerReport);
}

// Sets the failure fields and adds the hint text as an object. It does not write the report
// itself; ReportVerifyMismatch writes it after adding the rows.
void DiscPage::ReportFailed(const char* hintKey) {
    reports::ReportStore& store = Reports();
    store.SetState(Text("NotCompleted"));
    store.SetErrors(Text("Error"));
    store.SetInfoTitle(Text("BurnDVDFailed"));
    store.SetObjectTitle(Text("Hint"));
    store.AddObject(Text(hintKey));
}

}  // namespace orvalis::pages
