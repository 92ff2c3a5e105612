#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Sha256.h"

namespace orvalis::recorders {

// The bytes a data writer handed to the medium, summed as they went: the SHA-256 of the
// image, and a short fingerprint of every 2048-byte sector, so that reading the track back
// can name the first sector that differs without reading the image a second time. The
// fingerprints take four bytes a sector (about 9 MiB for a full single-layer DVD); the
// SHA-256 settles what a fingerprint alone might miss.
class TrackDigest {
public:
    static constexpr size_t kSectorBytes = 2048;

    // Forgets everything; room for the fingerprints of an image of that many bytes.
    void Reset(uint64_t expectedBytes);
    void Update(const void* data, size_t count);
    // After the last byte. A last, partial sector counts as filled with zeros, as it lands
    // on the medium.
    void Finish();

    uint64_t Bytes() const { return bytes_; }
    size_t Sectors() const { return fingerprints_.size(); }
    uint32_t SectorFingerprint(size_t index) const { return fingerprints_[index]; }
    // The image's SHA-256 as 64 lower-case hexadecimal digits.
    std::string HexDigest() const { return sum_.HexDigest(); }

    static uint32_t Fingerprint(const unsigned char* sector);

private:
    platform::Sha256 sum_;
    std::vector<uint32_t> fingerprints_;
    std::vector<unsigned char> partial_;
    uint64_t bytes_ = 0;
};

}  // namespace orvalis::recorders
