/*
 * Tests ReplaceFileOnCommit, which gives a descriptor for new contents of a path and puts those
 * contents in place only on Commit. The first test opens the same destination four times and ends
 * each handle a different way: Discard, leaving scope, the process-wide RemovePendingReplacements,
 * and Commit. After each round the folder must hold only the destination. The second test covers a
 * symlink destination and a character device, which is written in place. It also checks open
 * failures, which come back as errno codes.
 */
#include "platform/ReplaceFileOnCommit.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "TestSupport.h"
#include "platform/FileSystem.h"

using namespace orvalis::platform;
using orvalis::Result;
using orvalis::testing::NamesIn;
using orvalis::testing::TempDir;

namespace {

// Writes straight to the handle's descriptor. It returns 0 only when the single write call took
// every byte, and otherwise the errno that was left.
int Write(ReplaceFileOnCommit& file, const std::string& bytes) {
    return ::write(file.fd(), bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) ? 0 : errno;
}

mode_t ModeOf(const std::string& path) {
    struct stat info {};
    ::stat(path.c_str(), &info);
    // Keeps the permission, setuid, setgid and sticky bits and drops the file-type bits, so the
    // result compares with a plain mode such as 0640.
    return info.st_mode & 07777;
}

}  // namespace

// Until the commit the older file keeps every byte and the new one is out of sight; however
// the writing ends otherwise, nothing is left beside the destination.
TEST(ReplaceFileOnCommit, TheOlderFileStaysUntilTheNewOneIsComplete) {
    TempDir dir;
    const std::string path = dir.Write("image.iso", "older");
    // An unusual mode, checked at the end to show that the committed replacement takes over the
    // old file's permissions.
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    enum class End { Commit, Discard, GoOutOfScope, RemovedByTheSignalPath };
    // Commit comes last so that each earlier round starts from the untouched "older" file.
    for (End end : {End::Discard, End::GoOutOfScope, End::RemovedByTheSignalPath, End::Commit}) {
        SCOPED_TRACE(static_cast<int>(end));
        {
            Result<ReplaceFileOnCommit> file = ReplaceFileOnCommit::Open(path);
            ASSERT_TRUE(file) << file.code();
            ASSERT_EQ(Write(file.value(), "newer bytes"), 0);
            EXPECT_EQ(ReadWholeFile(path), "older");
            EXPECT_EQ(NamesIn(dir.path()).size(), 2u);  // the hidden temporary file beside it
            if (end == End::Commit) {
                EXPECT_EQ(file->Commit(), 0);
            } else if (end == End::Discard) {
                file->Discard();
            } else if (end == End::RemovedByTheSignalPath) {
                RemovePendingReplacements();
            }
        }
        EXPECT_EQ(NamesIn(dir.path()), std::vector<std::string>{"image.iso"});
        EXPECT_EQ(ReadWholeFile(path), end == End::Commit ? "newer bytes" : "older");
    }
    EXPECT_EQ(ModeOf(path), 0640u);  // the replaced file's permissions stay
}

TEST(ReplaceFileOnCommit, ALinkStaysADeviceIsWrittenInPlaceAndRefusalsAreErrors) {
    TempDir dir;
    const std::string target = dir.Write("real.txt", "old");
    ASSERT_EQ(::symlink("real.txt", (dir / "link.txt").c_str()), 0);
    // Opening through the link must write into real.txt and leave link.txt a link, which lstat
    // checks below.
    Result<ReplaceFileOnCommit> viaLink = ReplaceFileOnCommit::Open(dir / "link.txt");
    ASSERT_TRUE(viaLink);
    ASSERT_EQ(Write(viaLink.value(), "new"), 0);
    ASSERT_EQ(viaLink->Commit(), 0);
    EXPECT_EQ(ReadWholeFile(target), "new");
    struct stat info {};
    ASSERT_EQ(::lstat((dir / "link.txt").c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));

    Result<ReplaceFileOnCommit> device = ReplaceFileOnCommit::Open("/dev/null");
    ASSERT_TRUE(device);
    // /dev/null is no regular file, so nothing is made beside it: the bytes go to the device
    // itself and Commit still returns 0.
    EXPECT_TRUE(device->InPlace());
    ASSERT_EQ(Write(device.value(), "gone"), 0);
    EXPECT_EQ(device->Commit(), 0);

    // A missing parent folder and a directory as destination both make Open fail, with the errno
    // in code().
    EXPECT_EQ(ReplaceFileOnCommit::Open(dir / "no/such/folder/x").code(), ENOENT);
    EXPECT_EQ(ReplaceFileOnCommit::Open(dir.path()).code(), EISDIR);
}
