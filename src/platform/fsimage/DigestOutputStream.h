#pragma once

#include <memory>

#include "platform/BackgroundSha256.h"
#include "platform/fsimage/OutputStream.h"

namespace orvalis::fsimage {

// Passes every write on to another stream and keeps the SHA-256 of what that stream took,
// so an image's checksum comes from the one pass that writes it. What was written is copied
// into one of two blocks in turn, and a full block is summed on a thread of its own while the
// next one fills.
class DigestOutputStream final : public OutputStream {
public:
    explicit DigestOutputStream(OutputStream& target);

    ResultCode Write(const void* buffer, size_t count) override;
    ResultCode Commit() override { return target_.Commit(); }

    // The digest of everything written so far; nothing more may be written afterwards.
    std::string HexDigest();

private:
    static constexpr size_t kBlockBytes = 4u << 20;

    OutputStream& target_;
    std::unique_ptr<unsigned char[]> blocks_[2];
    int filling_ = 0;
    size_t filled_ = 0;
    platform::BackgroundSha256 sum_;  // last: its worker may read the blocks until it is gone
};

}  // namespace orvalis::fsimage
