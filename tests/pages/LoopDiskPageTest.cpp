// A real disk imaged from the page: an image file attached as a loop device while the
// program runs. Needs root and a working loop driver; skipped, saying why, elsewhere.
#include <gmock/gmock.h>
#include <unistd.h>

#include "PageFixture.h"

namespace shell_test {
namespace {

using orvalis::testing::RunCommand;

// Detaches the loop device whatever the test's outcome.
class LoopDisk {
public:
    explicit LoopDisk(std::string device) : device_(std::move(device)) {}
    ~LoopDisk() { RunCommand("losetup -d '" + device_ + "' 2>&1"); }
    LoopDisk(const LoopDisk&) = delete;
    LoopDisk& operator=(const LoopDisk&) = delete;
    const std::string& path() const { return device_; }

private:
    std::string device_;
};

TEST_F(PageTest, ALoopDiskPluggedInIsListedAndImagedWholeFromThePage) {
    if (geteuid() != 0) GTEST_SKIP() << "loop devices need root";
    if (RunCommand("losetup -f >/dev/null 2>&1").status != 0) GTEST_SKIP() << "no free loop device";
    const std::string backing = scratch / "loop-disk.raw";
    ASSERT_EQ(RunCommand("head -c 4194304 /dev/urandom > '" + backing + "'").status, 0);

    orvalis::platform::DiskSystem machine;  // the machine's own sysfs, /dev and mountinfo
    Open(nullptr, &machine);
    ASSERT_TRUE(driver.Click("OptByteBackup"));

    orvalis::testing::CommandResult attached = RunCommand("losetup -f --show '" + backing + "'");
    if (attached.status != 0) GTEST_SKIP() << "losetup cannot attach: " << attached.output;
    std::string device = attached.output;
    while (!device.empty() && (device.back() == '\n' || device.back() == ' ')) device.pop_back();
    LoopDisk loop(device);

    // The kernel says a disk arrived; five seconds later the list shows it.
    PostMessage(main->GetHWND(), WM_DEVICECHANGE, DBT_DEVICEARRIVAL);
    driver.PumpUntilIdle();
    driver.AdvanceTime(5000);
    int32_t diskNumber = -1;
    for (const orvalis::imaging::VolumeRecord& r : copy->Snapshot()) {
        if (r.DevicePath == device) diskNumber = r.DiskNumber;
    }
    ASSERT_GE(diskNumber, 0);
    auto* diskNode = copy->Ctl().DiskList->FindNodeByTag(static_cast<UINT_PTR>(diskNumber));
    ASSERT_NE(diskNode, nullptr);
    EXPECT_EQ(diskNode->children.size(), 1u) << "one whole-disk entry";
    diskNode->row->SetName("LoopDiskRow");
    ASSERT_TRUE(driver.Click("LoopDiskRow"));

    const std::string image = scratch / "loop.img";
    host.ScriptFileDialog(std::vector<std::string>{image});
    host.ScriptModal([](CHeadlessDriver&, HWND) {});
    ASSERT_TRUE(driver.Click("BtnCreateDiskImg"));
    EXPECT_EQ(host.FileDialogRecords()[0].request.fileName, "Physical Disk " + std::to_string(diskNumber + 1));
    EXPECT_EQ(RunCommand("cmp '" + image + "' '" + backing + "'").status, 0) << "the image differs from the disk";
    ASSERT_EQ(store->ReportFiles().size(), 1u);
    EXPECT_THAT(ReadFile(store->ReportFiles().front()), ::testing::HasSubstr("(" + device + ")<br/>"));

    // It goes when it is detached.
    RunCommand("losetup -d '" + device + "' 2>&1");
    PostMessage(main->GetHWND(), WM_DEVICECHANGE, DBT_DEVICEREMOVECOMPLETE);
    driver.PumpUntilIdle();
    driver.AdvanceTime(5000);
    EXPECT_EQ(copy->Ctl().DiskList->FindNodeByTag(static_cast<UINT_PTR>(diskNumber)), nullptr);
    for (const orvalis::imaging::VolumeRecord& r : copy->Snapshot()) EXPECT_NE(r.DevicePath, device);
}

}  // namespace
}  // namespace shell_test
