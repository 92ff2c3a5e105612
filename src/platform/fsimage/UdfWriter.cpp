/*
 * Builds the UDF side of an image as block-sized byte vectors: the volume recognition sequence,
 * the volume descriptor sequence, the integrity sequence, the anchor, the file set, folder
 * identifiers and file entries. Each descriptor is filled in first and then stamped by Tag, whose
 * CRC and checksum cover the finished bytes, so Tag must be the last write. Tag locations are
 * either passed in or fixed (kIntegrityBlock, and partition blocks 0 and 1 for the file set), so
 * each piece must be written at the block its tag names.
 */
#include "platform/fsimage/UdfWriter.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/fsimage/Bytes.h"
#include "platform/fsimage/FsiTypes.h"

namespace orvalis::fsimage {

using namespace bytes;

namespace {

constexpr uint16_t kUdfRevision = 0x0102;
constexpr uint16_t kDescriptorVersion = 2;
constexpr uint16_t kTagSerial = 1;
constexpr size_t kDescriptorSize = 512;

enum TagId : uint16_t {
    kPrimaryVolume = 1,
    kAnchorPointer = 2,
    kImplementationUse = 4,
    kPartition = 5,
    kLogicalVolume = 6,
    kUnallocatedSpace = 7,
    kTerminating = 8,
    kIntegrity = 9,
    kFileSet = 256,
    kFileIdentifier = 257,
    kFileEntry = 261,
};

// Fills the 16-byte tag: identifier, version 2, serial 1, a CRC over the length - 16 bytes after
// the tag, and the location; a 512-byte descriptor gets a CRC length of 496. The checksum at byte
// 4 is the byte sum of the other fifteen bytes, so it is computed after they are all set.
void Tag(uint8_t* d, uint16_t id, uint32_t location, size_t length) {
    Le16(d, id);
    Le16(d + 2, kDescriptorVersion);
    d[5] = 0;
    Le16(d + 6, kTagSerial);
    const uint16_t crcLength = uint16_t(length - 16);
    Le16(d + 8, UdfWriter::Crc(d + 16, crcLength));
    Le16(d + 10, crcLength);
    Le32(d + 12, location);
    uint8_t sum = 0;
    for (int i = 0; i < 16; ++i) {
        if (i != 4) sum = uint8_t(sum + d[i]);
    }
    d[4] = sum;
}

// Character set field: type CS0 and its name; the rest of the 64-byte field keeps the zeros the
// caller's buffer holds.
void Charspec(uint8_t* d) {
    d[0] = 0;  // CS0
    std::memcpy(d + 1, "OSTA Compressed Unicode", 23);
}

// A 32-byte entity identifier: flags 0, up to 23 identifier bytes from byte 1, and the 8-byte
// suffix at byte 24.
void RegId(uint8_t* d, const char* id, const uint8_t suffix[8]) {
    d[0] = 0;
    std::memcpy(d + 1, id, std::strlen(id));
    std::memcpy(d + 24, suffix, 8);
}

void DomainId(uint8_t* d) {
    uint8_t suffix[8] = {};
    Le16(suffix, kUdfRevision);
    RegId(d, "*OSTA UDF Compliant", suffix);
}

void UdfId(uint8_t* d, const char* id) {
    uint8_t suffix[8] = {};
    Le16(suffix, kUdfRevision);
    suffix[2] = 4;  // UNIX
    suffix[3] = 5;  // Linux
    RegId(d, id, suffix);
}

void ImplementationId(uint8_t* d) {
    uint8_t suffix[8] = {4, 5};  // UNIX, Linux
    RegId(d, "*Orvalis", suffix);
}

// A fixed-size d-string: the compressed bytes, the used length in the last byte.
void DString(uint8_t* d, size_t field, const std::vector<uint8_t>& text) {
    std::memset(d, 0, field);
    if (text.empty()) return;
    size_t n = std::min(text.size(), field - 1);
    // text[0] is the compression id. With id 16, each character after it takes two bytes, so the
    // count including the id byte must be odd; a 6-byte text (the id plus two and a half
    // characters) is cut to 5.
    if (text[0] == 16 && n % 2 == 0) --n;  // keep whole 16-bit characters
    std::memcpy(d, text.data(), n);
    d[field - 1] = uint8_t(n);
}

std::vector<uint8_t> Narrow(const std::string& ascii) {
    // Compression id 8: one byte per character, with the ASCII kept as is.
    std::vector<uint8_t> out{8};
    out.insert(out.end(), ascii.begin(), ascii.end());
    return out;
}

// Bytes 0-1 hold type and time zone, then year, month, day, hour, minute and second; the
// centisecond bytes after them keep what the buffer holds.
void Timestamp(uint8_t* d, int64_t seconds) {
    std::tm tm = Utc(seconds);
    Le16(d, 0x1000);  // local time, offset 0 minutes: UTC
    Le16(d + 2, uint16_t(tm.tm_year + 1900));
    d[4] = uint8_t(tm.tm_mon + 1);
    d[5] = uint8_t(tm.tm_mday);
    d[6] = uint8_t(tm.tm_hour);
    d[7] = uint8_t(tm.tm_min);
    d[8] = uint8_t(tm.tm_sec);
}

void ExtentAd(uint8_t* d, uint32_t length, uint32_t location) {
    Le32(d, length);
    Le32(d + 4, location);
}

void LongAd(uint8_t* d, uint32_t length, uint32_t block) {
    Le32(d, length);
    Le32(d + 4, block);
    Le16(d + 8, 0);  // partition reference
}

}  // namespace

// MSB-first CRC-16 with polynomial 0x1021 and initial value 0, computed from a table that is built
// once, on the first call.
uint16_t UdfWriter::Crc(const uint8_t* data, size_t size) {
    static const auto table = [] {
        std::array<uint16_t, 256> t{};
        for (unsigned i = 0; i < 256; ++i) {
            uint16_t c = uint16_t(i << 8);
            for (int k = 0; k < 8; ++k) c = uint16_t((c & 0x8000) ? (c << 1) ^ 0x1021 : c << 1);
            t[i] = c;
        }
        return t;
    }();
    uint16_t crc = 0;
    for (size_t i = 0; i < size; ++i) crc = uint16_t((crc << 8) ^ table[((crc >> 8) ^ data[i]) & 0xFF]);
    return crc;
}

std::vector<uint8_t> UdfWriter::VolumeRecognition() {
    // Three blocks, each a structure of type 0 with its identifier at byte 1 and version 1:
    // beginning extended area, NSR02, terminating extended area.
    std::vector<uint8_t> out(3 * kBlockSize, 0);
    const char* ids[] = {"BEA01", "NSR02", "TEA01"};
    for (int i = 0; i < 3; ++i) {
        uint8_t* p = out.data() + i * kBlockSize;
        std::memcpy(p + 1, ids[i], 5);
        p[6] = 1;
    }
    return out;
}

std::vector<uint8_t> UdfWriter::DescriptorSequence(const VolumeInfo& info, uint32_t first) {
    // Six blocks: primary, implementation use, partition, logical volume, unallocated space and
    // terminating descriptors. Block i is tagged with location first + i, so first must be the
    // block where the sequence is written, and the main and reserve copies each need their own
    // call.
    std::vector<uint8_t> out(6 * kBlockSize, 0);
    auto at = [&](int i) { return out.data() + i * kBlockSize; };

    // Primary volume descriptor.
    uint8_t* p = at(0);
    // Sequence number 0 and primary volume descriptor number 0, then the volume sequence number
    // and its maximum (1 of 1), the interchange level and its maximum (2), and the character set
    // lists (1).
    Le32(p + 16, 0);
    Le32(p + 20, 0);
    DString(p + 24, 32, info.volumeId);
    Le16(p + 56, 1);
    Le16(p + 58, 1);
    Le16(p + 60, 2);
    Le16(p + 62, 2);
    Le32(p + 64, 1);
    Le32(p + 68, 1);
    char setId[32];
    // The volume set identifier begins with 16 hexadecimal digits of the recording time; 0x1234
    // seconds gives "0000000000001234".
    std::snprintf(setId, sizeof setId, "%016llX", static_cast<unsigned long long>(info.recordingTime));
    DString(p + 72, 128, Narrow(setId));
    Charspec(p + 200);
    Charspec(p + 264);
    ImplementationId(p + 344);
    Timestamp(p + 376, info.recordingTime);
    ImplementationId(p + 388);
    Tag(p, kPrimaryVolume, first, kDescriptorSize);

    // Implementation use volume descriptor: the logical volume information.
    p = at(1);
    Le32(p + 16, 1);
    UdfId(p + 20, "*UDF LV Info");
    Charspec(p + 52);
    DString(p + 116, 128, info.volumeId);
    ImplementationId(p + 352);
    Tag(p, kImplementationUse, first + 1, kDescriptorSize);

    // Partition descriptor: one read-only partition.
    p = at(2);
    // Flags 1 marks the partition as allocated, number 0 is the one the partition map refers to,
    // and access type 1 at byte 184 is read-only.
    Le32(p + 16, 2);
    Le16(p + 20, 1);
    Le16(p + 22, 0);
    uint8_t none[8] = {};
    RegId(p + 24, "+NSR02", none);
    Le32(p + 184, 1);
    Le32(p + 188, info.partitionStart);
    Le32(p + 192, info.partitionLength);
    ImplementationId(p + 196);
    Tag(p, kPartition, first + 2, kDescriptorSize);

    // Logical volume descriptor with one type 1 partition map.
    p = at(3);
    Le32(p + 16, 3);
    Charspec(p + 20);
    DString(p + 84, 128, info.volumeId);
    Le32(p + 212, kBlockSize);
    DomainId(p + 216);
    // The logical volume contents use field points to the file set descriptor at block 0 of the
    // partition.
    LongAd(p + 248, kBlockSize, 0);  // the file set descriptor
    // One type 1 map of 6 bytes at byte 440: type, length, volume sequence number 1 and partition
    // number 0. The descriptor ends there, so its tag length is 440 + 6 = 446.
    Le32(p + 264, 6);
    Le32(p + 268, 1);
    ImplementationId(p + 272);
    ExtentAd(p + 432, 2 * kBlockSize, kIntegrityBlock);
    p[440] = 1;
    p[441] = 6;
    Le16(p + 442, 1);
    Le16(p + 444, 0);
    Tag(p, kLogicalVolume, first + 3, 446);

    // Unallocated space descriptor: nothing is free.
    p = at(4);
    // With no allocation descriptors, the descriptor is 24 bytes: the tag, the sequence number and
    // the count.
    Le32(p + 16, 4);
    Le32(p + 20, 0);
    Tag(p, kUnallocatedSpace, first + 4, 24);

    Tag(at(5), kTerminating, first + 5, kDescriptorSize);
    return out;
}

std::vector<uint8_t> UdfWriter::Integrity(const VolumeInfo& info) {
    // The integrity descriptor and its terminator are tagged kIntegrityBlock and kIntegrityBlock +
    // 1, matching the extent the logical volume descriptor names, so they must be written there.
    std::vector<uint8_t> out(2 * kBlockSize, 0);
    uint8_t* p = out.data();
    Timestamp(p + 16, info.recordingTime);
    Le32(p + 28, 1);  // closed
    Le64(p + 40, info.nextUniqueId);
    // One partition, so one free space entry (0) and one size entry at byte 84, then 46 bytes of
    // implementation use (a 32-byte identifier, two counts and three revisions): 80 + 8 + 46 gives
    // the tag length 134.
    Le32(p + 72, 1);
    Le32(p + 76, 46);
    Le32(p + 80, 0);  // free space
    Le32(p + 84, info.partitionLength);
    ImplementationId(p + 88);
    Le32(p + 120, info.files);
    Le32(p + 124, info.directories);
    Le16(p + 128, kUdfRevision);
    Le16(p + 130, kUdfRevision);
    Le16(p + 132, kUdfRevision);
    Tag(p, kIntegrity, kIntegrityBlock, 134);
    Tag(out.data() + kBlockSize, kTerminating, kIntegrityBlock + 1, kDescriptorSize);
    return out;
}

std::vector<uint8_t> UdfWriter::Anchor(uint32_t block) {
    std::vector<uint8_t> out(kBlockSize, 0);
    uint8_t* p = out.data();
    // Both extent lengths are in bytes, kSequenceBlocks blocks each; block is where the anchor
    // itself is written, as its tag records.
    ExtentAd(p + 16, kSequenceBlocks * kBlockSize, kMainSequence);
    ExtentAd(p + 24, kSequenceBlocks * kBlockSize, kReserveSequence);
    Tag(p, kAnchorPointer, block, kDescriptorSize);
    return out;
}

std::vector<uint8_t> UdfWriter::FileSet(const VolumeInfo& info) {
    std::vector<uint8_t> out(2 * kBlockSize, 0);
    uint8_t* p = out.data();
    Timestamp(p + 16, info.recordingTime);
    // Interchange level 3 and its maximum, then character set lists of 1.
    Le16(p + 28, 3);
    Le16(p + 30, 3);
    Le32(p + 32, 1);
    Le32(p + 36, 1);
    Charspec(p + 48);
    DString(p + 112, 128, info.volumeId);
    Charspec(p + 240);
    DString(p + 304, 32, info.volumeId);
    // The root folder's file entry, given as a partition-relative block.
    LongAd(p + 400, kBlockSize, info.rootEntryBlock);
    DomainId(p + 416);
    // Tag locations 0 and 1 are partition-relative and match the logical volume descriptor's
    // pointer to block 0, so the file set and its terminator sit in the first two partition
    // blocks.
    Tag(p, kFileSet, 0, kDescriptorSize);
    Tag(out.data() + kBlockSize, kTerminating, 1, kDescriptorSize);
    return out;
}

void UdfWriter::AppendIdentifier(std::vector<uint8_t>& out, uint32_t dirBlock, bool directory,
                                 bool parent, std::string_view id, uint32_t entryBlock) {
    // The tag location is the block where the identifier starts, counted from dirBlock: an
    // identifier starting at byte 2100 of a folder at block 50 is tagged 51. Unlike ISO records,
    // nothing keeps an identifier inside one block.
    const size_t start = out.size();
    const size_t size = IdentifierSize(id.size());
    out.resize(start + size, 0);
    uint8_t* d = out.data() + start;
    // File version 1. In the characteristics, 0x02 marks a folder and 0x08 a parent entry; an
    // empty id copies nothing and leaves its length at 0.
    Le16(d + 16, 1);
    d[18] = uint8_t((directory ? 0x02 : 0) | (parent ? 0x08 : 0));
    d[19] = uint8_t(id.size());
    LongAd(d + 20, kBlockSize, entryBlock);
    Le16(d + 36, 0);
    if (!id.empty()) std::memcpy(d + 38, id.data(), id.size());
    Tag(d, kFileIdentifier, dirBlock + uint32_t(start / kBlockSize), size);
}

void UdfWriter::RenderFileEntry(const UdfEntry& e, uint64_t uniqueId, uint32_t tagLocation, uint8_t* d) {
    // Clearing the whole block leaves every field that is not written at zero.
    std::memset(d, 0, kBlockSize);
    Le32(d + 16, 0);
    Le16(d + 20, 4);  // strategy 4: one entry
    Le16(d + 22, 0);
    Le16(d + 24, 1);
    // File type 4 for a folder, 5 for a file.
    d[27] = e.directory ? 4 : 5;
    Le16(d + 34, 0);  // short allocation descriptors
    Le32(d + 36, 0xFFFFFFFF);
    Le32(d + 40, 0xFFFFFFFF);
    // Read for everyone, and search for folders.
    const uint32_t rights = e.directory ? 0x5 : 0x4;
    // Three 5-bit groups (other, group, owner) get the same rights: 0x14A5 for a folder, 0x1084
    // for a file.
    Le32(d + 44, rights | rights << 5 | rights << 10);
    Le16(d + 48, e.linkCount);
    Le64(d + 56, e.informationLength);
    // Logical blocks recorded, rounded up: 5000 bytes take 3.
    Le64(d + 64, (e.informationLength + kBlockSize - 1) / kBlockSize);
    // The access, modification and attribute times all take the modification time.
    Timestamp(d + 72, e.modificationTime);
    Timestamp(d + 84, e.modificationTime);
    Timestamp(d + 96, e.modificationTime);
    Le32(d + 108, 1);
    ImplementationId(d + 128);
    Le64(d + 160, uniqueId);
    Le32(d + 168, 0);
    // Short allocation descriptors of 8 bytes each (length, then partition-relative block) start
    // at byte 176; at most (block size - 176) / 8 fit, which is 234 for 2048-byte blocks.
    uint8_t* ad = d + 176;
    uint64_t left = e.informationLength;
    uint32_t block = e.firstBlock;
    uint32_t adBytes = 0;
    // Each extent is at most kMaxExtent bytes, and block moves on by the part's whole blocks. An
    // empty entry gets no descriptor and a tag length of 176.
    while (left > 0 && adBytes + 8 <= kBlockSize - 176) {
        uint64_t part = std::min(left, kMaxExtent);
        Le32(ad + adBytes, uint32_t(part));
        Le32(ad + adBytes + 4, block);
        adBytes += 8;
        left -= part;
        block += uint32_t(part / kBlockSize);
    }
    Le32(d + 172, adBytes);
    // The tag covers the entry up to its last allocation descriptor.
    Tag(d, kFileEntry, tagLocation, 176 + adBytes);
}

}  // namespace orvalis::fsimage
