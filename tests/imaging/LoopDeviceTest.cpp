// A real disk: an image file with a partition table, attached as a loop device. Needs root
// and a working loop driver; skipped, saying why, elsewhere.
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>

#include "TestSupport.h"
#include "imaging/DiskEnumerator.h"
#include "imaging/DiskQueries.h"
#include "imaging/SectorCopyJob.h"
#include "platform/FileSystem.h"
#include "platform/disks/DiskSystem.h"

using namespace orvalis::imaging;
using orvalis::platform::DiskSystem;
using orvalis::platform::PathExists;
using orvalis::testing::RunCommand;
using orvalis::testing::TempDir;

namespace {

// Detaches the loop device whatever the test's outcome.
class LoopDevice {
public:
    // Owns the path of an attached loop device. The destructor detaches it with losetup -d and
    // ignores the result.
    explicit LoopDevice(std::string device) : device_(std::move(device)) {}
    ~LoopDevice() { RunCommand("losetup -d '" + device_ + "' 2>&1"); }
    // Copying is deleted so the device is detached exactly once.
    LoopDevice(const LoopDevice&) = delete;
    LoopDevice& operator=(const LoopDevice&) = delete;
    const std::string& path() const { return device_; }
    // The last path component, for example loop3 for /dev/loop3, as used under /sys/block.
    std::string name() const { return device_.substr(device_.rfind('/') + 1); }

private:
    std::string device_;
};

// A loop device over a new file of the size given (in MiB), or nothing, saying why, where loop
// devices cannot be had.
std::unique_ptr<LoopDevice> AttachLoop(const std::string& file, int mebibytes, std::string& why) {
    // The root check comes first, so nothing is created where attaching cannot work.
    if (geteuid() != 0) {
        why = "loop devices need root";
        return nullptr;
    }
    orvalis::testing::CommandResult attached =
        RunCommand("truncate -s " + std::to_string(mebibytes) + "M '" + file + "' && losetup -f --show '" + file + "'");
    if (attached.status != 0) {
        why = "losetup cannot attach: " + attached.output;
        return nullptr;
    }
    // The printed path ends in a newline, which is stripped here.
    std::string device = attached.output;
    while (!device.empty() && (device.back() == '\n' || device.back() == ' ')) device.pop_back();
    return std::make_unique<LoopDevice>(device);
}

TEST(LoopDevice, ListedAndImagedLikeDdReadsIt) {
    if (geteuid() != 0) GTEST_SKIP() << "loop devices need root";
    if (RunCommand("losetup -f >/dev/null 2>&1").status != 0) {
        GTEST_SKIP() << "no free loop device (losetup -f failed)";
    }
    TempDir dir;
    const std::string file = dir / "disk.img";
    // 64 MiB is 131072 sectors. Partition 1 is type 83 at 2048 for 40960 sectors; partition 2 is
    // type c from 43008 to the end.
    ASSERT_EQ(RunCommand("truncate -s 64M '" + file + "' && printf 'label: dos\\n"
                         "start=2048, size=40960, type=83\\nstart=43008, type=c\\n' | "
                         "sfdisk -q '" + file + "' 2>&1").status, 0);
    // -P asks the kernel to scan the image's partition table.
    orvalis::testing::CommandResult attached = RunCommand("losetup -f --show -P '" + file + "'");
    if (attached.status != 0) GTEST_SKIP() << "losetup cannot attach: " << attached.output;
    std::string device = attached.output;
    while (!device.empty() && (device.back() == '\n' || device.back() == ' ')) device.pop_back();
    LoopDevice loop(device);
    const std::string p1 = device + "p1", p2 = device + "p2";
    // Sysfs entry of partition 1, for example /sys/block/loop3/loop3p1.
    const std::string sysfs = "/sys/block/" + loop.name() + "/" + loop.name() + "p1";
    // Without udev the partitions may need asking for.
    if (!PathExists(sysfs)) RunCommand("partx -a '" + device + "' 2>&1");
    if (!PathExists(sysfs) || !PathExists(p2)) {
        GTEST_SKIP() << "the kernel shows no partitions of " << device;
    }
    // Partition 1 gets ext4 labelled LoopHome. Partition 2 gets 3000000 random bytes, so its copy
    // has content to compare.
    ASSERT_EQ(RunCommand("mkfs.ext4 -q -F -L LoopHome '" + p1 + "' 2>&1 && "
                         "head -c 3000000 /dev/urandom | dd of='" + p2 +
                         "' bs=64K conv=fsync status=none 2>&1").status, 0);

    DiskSystem system;  // the machine's own sysfs, /dev and mountinfo
    DiskEnumerator enumerator(&system);
    ASSERT_TRUE(enumerator.Enumerate());
    std::vector<VolumeRecord> mine;
    std::vector<VolumeRecord> all;
    enumerator.AllRecords(all);
    // Only the records of this loop disk are kept, whatever other disks the machine has.
    for (const VolumeRecord& record : all) {
        if (record.DevicePath == device) mine.push_back(record);
    }
    ASSERT_EQ(mine.size(), 2u) << "the loop disk's entries";
    EXPECT_EQ(mine[0].VolumePath, p1);
    EXPECT_EQ(mine[0].FileSystem, "ext4");
    EXPECT_EQ(mine[0].Label, "LoopHome");
    // Kind is widened to int so it can be compared with the partition type from the sfdisk script.
    EXPECT_EQ(int{mine[0].Kind}, 0x83);
    EXPECT_EQ(mine[0].StartSector, 2048u);
    EXPECT_EQ(mine[0].SectorCount, 40960u);
    EXPECT_EQ(mine[1].PartitionNumber, 2);
    EXPECT_EQ(int{mine[1].Kind}, 0x0C);
    EXPECT_EQ(mine[1].StartSector, 43008u);
    // Partition 2 reaches the end of the disk: 131072 − 43008 = 88064 sectors.
    EXPECT_EQ(mine[1].SectorCount, 131072u - 43008u);
    const int32_t disk = mine[0].DiskNumber;
    uint64_t length = 0;
    EXPECT_EQ(DiskLength(disk, length, &system), 0);
    EXPECT_EQ(length, 64u << 20);
    // A partition's device node counts as lying on that partition's volume, but not on its
    // neighbour's.
    EXPECT_TRUE(PathOnVolume(p2, mine[1], &system));
    EXPECT_FALSE(PathOnVolume(p1, mine[1], &system));
    EXPECT_TRUE(PathOnDisk(p1, disk, &system));

    // Each partition is copied from the disk by its start and count. The result must match dd of
    // the partition device byte for byte.
    for (const VolumeRecord& record : mine) {
        SCOPED_TRACE(record.VolumePath);
        const std::string image = dir / "part.img", reference = dir / "dd.img";
        SectorCopyJob job;
        job.Disks = &system;
        ASSERT_EQ(CopySectors(job, disk, record.StartSector, record.SectorCount, image, nullptr), 0);
        ASSERT_EQ(RunCommand("dd if='" + record.VolumePath + "' of='" + reference +
                             "' bs=64K status=none && cmp '" + image + "' '" + reference + "'")
                      .status,
                  0);
    }
    SectorCopyJob whole;
    whole.Disks = &system;
    // A count of 0 copies the whole disk, which is then compared with the device itself.
    ASSERT_EQ(CopySectors(whole, disk, 0, 0, dir / "whole.img", nullptr), 0);
    EXPECT_EQ(RunCommand("cmp '" + (dir / "whole.img") + "' '" + device + "'").status, 0);
}

// A disk written over a device: refused before a byte is written when the device is smaller
// than the source, mounted, or the source itself; copied exactly otherwise. The device is named
// by its path, which stays the same when other disks come and go.
TEST(LoopDevice, ADeviceAsDestinationIsCheckedBeforeItIsWrittenOver) {
    // Four loop devices: an 8 MiB source, a 4 MiB one that is too small, a 16 MiB one that will be
    // mounted, and an 8 MiB one that fits.
    TempDir dir;
    std::string why;
    std::unique_ptr<LoopDevice> source = AttachLoop(dir / "source.img", 8, why);
    if (!source) GTEST_SKIP() << why;
    std::unique_ptr<LoopDevice> small = AttachLoop(dir / "small.img", 4, why);
    std::unique_ptr<LoopDevice> mounted = AttachLoop(dir / "mounted.img", 16, why);
    std::unique_ptr<LoopDevice> fits = AttachLoop(dir / "fits.img", 8, why);
    // why holds the reason from the last failed attach.
    if (!small || !mounted || !fits) GTEST_SKIP() << why;
    ASSERT_EQ(RunCommand("dd if=/dev/urandom of='" + source->path() + "' bs=1M count=8 conv=fsync status=none 2>&1")
                  .status,
              0);
    const std::string mountPoint = dir / "mnt";
    if (RunCommand("mkfs.ext4 -q -F '" + mounted->path() + "' 2>&1 && mkdir -p '" + mountPoint + "' && mount '" +
                   mounted->path() + "' '" + mountPoint + "' 2>&1")
            .status != 0) {
        GTEST_SKIP() << "a loop device cannot be mounted here";
    }
    // Declared after the loop devices, so it is destroyed first and unmounts before any device is
    // detached.
    struct Unmount {
        std::string point;
        ~Unmount() { RunCommand("umount '" + point + "' 2>&1"); }
    } unmount{mountPoint};
    // What a refused copy would have changed first: the start of each device (a file system
    // never writes its first kilobyte).
    auto head = [](const std::string& device) {
        return RunCommand("head -c 1024 '" + device + "' | od -An -tx1 | tr -d ' \\n'").output;
    };
    const std::string smallBefore = head(small->path()), mountedBefore = head(mounted->path());

    // Runs orvalis-cli with user folders under dir/user, naming the source by device path. args
    // becomes the --out destination.
    auto cli = [&](const std::string& args) {
        return RunCommand(orvalis::testing::ScopedUserFolders::ShellAssignments(dir / "user") + "'" +
                          orvalis::testing::BinDir() + "/orvalis-cli' disk-image --device " + source->path() +
                          " --out " + args + " 2>&1");
    };
    struct Case {
        std::string destination;
        const char* says;
    };
    const Case refusals[] = {
        {small->path(), "smaller than the image"},
        {mounted->path(), "is mounted"},
        {source->path(), "the disk being imaged"},
    };
    for (const Case& c : refusals) {
        SCOPED_TRACE(c.destination);
        orvalis::testing::CommandResult refused = cli(c.destination);
        EXPECT_EQ(refused.status, 1) << refused.output;
        EXPECT_NE(refused.output.find(c.says), std::string::npos) << refused.output;
    }
    // Each refusal must come before any write, so the heads are unchanged.
    EXPECT_EQ(head(small->path()), smallBefore);
    EXPECT_EQ(head(mounted->path()), mountedBefore);

    orvalis::testing::CommandResult copied = cli(fits->path());
    ASSERT_EQ(copied.status, 0) << copied.output;
    // Both devices are 8 MiB, so cmp compares every byte.
    EXPECT_EQ(RunCommand("cmp '" + source->path() + "' '" + fits->path() + "'").status, 0);
}

}  // namespace
