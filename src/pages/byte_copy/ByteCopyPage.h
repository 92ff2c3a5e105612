#pragma once
// The Byte Copy page: the disks with their volumes and free stretches in a tree-shaped list,
// and the button that images the chosen entry sector by sector into a file.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "controls/CDiskListUI.h"
#include "imaging/VolumeRecord.h"
#include "shell/PageHandler.h"
#include "toolkit/Notify.h"

namespace orvalis::platform {
class DiskSystem;
}
namespace orvalis::reports {
class ReportStore;
}

namespace orvalis::pages {

class ByteCopyPage : public shell::IPageHandler {
public:
    // Where the page finds its disks, keeps its reports and reads the copy's clock; the
    // process-wide ones when left empty.
    struct Services {
        platform::DiskSystem* disks = nullptr;
        reports::ReportStore* reports = nullptr;
        int64_t (*ticks)() = nullptr;
    };

    ByteCopyPage();
    explicit ByteCopyPage(Services services);
    ~ByteCopyPage() override;

    void Bind(shell::CMainWnd& window) override;

    // Builds the disk list (kDiskFillStartUp), adds the disks that arrived
    // (kDiskFillArrival) or drops the disks that lost entries (kDiskFillRemoval).
    void FillDiskList(int mode);
    // "BtnCreateDiskImg": asks for the image file, checks where it would go, then images.
    bool OnCreateDiskImage(DuiLib::TNotifyUI& msg);
    // Runs the disk image window for the selected row and writes the report on success.
    void RunImageJob(const std::string& imagePath);

    struct Controls {
        controls::CDiskListUI* DiskList = nullptr;
        DuiLib::CControlUI* BtnCreateDiskImg = nullptr;
    };
    const Controls& Ctl() const { return ctl_; }

    // The records of the last fill or removal refresh, in list order.
    const std::vector<imaging::VolumeRecord>& Snapshot() const { return snapshot_; }

private:
    // What an entry row stands for; its tag points at it.
    struct RowData {
        imaging::VolumeRecord record;
    };
    // The selected row: a whole disk, or one entry. A copy: a device change may drop the
    // row while a box or a dialog is open.
    struct Selection {
        int32_t diskNumber = -1;
        std::optional<imaging::VolumeRecord> entry;  // empty for a disk row
    };

    // A double click on a disk row folds its volumes in or out.
    bool OnListItemDoubleClick(DuiLib::TNotifyUI& msg);
    controls::CListExUI::Node* AddDiskRow(int32_t diskNumber, bool removable);
    void AddEntryRow(controls::CListExUI::Node* disk, RowData* data, bool removable);
    void RemoveDisk(controls::CListExUI::Node* disk);
    bool SelectedRow(Selection& selection) const;
    std::string DiskName(int32_t diskNumber) const;
    std::string Message(const std::string& key) const;
    DuiLib::HWND Owner() const;

    shell::CMainWnd* window_ = nullptr;
    Controls ctl_;
    Services services_;
    std::vector<imaging::VolumeRecord> snapshot_;
    std::vector<std::unique_ptr<RowData>> rowData_;
};

}  // namespace orvalis::pages
