/*
 * Tests CopySectors, which copies a range of sectors from a fake disk into an image and calls a
 * progress callback after each piece. The fixture builds a disk whose bytes differ by position and
 * passes a Recorder as the callback context. After each copy it keeps the job's SHA-256 and sector
 * size for checking. The callback can stop the copy by answering kJobCancelled on a chosen call,
 * and an injected clock makes the remaining-time estimates repeatable. Cases cover piece counts
 * and percentages, whole-disk copies, checksum files, page-cache use, and what a failed or stopped
 * copy leaves behind.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <fstream>

#include "TestSupport.h"
#include "imaging/SectorCopyJob.h"
#include "platform/FileSystem.h"
#include "platform/disks/DiskSystem.h"
#include "platform/disks/support/FakeDiskTree.h"

using namespace orvalis::imaging;
using orvalis::kDiskReadFailed;
using orvalis::kJobCancelled;
using orvalis::platform::DiskSystem;
using orvalis::platform::ReadWholeFile;
using orvalis::testing::FakeDisk;
using orvalis::testing::FakeDiskTree;

namespace {

// The arguments of one progress call, stored for later checks.
struct Call {
    int32_t percent;
    uint64_t done;
    uint64_t total;
    int32_t remaining;
};

struct Recorder {
    std::vector<Call> calls;
    // Never reached unless set, because the call count cannot get to SIZE_MAX.
    size_t stopAfter = SIZE_MAX;  // answer kJobCancelled on this call (1-based)
};

// The progress callback. context is the Recorder given to CopySectors; calls are counted across
// copies until the Recorder is reset.
int32_t Record(void* context, int32_t percent, uint64_t done, uint64_t total, int32_t remaining) {
    auto* recorder = static_cast<Recorder*>(context);
    recorder->calls.push_back({percent, done, total, remaining});
    return recorder->calls.size() == recorder->stopAfter ? kJobCancelled : 0;
}

int64_t gFakeNow = 0;
// The tests reset gFakeNow before using it; every call moves it on by 1000.
int64_t FakeTicks() {
    gFakeNow += 1000;  // every look at the clock is a second later
    return gFakeNow;
}

// A disk whose every byte tells its offset, so that a wrong piece shows.
class SectorCopyTest : public ::testing::Test {
protected:
    // FakeDisk sizes count 512-byte units, hence sectors × sectorSize / 512. Each byte is (i/512×7
    // + i) & 0xFF, so a piece read from the wrong offset shows.
    void MakeDisk(uint64_t sectors, uint32_t sectorSize = 512) {
        tree_.Add(FakeDisk{.name = "sda", .size = sectors * sectorSize / 512,
                           .sectorSize = sectorSize});
        std::string bytes(sectors * sectorSize, '\0');
        for (size_t i = 0; i < bytes.size(); ++i) {
            bytes[i] = static_cast<char>((i / 512 * 7 + i) & 0xFF);
        }
        disk_ = bytes;
        std::ofstream(tree_.DevicePath("sda"), std::ios::binary) << bytes;
    }
    // Copies from disk 0 with the Recorder, an optional clock (null unless a test sets one) and
    // the checksum flag. The job must have released Source and Output when it returns.
    int32_t Copy(uint64_t start, uint64_t count, const std::string& image) {
        SectorCopyJob job;
        job.Progress = &Record;
        job.Disks = &system_;
        job.Ticks = ticks_;
        job.TakeChecksum = takeChecksum_;
        int32_t result = CopySectors(job, 0, start, count, image, &recorder_);
        sha256_ = job.Sha256;
        EXPECT_FALSE(job.Source);
        EXPECT_FALSE(job.Output);
        bytesPerSector_ = job.BytesPerSector;
        return result;
    }
    std::string Image() const { return ReadWholeFile(image_).value_or("<none>"); }
    std::string DiskBytes(uint64_t from, uint64_t length) const { return disk_.substr(from, length); }

    FakeDiskTree tree_;
    DiskSystem system_{tree_.Roots()};
    std::string disk_;
    std::string image_ = tree_.Folder("out") + "/disk.img";
    Recorder recorder_;
    int64_t (*ticks_)() = nullptr;
    uint32_t bytesPerSector_ = 0;
    bool takeChecksum_ = true;
    std::string sha256_;
};

TEST_F(SectorCopyTest, SmallRegionIsOnePiece) {
    MakeDisk(2000);
    // 100 sectors are 51200 bytes, less than one 64 KiB piece. So there is one call at 100%, with
    // no estimate yet.
    ASSERT_EQ(Copy(300, 100, image_), 0);
    ASSERT_EQ(recorder_.calls.size(), 1u);
    EXPECT_EQ(recorder_.calls[0].percent, 100);
    EXPECT_EQ(recorder_.calls[0].done, 100u);
    EXPECT_EQ(recorder_.calls[0].total, 100u);
    EXPECT_EQ(recorder_.calls[0].remaining, kNoEstimate);
    EXPECT_TRUE(Image() == DiskBytes(300 * 512, 100 * 512));
}

TEST_F(SectorCopyTest, PiecesOf64KiBWithPercentages) {
    struct Case {
        uint32_t sectorSize;
        uint64_t sectors;
        std::vector<int32_t> percents;
        std::vector<uint64_t> done;
    };
    // 512-byte sectors give 128 per piece, and percent truncates: 128×100/1000 = 12.8 becomes 12.
    // 4096-byte sectors give 16 per piece, so the percent matches the count for 100 sectors.
    const Case cases[] = {
        {512, 1000, {12, 25, 38, 51, 64, 76, 89, 100}, {128, 256, 384, 512, 640, 768, 896, 1000}},
        {4096, 100, {16, 32, 48, 64, 80, 96, 100}, {16, 32, 48, 64, 80, 96, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sectorSize);
        // The disk is rebuilt for each sector size.
        tree_.Remove("sda");
        recorder_.calls.clear();
        MakeDisk(c.sectors + 10, c.sectorSize);
        ASSERT_EQ(Copy(10, c.sectors, image_), 0);
        EXPECT_EQ(bytesPerSector_, c.sectorSize);
        std::vector<int32_t> percents;
        std::vector<uint64_t> done;
        for (const Call& call : recorder_.calls) {
            percents.push_back(call.percent);
            done.push_back(call.done);
            EXPECT_EQ(call.total, c.sectors);
        }
        EXPECT_EQ(percents, c.percents);
        EXPECT_EQ(done, c.done);
        EXPECT_TRUE(Image() == DiskBytes(10 * c.sectorSize, c.sectors * c.sectorSize));
    }
}

// Copies of several blocks, read straight from the device (512-byte sectors) and through the
// page cache where the device refuses direct reads (520-byte sectors, never aligned).
TEST_F(SectorCopyTest, LongCopiesArriveWholeAndAreToldPieceByPiece) {
    for (uint32_t sectorSize : {512u, 520u}) {
        SCOPED_TRACE(sectorSize);
        tree_.Remove("sda");
        recorder_.calls.clear();
        // For 512-byte sectors that is 18432 + 77 = 18509 sectors. For 520-byte sectors it is
        // 18148 + 77 = 18225.
        const uint64_t sectors = (9u << 20) / sectorSize + 77;  // three blocks, the last one short
        MakeDisk(sectors + 3, sectorSize);
        ASSERT_EQ(Copy(3, sectors, image_), 0);
        // Integer division: 65536 / 520 gives 126 sectors per piece when 520-byte sectors are
        // used.
        const uint64_t pieceSectors = kCopyPieceBytes / sectorSize;
        // One call per piece, with the last piece short: a ceiling division.
        ASSERT_EQ(recorder_.calls.size(), (sectors + pieceSectors - 1) / pieceSectors);
        for (size_t i = 0; i < recorder_.calls.size(); ++i) {
            EXPECT_EQ(recorder_.calls[i].done, std::min<uint64_t>((i + 1) * pieceSectors, sectors)) << i;
        }
        EXPECT_TRUE(Image() == DiskBytes(3 * sectorSize, sectors * sectorSize));
    }
}

TEST_F(SectorCopyTest, ACompleteImageHasItsSha256BesideItInTheFormSha256sumChecks) {
    MakeDisk(20480 + 300);  // more than two blocks, so the sum spans several writes
    ASSERT_EQ(Copy(0, 20480 + 300, image_), 0);
    auto sum = orvalis::testing::RunCommand("sha256sum '" + image_ + "'");
    // The first 64 characters of sha256sum's output are the hex digest.
    EXPECT_EQ(sha256_, sum.output.substr(0, 64));
    // The side file holds the digest, two spaces and the bare file name. That is why sha256sum -c
    // works when run inside the folder.
    EXPECT_EQ(ReadWholeFile(image_ + ".sha256"), sha256_ + "  disk.img\n");
    auto checked = orvalis::testing::RunCommand("cd '" + tree_.Folder("out") + "' && sha256sum -c disk.img.sha256 2>&1");
    EXPECT_EQ(checked.status, 0) << checked.output;

    // An image that is not a regular file gets the sum in the job only; a copy that ends
    // early gets none.
    ASSERT_EQ(Copy(0, 100, "/dev/null"), 0);
    EXPECT_EQ(sha256_.size(), 64u);
    EXPECT_FALSE(orvalis::platform::PathExists("/dev/null.sha256"));
    // Calls pile up across copies, so this stops the next copy at its first piece. That comes
    // before the end, because 2000 sectors are 15.6 pieces.
    recorder_.stopAfter = recorder_.calls.size() + 1;
    EXPECT_EQ(Copy(0, 2000, tree_.Folder("out") + "/stopped.img"), kJobCancelled);
    EXPECT_TRUE(sha256_.empty());
    EXPECT_FALSE(orvalis::platform::PathExists(tree_.Folder("out") + "/stopped.img.sha256"));

    // Left out on request: the same image, with no sum and no file beside it.
    takeChecksum_ = false;
    const std::string unsummed = tree_.Folder("out") + "/unsummed.img";
    ASSERT_EQ(Copy(0, 20480 + 300, unsummed), 0);
    EXPECT_TRUE(sha256_.empty());
    EXPECT_TRUE(ReadWholeFile(unsummed) == Image());
    EXPECT_FALSE(orvalis::platform::PathExists(unsummed + ".sha256"));
}

TEST_F(SectorCopyTest, AStopOrAFailureInALaterBlockIsToldExactlyAndLeavesNoImage) {
    MakeDisk(20480);  // 10 MiB
    // 20480 sectors × 512 bytes = 10 MiB = 160 pieces of 64 KiB. The copy is stopped at the 70th
    // piece.
    recorder_.stopAfter = 70;
    EXPECT_EQ(Copy(0, 20480, image_), kJobCancelled);
    EXPECT_EQ(recorder_.calls.size(), 70u);
    EXPECT_EQ(Image(), "<none>");

    recorder_ = Recorder{};
    // All 160 pieces of the disk are reported, then reading past sector 20480 fails. The empty
    // folder shows no work file is left.
    EXPECT_EQ(Copy(0, 24000, image_), kDiskReadFailed);  // runs off the end in the third block
    EXPECT_EQ(recorder_.calls.size(), 160u);
    EXPECT_EQ(recorder_.calls.back().done, 20480u);
    EXPECT_EQ(Image(), "<none>");
    EXPECT_TRUE(orvalis::testing::NamesIn(tree_.Folder("out")).empty());
}

TEST_F(SectorCopyTest, NeitherTheDiskNorTheImageStaysInThePageCache) {
    MakeDisk(65536);  // 32 MiB
    // What the test wrote is cached; a copy must not bring it back.
    auto evict = [](const std::string& path) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        ::fdatasync(fd);
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
    };
    // Maps the file and asks mincore which 4096-byte pages are resident; returns the cached
    // fraction, or 0 if mapping fails.
    auto cachedShare = [](const std::string& path) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        const off_t size = ::lseek(fd, 0, SEEK_END);
        void* map = ::mmap(nullptr, size_t(size), PROT_READ, MAP_SHARED, fd, 0);
        ::close(fd);
        const size_t pages = (size_t(size) + 4095) / 4096;
        std::vector<unsigned char> resident(pages);
        size_t cached = 0;
        if (map != MAP_FAILED && ::mincore(map, size_t(size), resident.data()) == 0) {
            for (unsigned char page : resident) cached += page & 1;
        }
        if (map != MAP_FAILED) ::munmap(map, size_t(size));
        return double(cached) / double(pages);
    };
    evict(tree_.DevicePath("sda"));
    // Where eviction has no effect, the measurement would mean nothing, so the test is skipped.
    if (cachedShare(tree_.DevicePath("sda")) > 0.5) {
        GTEST_SKIP() << "this file system keeps its pages (a file in memory is its own page cache)";
    }
    ASSERT_EQ(Copy(0, 65536, image_), 0);
    EXPECT_LT(cachedShare(tree_.DevicePath("sda")), 0.1);
    EXPECT_LT(cachedShare(image_), 0.1);
    EXPECT_TRUE(Image() == disk_);
}

TEST_F(SectorCopyTest, CountZeroCopiesTheWholeDisk) {
    MakeDisk(3000);
    // A count of 0 means the whole disk: the total reported is 3000.
    ASSERT_EQ(Copy(0, 0, image_), 0);
    EXPECT_EQ(recorder_.calls.back().total, 3000u);
    EXPECT_TRUE(Image() == disk_);
}

TEST_F(SectorCopyTest, ExistingLargerImageIsEmptiedFirst) {
    MakeDisk(2000);
    // A 1 MiB file already sits there. The result must be exactly 5120 bytes, not the new bytes
    // over the old ones.
    std::ofstream(image_, std::ios::binary) << std::string(1 << 20, 'x');
    ASSERT_EQ(Copy(5, 10, image_), 0);
    EXPECT_TRUE(Image() == DiskBytes(5 * 512, 10 * 512));
}

// A copy that does not end well leaves an older image at its place as it was, and nothing
// beside it.
TEST_F(SectorCopyTest, AFailedOrStoppedCopyLeavesTheOlderImageAsItWas) {
    const std::string older = "an older image that must survive";
    struct Case {
        const char* what;
        uint64_t copySectors;
        size_t stopAfter;
        uint64_t fileSizeLimit;  // 0: none
        int32_t result;
        size_t pieces;
    };
    // A 2000-sector disk holds 15 full pieces (1920 sectors); the 16th needs sectors past the end.
    // Under a 100 KiB limit, the first 64 KiB piece fits and the second write fails.
    const Case cases[] = {
        // 1000 KiB: the sixteenth piece runs off the end of the disk
        {"read failure", 3000, SIZE_MAX, 0, kDiskReadFailed, 15},
        {"stopped by the callback", 2000, 3, 0, kJobCancelled, 3},
        // a write past the limit fails with EFBIG
        {"write failure", 1000, SIZE_MAX, 100 * 1024, EFBIG, 1},
    };
    MakeDisk(2000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(orvalis::platform::WriteWholeFile(image_, older), 0);
        const std::vector<std::string> before = orvalis::testing::NamesIn(tree_.Folder("out"));
        recorder_ = {};
        recorder_.stopAfter = c.stopAfter;
        rlimit old {};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
        // With SIGXFSZ ignored, an over-limit write returns EFBIG instead of ending the process.
        // The old limit and handler are put back right after the copy.
        auto oldHandler = signal(SIGXFSZ, SIG_IGN);
        if (c.fileSizeLimit) {
            rlimit small = old;
            small.rlim_cur = c.fileSizeLimit;
            ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        }
        const int32_t result = Copy(0, c.copySectors, image_);
        setrlimit(RLIMIT_FSIZE, &old);
        signal(SIGXFSZ, oldHandler);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(recorder_.calls.size(), c.pieces);
        EXPECT_EQ(Image(), older);
        // Comparing the folder's names shows no work file or checksum file was left behind.
        EXPECT_EQ(orvalis::testing::NamesIn(tree_.Folder("out")), before);
    }
}

TEST_F(SectorCopyTest, FailedOpensReturnTheirErrors) {
    MakeDisk(200);
    SectorCopyJob job;
    job.Disks = &system_;
    // An unknown disk number and a missing folder both give ENOENT. A folder given as the image
    // gives EISDIR.
    EXPECT_EQ(CopySectors(job, 7, 0, 10, image_, nullptr), ENOENT);  // no such disk
    EXPECT_EQ(CopySectors(job, 0, 0, 10, tree_.Folder("out") + "/no/such/folder/x.img", nullptr),
              ENOENT);
    EXPECT_FALSE(job.Source);
    EXPECT_EQ(CopySectors(job, 0, 0, 10, tree_.Folder("out"), nullptr), EISDIR);
}

TEST_F(SectorCopyTest, RemainingTimeIsEstimatedEveryFiveSeconds) {
    MakeDisk(4000);
    gFakeNow = 0;
    ticks_ = &FakeTicks;
    ASSERT_EQ(Copy(0, 4000, image_), 0);
    // 4000 sectors are 2048000 bytes, which makes 32 pieces of 64 KiB, the last one partial.
    ASSERT_EQ(recorder_.calls.size(), 32u);
    std::vector<int32_t> remaining;
    // Only the first 11 calls are checked. The first four have no estimate, and the estimate then
    // changes only every five calls.
    for (size_t i = 0; i < 11; ++i) remaining.push_back(recorder_.calls[i].remaining);
    // 64 KiB a second: after 5 s, (2048000 - 327680) / 65536 = 26 s; after 10 s, 21 s.
    EXPECT_EQ(remaining, (std::vector<int32_t>{-1, -1, -1, -1, 26, 26, 26, 26, 26, 21, 21}));
}

}  // namespace
