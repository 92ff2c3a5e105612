/*
 * Holds a finished image as a sorted list of block regions: metadata bytes, file data, rendered
 * UDF file entries, or zeros. Any byte range of the image is produced on demand. The builder calls
 * the Add methods and SetUdfEntries, then Finish, which sorts the regions and closes the gaps so
 * every block has exactly one region; reads come only after that. ReadAt serves a range region by
 * region, fetching file bytes through the caller's Cursor. The Cursor keeps one file stream open
 * at a time and asks the OS ahead for the files that follow.
 */
#include "platform/fsimage/ImageLayout.h"

#include <algorithm>
#include <cstring>

#include "platform/fsimage/FileInputStream.h"
#include "platform/fsimage/FsiResults.h"
#include "platform/fsimage/FsiTypes.h"
#include "platform/fsimage/UdfWriter.h"

namespace orvalis::fsimage {

void ImageLayout::AddMetadata(uint32_t firstBlock, const std::vector<uint8_t>& bytes) {
    // Empty bytes add no region; Finish then covers those blocks with zeros.
    if (bytes.empty()) return;
    Region r;
    r.firstBlock = firstBlock;
    // A partial last block counts whole; ReadAt pads it with zeros past length.
    r.blocks = (bytes.size() + kBlockSize - 1) / kBlockSize;
    r.kind = Kind::Metadata;
    // index is where this region's bytes begin in metadata_.
    r.index = metadata_.size();
    r.length = bytes.size();
    metadata_.insert(metadata_.end(), bytes.begin(), bytes.end());
    regions_.push_back(r);
}

uint32_t ImageLayout::AddSource(FileSource source) {
    sources_.push_back(std::move(source));
    // The returned index is what FileData::source holds.
    return uint32_t(sources_.size() - 1);
}

uint32_t ImageLayout::AddNameStore(std::shared_ptr<const std::string> names) {
    nameStores_.push_back(std::move(names));
    return uint32_t(nameStores_.size() - 1);
}

void ImageLayout::AddFile(const FileData& file) {
    // Empty files take no blocks, so they are kept out of files_ and of the file region.
    if (file.size > 0) files_.push_back(file);
}

void ImageLayout::SetUdfEntries(uint32_t firstBlock, uint32_t partitionStart, std::vector<UdfEntry> entries) {
    udfFirstBlock_ = firstBlock;
    udfPartitionStart_ = partitionStart;
    udfEntries_ = std::move(entries);
    // With no entries there is no region, though the fields above are still set.
    if (udfEntries_.empty()) return;
    Region r;
    r.firstBlock = firstBlock;
    r.blocks = udfEntries_.size();
    r.kind = Kind::UdfEntries;
    regions_.push_back(r);
}

void ImageLayout::Finish(uint32_t totalBlocks) {
    totalBlocks_ = totalBlocks;
    // Sorting by block lets FileAt find a file by binary search.
    std::sort(files_.begin(), files_.end(),
              [](const FileData& a, const FileData& b) { return a.firstBlock < b.firstBlock; });
    // The file data is one region: a read finds its file by block.
    if (!files_.empty()) {
        const FileData& last = files_.back();
        Region r;
        r.firstBlock = files_.front().firstBlock;
        // The region runs from the first file's block to the end of the last file's rounded-up
        // data; gaps between files lie inside it and read as zero.
        r.blocks = last.firstBlock + (last.size + kBlockSize - 1) / kBlockSize - r.firstBlock;
        r.kind = Kind::Files;
        regions_.push_back(r);
    }
    std::sort(regions_.begin(), regions_.end(),
              [](const Region& a, const Region& b) { return a.firstBlock < b.firstBlock; });
    // Fill the gaps with zero regions so that every block belongs to exactly one region.
    std::vector<Region> all;
    // Starting at block 0 means the first region always begins at 0, which ReadAt's search depends
    // on.
    uint64_t next = 0;
    for (const Region& r : regions_) {
        if (r.firstBlock > next) all.push_back(Region{next, r.firstBlock - next, Kind::Zero, 0, 0});
        all.push_back(r);
        next = r.firstBlock + r.blocks;
    }
    // Blocks after the last region, up to totalBlocks, read as zero.
    if (next < totalBlocks) all.push_back(Region{next, totalBlocks - next, Kind::Zero, 0, 0});
    regions_ = std::move(all);
    files_.shrink_to_fit();
    sources_.shrink_to_fit();
}

size_t ImageLayout::FileAt(uint64_t block) const {
    // Finds the last file starting at or before block; if block lies past that file's data, the
    // next file is returned, or files_.size() when none follows. With one-block files at blocks 10
    // and 20, block 15 gives the file at 20; a block before every file gives 0.
    auto it = std::upper_bound(files_.begin(), files_.end(), block,
                               [](uint64_t b, const FileData& f) { return b < f.firstBlock; });
    if (it == files_.begin()) return 0;
    const size_t index = size_t(it - files_.begin()) - 1;
    const FileData& f = files_[index];
    return block < f.firstBlock + (f.size + kBlockSize - 1) / kBlockSize ? index : index + 1;
}

Result<size_t> ImageLayout::ReadAt(uint64_t offset, uint8_t* buffer, size_t count,
                                   Cursor& cursor) const {
    const uint64_t size = Size();
    // A read at or past the end gives 0 bytes; a read crossing the end is shortened.
    if (offset >= size) return size_t{0};
    if (count > size - offset) count = static_cast<size_t>(size - offset);
    size_t done = 0;
    auto it = std::upper_bound(regions_.begin(), regions_.end(), offset / kBlockSize,
                               [](uint64_t block, const Region& r) { return block < r.firstBlock; });
    // Regions start at block 0, so for an offset below Size() upper_bound never returns the first
    // one, and stepping back lands on the region holding offset.
    --it;
    while (done < count) {
        const Region& r = *it;
        const uint64_t start = r.firstBlock * kBlockSize;
        const uint64_t end = (r.firstBlock + r.blocks) * kBlockSize;
        const uint64_t at = offset + done;
        // n stops at this region's end, so each turn of the loop serves one region and moves on.
        const size_t n = static_cast<size_t>(std::min<uint64_t>(count - done, end - at));
        const uint64_t within = at - start;
        uint8_t* out = buffer + done;
        switch (r.kind) {
            case Kind::Zero:
                std::memset(out, 0, n);
                break;
            case Kind::Metadata: {
                // The bytes past length, the rest of the last block, are zero.
                size_t have = within < r.length ? static_cast<size_t>(std::min<uint64_t>(n, r.length - within)) : 0;
                std::memcpy(out, metadata_.data() + r.index + within, have);
                std::memset(out + have, 0, n - have);
                break;
            }
            case Kind::Files: {
                // File by file; what lies between files, and the end of each file's last
                // block, is zero.
                size_t put = 0;
                // at is the first byte served from this region in this turn; the walk starts at
                // the file holding or following it.
                size_t index = FileAt((at) / kBlockSize);
                while (put < n) {
                    const uint64_t here = at + put;
                    if (index >= files_.size()) {
                        std::memset(out + put, 0, n - put);
                        break;
                    }
                    const FileData& f = files_[index];
                    const uint64_t fileStart = uint64_t{f.firstBlock} * kBlockSize;
                    // fileEnd is the end of the file's last whole block.
                    const uint64_t fileEnd = fileStart + (f.size + kBlockSize - 1) / kBlockSize * kBlockSize;
                    if (here < fileStart) {
                        const size_t gap = static_cast<size_t>(std::min<uint64_t>(n - put, fileStart - here));
                        std::memset(out + put, 0, gap);
                        put += gap;
                        continue;
                    }
                    const uint64_t inFile = here - fileStart;
                    const size_t span = static_cast<size_t>(std::min<uint64_t>(n - put, fileEnd - here));
                    // have counts the real file bytes in span; the rest up to the block end is
                    // padding.
                    const size_t have = inFile < f.size ? static_cast<size_t>(std::min<uint64_t>(span, f.size - inFile)) : 0;
                    if (have > 0) {
                        ResultCode rc = ReadFile(index, inFile, out + put, have, cursor);
                        if (rc != kOk) return Result<size_t>::Failure(rc, "a source of the image cannot be read");
                    }
                    std::memset(out + put + have, 0, span - have);
                    put += span;
                    ++index;
                }
                break;
            }
            case Kind::UdfEntries:
                // Offset within the entry region, which starts at udfFirstBlock_.
                ReadUdfEntries(at - udfFirstBlock_ * uint64_t{kBlockSize}, out, n);
                break;
        }
        done += n;
        ++it;
    }
    return done;
}

ResultCode ImageLayout::ReadFile(size_t index, uint64_t offset, uint8_t* out, size_t count,
                                 Cursor& cursor) const {
    // The cursor holds one file's stream; switching files releases the old one first and announces
    // the files after the new one.
    if (cursor.openFile != index) {
        Release(cursor);
        cursor.openFile = index;
        cursor.stream = OpenFile(index);
        PrefetchAfter(index, cursor);
    }
    const FileData& f = files_[index];
    size_t done = 0;
    while (done < count) {
        Result<size_t> got = cursor.stream->ReadAt(offset + done, out + done, count - done);
        if (!got.ok()) {
            Release(cursor);
            return got.code();
        }
        // A source that ends before its recorded size gives 0 bytes, which is reported as an
        // inconsistency rather than padded.
        if (*got == 0) {
            Release(cursor);
            return kFsiDataStreamInconsistency;
        }
        done += *got;
    }
    // Reaching the file's last byte lets the stream go at once, so a reader moving forward holds
    // no stream between files.
    if (offset + done == f.size) Release(cursor);
    return kOk;
}

void ImageLayout::PrefetchAfter(size_t index, Cursor& cursor) const {
    // Announce the files that follow, a few megabytes' worth, so that many small files are
    // fetched together instead of one wait each.
    constexpr uint64_t kAheadBytes = 16u << 20;
    constexpr size_t kAheadFiles = 64;
    // cursor.prefetched marks the first file not yet announced, so each file is announced once per
    // cursor.
    if (cursor.prefetched < index + 1) cursor.prefetched = index + 1;
    uint64_t ahead = 0;
    // The byte limit is checked before adding, so the file that crosses it is still announced:
    // with 10 MiB files, two are announced after each switch.
    for (size_t i = index + 1; i < files_.size() && i < index + 1 + kAheadFiles && ahead < kAheadBytes; ++i) {
        ahead += files_[i].size;
        if (i >= cursor.prefetched) {
            const FileData& f = files_[i];
            // A source with its own stream prefetches through it; a plain file is announced by
            // path without being kept open.
            if (const auto& stream = sources_[f.source].stream) {
                stream->Prefetch();
            } else {
                FileInputStream::PrefetchPath(PathOf(f), f.size);
            }
            cursor.prefetched = i + 1;
        }
    }
}

std::string ImageLayout::PathOf(const FileData& f) const {
    const std::string& folder = *sources_[f.source].folder;
    std::string path;
    path.reserve(folder.size() + 1 + f.nameLength);
    path += folder;
    // A separator is added unless the folder already ends with one; an empty folder gives "/"
    // followed by the name.
    if (path.empty() || path.back() != '/') path += '/';
    path.append(*nameStores_[f.names], f.nameOffset, f.nameLength);
    return path;
}

std::shared_ptr<InputStream> ImageLayout::OpenFile(size_t index) const {
    const FileData& f = files_[index];
    // A source's own stream is returned as is, so the cursor's Release reaches it too.
    if (const auto& stream = sources_[f.source].stream) return stream;
    // Opened again, and its size checked, when its first bytes are read.
    return std::make_shared<FileInputStream>(PathOf(f), f.size, 0);
}

void ImageLayout::Release(Cursor& cursor) const {
    if (cursor.stream) cursor.stream->Release();
    cursor.stream.reset();
    // SIZE_MAX marks no open file; it is never a valid index.
    cursor.openFile = SIZE_MAX;
}

void ImageLayout::ReadUdfEntries(uint64_t offset, uint8_t* out, size_t count) const {
    uint8_t block[kBlockSize];
    while (count > 0) {
        // The block index is the node number, since entries lie one block each in node order.
        const uint64_t index = offset / kBlockSize;
        const size_t within = static_cast<size_t>(offset % kBlockSize);
        const size_t n = std::min<size_t>(count, kBlockSize - within);
        // The tag location is the entry's block relative to the partition, as the builder's
        // UdfEntryBlock computes it.
        const uint32_t tagLocation = udfFirstBlock_ + static_cast<uint32_t>(index) - udfPartitionStart_;
        // A whole block is rendered even for a partial read, and only the requested part is
        // copied.
        UdfWriter::RenderFileEntry(udfEntries_[index], UdfWriter::UniqueId(index), tagLocation, block);
        std::memcpy(out, block + within, n);
        out += n;
        offset += n;
        count -= n;
    }
}

}  // namespace orvalis::fsimage
