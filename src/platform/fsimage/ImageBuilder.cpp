/*
 * Turns a DirectoryItem tree into an ImageLayout holding ISO 9660, Joliet and UDF volumes in
 * whatever combination was chosen. Builder works in passes that must run in order. Flatten numbers
 * every item into flat node and folder arrays. Name gives each node its identifier per file system
 * and sorts each volume's listings. Allocate assigns every block of the image, and Emit renders
 * descriptors, path tables and directory records into the layout. File bytes are not copied; each
 * file is recorded by source, name and first block, so the layout reads it only when the image is
 * read.
 */
#include "platform/fsimage/ImageBuilder.h"

#include <algorithm>
#include <deque>
#include <utility>

#include "platform/fsimage/DirectoryItem.h"
#include "platform/fsimage/FsiResults.h"
#include "platform/fsimage/ImageLayout.h"
#include "platform/fsimage/ImageNames.h"
#include "platform/fsimage/IsoWriter.h"
#include "platform/fsimage/UdfWriter.h"

namespace orvalis::fsimage {

namespace {

// Block of the first volume descriptor; the blocks before it are the system area that ISO 9660
// leaves to the system, and they read as zero.
constexpr uint32_t kFirstDescriptor = 16;
// Path table records name their parent by a 16-bit folder number, so a volume can list no more
// folders than this.
constexpr uint64_t kMaxPathTableDirs = 65535;
// Room for the volume descriptors, anchors and the file set beside the folders' records.
constexpr size_t kDescriptorBytes = 64 * kBlockSize;

// The identifiers each file system gives: ISO 9660, Joliet, UDF.
enum NameKind : int { kIsoName = kIsoPrimary, kJolietName = kIsoJoliet, kUdfName = 2, kNameKinds = 3 };

// Rounds up: one byte and a whole block each take one block, zero bytes take none.
uint32_t Blocks(uint64_t bytes) { return uint32_t((bytes + kBlockSize - 1) / kBlockSize); }

// Folds only ASCII a to z in a, so b must already be upper case; both must end together, so
// "video_ts" matches "VIDEO_TS" but "VIDEO_TS1" does not.
bool EqualsNoCase(std::string_view a, const char* b) {
    size_t i = 0;
    for (; i < a.size() && b[i] != 0; ++i) {
        const char c = a[i] >= 'a' && a[i] <= 'z' ? char(a[i] - 'a' + 'A') : a[i];
        if (c != b[i]) return false;
    }
    return i == a.size() && b[i] == 0;
}

// One file or folder of the image being laid out. An image may hold millions, so a node keeps
// only what every item needs; its name points into the tree's name stores, and what only
// folders need lies in a Folder.
struct Node {
    // Files point into their folder's name store, folders into the tree's folder key, so the tree
    // must outlive the Builder; the root's name is empty.
    std::string_view name;
    uint64_t size = 0;
    int64_t modificationTime = 0;
    uint32_t parent = 0;     // node of the folder holding it
    uint32_t dataBlock = 0;  // files: absolute block of the data
    uint32_t ref = 0;        // files: index of the layout's source; folders: index of the Folder
    uint32_t names = 0;      // files: index of the layout's name store
    bool directory = false;
};

// What a folder adds: its children (nodes numbered together), where its records lie.
struct Folder {
    uint32_t node = 0;
    // The children are the nodes from firstChild to firstChild + childCount - 1; Flatten keeps
    // them contiguous.
    uint32_t firstChild = 0;
    uint32_t childCount = 0;
    // Per volume, indexed by kIsoPrimary or kIsoJoliet: the block and byte size of the folder's
    // records, and its 1-based number in the path table.
    uint32_t isoDirBlock[2] = {0, 0};
    uint32_t isoDirSize[2] = {0, 0};
    uint16_t isoDirNumber[2] = {0, 0};
    // UDF: block of the folder's identifier stream relative to the partition start, and its length
    // in bytes.
    uint32_t udfDirBlock = 0;
    uint32_t udfDirSize = 0;
};

// Holds the whole state of one build; each pass fills members that later passes read, so Run is
// the only way in.
class Builder {
public:
    Builder(FsiFileSystems fs, const std::string& volumeName, int64_t now)
        : iso_(fs & kFsiFileSystemISO9660), joliet_(fs & kFsiFileSystemJoliet),
          udf_(fs & kFsiFileSystemUDF), volumeName_(volumeName), now_(now),
          layout_(std::make_shared<ImageLayout>()) {}

