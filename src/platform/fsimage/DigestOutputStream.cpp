/*
 * Copies each write that the target accepted into two alternating 4 MiB blocks and hands each full
 * block to a background SHA-256, so the digest covers exactly what the target took.
 */
#include "platform/fsimage/DigestOutputStream.h"

#include <algorithm>
#include <cstring>

namespace orvalis::fsimage {

DigestOutputStream::DigestOutputStream(OutputStream& target)
    : target_(target),
      blocks_{std::make_unique_for_overwrite<unsigned char[]>(kBlockBytes),
              std::make_unique_for_overwrite<unsigned char[]>(kBlockBytes)} {}

ResultCode DigestOutputStream::Write(const void* buffer, size_t count) {
    const ResultCode rc = target_.Write(buffer, count);
    if (rc != kOk) return rc;
    const auto* bytes = static_cast<const unsigned char*>(buffer);
    while (count > 0) {
        // A 6 MiB write into empty blocks fills block 0, switches, and leaves 2 MiB in block 1.
        const size_t piece = std::min(count, kBlockBytes - filled_);
        std::memcpy(blocks_[filling_].get() + filled_, bytes, piece);
        filled_ += piece;
        bytes += piece;
        count -= piece;
        if (filled_ == kBlockBytes) {
            // Waits for the other block's sum, so the block filled next is free.
            sum_.Add(blocks_[filling_].get(), filled_);
            filling_ ^= 1;
            filled_ = 0;
        }
    }
    return kOk;
}

std::string DigestOutputStream::HexDigest() {
    // The part-filled block, possibly empty, is summed last.
    sum_.Add(blocks_[filling_].get(), filled_);
    filled_ = 0;
    filling_ ^= 1;
    return sum_.HexDigest();
}

}  // namespace orvalis::fsimage
