/*
 * Encodes the ISO 9660 structures of an image into byte vectors: directory records, path table
 * entries, the primary and Joliet volume descriptors and the set terminator. A folder's records
 * are appended with AppendRecord or AppendFileRecords and then closed with PadToBlock.
 * IdentifierLess gives the order those records follow, and Ucs2 turns Joliet names into identifier
 * bytes. Each descriptor starts as a zeroed block, so any field not written stays zero.
 */
#include "platform/fsimage/IsoWriter.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/fsimage/Bytes.h"
#include "platform/fsimage/FsiTypes.h"

namespace orvalis::fsimage {

using namespace bytes;

namespace {

// Set on every record of a multi-extent file except the last, so readers know the next record
// continues the same file.
constexpr uint8_t kFlagMultiExtent = 0x80;

// Seven-byte recording date of a directory record: years since 1900 (tm_year as is), then month,
// day, hour, minute, second and a zero GMT offset.
void RecordDate(uint8_t* p, int64_t seconds) {
    std::tm tm = Utc(seconds);
    p[0] = uint8_t(tm.tm_year);
    p[1] = uint8_t(tm.tm_mon + 1);
    p[2] = uint8_t(tm.tm_mday);
    p[3] = uint8_t(tm.tm_hour);
    p[4] = uint8_t(tm.tm_min);
    p[5] = uint8_t(tm.tm_sec);
    p[6] = 0;  // UTC
}

// Seventeen-byte volume date: sixteen digits YYYYMMDDHHMMSS with hundredths fixed at 00, then a
// zero offset. A time of 0 gives sixteen '0' digits, the form that marks a date as not set, which
// is used for the expiration date.
void VolumeDate(uint8_t* p, int64_t seconds) {
    if (seconds == 0) {
        std::memset(p, '0', 16);
        p[16] = 0;
        return;
    }
    std::tm tm = Utc(seconds);
    char text[96];
    std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d00", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    std::memcpy(p, text, 16);
    p[16] = 0;
}

// Text fields of a volume descriptor: d/a-characters, or UCS-2 spaces for Joliet.
void Field(uint8_t* p, size_t size, const std::string& text, bool ucs2) {
    if (!ucs2) {
        Text(p, size, text);
        return;
    }
    // Joliet: pad with UCS-2 spaces (bytes 0x00 0x20), and an odd-sized field keeps 0 in its last
    // byte. The text must already be UCS-2, and only an even number of its bytes is copied, so a
    // 37-byte field takes at most 36.
    for (size_t i = 0; i < size; ++i) p[i] = i % 2 == 0 ? 0 : ' ';
    if (size % 2 == 1) p[size - 1] = 0;
    std::memcpy(p, text.data(), std::min(text.size(), size & ~size_t{1}));
}

// Widens ASCII to UCS-2 big-endian by putting a zero high byte before each character, so "LINUX"
// becomes 10 bytes.
std::string Ascii16(const std::string& ascii) {
    std::string out;
    for (char c : ascii) {
        out.push_back(0);
        out.push_back(c);
    }
    return out;
}

}  // namespace

// High byte first; characters beyond the basic plane arrive as two surrogate units and are written
// as two UCS-2 units.
std::string IsoWriter::Ucs2(const std::u16string& text) {
    std::string out;
    for (char16_t c : text) {
        out.push_back(char(c >> 8));
        out.push_back(char(c & 0xFF));
    }
    return out;
}

// The version after ';' is ignored, and the extension starts after the last dot. Example: for
// "A.TXT;1" against "AB.TXT;1", the names compare as "A " and "AB"; the space (0x20) sorts below
// 'B', so A.TXT comes first.
bool IsoWriter::IdentifierLess(std::string_view a, std::string_view b) {
    auto parts = [](std::string_view id, std::string_view& name, std::string_view& ext) {
        id = id.substr(0, id.find(';'));
        const size_t dot = id.rfind('.');
        name = dot == std::string_view::npos ? id : id.substr(0, dot);
        ext = dot == std::string_view::npos ? std::string_view() : id.substr(dot + 1);
    };
    // Compares as if the shorter were padded with spaces.
    auto padded = [](std::string_view x, std::string_view y) {
        const size_t n = std::max(x.size(), y.size());
        for (size_t i = 0; i < n; ++i) {
            const unsigned char cx = i < x.size() ? static_cast<unsigned char>(x[i]) : ' ';
            const unsigned char cy = i < y.size() ? static_cast<unsigned char>(y[i]) : ' ';
            if (cx != cy) return cx < cy ? -1 : 1;
        }
        return 0;
    };
    std::string_view an, ae, bn, be;
    parts(a, an, ae);
    parts(b, bn, be);
    if (int c = padded(an, bn); c != 0) return c < 0;
    return padded(ae, be) < 0;
}

void IsoWriter::AppendRecord(std::vector<uint8_t>& out, uint32_t extent, uint32_t length, int64_t mtime,
                             uint8_t flags, std::string_view id) {
    // 33 fixed bytes plus the identifier, plus one pad byte when the identifier length is even, so
    // the record length is always even; a one-byte identifier gives 34.
    const size_t size = 33 + id.size() + (id.size() % 2 == 0 ? 1 : 0);
    // A record never crosses a block boundary; the rest of the block stays zero.
    if (out.size() % kBlockSize + size > kBlockSize) out.resize((out.size() / kBlockSize + 1) * kBlockSize);
    size_t at = out.size();
    out.resize(at + size);
    uint8_t* p = out.data() + at;
    // Byte 1 (extended attribute length) and the interleave bytes stay zero; byte 28 holds the
    // volume sequence number and byte 32 the identifier length.
    p[0] = uint8_t(size);
    Both32(p + 2, extent);
    Both32(p + 10, length);
    RecordDate(p + 18, mtime);
    p[25] = flags;
    Both16(p + 28, 1);
    p[32] = uint8_t(id.size());
    std::memcpy(p + 33, id.data(), id.size());
}

void IsoWriter::AppendFileRecords(std::vector<uint8_t>& out, uint32_t dataBlock, uint64_t size, int64_t mtime,
                                  std::string_view id) {
    // Sizes up to 0xFFFFFFFF bytes fit the 32-bit length of a single record.
    if (size <= 0xFFFFFFFFu) {
        AppendRecord(out, dataBlock, uint32_t(size), mtime, 0, id);
        return;
    }
    uint64_t left = size;
    uint32_t block = dataBlock;
    // Example: 5 GiB gives one record of 0xFFFFF800 bytes flagged multi-extent, then a last record
    // of 1 GiB plus 2048 bytes starting 2097151 blocks later, directly after the first extent.
    while (left > 0) {
        uint64_t part = std::min(left, kMaxExtent);
        left -= part;
        AppendRecord(out, block, uint32_t(part), mtime, left > 0 ? kFlagMultiExtent : 0, id);
        block += uint32_t(part / kBlockSize);
    }
}

void IsoWriter::PadToBlock(std::vector<uint8_t>& out) {
    // Rounds up to the next block; an empty vector, or one already on a boundary, is left as is.
    out.resize((out.size() + kBlockSize - 1) / kBlockSize * kBlockSize);
}

void IsoWriter::AppendPathRecord(std::vector<uint8_t>& out, std::string_view id, uint32_t block,
                                 uint16_t parentNumber, bool bigEndian) {
    size_t at = out.size();
    // Eight fixed bytes plus the identifier, plus a pad byte when its length is odd; byte 1, the
    // extended attribute length, stays zero.
    out.resize(at + 8 + id.size() + id.size() % 2);
    uint8_t* p = out.data() + at;
    p[0] = uint8_t(id.size());
    // The L table takes little-endian numbers and the M table big-endian ones, so each table is
    // built by its own calls.
    if (bigEndian) {
        Be32(p + 2, block);
        Be16(p + 6, parentNumber);
    } else {
        Le32(p + 2, block);
        Le16(p + 6, parentNumber);
    }
    std::memcpy(p + 8, id.data(), id.size());
}

std::vector<uint8_t> IsoWriter::VolumeDescriptor(int volume, const VolumeInfo& info) {
    // Type 1 marks the primary descriptor and type 2 the supplementary one that carries Joliet.
    const bool joliet = volume == kIsoJoliet;
    std::vector<uint8_t> out(kBlockSize, 0);
    uint8_t* p = out.data();
    p[0] = joliet ? 2 : 1;
    std::memcpy(p + 1, "CD001", 5);
    p[6] = 1;
    Field(p + 8, 32, joliet ? Ascii16("LINUX") : "LINUX", joliet);
    Field(p + 40, 32, info.volumeId, joliet);
    Both32(p + 80, info.totalBlocks);
    if (joliet) std::memcpy(p + 88, "%/E", 3);  // UCS-2 level 3
    Both16(p + 120, 1);
    Both16(p + 124, 1);
    Both16(p + 128, uint16_t(kBlockSize));
    Both32(p + 132, info.pathTableSize);
    Le32(p + 140, info.lPathTable);
    Be32(p + 148, info.mPathTable);
    std::vector<uint8_t> root;
    // The root record has the single identifier byte 0; under the pad rule that gives 34 bytes,
    // exactly the size of the field at byte 156.
    AppendRecord(root, info.rootBlock, info.rootSize, info.rootModificationTime, kFlagDirectory,
                 std::string_view("\0", 1));
    std::memcpy(p + 156, root.data(), 34);
    const std::string app = "ORVALIS";
    Field(p + 190, 128, "", joliet);
    Field(p + 318, 128, "", joliet);
    Field(p + 446, 128, "", joliet);
    Field(p + 574, 128, joliet ? Ascii16(app) : app, joliet);
    Field(p + 702, 37, "", joliet);
    Field(p + 739, 37, "", joliet);
    Field(p + 776, 37, "", joliet);
    // Creation, modification, expiration (never set) and effective dates; byte 881 is the file
    // structure version.
    VolumeDate(p + 813, info.creationTime);
    VolumeDate(p + 830, info.creationTime);
    VolumeDate(p + 847, 0);
    VolumeDate(p + 864, info.creationTime);
    p[881] = 1;
    return out;
}

// Type 255 ends the volume descriptor set and is placed after its last descriptor.
std::vector<uint8_t> IsoWriter::Terminator() {
    std::vector<uint8_t> out(kBlockSize, 0);
    out[0] = 255;
    std::memcpy(out.data() + 1, "CD001", 5);
    out[6] = 1;
    return out;
}

}  // namespace orvalis::fsimage