    // Fails before anything is rendered when names cannot be made unique, when a volume would list
    // more than kMaxPathTableDirs folders, when a file needs more UDF extents than one entry
    // holds, or when the total passes what 32-bit block addresses reach.
    Result<std::shared_ptr<ImageLayout>> Run(const DirectoryItem& root) {
        using R = Result<std::shared_ptr<ImageLayout>>;
        const ItemCounts counts = root.Count();
        nodes_.reserve(counts.files + counts.directories + 1);
        folders_.reserve(counts.directories + 1);
        // Node 0 and Folder 0 are the root; the root's parent stays 0, so its parent records point
        // back at itself.
        Node top;
        top.directory = true;
        top.modificationTime = root.ModificationTime() ? root.ModificationTime() : now_;
        nodes_.push_back(top);
        folders_.push_back(Folder{});
        Flatten(root, 0);
        if (ResultCode rc = Name(); rc != kOk) return R::Failure(rc, "no unique name");
        for (int v = 0; v < 2; ++v) {
            // DirOrder also gives every folder its path-table number, which Allocate and Emit
            // read.
            if (HasVolume(v) && DirOrder(v) > kMaxPathTableDirs) return R::Failure(kFsiTooManyDirs);
        }
        for (const Node& n : nodes_) {
            // Checked for every file, whichever file systems are chosen: the extents needed are
            // the size divided by kMaxExtent, rounded up, so an empty file needs none.
            if (!n.directory && (n.size + UdfWriter::kMaxExtent - 1) / UdfWriter::kMaxExtent >
                                    UdfWriter::kMaxExtentsPerEntry) {
                return R::Failure(kFsiDataTooBig, std::string(n.name) + " is too large");
            }
        }
        Allocate();
        if (total_ > 0xFFFFFFFFull) return R::Failure(kFsiImageSizeLimit);
        return Emit();
    }

private:
    bool HasVolume(int v) const { return v == kIsoPrimary ? iso_ : joliet_; }
    bool HasNames(int kind) const { return kind == kUdfName ? udf_ : HasVolume(kind); }

    std::string_view Id(int kind, uint32_t node) const {
        const std::vector<uint32_t>& start = idStart_[kind];
        return std::string_view(ids_[kind]).substr(start[node], start[node + 1] - start[node]);
    }

    // Numbers the children of each folder together, in the order of their names (files and
    // folders mixed), folder after folder down the tree.
    void Flatten(const DirectoryItem& dir, uint32_t folder) {
        // self is this folder's node; its children get consecutive node numbers from first on.
        const uint32_t self = folders_[folder].node;
        const uint32_t first = uint32_t(nodes_.size());
        uint32_t names = 0, sourceBase = 0;
        // Only a folder with files hands its name store and sources to the layout; a file's ref
        // becomes sourceBase plus its index among the folder's sources, so it indexes the layout's
        // list directly.
        if (!dir.Files().empty()) {
            names = layout_->AddNameStore(dir.Names());
            sourceBase = layout_->SourceCount();
            for (const FileSource& source : dir.Sources()) layout_->AddSource(source);
        }
        std::vector<std::pair<uint32_t, const DirectoryItem*>> subfolders;
        auto f = dir.Files().begin();
        auto d = dir.Directories().begin();
        // Merges two lists already in name order; when a file and a folder share a name the folder
        // goes first, since takeFile needs the file's name to be strictly less.
        while (f != dir.Files().end() || d != dir.Directories().end()) {
            const bool takeFile = d == dir.Directories().end() ||
                                  (f != dir.Files().end() && dir.NameOf(*f) < std::string_view(d->first));
            Node node;
            node.parent = self;
            if (takeFile) {
                node.name = dir.NameOf(*f);
                node.size = f->size;
                node.modificationTime = f->modificationTime;
                node.ref = sourceBase + f->source;
                node.names = names;
                ++f;
            } else {
                node.name = d->first;
                node.directory = true;
                node.modificationTime = d->second->ModificationTime() ? d->second->ModificationTime() : now_;
                // Subfolders are entered only after all their siblings are numbered; recursing at
                // once would put grandchildren between siblings and break the contiguous child
                // range.
                subfolders.emplace_back(uint32_t(nodes_.size()), d->second.get());
                ++d;
            }
            nodes_.push_back(node);
        }
        folders_[folder].firstChild = first;
        folders_[folder].childCount = uint32_t(nodes_.size()) - first;
        // Each subfolder gets its Folder index just before it is flattened, so folders are
        // numbered in depth-first preorder and their child ranges lie in nodes_ in that same
        // order, which Name relies on.
        for (const auto& [node, item] : subfolders) {
            const uint32_t index = uint32_t(folders_.size());
            Folder sub;
            sub.node = node;
            folders_.push_back(sub);
            // A folder node's ref is set only here, once its Folder exists.
            nodes_[node].ref = index;
            Flatten(*item, index);
        }
    }

