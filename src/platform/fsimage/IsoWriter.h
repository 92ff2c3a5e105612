#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>


namespace orvalis::fsimage {

// The ISO 9660 side of an image, for the primary volume and for its Joliet twin: directory
// records, path tables and volume descriptors.

// The two volumes of the ISO 9660 family that an image may carry.
enum IsoVolume : int { kIsoPrimary = 0, kIsoJoliet = 1 };
class IsoWriter {
public:
    // A file's data lies in one extent unless it is 4 GiB or more; then in extents of this
    // size (a whole number of blocks), each with its own record.
    static constexpr uint64_t kMaxExtent = 0xFFFFF800;

    struct VolumeInfo {
        std::string volumeId;  // bytes as recorded (d-characters, or UCS-2 for Joliet)
        uint32_t totalBlocks = 0;
        uint32_t pathTableSize = 0;
        uint32_t lPathTable = 0;
        uint32_t mPathTable = 0;
        int64_t creationTime = 0;
        // The root folder's records.
        uint32_t rootBlock = 0;
        uint32_t rootSize = 0;
        int64_t rootModificationTime = 0;
    };

    static constexpr uint8_t kFlagDirectory = 0x02;

    // One directory record. A record never crosses a block boundary.
    static void AppendRecord(std::vector<uint8_t>& out, uint32_t extent, uint32_t length, int64_t mtime,
                             uint8_t flags, std::string_view id);
    // The records of a file: one, or one per extent for a file of 4 GiB or more.
    static void AppendFileRecords(std::vector<uint8_t>& out, uint32_t dataBlock, uint64_t size,
                                  int64_t mtime, std::string_view id);
    // Fills a folder's records up to a whole block.
    static void PadToBlock(std::vector<uint8_t>& out);
    // One entry of a path table (the root's identifier is a single 0 byte).
    static void AppendPathRecord(std::vector<uint8_t>& out, std::string_view id, uint32_t block,
                                 uint16_t parentNumber, bool bigEndian);
    static std::vector<uint8_t> VolumeDescriptor(int volume, const VolumeInfo& info);
    static std::vector<uint8_t> Terminator();
    // Orders identifiers as ISO 9660 sorts them: name, then extension, each padded with spaces.
    static bool IdentifierLess(std::string_view a, std::string_view b);
    // Identifier bytes of a Joliet name: UCS-2 big-endian.
    static std::string Ucs2(const std::u16string& text);
};

}  // namespace orvalis::fsimage
