/*
 * Builds the in-memory tree of an image: each folder keeps its files as small entries sorted by
 * name, their names in one shared byte store, their data sources in a list, and its subfolders in
 * a map. Every addition first checks the name, then asks the owning FileSystemImage through Grow
 * whether the new counts still fit, and only then changes the folder, so a refused addition
 * changes nothing. AddTree scans a disk folder into a detached holder with no image, prices it as
 * what it adds minus what it replaces, and only then merges it in, with incoming items winning
 * name clashes.
 */
#include "platform/fsimage/DirectoryItem.h"

#include <sys/stat.h>

#include <algorithm>
#include <utility>

#include "platform/fsimage/FileSystemImage.h"
#include "platform/fsimage/FsiResults.h"
#include "platform/fsimage/TreeScanner.h"

namespace orvalis::fsimage {

namespace {

// The longest name a folder on this platform can hold, in bytes.
constexpr size_t kMaxNameBytes = 255;

// Rounds up: zero bytes cost no block, and one byte past a whole block costs one more.
uint64_t BlocksOf(uint64_t bytes) { return (bytes + kBlockSize - 1) / kBlockSize; }

ItemCounts FileCost(const FileEntry& file) {
    ItemCounts c;
    c.files = 1;
    c.dataBlocks = BlocksOf(file.size);
    c.nameBytes = file.nameLength;
    return c;
}

// A folder costs its contents, itself and its name.
ItemCounts DirCost(const std::string& name, const DirectoryItem& dir) {
    ItemCounts c = dir.Count();
    c.directories += 1;
    c.nameBytes += name.size();
    return c;
}

const FileEntry* FileNamed(const DirectoryItem& dir, std::string_view name) {
    const FileEntry* first = dir.Files().data();
    const FileEntry* last = first + dir.Files().size();
    // Binary search over the name-ordered files; a hit needs an equal name, not just the insertion
    // point.
    const FileEntry* at = std::lower_bound(first, last, name, [&dir](const FileEntry& f, std::string_view n) {
        return dir.NameOf(f) < n;
    });
    return at != last && dir.NameOf(*at) == name ? at : nullptr;
}

// What of `existing` the merge of `incoming` replaces, counted as the incoming side counts.
ItemCounts Replaced(const DirectoryItem& existing, const DirectoryItem& incoming) {
    ItemCounts removed;
    for (const FileEntry& file : incoming.Files()) {
        const std::string name(incoming.NameOf(file));
        if (const FileEntry* f = FileNamed(existing, name)) {
            removed += FileCost(*f);
        } else if (auto d = existing.Directories().find(name); d != existing.Directories().end()) {
            removed += DirCost(name, *d->second);
        }
    }
    for (const auto& [name, dir] : incoming.Directories()) {
        if (const FileEntry* f = FileNamed(existing, name)) {
            removed += FileCost(*f);
        } else if (auto d = existing.Directories().find(name); d != existing.Directories().end()) {
            // Two folders of one name merge: the existing one's own entry and name come off, since
            // the incoming side counts them again, and their contents are compared one level down.
            ItemCounts same;
            same.directories = 1;
            same.nameBytes = name.size();
            removed += same;
            removed += Replaced(*d->second, *dir);
        }
    }
    return removed;
}

}  // namespace

ItemCounts& ItemCounts::operator+=(const ItemCounts& o) {
    files += o.files;
    directories += o.directories;
    dataBlocks += o.dataBlocks;
    nameBytes += o.nameBytes;
    return *this;
}

ItemCounts& ItemCounts::operator-=(const ItemCounts& o) {
    files -= o.files;
    directories -= o.directories;
    dataBlocks -= o.dataBlocks;
    nameBytes -= o.nameBytes;
    return *this;
}

DirectoryItem::DirectoryItem(std::string name, int64_t modificationTime, FileSystemImage* image)
    : name_(std::move(name)), mtime_(modificationTime), image_(image), names_(std::make_shared<std::string>()) {}

ItemCounts DirectoryItem::Count() const {
    ItemCounts c;
    for (const FileEntry& file : files_) c += FileCost(file);
    for (const auto& [name, dir] : dirs_) c += DirCost(name, *dir);
    return c;
}

std::vector<FileEntry>::const_iterator DirectoryItem::FindFile(std::string_view name) const {
    return std::lower_bound(files_.begin(), files_.end(), name,
                            [this](const FileEntry& f, std::string_view n) { return NameOf(f) < n; });
}

bool DirectoryItem::HasFile(std::string_view name) const {
    auto it = FindFile(name);
    return it != files_.end() && NameOf(*it) == name;
}

ResultCode DirectoryItem::CheckNewName(const std::string& name) const {
    if (name.empty() || name == "." || name == ".." || name.size() > kMaxNameBytes ||
        name.find('/') != std::string::npos || name.find('\0') != std::string::npos) {
        return kFsiInvalidPath;
    }
    // A name must be unique across files and folders together.
    if (HasFile(name) || dirs_.count(name)) return kFsiDupName;
    return kOk;
}

ResultCode DirectoryItem::Grow(const ItemCounts& added, const ItemCounts& removed) {
    // A folder without an image, such as the holder AddTree fills, has no limit.
    if (!image_) return kOk;
    ItemCounts next = image_->counts_;
    next += added;
    next -= removed;
    // The counts change only when the new total fits, so a refused call leaves them as they were.
    if (!image_->Fits(next)) return kFsiImageSizeLimit;
    image_->counts_ = next;
    return kOk;
}

std::string& DirectoryItem::WritableNames() {
    // A store still shared with a result image is copied; the result keeps the old one.
    if (names_.use_count() > 1) names_ = std::make_shared<std::string>(*names_);
    return *names_;
}

uint32_t DirectoryItem::SourceIndex(FileSource source) {
    // Files found together in one folder share its entry.
    if (source.folder && !sources_.empty() && sources_.back().folder == source.folder) {
        return uint32_t(sources_.size() - 1);
    }
    sources_.push_back(std::move(source));
    return uint32_t(sources_.size() - 1);
}

ResultCode DirectoryItem::Insert(const std::string& name, FileSource source, uint64_t size,
                                 int64_t modificationTime) {
    if (ResultCode rc = CheckNewName(name); rc != kOk) return rc;
    FileEntry file;
    // The 255-byte name cap keeps the length within uint16_t.
    file.nameLength = uint16_t(name.size());
    file.size = size;
    file.modificationTime = modificationTime;
    // The size check comes before any change, so a refused file leaves the folder untouched.
    if (ResultCode rc = Grow(FileCost(file), {}); rc != kOk) return rc;
    // Where it goes is looked up before the store changes: NameOf reads the current store.
    const size_t at = size_t(FindFile(name) - files_.begin());
    std::string& names = WritableNames();
    // Names are appended at the store's end; only files_ is kept in name order.
    file.nameOffset = uint32_t(names.size());
    names += name;
    file.source = SourceIndex(std::move(source));
    files_.insert(files_.begin() + ptrdiff_t(at), file);
    return kOk;
}

ResultCode DirectoryItem::AddFile(const std::string& name, std::shared_ptr<InputStream> stream) {
    if (!stream) return kPointerInvalid;
    const uint64_t size = stream->Size();
    const int64_t mtime = stream->ModificationTime();
    return Insert(name, FileSource{std::move(stream), nullptr}, size, mtime);
}

ResultCode DirectoryItem::AddFolderFile(const std::string& name, const std::shared_ptr<const std::string>& folder,
                                        uint64_t size, int64_t modificationTime) {
    if (!folder) return kPointerInvalid;
    return Insert(name, FileSource{nullptr, folder}, size, modificationTime);
}

ResultCode DirectoryItem::AddDirectory(const std::string& name) {
    if (ResultCode rc = CheckNewName(name); rc != kOk) return rc;
    // A new folder takes its parent's time and image.
    auto dir = std::make_unique<DirectoryItem>(name, mtime_, image_);
    if (ResultCode rc = Grow(DirCost(name, *dir), {}); rc != kOk) return rc;
    dirs_.emplace(name, std::move(dir));
    return kOk;
}

DirectoryItem* DirectoryItem::FindDirectory(const std::string& name) {
    auto it = dirs_.find(name);
    return it == dirs_.end() ? nullptr : it->second.get();
}

ResultCode DirectoryItem::NoteFailure(ResultCode code, const std::string& path) {
    if (image_) image_->failedPath_ = path;
    return code;
}

ResultCode DirectoryItem::AddTree(const std::string& sourceFolder, BaseFolder base) {
    std::string folder = sourceFolder;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0) return NoteFailure(kPathNotFound, folder);