    // Gives every node its identifier in each file system. Folders are numbered in the order
    // their children were, so the identifiers are appended in node order.
    ResultCode Name() {
        // idStart_ holds one entry more than the nodes named so far: node i's identifier runs from
        // idStart_[i] to idStart_[i + 1], and the root's two zeros give it an empty one.
        for (int kind = 0; kind < kNameKinds; ++kind) {
            // The root has no identifier: it begins and ends at 0.
            if (HasNames(kind)) idStart_[kind].assign(2, 0);
        }
        std::vector<ImageNames::Entry> entries;
        for (const Folder& dir : folders_) {
            entries.clear();
            for (uint32_t c = dir.firstChild; c < dir.firstChild + dir.childCount; ++c) {
                // Each folder's children are named together, so ImageNames can keep their names
                // distinct within the folder.
                entries.push_back({std::string(nodes_[c].name), nodes_[c].directory});
            }
            if (iso_) {
                auto names = ImageNames::IsoNames(entries);
                if (!names.ok()) return names.code();
                for (size_t k = 0; k < entries.size(); ++k) {
                    // ISO 9660 and Joliet file identifiers end in the version suffix ";1"; folder
                    // identifiers have none.
                    AppendId(kIsoName, (*names)[k] + (entries[k].directory ? "" : ";1"));
                }
            }
            if (joliet_) {
                auto names = ImageNames::JolietNames(entries);
                if (!names.ok()) return names.code();
                for (size_t k = 0; k < entries.size(); ++k) {
                    // Joliet identifiers are kept as UCS-2 bytes, two per character, so their
                    // lengths count bytes.
                    AppendId(kJolietName, IsoWriter::Ucs2((*names)[k] + (entries[k].directory ? u"" : u";1")));
                }
            }
            if (udf_) {
                auto names = ImageNames::UdfNames(entries);
                if (!names.ok()) return names.code();
                for (size_t k = 0; k < entries.size(); ++k) {
                    // UDF identifiers are kept in compressed form, whose length UdfDirSize uses.
                    const std::vector<uint8_t> id = ImageNames::UdfCompressed((*names)[k]);
                    AppendId(kUdfName, std::string(id.begin(), id.end()));
                }
            }
        }
        // Each volume lists a folder's children in its own order.
        for (int v = 0; v < 2; ++v) {
            if (!HasVolume(v)) continue;
            // Starts as the identity, and each folder's slice is sorted in place, so
            // isoOrder_[v][k] is the node listed at position k; the slices stay where Flatten put
            // the children, only the nodes within each move.
            std::vector<uint32_t>& order = isoOrder_[v];
            order.resize(nodes_.size());
            for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
            for (const Folder& dir : folders_) {
                auto first = order.begin() + dir.firstChild;
                auto last = first + dir.childCount;
                if (v == kIsoPrimary) {
                    // The primary volume uses IsoWriter's identifier order; Joliet compares the
                    // identifiers' bytes in order.
                    std::sort(first, last, [&](uint32_t a, uint32_t b) {
                        return IsoWriter::IdentifierLess(Id(kIsoName, a), Id(kIsoName, b));
                    });
                } else {
                    std::sort(first, last, [&](uint32_t a, uint32_t b) { return Id(kJolietName, a) < Id(kJolietName, b); });
                }
            }
        }
        return kOk;
    }

    // Must be called once per node in node order; any other order would give nodes each other's
    // identifiers.
    void AppendId(int kind, const std::string& id) {
        ids_[kind] += id;
        idStart_[kind].push_back(uint32_t(ids_[kind].size()));
    }

