/*
 * Runs the Byte Copy page. Bind finds the disk list and the button, then wires the button click,
 * row double clicks and the window's disk-list hook to this page. FillDiskList builds the tree
 * from a DiskEnumerator. Each disk row is tagged with its disk number, and each entry row is
 * tagged with a pointer into rowData_, which owns the records and must outlive their rows.
 * snapshot_ keeps the last enumeration, so that a removal refresh can tell which records vanished.
 * Creating an image reads the selection, asks for a path until CheckImageDestination accepts it,
 * then RunImageJob runs the modal copy window and fills in the report store.
 */
#include "pages/byte_copy/ByteCopyPage.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include "controls/CListImageTextNodeUI.h"
#include "disc/ErrorText.h"
#include "imaging/DiskEnumerator.h"
#include "imaging/DiskQueries.h"
#include "imaging/ImageDestination.h"
#include "pages/byte_copy/CCreateImageProcessWnd.h"
#include "reports/FormatSize.h"
#include "reports/ReportStore.h"
#include "shell/CMainWnd.h"
#include "shell/CMessageBox.h"
#include "shell/JobEndNotice.h"
#include "shell/ShellLanguage.h"
#include "toolkit/Host.h"

namespace orvalis::pages {

using namespace DuiLib;
using controls::CListExUI;
using controls::CListImageTextNodeUI;
using imaging::VolumeRecord;

namespace {

inline constexpr int kRowHeight = 30;
inline constexpr UINT kNameStyle = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS;

inline constexpr int kNoSelectionBoxWidth = 400;
inline constexpr int kNoSelectionBoxHeight = 160;
inline constexpr int kRefusalBoxWidth = 300;
inline constexpr int kRefusalBoxHeight = 170;
inline constexpr int kFailureBoxWidth = 380;
inline constexpr int kFailureBoxHeight = 170;

inline constexpr const char* kImageFilterText = "Image Files (*.img)";
inline constexpr const char* kImageFilterPattern = "*.img";
inline constexpr const char* kImageExtension = ".img";
inline constexpr const char* kReportTemplatePath = "ReportTheme/byte-backup.html";
inline constexpr const char* kReportTemplate = "byte-backup.html";

// printf into a string, for the row and file-name patterns.
template <typename... Args>
std::string Format(const char* pattern, Args... args) {
    // snprintf cuts off output longer than 511 characters and always ends the array with a
    // terminator, so the returned string never holds more than that.
    char text[512];
    std::snprintf(text, sizeof text, pattern, args...);
    return text;
}

// A letter when the entry has one (never on this platform), else its running number.
bool IsLetter(char16_t letter) { return (letter >= u'A' && letter <= u'Z') || (letter >= u'a' && letter <= u'z'); }

// An entry whose Letter is 'C' is named "C", and one whose Letter is 3 is named "3"; the same name
// opens the suggested file name and the report object.
std::string EntryName(const VolumeRecord& record) {
    return IsLetter(record.Letter) ? Format("%c", static_cast<char>(record.Letter))
                                   : std::to_string(static_cast<int>(record.Letter));
}

// The key of the box that names a failed destination check.
const char* RefusalKey(imaging::DestinationCheck check) {
    // The volume and disk variants of an overlap share one message. Ok, and any value outside the
    // listed cases, yields nullptr, which OnCreateDiskImage takes as acceptance of the path.
    switch (check) {
    case imaging::DestinationCheck::OnImagedVolume:
    case imaging::DestinationCheck::OnImagedDisk:
        return "MSG0307";
    case imaging::DestinationCheck::TooLargeForFat32:
        return "MSG0309";
    case imaging::DestinationCheck::TooLargeForFat:
        return "MSG0308";
    case imaging::DestinationCheck::NotEnoughSpace:
        return "MSG0310";
    case imaging::DestinationCheck::DeviceOfImagedDisk:
        return "ErrDeviceIsSource";
    case imaging::DestinationCheck::DeviceTooSmall:
        return "ErrDeviceTooSmall";
    case imaging::DestinationCheck::DeviceInUse:
        return "ErrDeviceMounted";
    case imaging::DestinationCheck::Ok:
        break;
    }
    return nullptr;
}

}  // namespace

// The default constructor leaves every service null, so each caller further down uses its
// process-wide fallback.
ByteCopyPage::ByteCopyPage() = default;
ByteCopyPage::ByteCopyPage(Services services) : services_(services) {}
ByteCopyPage::~ByteCopyPage() = default;

// The window is kept for Owner. The lambdas capture this, so the page must stay alive while the
// window can still call them.
void ByteCopyPage::Bind(shell::CMainWnd& window) {
    window_ = &window;
    // Either lookup may yield null; every user of DiskList checks it before touching the list.
    ctl_.DiskList = window.FindPageControl<controls::CDiskListUI>("DiskList");
    ctl_.BtnCreateDiskImg = window.FindPageControl("BtnCreateDiskImg");
    window.BindControl("BtnCreateDiskImg", DUI_MSGTYPE_CLICK, [this](TNotifyUI& msg) { return OnCreateDiskImage(msg); });
    window.AddWindowNotify(DUI_MSGTYPE_LISTITEMDBCLICK, [this](TNotifyUI& msg) { return OnListItemDoubleClick(msg); });
    // The hook hands over the fill mode: start-up, arrival or removal.
    window.AddHook(shell::MainWndHook::FillDiskList, [this](int mode) { FillDiskList(mode); });
}

std::string ByteCopyPage::Message(const std::string& key) const { return shell::Catalogue().LookUpText("Messages", key); }

// Before Bind there is no window, and boxes and dialogs then open without an owner.
HWND ByteCopyPage::Owner() const { return window_ ? window_->GetHWND() : nullptr; }

bool ByteCopyPage::OnListItemDoubleClick(TNotifyUI& msg) {
    if (!msg.pSender || !ctl_.DiskList) return false;
    auto* row = static_cast<CListImageTextNodeUI*>(msg.pSender->GetInterface("ListImageTextNodeUI"));
    // A row that belongs to another list has no index in DiskList, so the notification is left for
    // other handlers.
    if (!row || ctl_.DiskList->GetItemIndex(row) < 0) return false;
    CListExUI::Node* node = row->GetNode();
    // Only disk rows have children. A double click on an entry row is still reported as handled,
    // but nothing changes.
    if (node && !node->children.empty()) ctl_.DiskList->SetChildVisible(node, !node->expanded);
    return true;
}

// ---- The disk list -------------------------------------------------------------------------

std::string ByteCopyPage::DiskName(int32_t diskNumber) const {
    const bool removable = imaging::IsRemovableDisk(diskNumber, services_.disks);
    // Disks are counted from one for the user, so disk number 0 is shown as "… 1". The message key
    // follows removability, as in AddDiskRow.
    return Message(removable ? "MSG0104" : "MSG0103") + " " + std::to_string(diskNumber + 1);
}

CListExUI::Node* ByteCopyPage::AddDiskRow(int32_t diskNumber, bool removable) {
    auto* row = new CListImageTextNodeUI;
    row->SetFixedHeight(kRowHeight);
    // The name column uses the toolkit's inline markup with an icon picked by removability; disk
    // number 2 is written as 3.
    const char* pattern = removable ? "{f 5}{x 5}{i removable_drive.png 1 0}{x 2}%s %d{/5}"
                                    : "{f 5}{x 5}{i physical_drive.png 1 0}{x 2}%s %d{/5}";
    row->SetText(0, Format(pattern, Message(removable ? "MSG0104" : "MSG0103").c_str(), diskNumber + 1));
    row->SetTextStyle(0, kNameStyle);
    row->SetText(1, "");
    row->SetText(2, "");
    // A disk row's tag is its disk number, which FindNodeByTag and the listedBefore set rely on.
    // Entry rows tag a RowData pointer instead, so the two kinds are told apart by their place in
    // the tree, never by the tag.
    row->SetTag(static_cast<UINT_PTR>(diskNumber));
    CListExUI::Node* node = ctl_.DiskList->AddNode(nullptr, row);
    // DiskNodes records which disks are already shown, so that an arrival fill does not list them
    // again.
    if (node) ctl_.DiskList->DiskNodes().push_back(node);
    return node;
}

void ByteCopyPage::AddEntryRow(CListExUI::Node* disk, RowData* data, bool removable) {
    const VolumeRecord& r = data->record;
    auto* row = new CListImageTextNodeUI;
    row->SetFixedHeight(kRowHeight);
    const std::string icon = removable ? "file='drive_usb.png' dest='28,0,50,24'" : "file='drive.png' dest='28,0,50,24'";
    row->SetImage(icon);
    row->SetSelectedImage(icon);
    row->SetText(0, IsLetter(r.Letter)
                        ? Format("{f 5}{x 2}%c:\\ %s{/f}", static_cast<char>(r.Letter), r.Label.c_str())
                        : Format("{f 5}{x 2}%d:\\ %s{/f}", static_cast<int>(r.Letter), r.Label.c_str()));
    row->SetTextStyle(0, kNameStyle);
    row->SetText(1, Format("{f 5}%s{/f}", r.FileSystem.c_str()));
    // A volume with nothing used shows a bare "0" instead of FormatSize's text.
    const std::string used = r.UsedBytes == 0 ? "0" : reports::FormatSize(static_cast<int64_t>(r.UsedBytes));
    row->SetText(2, Format("{f 5}%s{/f}", used.c_str()));
    row->SetText(3, Format("{f 5}%s{/f}", reports::FormatSize(static_cast<int64_t>(r.FreeBytes)).c_str()));
    row->SetText(4, Format("{f 5}%s{/f}", reports::FormatSize(static_cast<int64_t>(r.TotalBytes)).c_str()));
    // The pointer stays valid while rowData_ grows, because each RowData sits in its own
    // unique_ptr and is never moved.
    row->SetTag(reinterpret_cast<UINT_PTR>(data));
    ctl_.DiskList->AddNode(disk, row);
}

void ByteCopyPage::RemoveDisk(CListExUI::Node* disk) {
    // The RowData pointers of the disk's entry rows are collected while the node still exists.
    std::set<const RowData*> gone;
    for (CListExUI::Node* child : disk->children) {
        if (child->row) gone.insert(reinterpret_cast<const RowData*>(child->row->GetTag()));
    }
    // The rows go first: they point at their row data.
    ctl_.DiskList->RemoveNode(disk);
    // Only the records of this disk's rows are freed; other disks keep theirs.
    std::erase_if(rowData_, [&gone](const std::unique_ptr<RowData>& d) { return gone.count(d.get()) != 0; });
}

void ByteCopyPage::FillDiskList(int mode) {
    if (!ctl_.DiskList) return;
    // Each fill enumerates afresh and never reuses an earlier enumerator.
    imaging::DiskEnumerator enumerator(services_.disks);
    enumerator.Enumerate();

    // A removal refresh only takes rows away and never adds any.
    if (mode == shell::kDiskFillRemoval) {
        std::vector<VolumeRecord> old = snapshot_;
        std::vector<VolumeRecord> vanished;
        enumerator.FindVanished(old, vanished);
        for (const VolumeRecord& record : vanished) {
            // A disk that lost only some of its entries goes as a whole.
            if (CListExUI::Node* disk = ctl_.DiskList->FindNodeByTag(static_cast<UINT_PTR>(record.DiskNumber))) {
                RemoveDisk(disk);
            }
        }
        // The snapshot now matches the disks that remain, which makes it the base for the next
        // removal.
        enumerator.AllRecords(snapshot_);
        return;
    }

    // Start-up drops every row and record. Arrival keeps the existing rows and only adds disks not
    // listed yet.
    if (mode == shell::kDiskFillStartUp) {
        ctl_.DiskList->RemoveAll();
        rowData_.clear();
    }
    enumerator.AllRecords(snapshot_);
    // Disks with rows from before this fill are skipped whole. For example, if disks 0 and 1 are
    // shown and disk 2 arrives, only disk 2's records are added.
    std::set<int32_t> listedBefore;
    for (CListExUI::Node* disk : ctl_.DiskList->DiskNodes()) {
        if (disk && disk->row) listedBefore.insert(static_cast<int32_t>(disk->row->GetTag()));
    }
    VolumeRecord record;
    while (enumerator.NextRecord(record)) {
        if (listedBefore.count(record.DiskNumber)) continue;
        const bool removable = imaging::IsRemovableDisk(record.DiskNumber, services_.disks);
        // The first record of a new disk creates its row; later records of the same disk find that
        // row by its tag.
        CListExUI::Node* disk = ctl_.DiskList->FindNodeByTag(static_cast<UINT_PTR>(record.DiskNumber));
        if (!disk) disk = AddDiskRow(record.DiskNumber, removable);
        // When AddDiskRow gets no node back, the record gets neither a row nor row data.
        if (!disk) continue;
        // The record is stored before the row is built, so the row's tag points at owned data.
        rowData_.push_back(std::make_unique<RowData>(RowData{record}));
        AddEntryRow(disk, rowData_.back().get(), removable);
        // After a USB disk is plugged in, its last entry ends up selected.
        if (mode == shell::kDiskFillArrival && removable) {
            // Each entry of the arriving disk is selected in turn, so the last one stays selected.
            CControlUI* row = disk->children.empty() ? nullptr : disk->children.back()->row;
            if (row) ctl_.DiskList->SelectItem(ctl_.DiskList->GetItemIndex(row));
        }
    }
}

// ---- Creating an image ---------------------------------------------------------------------

bool ByteCopyPage::SelectedRow(Selection& selection) const {
    if (!ctl_.DiskList) return false;
    const int index = ctl_.DiskList->GetCurSel();
    // A negative index means that nothing is selected.
    if (index < 0) return false;
    auto* row = static_cast<CListImageTextNodeUI*>(
        ctl_.DiskList->GetItemAt(index) ? ctl_.DiskList->GetItemAt(index)->GetInterface("ListImageTextNodeUI") : nullptr);
    if (!row || !row->GetNode()) return false;
    CListExUI::Node* node = row->GetNode();
    // A node directly under the root is a disk row carrying a disk number; any deeper node is an
    // entry row carrying a RowData pointer.
    if (node->parent && node->parent->IsRoot()) {
        selection.diskNumber = static_cast<int32_t>(row->GetTag());
        // Clearing the entry makes a reused Selection read as a whole disk.
        selection.entry.reset();
    } else {
        const auto* data = reinterpret_cast<const RowData*>(row->GetTag());
        if (!data) return false;
        selection.entry = data->record;
        selection.diskNumber = data->record.DiskNumber;
    }
    return true;
}

bool ByteCopyPage::OnCreateDiskImage(TNotifyUI&) {
    Selection selection;
    // Without a selection the page shows a box and reports the click as handled.
    if (!SelectedRow(selection)) {
        shell::ShowMessageBox(shell::kBoxInformation, Owner(), Message("MSG0205"), kNoSelectionBoxWidth,
                              kNoSelectionBoxHeight);
        return true;
    }

    // What the image will hold, in bytes: the whole disk, or the entry's sectors.
    uint64_t size = 0;
    std::string fileName;
    if (!selection.entry) {
        // A non-zero return means the length query failed, and the destination check then weighs a
        // size of 0.
        if (imaging::DiskLength(selection.diskNumber, size, services_.disks) != 0) size = 0;
        // Disk number 0 is suggested as "Physical Disk 1".
        fileName = Format("Physical Disk %d", selection.diskNumber + 1);
    } else {
        const VolumeRecord& r = *selection.entry;
        // An entry with letter C and NTFS is suggested as "C (NTFS, " followed by its formatted
        // total size and ")".
        fileName = EntryName(r) + Format(" (%s, %s)", r.FileSystem.c_str(),
                                         reports::FormatSize(static_cast<int64_t>(r.TotalBytes)).c_str());
        // A mounted volume's capacity is what its file system offers, which is less than the
        // partition the image holds; the checks weigh the image's true length.
        uint32_t sectorSize = 0;
        // For example, 2,048,000 sectors of 512 bytes give 1,048,576,000 bytes. When the sector
        // size cannot be read, the file system's total is used instead.
        size = imaging::DiskSectorSize(r.DiskNumber, sectorSize, services_.disks) == 0
                   ? r.SectorCount * sectorSize
                   : r.TotalBytes;
    }

    IHost* host = GetHost();
    // Without a host there is no dialog, and nothing happens.
    if (!host) return true;
    FileDialogRequest dialog;
    dialog.kind = FileDialogKind::SaveFile;
    dialog.owner = Owner();
    dialog.filters = {{kImageFilterText, kImageFilterPattern}};
    dialog.fileName = fileName;
    dialog.defaultExtension = kImageExtension;
    dialog.confirmOverwrite = true;
    // source points into selection, which lives until this method returns.
    const imaging::ImageSource source{selection.diskNumber, selection.entry ? &*selection.entry : nullptr};
    // The dialog comes back until a path passes the checks or the user gives up.
    for (;;) {
        FileDialogResult chosen = host->ShowFileDialog(dialog);
        // A cancelled dialog, or an empty first path, ends the click quietly.
        if (!chosen || chosen->empty() || chosen->front().empty()) return true;
        const std::string path = chosen->front();
        const char* refusal = RefusalKey(imaging::CheckImageDestination(path, size, source, nullptr, services_.disks));
        if (!refusal) {
            // RunImageJob reads the selection again rather than taking this one.
            RunImageJob(path);
            return true;
        }
        shell::ShowMessageBox(shell::kBoxInformation, Owner(), Message(refusal), kRefusalBoxWidth, kRefusalBoxHeight);
        dialog.fileName = path;  // the dialog opens again with the last path
    }
}

void ByteCopyPage::RunImageJob(const std::string& imagePath) {
    Selection selection;
    // If a device change dropped the selected row while the dialog was open, no copy starts.
    if (!SelectedRow(selection)) return;
    // The window is created with new and released by Delete after its results have been read.
    auto* wnd = new CCreateImageProcessWnd;
    wnd->ImagePath = imagePath;
    wnd->Disks = services_.disks;
    wnd->Ticks = services_.ticks;
    std::string object;
    if (selection.entry) {
        const VolumeRecord& r = *selection.entry;
        wnd->Region = r;
        // An entry is reported by its name and a root, as in "C:\".
        object = EntryName(r) + ":\\";
    } else {
        wnd->DiskNumber = selection.diskNumber;
        // The report names the disk as the list does, with the device it read.
        object = DiskName(selection.diskNumber);
        // The device path comes from the first snapshot record of that disk, if it has one.
        auto it = std::find_if(snapshot_.begin(), snapshot_.end(),
                               [&](const VolumeRecord& r) { return r.DiskNumber == selection.diskNumber; });
        if (it != snapshot_.end() && !it->DevicePath.empty()) object += " (" + it->DevicePath + ")";
    }

    // Without an injected store, the page uses the process-wide one.
    reports::ReportStore& store = services_.reports ? *services_.reports : reports::ReportStore::Instance();
    store.LoadTemplate(kReportTemplatePath);
    store.SetFileLocation(imagePath);
    store.SetAction(Message("CreateImageFile"));
    store.SetBackupType(Message("ByteCopy"));

    UINT result = 0;
    // If the pop-up cannot be created, result stays 0 and copyResult stays kCannotSetUp, which
    // leads to the error box.
    ResultCode copyResult = kCannotSetUp;
    if (wnd->CreatePopUp(Owner(), kImageWindowWidth, kImageWindowHeight)) {
        store.MarkStarted();
        shell::JobEndNotice notice(Owner(), "CreateImageFile");
        result = wnd->RunModal();
        copyResult = wnd->CopyResult();
        // Done, Cancelled and Failed follow the window's close code; any code other than the first
        // two counts as Failed.
        notice.Ended(result == kImageDone        ? shell::JobEnd::Done
                     : result == kImageCancelled ? shell::JobEnd::Cancelled
                                                 : shell::JobEnd::Failed);
    }
    // The checksum is read before Delete, because wnd cannot be used after that.
    store.AddDetail(Message("ReportChecksum"), wnd->Sha256);
    wnd->Delete();
    // The report is marked finished and its objects cleared whatever the result; objects are added
    // again only on success.
    store.MarkFinished();
    store.ClearObjects();

    // Only kImageDone writes a report. Every other result, including a cancel or a window that
    // never opened, ends in the error box below.
    if (result == kImageDone) {
        store.SetState(Message("Completed"));
        store.SetErrors(Message("None"));
        store.SetInfoTitle(Message("ImageFile"));
        store.SetObjectTitle(Message("Object"));
        store.AddObject(object);
        store.WriteReport(kReportTemplate);
        return;
    }
    // The cause in words on a second line, with the image's path and the code: the same line
    // the command line prints.
    shell::ShowMessageBox(shell::kBoxError, Owner(), Message("MSG0607") + "\n" + disc::FailureText(copyResult, imagePath),
                          kFailureBoxWidth, kFailureBoxHeight);
}

}  // namespace orvalis::pages
