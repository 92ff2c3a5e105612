#include "toolkit/ZipReader.h"

#include <zlib.h>

#include <algorithm>
#include <climits>

namespace DuiLib {
namespace {

constexpr uint32_t kLocalHeader = 0x04034b50;
constexpr uint32_t kCentralHeader = 0x02014b50;
constexpr uint32_t kEndOfDirectory = 0x06054b50;
constexpr size_t kLocalHeaderSize = 30;
constexpr size_t kCentralHeaderSize = 46;
constexpr size_t kEndSize = 22;
constexpr uint16_t kStored = 0;
constexpr uint16_t kDeflated = 8;
constexpr uint16_t kEncrypted = 1;
// An entry larger than this is not a skin file; refusing it keeps a damaged length from asking
// for gigabytes.
constexpr uint64_t kLargestEntry = 256u << 20;

uint16_t Le16(std::string_view bytes, size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8);
}
uint32_t Le32(std::string_view bytes, size_t at) {
    return Le16(bytes, at) | static_cast<uint32_t>(Le16(bytes, at + 2)) << 16;
}

bool Inflate(std::string_view packed, std::string& out) {
    z_stream stream{};
    // Raw deflate: a ZIP entry has no zlib header.
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) return false;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    stream.avail_in = static_cast<uInt>(packed.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    int status = inflate(&stream, Z_FINISH);
    bool whole = status == Z_STREAM_END && stream.avail_out == 0;
    inflateEnd(&stream);
    return whole;
}

}  // namespace

std::string ZipReader::FoldCase(std::string_view name) {
    std::string folded(name);
    for (char& c : folded) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return folded;
}

std::optional<ZipReader> ZipReader::Open(std::string_view bytes) {
    if (bytes.size() < kEndSize) return std::nullopt;
    // The end record sits at the very end unless an archive comment (at most 64 KiB) follows it;
    // the last record whose comment reaches exactly to the end is the real one.
    size_t end = std::string_view::npos;
    const size_t lowest = bytes.size() > kEndSize + 0xffff ? bytes.size() - kEndSize - 0xffff : 0;
    for (size_t at = bytes.size() - kEndSize + 1; at-- > lowest;) {
        if (Le32(bytes, at) == kEndOfDirectory && at + kEndSize + Le16(bytes, at + 20) == bytes.size()) {
            end = at;
            break;
        }
    }
    if (end == std::string_view::npos) return std::nullopt;
    const uint16_t disk = Le16(bytes, end + 4), directoryDisk = Le16(bytes, end + 6);
    const uint16_t entriesHere = Le16(bytes, end + 8), entries = Le16(bytes, end + 10);
    const uint32_t directorySize = Le32(bytes, end + 12), directoryStart = Le32(bytes, end + 16);
    // Split archives and ZIP64 (marked by all-ones fields) are not skin packages.
    if (disk != 0 || directoryDisk != 0 || entriesHere != entries || entries == 0xffff ||
        directoryStart == UINT32_MAX || directorySize == UINT32_MAX ||
        static_cast<uint64_t>(directoryStart) + directorySize > end) {
        return std::nullopt;
    }

    ZipReader reader;
    reader.bytes_ = bytes;
    size_t at = directoryStart;
    const size_t directoryEnd = static_cast<size_t>(directoryStart) + directorySize;
    for (uint16_t i = 0; i < entries; ++i) {
        if (at + kCentralHeaderSize > directoryEnd || Le32(bytes, at) != kCentralHeader) return std::nullopt;
        Entry entry;
        entry.flags = Le16(bytes, at + 8);
        entry.method = Le16(bytes, at + 10);
        entry.crc = Le32(bytes, at + 16);
        entry.packedSize = Le32(bytes, at + 20);
        entry.size = Le32(bytes, at + 24);
        const size_t nameLength = Le16(bytes, at + 28);
        const size_t extraLength = Le16(bytes, at + 30), commentLength = Le16(bytes, at + 32);
        entry.localHeader = Le32(bytes, at + 42);
        const size_t next = at + kCentralHeaderSize + nameLength + extraLength + commentLength;
        if (next > directoryEnd) return std::nullopt;
        std::string name = FoldCase(bytes.substr(at + kCentralHeaderSize, nameLength));
        // Folders are entries too; a skin never asks for one, and the first of two equal names wins.
        if (!name.empty() && name.back() != '/') reader.entries_.emplace(std::move(name), entry);
        at = next;
    }
    return reader;
}

std::optional<std::string> ZipReader::Read(std::string_view name) const {
    auto found = entries_.find(FoldCase(name));
    if (found == entries_.end()) return std::nullopt;
    const Entry& entry = found->second;
    if ((entry.flags & kEncrypted) != 0 || entry.size > kLargestEntry || entry.packedSize > kLargestEntry) {
        return std::nullopt;
    }
    // The local header repeats the name and may carry its own extra field; the sizes and CRC in
    // it may be zero when the writer streamed the entry, so the central directory's are used.
    const uint64_t header = entry.localHeader;
    if (header + kLocalHeaderSize > bytes_.size() || Le32(bytes_, header) != kLocalHeader) return std::nullopt;
    const uint64_t dataStart = header + kLocalHeaderSize + Le16(bytes_, header + 26) + Le16(bytes_, header + 28);
    if (dataStart + entry.packedSize > bytes_.size()) return std::nullopt;
    const std::string_view packed = bytes_.substr(dataStart, entry.packedSize);

    std::string out(entry.size, '\0');
    if (entry.method == kStored) {
        if (packed.size() != out.size()) return std::nullopt;
        std::copy(packed.begin(), packed.end(), out.begin());
    } else if (entry.method == kDeflated) {
        if (!out.empty() && !Inflate(packed, out)) return std::nullopt;
    } else {
        return std::nullopt;
    }
    const uLong crc = crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(out.data()),
                            static_cast<uInt>(out.size()));
    if (crc != entry.crc) return std::nullopt;
    return out;
}

}  // namespace DuiLib