    // The walk fills a detached tree, so a failure half way leaves the image untouched.
    DirectoryItem holder("", 0, nullptr);
    DirectoryItem* target = &holder;
    // For a path with no slash, find_last_of gives npos and npos + 1 is 0, so the whole string is
    // the name; for "/" the name is empty and no base folder is added.
    std::string baseName = folder.substr(folder.find_last_of('/') + 1);
    if (base == BaseFolder::Included && !baseName.empty()) {
        if (ResultCode rc = holder.AddDirectory(baseName); rc != kOk) return rc;
        target = holder.FindDirectory(baseName);
        target->mtime_ = static_cast<int64_t>(st.st_mtime);
    }
    std::string failed;
    if (ResultCode rc = TreeScanner::Scan(folder, *target, &failed); rc != kOk) return NoteFailure(rc, failed);

    // What is added is priced against what it replaces before anything is merged.
    if (ResultCode rc = Grow(holder.Count(), Replaced(*this, holder)); rc != kOk) return rc;
    Merge(holder);
    return kOk;
}

void DirectoryItem::Merge(DirectoryItem& other) {
    for (const auto& [name, dir] : other.dirs_) {
        // My files that clash with incoming folders go first.
        if (auto it = FindFile(name); it != files_.end() && NameOf(*it) == name) files_.erase(it);
    }
    if (!other.files_.empty()) {
        // Both lists are in name order: one pass makes the merged list, and a file coming in
        // replaces a file or folder of the same name.
        std::string& names = WritableNames();
        // Incoming source numbers are shifted past mine: with 3 sources here, an incoming file's
        // source 0 becomes 3.
        const uint32_t sourceBase = uint32_t(sources_.size());
        sources_.insert(sources_.end(), other.sources_.begin(), other.sources_.end());
        std::vector<FileEntry> merged;
        merged.reserve(files_.size() + other.files_.size());
        auto mine = files_.begin();
        for (const FileEntry& theirs : other.files_) {
            const std::string_view name = other.NameOf(theirs);
            while (mine != files_.end() && NameOf(*mine) < name) merged.push_back(*mine++);
            // With mine [a, c] and theirs [b, c], the result is a, b, c, where b and c come from
            // theirs and my c is skipped.
            if (mine != files_.end() && NameOf(*mine) == name) ++mine;
            // A folder of mine with the name of an incoming file is dropped.
            dirs_.erase(std::string(name));
            FileEntry file = theirs;
            // The incoming name is copied into my store, because the new offset must point into
            // it.
            file.nameOffset = uint32_t(names.size());
            names += name;
            file.source = sourceBase + theirs.source;
            merged.push_back(file);
        }
        merged.insert(merged.end(), mine, files_.end());
        files_ = std::move(merged);
    }
    for (auto& [name, dir] : other.dirs_) {
        auto it = dirs_.find(name);
        if (it == dirs_.end()) {
            // Folders further down still point at no image; give them this one.
            struct Adopt {
                static void Run(DirectoryItem& d, FileSystemImage* image) {
                    d.image_ = image;
                    for (auto& [n, sub] : d.dirs_) Run(*sub, image);
                }
            };
            Adopt::Run(*dir, image_);
            dirs_.emplace(name, std::move(dir));
        } else {
            // Clashing folders merge in place, and the incoming time wins.
            it->second->mtime_ = dir->mtime_;
            it->second->Merge(*dir);
        }
    }
    // other ends up empty, including the moved-from folder pointers left in its map.
    other.files_.clear();
    other.sources_.clear();
    other.dirs_.clear();
}

}  // namespace orvalis::fsimage