    // Folders level by level, each level in the order of its parents and then of the
    // volume's sorting, as the path table lists them.
    size_t DirOrder(int v) {
        // Breadth-first from the root folder; a folder's number is its 1-based place in this
        // order. With root holding A and B, and A holding C, the numbers are root 1, A 2, B 3, C
        // 4, and the root's parent number, read through its own Folder, is 1.
        std::vector<uint32_t>& order = dirOrder_[v];
        order.clear();
        std::deque<uint32_t> queue{0};
        while (!queue.empty()) {
            const uint32_t f = queue.front();
            queue.pop_front();
            folders_[f].isoDirNumber[v] = uint16_t(order.size() + 1);
            order.push_back(f);
            const Folder& dir = folders_[f];
            for (uint32_t k = dir.firstChild; k < dir.firstChild + dir.childCount; ++k) {
                const Node& child = nodes_[isoOrder_[v][k]];
                // Subfolders are queued in the volume's own order, so the numbers can differ
                // between ISO 9660 and Joliet when their sorts differ.
                if (child.directory) queue.push_back(child.ref);
            }
        }
        return order.size();
    }

    // Valid only for folder nodes; for a file, ref indexes the layout's sources instead.
    const Folder& FolderOf(const Node& n) const { return folders_[n.ref]; }

    // The records of one folder in the volume, padded to whole blocks, into out.
    void IsoDirectory(uint32_t f, int v, std::vector<uint8_t>& out) const {
        out.clear();
        const Folder& self = folders_[f];
        const Node& node = nodes_[self.node];
        const Folder& parent = FolderOf(nodes_[node.parent]);
        const int64_t parentTime = nodes_[node.parent].modificationTime;
        // The folder's own record comes first, with identifier byte 0, then its parent's with byte
        // 1, then the children in the volume's order. During Allocate the blocks read here are not
        // all assigned yet and only the length of out is used; Emit renders the folder again with
        // the final values.
        IsoWriter::AppendRecord(out, self.isoDirBlock[v], self.isoDirSize[v], node.modificationTime,
                                IsoWriter::kFlagDirectory, std::string_view("\0", 1));
        IsoWriter::AppendRecord(out, parent.isoDirBlock[v], parent.isoDirSize[v], parentTime,
                                IsoWriter::kFlagDirectory, std::string_view("\1", 1));
        for (uint32_t k = self.firstChild; k < self.firstChild + self.childCount; ++k) {
            const uint32_t c = isoOrder_[v][k];
            const Node& child = nodes_[c];
            if (child.directory) {
                const Folder& sub = FolderOf(child);
                IsoWriter::AppendRecord(out, sub.isoDirBlock[v], sub.isoDirSize[v], child.modificationTime,
                                        IsoWriter::kFlagDirectory, Id(v, c));
            } else {
                // The data block comes from place in Allocate; an empty file's is 0.
                IsoWriter::AppendFileRecords(out, child.dataBlock, child.size, child.modificationTime, Id(v, c));
            }
        }
        IsoWriter::PadToBlock(out);
    }

    // One record per folder in dirOrder_ order; bigEndian selects the M table instead of the L
    // table. The root's identifier is a single zero byte and its parent number is its own.
    void PathTable(int v, bool bigEndian, std::vector<uint8_t>& out) const {
        out.clear();
        for (uint32_t f : dirOrder_[v]) {
            const Folder& dir = folders_[f];
            const Node& node = nodes_[dir.node];
            const std::string_view id = f == 0 ? std::string_view("\0", 1) : Id(v, dir.node);
            IsoWriter::AppendPathRecord(out, id, dir.isoDirBlock[v], FolderOf(nodes_[node.parent]).isoDirNumber[v],
                                        bigEndian);
        }
    }

    // Bytes of a folder's UDF identifier stream: the parent entry with an empty name, then one
    // entry per child sized by its compressed name.
    uint32_t UdfDirSize(const Folder& dir) const {
        size_t size = UdfWriter::IdentifierSize(0);
        for (uint32_t c = dir.firstChild; c < dir.firstChild + dir.childCount; ++c) {
            size += UdfWriter::IdentifierSize(Id(kUdfName, c).size());
        }
        return uint32_t(size);
    }

