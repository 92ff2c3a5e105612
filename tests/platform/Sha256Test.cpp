/*
 * Checks Sha256 against known digests, and checks that WriteChecksumFile writes files the system
 * sha256sum tool accepts. The first test reads HexDigest between Updates to show that looking at
 * the digest does not end the running sum. The second test uses file names that could be misread
 * in a checksum line: double spaces, a backslash and a line break. It runs each check in a shell
 * from the image's folder.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "platform/FileSystem.h"
#include "platform/Sha256.h"

namespace orvalis::platform {
namespace {

using orvalis::testing::RunCommand;
using orvalis::testing::TempDir;

TEST(Sha256, PiecesGiveTheDigestOfTheWholeAndTheSumGoesOnAfterALook) {
    Sha256 empty;
    EXPECT_EQ(empty.HexDigest(), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    Sha256 sum;
    sum.Update("a", 1);
    EXPECT_EQ(sum.HexDigest(), "ca978112ca1bbdcafac231b39a23dc4da786eff8147c4e72b9807785afee48bb");
    sum.Update("bc", 2);
    // This is the digest of "abc", so the sum after "a" and then "bc" went on from its state
    // before the first HexDigest.
    EXPECT_EQ(sum.HexDigest(), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(Sha256, ChecksumFilesAreAcceptedBySha256sumWhateverTheName) {
    TempDir dir;
    for (const std::string name : {"disc.iso", "two  spaces.iso", "back\\slash.iso", "line\nbreak.img"}) {
        SCOPED_TRACE(name);
        const std::string path = dir / name;
        ASSERT_EQ(WriteWholeFile(path, "image bytes of " + name), 0);
        Sha256 sum;
        const std::string bytes = "image bytes of " + name;
        sum.Update(bytes.data(), bytes.size());
        ASSERT_EQ(WriteChecksumFile(path, sum.HexDigest()), 0);
        // printf '%s' rebuilds the name, line break included, from single quotes so the shell
        // passes it unchanged; the .sha256 file lies beside the image.
        auto checked = RunCommand("cd '" + dir.path() + "' && sha256sum -c \"$(printf '%s' '" + name +
                                  "').sha256\" 2>&1");
        EXPECT_EQ(checked.status, 0) << checked.output;
        // A changed image fails the check.
        ASSERT_EQ(WriteWholeFile(path, "changed"), 0);
        // With --status, sha256sum prints nothing and reports only through its exit status, which
        // must be nonzero once the image has changed.
        EXPECT_NE(RunCommand("cd '" + dir.path() + "' && sha256sum -c --status \"$(printf '%s' '" + name +
                             "').sha256\"").status,
                  0);
    }
}

}  // namespace
}  // namespace orvalis::platform
