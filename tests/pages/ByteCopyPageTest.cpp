// The Byte Copy page as a person uses it: the disks of a fake machine in the list, disks
// plugged in and pulled out, an image file chosen and refused, a copy watched, cancelled or
// finished with its report.
#include <gmock/gmock.h>
#include <sys/mount.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <random>

#include "PageFixture.h"
#include "controls/CListImageTextNodeUI.h"
#include "pages/byte_copy/CCreateImageProcessWnd.h"

namespace shell_test {
namespace {

using orvalis::controls::CListImageTextNodeUI;
using orvalis::testing::FakeDisk;
using orvalis::testing::FakePartition;

constexpr uint64_t kGiB512 = 2 * 1024 * 1024;  // 512-byte units in one GiB

// Random bytes over a stretch of a fake disk's device file, so that an image of it shows
// whether every byte arrived in its place.
std::string Scribble(const std::string& device, uint64_t offset, size_t length, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(length, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    std::fstream out(device, std::ios::in | std::ios::out | std::ios::binary);
    out.seekp(static_cast<std::streamoff>(offset));
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

class ByteCopyPageTest : public PageTest {
protected:
    CListImageTextNodeUI* Row(int index) {
        return static_cast<CListImageTextNodeUI*>(copy->Ctl().DiskList->GetItemAt(index));
    }
    std::vector<std::string> Column(int column) {
        std::vector<std::string> texts;
        for (int i = 0; i < copy->Ctl().DiskList->GetCount(); ++i) texts.push_back(Row(i)->GetText(column));
        return texts;
    }
    // Selects a row the way a person does, by clicking it.
    void Choose(int index) {
        CListImageTextNodeUI* row = Row(index);
        ASSERT_NE(row, nullptr);
        row->SetName("ChosenRow");
        ASSERT_TRUE(driver.Click("ChosenRow"));
        row->SetName("");
        ASSERT_EQ(copy->Ctl().DiskList->GetCurSel(), index);
    }
    void ShowPage() { ASSERT_TRUE(driver.Click("OptByteBackup")); }
};

// A fixed disk with a labelled ext4 volume and a partition without a file system, and a
// removable disk with a FAT volume.
void AddTwoDisks(orvalis::testing::FakeDiskTree& tree) {
    tree.Add({.name = "sda", .size = 60000, .table = "dos",
              .partitions = {{.number = 1, .start = 2048, .size = 20480, .type = "83", .mkfs = "mkfs.ext4 -q -F -L SYSTEM"},
                             {.number = 2, .start = 22528, .size = 20480, .type = "83"}}});
    tree.Add({.name = "sdb", .size = 50000, .removable = true, .table = "dos",
              .partitions = {{.number = 1, .start = 2048, .size = 40960, .type = "c",
                              .mkfs = "mkfs.vfat -F 16 -s 1 -n STICK"}}});
}

TEST_F(ByteCopyPageTest, ListsEachDiskWithItsEntries) {
    AddTwoDisks(tree);
    Open();
    ShowPage();
    EXPECT_THAT(main->MissingControls(), ::testing::IsEmpty());
    const std::string fixed = Msg("MSG0103"), removable = Msg("MSG0104");
    EXPECT_THAT(Column(0),
                ::testing::ElementsAre("{f 5}{x 5}{i physical_drive.png 1 0}{x 2}" + fixed + " 1{/5}",
                                       "{f 5}{x 2}1:\\ SYSTEM{/f}", "{f 5}{x 2}2:\\ {/f}", "{f 5}{x 2}3:\\ {/f}",
                                       "{f 5}{x 5}{i removable_drive.png 1 0}{x 2}" + removable + " 2{/5}",
                                       "{f 5}{x 2}4:\\ STICK{/f}"));
    EXPECT_THAT(Column(1), ::testing::ElementsAre("", "{f 5}ext4{/f}", "{f 5}{/f}", "{f 5}{/f}", "", "{f 5}FAT{/f}"));
    // Unmounted: the length is the capacity, all of it used; a free stretch has nothing used.
    EXPECT_EQ(Row(1)->GetText(2), "{f 5}10.00 MB{/f}");
    EXPECT_EQ(Row(1)->GetText(3), "{f 5}0 Bytes{/f}");
    EXPECT_EQ(Row(1)->GetText(4), "{f 5}10.00 MB{/f}");
    EXPECT_EQ(Row(3)->GetText(2), "{f 5}0{/f}");
    EXPECT_EQ(Row(3)->GetText(4), "{f 5}8.30 MB{/f}");
    EXPECT_EQ(Row(1)->GetImage(), "file='drive.png' dest='28,0,50,24'");
    EXPECT_EQ(Row(5)->GetImage(), "file='drive_usb.png' dest='28,0,50,24'");
    EXPECT_EQ(Row(0)->GetTag(), 0u);
    EXPECT_EQ(Row(4)->GetTag(), 1u);
    EXPECT_EQ(Row(1)->GetFixedHeight(), 30);
    EXPECT_EQ(copy->Snapshot().size(), 4u);
    EXPECT_EQ(copy->Ctl().DiskList->GetCurSel(), -1);
}

TEST_F(ByteCopyPageTest, APluggedDiskAppearsAfterFiveSecondsWithItsLastEntrySelectedAndGoesWhenPulled) {
    AddTwoDisks(tree);
    Open();
    ShowPage();
    CListImageTextNodeUI* firstRow = Row(1);
    tree.Add({.name = "sdc", .size = 90000, .removable = true, .table = "dos",
              .partitions = {{.number = 1, .start = 2048, .size = 40000, .type = "83"},
                             {.number = 2, .start = 42048, .size = 47952, .type = "83"}}});
    PostMessage(main->GetHWND(), WM_DEVICECHANGE, DBT_DEVICEARRIVAL);
    driver.PumpUntilIdle();
    driver.AdvanceTime(4999);
    EXPECT_EQ(copy->Ctl().DiskList->GetCount(), 6);
    // A second event of the burst does not put the refresh off.
    PostMessage(main->GetHWND(), WM_DEVICECHANGE, DBT_DEVICEARRIVAL);
    driver.PumpUntilIdle();
    driver.AdvanceTime(1);
    ASSERT_EQ(copy->Ctl().DiskList->GetCount(), 9);
    EXPECT_EQ(Row(6)->GetText(0), "{f 5}{x 5}{i removable_drive.png 1 0}{x 2}" + Msg("MSG0104") + " 3{/5}");
    EXPECT_EQ(Row(7)->GetText(0), "{f 5}{x 2}5:\\ {/f}");
    EXPECT_EQ(Row(8)->GetText(0), "{f 5}{x 2}6:\\ {/f}");
    EXPECT_EQ(copy->Ctl().DiskList->GetCurSel(), 8);
    EXPECT_EQ(Row(1), firstRow);  // the other disks' rows stay as they were
    driver.AdvanceTime(10000);
    EXPECT_EQ(copy->Ctl().DiskList->GetCount(), 9);  // one refresh per burst

    tree.Remove("sdc");
    PostMessage(main->GetHWND(), WM_DEVICECHANGE, DBT_DEVICEREMOVECOMPLETE);
    driver.PumpUntilIdle();
    driver.AdvanceTime(4999);
    EXPECT_EQ(copy->Ctl().DiskList->GetCount(), 9);
    driver.AdvanceTime(1);
    EXPECT_EQ(copy->Ctl().DiskList->GetCount(), 6);
    EXPECT_EQ(copy->Ctl().DiskList->DiskNodes().size(), 2u);
    EXPECT_EQ(copy->Snapshot().size(), 4u);
    EXPECT_EQ(Row(1), firstRow);
}

TEST_F(ByteCopyPageTest, WithoutASelectedRowThePageAsksForOne) {
    AddTwoDisks(tree);
    Open();
    ShowPage();
    host.ScriptModal(Press("okbtn"));
    ASSERT_TRUE(driver.Click("BtnCreateDiskImg"));
    ASSERT_EQ(host.ModalRecords().size(), 1u);
    EXPECT_EQ(host.ModalRecords()[0].Text("message"), Msg("MSG0205"));
    EXPECT_EQ(host.ModalRecords()[0].size.cx, 400);
    EXPECT_EQ(host.ModalRecords()[0].size.cy, 160);
    EXPECT_TRUE(host.FileDialogRecords().empty());
}

// Mounts a file system of exactly `bytes` free bytes on a new folder, for as long as the
// object lives; nothing where the machine does not allow it.
class SizedMount {
public:
    SizedMount(const std::string& folder, uint64_t bytes) : folder_(folder) {
        std::filesystem::create_directories(folder);
        mounted_ = geteuid() == 0 &&
                   ::mount("tmpfs", folder.c_str(), "tmpfs", 0, ("size=" + std::to_string(bytes)).c_str()) == 0;
    }
    ~SizedMount() {
        if (mounted_) ::umount(folder_.c_str());
    }
    bool mounted() const { return mounted_; }

private:
    std::string folder_;
    bool mounted_ = false;
};

TEST_F(ByteCopyPageTest, EachRefusedDestinationNamesWhyAndOpensTheDialogAgain) {
    // sda: a mounted ext4 volume; sdb: volumes of 5 GiB, 3 GiB and 1 MiB; sdc: the FAT32 and
    // FAT destinations.
    tree.Add({.name = "sda", .size = 30000, .table = "dos",
              .partitions = {{.number = 1, .start = 2048, .size = 20480, .type = "83", .mkfs = "mkfs.ext4 -q -F"}}});
    tree.Add({.name = "sdb", .size = 8 * kGiB512 + 8192, .table = "gpt",
              .partitions = {{.number = 1, .start = 2048, .size = 5 * kGiB512, .type = "0FC63DAF-8483-4772-8E79-3D69D8477DE4"},
                             {.number = 2, .start = 2048 + 5 * kGiB512, .size = 3 * kGiB512,
                              .type = "0FC63DAF-8483-4772-8E79-3D69D8477DE4"},
                             {.number = 3, .start = 2048 + 8 * kGiB512, .size = 2048,
                              .type = "0FC63DAF-8483-4772-8E79-3D69D8477DE4"}}});
    tree.Add({.name = "sdc", .size = 300000, .table = "dos",
              .partitions = {{.number = 1, .start = 2048, .size = 140000, .type = "c", .mkfs = "mkfs.vfat -F 32 -s 1"},
                             {.number = 2, .start = 142048, .size = 140000, .type = "6", .mkfs = "mkfs.vfat -F 16 -s 8"}}});
    const std::string ext = tree.Mount("sda1", "ext4");
    const std::string fat32 = tree.Mount("sdc1", "vfat");
    const std::string fat = tree.Mount("sdc2", "vfat");
    SizedMount full(scratch / "full", 1024 * 1024);
    Open();
    ShowPage();
    // Rows: 0 disk sda, 1 sda1; 2 disk sdb, 3 (5 GiB), 4 (3 GiB), 5 (1 MiB); 6 disk sdc, ...
    ASSERT_EQ(Row(3)->GetText(4), "{f 5}5.00 GB{/f}");
    ASSERT_EQ(Row(5)->GetText(4), "{f 5}1.00 MB{/f}");

    struct Case {
        const char* what;
        int row;
        std::string path;
        const char* key;
        std::string defaultName;
    };
    const Case cases[] = {
        {"on the volume being imaged", 1, ext + "/images/system.img", "MSG0307", "1 (ext4, "},
        {"5 GiB on FAT32", 3, fat32 + "/big.img", "MSG0309", "2 (, 5.00 GB)"},
        {"3 GiB on FAT", 4, fat + "/big.img", "MSG0308", "3 (, 3.00 GB)"},
        {"free space equal to the size", 5, scratch / "full/small.img", "MSG0310", "4 (, 1.00 MB)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (std::string(c.key) == "MSG0310" && !full.mounted()) {
            std::printf("skipped \"%s\": no tmpfs of a chosen size can be mounted here\n", c.what);
            continue;
        }
        host.ClearRecords();
        Choose(c.row);
        host.ScriptFileDialog(std::vector<std::string>{c.path});
        host.ScriptModal(Press("okbtn"));
        host.ScriptFileDialog(std::nullopt);
        ASSERT_TRUE(driver.Click("BtnCreateDiskImg"));
        ASSERT_EQ(host.ModalRecords().size(), 1u);
        const ModalRecord& box = host.ModalRecords()[0];
        EXPECT_EQ(box.windowClass, "UIMessageBox");
        EXPECT_EQ(box.skinFile, "xml/MessageBox_Information.xml");
        EXPECT_EQ(box.Text("message"), Msg(c.key));
        EXPECT_EQ(box.size.cx, 300);
        EXPECT_EQ(box.size.cy, 170);
        ASSERT_EQ(host.FileDialogRecords().size(), 2u);
        EXPECT_THAT(host.FileDialogRecords()[0].request.fileName, ::testing::StartsWith(c.defaultName));
        EXPECT_EQ(host.FileDialogRecords()[1].request.fileName, c.path);
        EXPECT_FALSE(std::filesystem::exists(c.path));
    }
    const FileDialogRequest& dialog = host.FileDialogRecords()[0].request;
    EXPECT_EQ(dialog.kind, FileDialogKind::SaveFile);
    ASSERT_EQ(dialog.filters.size(), 1u);
    EXPECT_EQ(dialog.filters[0].text, "Image Files (*.img)");
    EXPECT_EQ(dialog.filters[0].pattern, "*.img");
    EXPECT_EQ(dialog.defaultExtension, ".img");
    EXPECT_TRUE(dialog.confirmOverwrite);
    EXPECT_EQ(dialog.owner, main->GetHWND());
}

TEST_F(ByteCopyPageTest, AFinishedImageHoldsTheSourceByteForByteAndLeavesItsReport) {
    // sda: one volume of 1000 sectors, so that the copy ends with a short piece.
    tree.Add({.name = "sda", .size = 3072, .table = "dos",
              .partitions = {{.number = 1, .start = 2048, .size = 1000, .type = "83"}}});
    const std::string volume = Scribble(tree.DevicePath("sda"), 2048 * 512, 1000 * 512, 1);
    Open();
    ShowPage();
    struct Case {
        const char* what;
        int row;
        std::string defaultName;
        std::string object;
    };
    const Case cases[] = {
        {"a volume", 1, "1 (, 500.00 KB)", "1:\\"},
        {"the whole disk", 0, "Physical Disk 1", Msg("MSG0103") + " 1 (" + tree.DevicePath("sda") + ")"},
    };
    size_t reportsBefore = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.ClearRecords();
        Choose(c.row);
        const std::string image = scratch / (std::string(c.what) + ".img");
        host.ScriptFileDialog(std::vector<std::string>{image});
        host.ScriptModal([](CHeadlessDriver&, HWND) {});  // watch the copy to its end
        ASSERT_TRUE(driver.Click("BtnCreateDiskImg"));
        ASSERT_EQ(host.ModalRecords().size(), 1u);
        const ModalRecord& window = host.ModalRecords()[0];
        EXPECT_EQ(window.windowClass, "UICreateImageProcessWnd");
        EXPECT_EQ(window.size.cx, 450);
        EXPECT_EQ(window.size.cy, 250);
        EXPECT_EQ(window.owner, main->GetHWND());
        EXPECT_EQ(window.Text("Title"), Section("CreateImageWnd").at("Title"));
        EXPECT_EQ(window.Text("time"), Msg("MSG0304"));
        EXPECT_EQ(host.FileDialogRecords()[0].request.fileName, c.defaultName);
        EXPECT_EQ(host.UnansweredCount(), 0);

        const std::string expected = c.row == 1 ? volume : ReadFile(tree.DevicePath("sda"));
        EXPECT_TRUE(ReadFile(image) == expected) << "the image differs from its source";
        ASSERT_EQ(store->ReportFiles().size(), reportsBefore + 1);
        const std::string report = ReadFile(store->ReportFiles().front());
        for (const std::string& text : {Msg("CreateImageFile"), Msg("ByteCopy"), Msg("Completed"), Msg("ImageFile"),
                                        image, c.object + "<br/>"}) {
            EXPECT_THAT(report, ::testing::HasSubstr(text));
        }
        EXPECT_EQ(Opened(reportsBefore + 1).back(), store->ReportFiles().front());
        ++reportsBefore;
    }
    // The Reports page shows them when it is chosen.
    ASSERT_TRUE(driver.Click("OptReport"));
    EXPECT_EQ(reports->Ctl().ReportList->GetCount(), 2);
}

TEST_F(ByteCopyPageTest, AFailedCopyEndsWithItsBoxAndNoReport) {
    tree.Add({.name = "sda", .size = 3072, .table = "dos",
              .partitions = {{.number = 1, .start = 2048, .size = 1000, .type = "83"}}});
    Open();
    ShowPage();
    Choose(1);
    // The folder is missing, so the image file cannot be made.
    host.ScriptFileDialog(std::vector<std::string>{scratch / "no/such/folder/x.img"});
    host.ScriptModal([](CHeadlessDriver&, HWND) {});
    host.ScriptModal(Press("okbtn"));
    ASSERT_TRUE(driver.Click("BtnCreateDiskImg"));
    ASSERT_EQ(host.ModalRecords().size(), 2u);
    EXPECT_EQ(host.ModalRecords()[1].skinFile, "xml/MessageBox_Error.xml");
    // The cause in words on a second line, with the path and the code.
    EXPECT_EQ(host.ModalRecords()[1].Text("message"),
              Msg("MSG0607") + "\nNo such file or folder: " + (scratch / "no/such/folder/x.img") +
                  " (result 2, 0x00000002)");
    EXPECT_EQ(host.ModalRecords()[1].size.cx, 380);
    EXPECT_EQ(host.ModalRecords()[1].size.cy, 170);
    EXPECT_TRUE(store->ReportFiles().empty());
}

// The copy's clock: each reading is six seconds after the last, so every piece brings a new
// estimate. One reading can be held until the test lets it go, which stops the copy there.
struct Clock {
    std::mutex mutex;
    std::condition_variable changed;
    int readings = 0;
    int holdAt = -1;
    bool holding = false;

    static Clock& Get() {
        static Clock clock;
        return clock;
    }
    static int64_t Read() {
        Clock& c = Get();
        std::unique_lock<std::mutex> lock(c.mutex);
        const int reading = ++c.readings;
        if (reading == c.holdAt) {
            c.holding = true;
            c.changed.notify_all();
            c.changed.wait(lock, [&c] { return !c.holding; });
        }
        return int64_t{reading} * 6000;
    }
    void Reset(int hold) {
        std::lock_guard<std::mutex> lock(mutex);
        readings = 0;
        holdAt = hold;
        holding = false;
    }
    bool WaitUntilHeld() {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(20), [this] { return holding; });
    }
    void Release() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            holding = false;
        }
        changed.notify_all();
    }
};