    // File entries take one block each, in node order, from entryStart_; the result is relative to
    // the partition start.
    uint32_t UdfEntryBlock(uint32_t node) const { return entryStart_ - partitionStart_ + node; }

    void Allocate() {
        // Blocks are handed out in one forward sweep, so the order below is the order on the
        // medium.
        uint64_t next = kFirstDescriptor;
        if (iso_) pvdBlock_ = uint32_t(next++);
        if (joliet_) svdBlock_ = uint32_t(next++);
        if (iso_) terminatorBlock_ = uint32_t(next++);
        // The recognition sequence follows the ISO descriptors; everything after it starts past
        // kAnchorBlock, and the blocks up to the anchor are left for the UDF descriptors that Emit
        // writes at their fixed blocks.
        if (udf_) {
            vrsBlock_ = uint32_t(next);
            next = UdfWriter::kAnchorBlock + 1;
        }
        std::vector<uint8_t> scratch;
        for (int v = 0; v < 2; ++v) {
            if (!HasVolume(v)) continue;
            // The path table size comes from a trial rendering; the L and M copies each take their
            // own rounded-up run of blocks.
            PathTable(v, false, scratch);
            pathTableSize_[v] = uint32_t(scratch.size());
            lPath_[v] = uint32_t(next);
            next += Blocks(pathTableSize_[v]);
            mPath_[v] = uint32_t(next);
            next += Blocks(pathTableSize_[v]);
        }
        for (int v = 0; v < 2; ++v) {
            if (!HasVolume(v)) continue;
            // Directory extents follow in path-table order; metadataBytes_ sums what Emit will
            // copy, so the layout can reserve once.
            for (uint32_t f : dirOrder_[v]) {
                IsoDirectory(f, v, scratch);
                Folder& dir = folders_[f];
                dir.isoDirSize[v] = uint32_t(scratch.size());
                dir.isoDirBlock[v] = uint32_t(next);
                next += Blocks(dir.isoDirSize[v]);
                metadataBytes_ += scratch.size();
            }
            metadataBytes_ += 2 * size_t(pathTableSize_[v]);
        }
        if (udf_) {
            // The partition begins with the file set descriptor and its terminator, then one
            // file-entry block per node, so the root's entry is partition block 2, then each
            // folder's identifier stream in folder order.
            partitionStart_ = uint32_t(next);
            next += 2;  // file set descriptor and its terminator
            entryStart_ = uint32_t(next);
            next += nodes_.size();
            for (Folder& dir : folders_) {
                dir.udfDirSize = UdfDirSize(dir);
                dir.udfDirBlock = uint32_t(next - partitionStart_);
                next += Blocks(dir.udfDirSize);
                metadataBytes_ += dir.udfDirSize;
            }
        }
        // File data: the DVD-Video files first, together and by name, then the rest in
        // tree order.
        auto place = [&next](Node& n) {
            // An empty file has no data; its record points at the start of the volume, which
            // is always inside it.
            n.dataBlock = n.size == 0 ? 0 : uint32_t(next);
            // An empty file moves next by nothing, since Blocks(0) is 0.
            next += Blocks(n.size);
        };
        const Folder& root = folders_[0];
        std::vector<uint32_t> videoFolders;
        // Only folders directly under the root can match, with the name compared
        // case-insensitively. A matched folder's files are placed in child order, which is
        // Flatten's name order; its subfolders are left to the general pass.
        for (uint32_t c = root.firstChild; c < root.firstChild + root.childCount; ++c) {
            if (!nodes_[c].directory || !EqualsNoCase(nodes_[c].name, "VIDEO_TS")) continue;
            videoFolders.push_back(nodes_[c].ref);
            const Folder& video = folders_[nodes_[c].ref];
            for (uint32_t k = video.firstChild; k < video.firstChild + video.childCount; ++k) {
                if (!nodes_[k].directory) place(nodes_[k]);
            }
        }
        for (uint32_t f = 0; f < folders_.size(); ++f) {
            // Folders placed above are skipped; the rest are taken in preorder, each folder's
            // files in child order.
            if (std::find(videoFolders.begin(), videoFolders.end(), f) != videoFolders.end()) continue;
            const Folder& dir = folders_[f];
            for (uint32_t k = dir.firstChild; k < dir.firstChild + dir.childCount; ++k) {
                if (!nodes_[k].directory) place(nodes_[k]);
            }
        }
        if (udf_) {
            // The partition runs from its start to the end of the file data, so a file's UDF
            // address is its absolute block minus partitionStart_; the closing anchor takes the
            // block after.
            partitionLength_ = uint32_t(next - partitionStart_);
            lastAnchor_ = uint32_t(next);
            next += 1;
        }
        total_ = next;
    }

