/*
 * Tests DigestOutputStream, which passes each write on to another OutputStream and keeps a SHA-256
 * of what that target accepted. StringOutput is an in-memory target that can be made to fail with
 * EIO once its content would pass a byte limit. SumOf computes the expected digest directly with
 * platform::Sha256, to compare against the stream's HexDigest.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <random>
#include <string>
#include <vector>

#include "platform/Sha256.h"
#include "platform/fsimage/DigestOutputStream.h"

namespace orvalis::fsimage {
namespace {

class StringOutput final : public OutputStream {
public:
    ResultCode Write(const void* buffer, size_t count) override {
        // A failAfter_ of 0 means no limit. Otherwise a write that would take the total past the
        // limit is refused whole and appends nothing. With 10, a 4-byte write passes and a
        // following 23-byte one fails.
        if (failAfter_ != 0 && bytes.size() + count > failAfter_) return EIO;
        bytes.append(static_cast<const char*>(buffer), count);
        return kOk;
    }
    std::string bytes;
    size_t failAfter_ = 0;
};

std::string SumOf(const std::string& bytes) {
    platform::Sha256 sum;
    sum.Update(bytes.data(), bytes.size());
    return sum.HexDigest();
}

// Writes of every size, across several of the stream's blocks and their edges, give the sum of
// exactly what the target took; a failed write is not summed.
TEST(DigestOutputStream, SumsWhatTheTargetTookAcrossBlocks) {
    std::mt19937 random(256);
    struct Case {
        const char* what;
        std::vector<size_t> writes;
    };
    // 4u << 20 is taken as one block of 4194304 bytes. 200 writes of 65529 bytes make 13105800
    // bytes, just over three blocks, and (9u << 20) + 5 spans two blocks and part of a third.
    const Case cases[] = {
        {"nothing", {}},
        {"one byte", {1}},
        {"exactly one block", {4u << 20}},
        {"a block and one byte", {4u << 20, 1}},
        {"small writes over three blocks", std::vector<size_t>(200, 65536 - 7)},
        {"one write of several blocks", {(9u << 20) + 5}},
    };
    for (const Case& c : cases) {
        StringOutput target;
        {
            DigestOutputStream output(target);
            for (size_t length : c.writes) {
                std::string piece(length, '\0');
                for (char& byte : piece) byte = static_cast<char>(random());
                ASSERT_EQ(output.Write(piece.data(), piece.size()), kOk);
            }
            // HexDigest is read while the stream is still in scope, after every write, and must
            // equal the digest of all the target holds.
            EXPECT_EQ(output.HexDigest(), SumOf(target.bytes)) << c.what;
        }
    }

    StringOutput failing;
    failing.failAfter_ = 10;
    DigestOutputStream output(failing);
    ASSERT_EQ(output.Write("kept", 4), kOk);
    // This write would bring the target to 27 bytes, past its limit of 10, so it is refused and
    // the sum stays that of "kept".
    EXPECT_NE(output.Write("not taken by the target", 23), kOk);
    EXPECT_EQ(output.HexDigest(), SumOf("kept"));
}

}  // namespace
}  // namespace orvalis::fsimage
