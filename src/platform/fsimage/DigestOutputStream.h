#pragma once

#include "platform/Sha256.h"
#include "platform/fsimage/OutputStream.h"

namespace orvalis::fsimage {

// Passes every write on to another stream and keeps the SHA-256 of what that stream took,
// so an image's checksum comes from the one pass that writes it.
class DigestOutputStream final : public OutputStream {
public:
    explicit DigestOutputStream(OutputStream& target) : target_(target) {}

    ResultCode Write(const void* buffer, size_t count) override {
        const ResultCode rc = target_.Write(buffer, count);
        if (rc == kOk) sum_.Update(buffer, count);
        return rc;
    }
    ResultCode Commit() override { return target_.Commit(); }

    std::string HexDigest() const { return sum_.HexDigest(); }

private:
    OutputStream& target_;
    platform::Sha256 sum_;
};

}  // namespace orvalis::fsimage
