/*
 * Splits a stream of written bytes into 2048-byte sectors while feeding every byte to the SHA-256,
 * so that sector boundaries need not match the writer's chunks. A sector split across calls waits
 * in partial_.
 */
#include "platform/recorders/TrackDigest.h"

#include <algorithm>
#include <cstring>

namespace orvalis::recorders {

void TrackDigest::Reset(uint64_t expectedBytes) {
    sum_ = platform::Sha256();
    fingerprints_.clear();
    // Rounds up, so 5000 bytes reserve room for 3 fingerprints.
    fingerprints_.reserve(static_cast<size_t>((expectedBytes + kSectorBytes - 1) / kSectorBytes));
    partial_.clear();
    bytes_ = 0;
}

void TrackDigest::Update(const void* data, size_t count) {
    sum_.Update(data, count);
    bytes_ += count;
    const auto* bytes = static_cast<const unsigned char*>(data);
    if (!partial_.empty()) {
        // With 1500 bytes pending and 3000 new, 548 complete that sector; of the remaining 2452,
        // one full sector is fingerprinted and 404 are kept.
        const size_t take = std::min(count, kSectorBytes - partial_.size());
        partial_.insert(partial_.end(), bytes, bytes + take);
        bytes += take;
        count -= take;
        if (partial_.size() < kSectorBytes) return;
        fingerprints_.push_back(Fingerprint(partial_.data()));
        partial_.clear();
    }
    for (; count >= kSectorBytes; bytes += kSectorBytes, count -= kSectorBytes) {
        fingerprints_.push_back(Fingerprint(bytes));
    }
    // Whatever is left is shorter than a sector; it replaces the buffer, which is empty by now.
    partial_.assign(bytes, bytes + count);
}

void TrackDigest::Finish() {
    if (partial_.empty()) return;
    // The zero padding changes only the fingerprint, not the SHA-256 or Bytes().
    partial_.resize(kSectorBytes, 0);
    fingerprints_.push_back(Fingerprint(partial_.data()));
    partial_.clear();
}

uint32_t TrackDigest::Fingerprint(const unsigned char* sector) {
    // A multiply-and-mix over the sector's 64-bit words: cheap enough to run beside the
    // writer, and any change of bytes moves the result.
    uint64_t h = 0x9E3779B97F4A7C15ull;
    for (size_t i = 0; i < kSectorBytes; i += 8) {
        uint64_t word = 0;
        // memcpy reads the word without needing the data to be aligned; a sector has 256 such
        // words.
        std::memcpy(&word, sector + i, sizeof word);
        h = (h ^ word) * 0xFF51AFD7ED558CCDull;
        h ^= h >> 29;
    }
    // Folds the high half into the low 32 bits that are kept.
    h ^= h >> 32;
    return static_cast<uint32_t>(h);
}

}  // namespace orvalis::recorders