    Result<std::shared_ptr<ImageLayout>> Emit() {
        ImageLayout& layout = *layout_;
        // kDescriptorBytes covers the descriptors that metadataBytes_ does not count.
        layout.ReserveMetadata(metadataBytes_ + kDescriptorBytes);
        const uint32_t total = uint32_t(total_);
        std::vector<uint8_t> scratch;
        for (int v = 0; v < 2; ++v) {
            if (!HasVolume(v)) continue;
            IsoWriter::VolumeInfo info;
            if (v == kIsoPrimary) {
                info.volumeId = ImageNames::IsoVolumeId(volumeName_);
            } else {
                std::u16string name = ImageNames::ToUtf16(ImageNames::DecodeUtf8(volumeName_));
                // Sixteen UCS-2 characters fill the 32-byte volume identifier.
                if (name.size() > 16) name.resize(16);
                info.volumeId = IsoWriter::Ucs2(name);
            }
            info.totalBlocks = total;
            info.pathTableSize = pathTableSize_[v];
            info.lPathTable = lPath_[v];
            info.mPathTable = mPath_[v];
            info.creationTime = now_;
            info.rootBlock = folders_[0].isoDirBlock[v];
            info.rootSize = folders_[0].isoDirSize[v];
            info.rootModificationTime = nodes_[0].modificationTime;
            layout.AddMetadata(v == kIsoPrimary ? pvdBlock_ : svdBlock_, IsoWriter::VolumeDescriptor(v, info));
            PathTable(v, false, scratch);
            layout.AddMetadata(lPath_[v], scratch);
            PathTable(v, true, scratch);
            layout.AddMetadata(mPath_[v], scratch);
            for (uint32_t f : dirOrder_[v]) {
                // Rendered a second time, now with every block from Allocate in place.
                IsoDirectory(f, v, scratch);
                layout.AddMetadata(folders_[f].isoDirBlock[v], scratch);
            }
        }
        if (iso_) layout.AddMetadata(terminatorBlock_, IsoWriter::Terminator());
        if (udf_) EmitUdf(layout);
        uint64_t files = 0;
        // Counts only files with data, matching AddFile, which drops empty ones.
        for (const Node& n : nodes_) files += !n.directory && n.size > 0 ? 1 : 0;
        layout.ReserveFiles(files);
        for (const Node& n : nodes_) {
            if (n.directory) continue;
            ImageLayout::FileData data;
            data.size = n.size;
            data.firstBlock = n.dataBlock;
            data.source = n.ref;
            data.names = n.names;
            // The name is kept as an offset into the layout's name store, which holds only while
            // node.name points into that same string; the length is kept in 16 bits.
            data.nameOffset = uint32_t(n.name.data() - layout.NameStore(n.names).data());
            data.nameLength = uint16_t(n.name.size());
            layout.AddFile(data);
        }
        // Finish sorts the files by block and fills the gaps; the returned layout owns the sources
        // and name stores it was given.
        layout.Finish(total);
        return layout_;
    }

