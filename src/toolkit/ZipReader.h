#pragma once
// A read-only ZIP archive held in memory: the skin package. Entries stored or deflated (the two
// methods every ZIP writer uses for plain files) are read; an entry is only handed out whole,
// with its length and CRC-32 as the central directory records them. The bytes must outlive
// the reader.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace DuiLib {

class ZipReader {
public:
    // nullopt when the bytes hold no readable central directory (not a ZIP archive, cut short,
    // split or ZIP64).
    static std::optional<ZipReader> Open(std::string_view bytes);

    size_t EntryCount() const { return entries_.size(); }
    // The entry's bytes, the name matched without regard to ASCII case; nullopt when there is
    // no such entry, or it is encrypted, compressed another way, damaged or its CRC differs.
    std::optional<std::string> Read(std::string_view name) const;

private:
    struct Entry {
        uint16_t flags = 0;
        uint16_t method = 0;
        uint32_t crc = 0;
        uint64_t packedSize = 0;
        uint64_t size = 0;
        uint64_t localHeader = 0;
    };
    static std::string FoldCase(std::string_view name);

    std::string_view bytes_;
    std::unordered_map<std::string, Entry> entries_;
};

}  // namespace DuiLib