TEST_F(ByteCopyPageTest, ACancelAnsweredNoGoesOnAndYesEndsTheCopyWithoutAReport) {
    // 1024 sectors: eight pieces of 64 KiB.
    tree.Add({.name = "sda", .size = 4096, .table = "dos",
              .partitions = {{.number = 1, .start = 2048, .size = 1024, .type = "83"}}});
    const std::string volume = Scribble(tree.DevicePath("sda"), 2048 * 512, 1024 * 512, 2);
    Open(&Clock::Read);
    ShowPage();

    enum class Ask { CancelButton, CloseButton, Escape };
    struct Case {
        const char* what;
        Ask ask;
        const char* answer;  // the button pressed in the question box
        bool finished;
    };
    const Case cases[] = {
        {"Cancel, then No", Ask::CancelButton, "cancelbtn", true},
        {"the close button, then Yes", Ask::CloseButton, "okbtn", false},
        {"Escape, then Yes", Ask::Escape, "okbtn", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.ClearRecords();
        const size_t reportsBefore = store->ReportFiles().size();
        // Reading 1 starts the clock; reading 3 comes after the second piece was written.
        Clock::Get().Reset(3);
        Choose(1);
        const std::string image = scratch / (std::string(c.what) + ".img");
        host.ScriptFileDialog(std::vector<std::string>{image});
        std::map<std::string, std::string> shown;  // the window's labels while the question is open
        host.ScriptModal([&c](CHeadlessDriver& d, HWND window) {
            ASSERT_TRUE(Clock::Get().WaitUntilHeld());
            if (c.ask == Ask::Escape) d.Key(VK_ESCAPE, 0, window);
            else d.Click(c.ask == Ask::CancelButton ? "cancelbtn" : "closebtn");
        });
        host.ScriptModal([&](CHeadlessDriver& d, HWND) {
            for (const char* label : {"percent", "stage", "sectors", "time"}) shown[label] = d.Find(label)->GetText();
            // The copy goes on to its next report, where it waits for the answer.
            Clock::Get().Release();
            d.Click(c.answer);
        });
        if (!c.finished) host.ScriptModal(Press("okbtn"));
        ASSERT_TRUE(driver.Click("BtnCreateDiskImg"));

        ASSERT_EQ(host.ModalRecords().size(), c.finished ? 2u : 3u);
        const ModalRecord& question = host.ModalRecords()[1];
        EXPECT_EQ(question.skinFile, "xml/MessageBox_Question.xml");
        EXPECT_EQ(question.Text("message"), Msg("MSG0306"));
        EXPECT_EQ(question.size.cx, 400);
        EXPECT_EQ(question.size.cy, 170);
        EXPECT_EQ(question.owner, host.ModalRecords()[0].hwnd);
        // Where the copy stood: one piece reported. The window's own estimate of the time left
        // waits for five seconds of its clock, which the copy's clock does not move.
        EXPECT_EQ(shown["percent"], Msg("MSG0301") + " 12%");
        EXPECT_EQ(shown["stage"], Msg("MSG0302") + " " + std::string(c.what) + ".img");
        EXPECT_EQ(shown["sectors"], Msg("MSG0303") + " 128 / 1024");
        EXPECT_EQ(shown["time"], Msg("MSG0304"));
        if (c.finished) {
            EXPECT_TRUE(ReadFile(image) == volume);
            EXPECT_EQ(store->ReportFiles().size(), reportsBefore + 1);
        } else {
            EXPECT_EQ(host.ModalRecords()[2].Text("message"),
                      Msg("MSG0607") + "\nCancelled: " + image + " (result -9527, 0xFFFFDAC9)");
            EXPECT_EQ(store->ReportFiles().size(), reportsBefore);
            // Nothing half written is left at the image's place.
            EXPECT_FALSE(std::filesystem::exists(image));
        }
        EXPECT_EQ(host.UnansweredCount(), 0);
    }
}

}  // namespace
}  // namespace shell_test
