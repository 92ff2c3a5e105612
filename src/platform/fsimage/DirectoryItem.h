#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Result.h"
#include "platform/fsimage/FsiTypes.h"
#include "platform/fsimage/InputStream.h"

namespace orvalis::fsimage {

class FileSystemImage;

// One file of a folder. An image may hold millions of them, so an entry is small: its name
// lies in the folder's name store and its source in the folder's list of sources.
struct FileEntry {
    uint32_t nameOffset = 0;
    uint16_t nameLength = 0;
    uint32_t source = 0;
    uint64_t size = 0;
    int64_t modificationTime = 0;
};

// What a subtree costs the image, for the size limit.
struct ItemCounts {
    uint64_t files = 0;
    uint64_t directories = 0;
    uint64_t dataBlocks = 0;
    uint64_t nameBytes = 0;

    ItemCounts& operator+=(const ItemCounts& other);
    ItemCounts& operator-=(const ItemCounts& other);
};

// A folder of the image. Names are the names the user gave, unique within a folder; the
// names each file system records are made from them when the result image is created.
class DirectoryItem {
public:
    // The bytes of a folder's file names, one after another. A result image made from the
    // tree shares it; a change after that works on a copy, so the result never sees it.
    using NameStore = std::shared_ptr<std::string>;

    DirectoryItem(std::string name, int64_t modificationTime, FileSystemImage* image);
    DirectoryItem(const DirectoryItem&) = delete;
    DirectoryItem& operator=(const DirectoryItem&) = delete;

    const std::string& Name() const { return name_; }
    int64_t ModificationTime() const { return mtime_; }
    void SetModificationTime(int64_t seconds) { mtime_ = seconds; }

    // Adds a file under the given name. Fails with kPointerInvalid without a stream,
    // kFsiInvalidPath for a name that cannot be one, kFsiDupName when the folder already holds
    // the name, kFsiImageSizeLimit when the image would outgrow the free media blocks.
    ResultCode AddFile(const std::string& name, std::shared_ptr<InputStream> stream);
    // Adds a file of a folder on disk under its own name, as found there (size and time), to
    // be read from that folder when the image is streamed. Fails as AddFile does.
    ResultCode AddFolderFile(const std::string& name, const std::shared_ptr<const std::string>& folder,
                             uint64_t size, int64_t modificationTime);
    // Adds an empty folder.
    ResultCode AddDirectory(const std::string& name);
    // Adds what a folder on disk holds, all the way down, with the folder itself or not. What
    // is already in the image under the same names gives way to what is on disk. On failure
    // the image stays as it was.
    ResultCode AddTree(const std::string& sourceFolder, BaseFolder base);

    DirectoryItem* FindDirectory(const std::string& name);
    const std::map<std::string, std::unique_ptr<DirectoryItem>>& Directories() const { return dirs_; }
    // The files in the order of their names.
    const std::vector<FileEntry>& Files() const { return files_; }
    bool HasFile(std::string_view name) const;
    std::string_view NameOf(const FileEntry& file) const {
        return std::string_view(names_->data() + file.nameOffset, file.nameLength);
    }
    const FileSource& SourceOf(const FileEntry& file) const { return sources_[file.source]; }
    // What the files' source numbers refer to.
    const std::vector<FileSource>& Sources() const { return sources_; }
    const NameStore& Names() const { return names_; }
    ItemCounts Count() const;

private:
    // Tells the image which file or folder could not be read.
    ResultCode NoteFailure(ResultCode code, const std::string& path);
    ResultCode CheckNewName(const std::string& name) const;
    ResultCode Insert(const std::string& name, FileSource source, uint64_t size, int64_t modificationTime);
    // Where a file of that name is or would go in files_.
    std::vector<FileEntry>::const_iterator FindFile(std::string_view name) const;
    // The name store, made private to this folder before it is written to.
    std::string& WritableNames();
    uint32_t SourceIndex(FileSource source);
    // Moves the contents of other into this folder, replacing clashing items.
    void Merge(DirectoryItem& other);
    ResultCode Grow(const ItemCounts& added, const ItemCounts& removed);

    std::string name_;
    int64_t mtime_ = 0;
    FileSystemImage* image_ = nullptr;
    std::map<std::string, std::unique_ptr<DirectoryItem>> dirs_;
    std::vector<FileEntry> files_;
    NameStore names_;
    std::vector<FileSource> sources_;
};

}  // namespace orvalis::fsimage
