// orvalis-cli disks and disk-image as a script runs them, on a fake disk tree.
#include <gtest/gtest.h>

#include <fstream>

#include "TestSupport.h"
#include "platform/FileSystem.h"
#include "platform/disks/support/FakeDiskTree.h"

using orvalis::platform::ReadWholeFile;
using orvalis::testing::FakeDiskTree;
using orvalis::testing::RunCommand;

namespace {

// Fixture with two fake disks. sda has 60000 sectors, a DOS table, a FAT16 partition labelled
// PHOTOS and a second partition. sdb is a removable 4000-sector disk with no table.
class CliDisksTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Partition 2 runs from sector 22528 to 24527. That leaves sectors 24528 to 59999 free,
        // which the listing shows as "(unallocated)".
        tree_.Add({.name = "sda", .size = 60000, .table = "dos",
                   .partitions = {{.number = 1, .start = 2048, .size = 20480, .type = "c",
                                   .mkfs = "mkfs.vfat -F 16 -s 1 -n PHOTOS"},
                                  {.number = 2, .start = 22528, .size = 2000, .type = "83"}}});
        tree_.Add({.name = "sdb", .size = 4000, .removable = true});
        // Every byte of the disk tells where it is, so that a shifted copy shows.
        std::string bytes = *ReadWholeFile(tree_.DevicePath("sda"));
        // Only partition 2's sectors are rewritten, so the FAT volume in partition 1 stays
        // mountable. Each byte mixes its sector number with its offset.
        for (size_t i = 22528 * 512; i < 24528 * 512; ++i) bytes[i] = static_cast<char>(i / 512 + i);
        std::ofstream(tree_.DevicePath("sda"), std::ios::binary) << bytes;
        // disk_ keeps the expected bytes, so an image can be checked against a slice of it.
        disk_ = bytes;
        // photos_ is the mount point of sda1. The refusal cases use it as a destination that lies
        // on the source.
        photos_ = tree_.Mount("sda1", "vfat");
    }
    // Points orvalis-cli at the fake sysfs, /dev and mountinfo, so it sees only the fake disks.
    // Any environment text must end in a space. stderr is merged into the output so error messages
    // can be matched.
    orvalis::testing::CommandResult Cli(const std::string& args, const std::string& environment = "") {
        const auto roots = tree_.Roots();
        return RunCommand(environment + "ORVALIS_SYSFS_ROOT='" + roots.sysfs + "' ORVALIS_DEV_ROOT='" +
                          roots.dev + "' ORVALIS_MOUNTINFO='" + roots.mountInfo + "' '" +
                          orvalis::testing::BinDir() + "/orvalis-cli' " + args + " 2>&1");
    }
    FakeDiskTree tree_;
    std::string disk_;
    std::string photos_;
    // This initialiser needs tree_, which is declared above it and so is built first.
    std::string out_ = tree_.Folder("images");
};

TEST_F(CliDisksTest, ListsDisksAndTheirEntries) {
    auto result = Cli("disks");
    ASSERT_EQ(result.status, 0) << result.output;
    const std::string& text = result.output;
    // 60000 sectors × 512 = 30720000 bytes. Divided by 1048576 that is 29.296875, shown as 29.30
    // MB.
    EXPECT_NE(text.find("Disk 0  " + tree_.DevicePath("sda") + "  fixed  29.30 MB"),
              std::string::npos) << text;
    EXPECT_NE(text.find("Disk 1  " + tree_.DevicePath("sdb") + "  removable"),
              std::string::npos) << text;
    EXPECT_NE(text.find(photos_), std::string::npos) << text;
    EXPECT_NE(text.find("PHOTOS"), std::string::npos) << text;
    EXPECT_NE(text.find("(unallocated)"), std::string::npos) << text;  // after partition 2
    EXPECT_NE(text.find("(whole disk)"), std::string::npos) << text;
}