    void EmitUdf(ImageLayout& layout) {
        UdfWriter::VolumeInfo info;
        info.volumeId = ImageNames::UdfCompressed(ImageNames::ToUtf16(ImageNames::DecodeUtf8(volumeName_)));
        info.recordingTime = now_;
        info.partitionStart = partitionStart_;
        info.partitionLength = partitionLength_;
        info.rootEntryBlock = UdfEntryBlock(0);
        std::vector<uint8_t> fids;
        for (const Folder& dir : folders_) {
            fids.clear();
            const Node& self = nodes_[dir.node];
            // Each stream begins with the parent entry, which for the root names the root's own
            // file entry; children follow in node order, not in a sorted order.
            UdfWriter::AppendIdentifier(fids, dir.udfDirBlock, true, true, {}, UdfEntryBlock(self.parent));
            for (uint32_t c = dir.firstChild; c < dir.firstChild + dir.childCount; ++c) {
                UdfWriter::AppendIdentifier(fids, dir.udfDirBlock, nodes_[c].directory, false, Id(kUdfName, c),
                                            UdfEntryBlock(c));
            }
            // Written at the absolute block, since udfDirBlock is relative to the partition.
            layout.AddMetadata(partitionStart_ + dir.udfDirBlock, fids);
        }
        std::vector<UdfEntry> entries;
        entries.reserve(nodes_.size());
        for (const Node& n : nodes_) {
            UdfEntry e;
            e.directory = n.directory;
            e.modificationTime = n.modificationTime;
            if (n.directory) {
                ++info.directories;
                const Folder& dir = FolderOf(n);
                e.informationLength = dir.udfDirSize;
                e.firstBlock = dir.udfDirBlock;
                // A folder's link count is 1 plus the number of its subfolders.
                uint16_t links = 1;
                for (uint32_t c = dir.firstChild; c < dir.firstChild + dir.childCount; ++c) {
                    links = uint16_t(links + (nodes_[c].directory ? 1 : 0));
                }
                e.linkCount = links;
            } else {
                ++info.files;
                e.informationLength = n.size;
                // Relative to the partition, matching the partition start set in Allocate.
                e.firstBlock = n.dataBlock - partitionStart_;
            }
            entries.push_back(e);
        }
        // Each entry's unique id is UniqueId of its node index, as ReadUdfEntries renders it; the
        // next free id follows the last node.
        info.nextUniqueId = UdfWriter::UniqueId(nodes_.size());
        layout.AddMetadata(vrsBlock_, UdfWriter::VolumeRecognition());
        layout.AddMetadata(UdfWriter::kMainSequence, UdfWriter::DescriptorSequence(info, UdfWriter::kMainSequence));
        layout.AddMetadata(UdfWriter::kReserveSequence, UdfWriter::DescriptorSequence(info, UdfWriter::kReserveSequence));
        layout.AddMetadata(UdfWriter::kIntegrityBlock, UdfWriter::Integrity(info));
        layout.AddMetadata(UdfWriter::kAnchorBlock, UdfWriter::Anchor(UdfWriter::kAnchorBlock));
        layout.AddMetadata(partitionStart_, UdfWriter::FileSet(info));
        layout.AddMetadata(lastAnchor_, UdfWriter::Anchor(lastAnchor_));
        // File entries are kept as data and rendered block by block when read, not stored as
        // metadata bytes.
        layout.SetUdfEntries(entryStart_, partitionStart_, std::move(entries));
    }

    bool iso_, joliet_, udf_;
    std::string volumeName_;
    int64_t now_;
    std::shared_ptr<ImageLayout> layout_;
    std::vector<Node> nodes_;
    std::vector<Folder> folders_;
    // Identifiers of all nodes, one after another, and where each node's begins.
    std::string ids_[kNameKinds];
    std::vector<uint32_t> idStart_[kNameKinds];
    // Per volume: the children of every folder in the volume's order, at the folder's place.
    std::vector<uint32_t> isoOrder_[2];
    std::vector<uint32_t> dirOrder_[2];
    // Sum of the directory extents, identifier streams and both path-table copies, used by Emit to
    // reserve.
    size_t metadataBytes_ = 0;
    uint32_t pathTableSize_[2] = {0, 0}, lPath_[2] = {0, 0}, mPath_[2] = {0, 0};
    // Absolute blocks of the ISO descriptors and the UDF recognition sequence; each stays 0 when
    // its file system is not chosen.
    uint32_t pvdBlock_ = 0, svdBlock_ = 0, terminatorBlock_ = 0, vrsBlock_ = 0;
    uint32_t partitionStart_ = 0, partitionLength_ = 0, entryStart_ = 0, lastAnchor_ = 0;
    // Kept in 64 bits so Run can see a total past the 32-bit limit before Emit narrows it.
    uint64_t total_ = 0;
};

}  // namespace

// Each call uses a fresh Builder, so no state passes between builds; now stands in for every
// missing folder time and serves as the creation and recording time.
Result<std::shared_ptr<ImageLayout>> ImageBuilder::Build(const DirectoryItem& root, FsiFileSystems fileSystems,
                                                         const std::string& volumeName, int64_t now) {
    return Builder(fileSystems, volumeName, now).Run(root);
}

}  // namespace orvalis::fsimage
