#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/UniqueFd.h"

namespace orvalis::media {

// What is kept between runs of the archive tool: the read buffer of the runs that copy or
// drop the tool's output, whether the current image has been listed yet, the listing file
// of this record and why the last run failed.
struct ArchiveToolState {
    static constexpr uint32_t kInitialCapacity = 0xA00000;  // 10 MiB

    // The buffer is only ever read where a tool's output was put, so it is not cleared: its
    // pages take memory only once output has reached them.
    explicit ArchiveToolState(uint32_t capacity = kInitialCapacity)
        : Capacity(capacity), Buffer(std::make_unique_for_overwrite<char[]>(capacity)) {}

    // Makes room for `size` bytes; the buffer grows to the largest amount ever asked for
    // and stays that size.
    void EnsureCapacity(uint32_t size) {
        if (size <= Capacity) return;
        Buffer.reset();
        Buffer = std::make_unique_for_overwrite<char[]>(size);
        Capacity = size;
    }

    // The listing file belongs to this record alone (two programs, or a window and a
    // command, list their own images at once); it goes with the record.
    ArchiveToolState(const ArchiveToolState&) = delete;
    ArchiveToolState& operator=(const ArchiveToolState&) = delete;

    uint32_t Capacity;
    int32_t Listed = 0;  // 1 once the current image is in the listing file
    std::unique_ptr<char[]> Buffer;
    // The listing file, made by the first listing: a file in memory that this record holds
    // open, and the path it is read by. Empty before.
    platform::UniqueFd ListingFd;
    std::string ListingFile;
    // Why the last listing or extraction failed, with the image's path and the archive
    // tool's own words; empty after a run that went well.
    std::string Problem;
};

}  // namespace orvalis::media