TEST_F(CliDisksTest, ImagesAnEntryOrAWholeDisk) {
    const std::string data = tree_.Folder("data-home");
    // XDG_DATA_HOME points at a fresh folder, so exactly one report appears under Orvalis/Report.
    auto entry = Cli("disk-image --entry 2 --report --out '" + out_ + "/two.img'", "XDG_DATA_HOME='" + data + "' ");
    ASSERT_EQ(entry.status, 0) << entry.output;
    // The report of a finished image, as the window writes it.
    const auto reports = orvalis::platform::ListFolder(data + "/Orvalis/Report");
    ASSERT_EQ(reports.size(), 1u) << entry.output;
    const std::string report = ReadWholeFile(data + "/Orvalis/Report/" + reports[0].name).value_or("");
    EXPECT_NE(report.find(out_ + "/two.img"), std::string::npos);
    EXPECT_NE(report.find("entry 2<br/>"), std::string::npos);
    EXPECT_NE(entry.output.find("Report: " + data + "/Orvalis/Report/"), std::string::npos);
    // Entry 2 is sda2, so the image must equal bytes 22528×512 through (22528+2000)×512.
    EXPECT_TRUE(*ReadWholeFile(out_ + "/two.img") == disk_.substr(22528 * 512, 2000 * 512));
    auto whole = Cli("disk-image --disk 1 --out '" + out_ + "/stick.img'");
    ASSERT_EQ(whole.status, 0) << whole.output;
    // Disk 1 is sdb, so the image is 4000 × 512 = 2048000 bytes.
    EXPECT_EQ(orvalis::platform::FileSize(out_ + "/stick.img").value_or(0), 4000u * 512);
    // By device path, which stays when numbers shift: a partition is its entry, a disk the
    // whole disk.
    auto byPartition = Cli("disk-image --device '" + tree_.DevicePath("sda2") + "' --out '" + out_ + "/by-device.img'");
    ASSERT_EQ(byPartition.status, 0) << byPartition.output;
    EXPECT_TRUE(*ReadWholeFile(out_ + "/by-device.img") == disk_.substr(22528 * 512, 2000 * 512));
    auto byDisk = Cli("disk-image --device '" + tree_.DevicePath("sdb") + "' --out '" + out_ + "/stick2.img'");
    ASSERT_EQ(byDisk.status, 0) << byDisk.output;
    // Naming sdb by path must give the same bytes as naming it by number.
    EXPECT_EQ(ReadWholeFile(out_ + "/stick2.img"), ReadWholeFile(out_ + "/stick.img"));
}

TEST_F(CliDisksTest, RefusesBadRequests) {
    struct Case {
        std::string args;
        int status;
        const char* says;
    };
    // A destination on the source volume or disk, or an unknown target, gives status 1. Malformed
    // arguments give status 2 with a usage message.
    const Case cases[] = {
        {"disk-image --entry 1 --out '" + photos_ + "/self.img'", 1, "volume being imaged"},
        {"disk-image --disk 0 --out '" + photos_ + "/self.img'", 1, "disk being imaged"},
        {"disk-image --entry 42 --out '" + out_ + "/x.img'", 1, "no entry 42"},
        {"disk-image --disk 9 --out '" + out_ + "/x.img'", 1, "no disk 9"},
        {"disk-image --disk 0 --entry 1 --out x.img", 2, "give one of --disk, --entry or --device"},
        {"disk-image --device /no/such/disk --out '" + out_ + "/x.img'", 1, "no disk or partition /no/such/disk"},
        {"disk-image --entry 1", 2, "--out FILE is missing"},
        {"disk-image --entry one --out x.img", 2, "usage:"},
        {"disks extra", 2, "usage:"},
    };
    for (const Case& c : cases) {
        auto result = Cli(c.args);
        EXPECT_EQ(result.status, c.status) << c.args << "\n" << result.output;
        EXPECT_NE(result.output.find(c.says), std::string::npos) << c.args << "\n" << result.output;
    }
}

}  // namespace
