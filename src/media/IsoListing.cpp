#include "media/IsoListing.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "media/FolderEntries.h"
#include "media/ToolLocations.h"
#include "media/ToolRunner.h"
#include "platform/FileSystem.h"
#include "platform/Paths.h"
#include "platform/UniqueFd.h"
#include "platform/process/CommandLine.h"

namespace orvalis::media {
namespace {

constexpr size_t kMaxLine = 2047;
constexpr size_t kAttributeColumn = 20;
constexpr size_t kSizeColumn = 26;
constexpr size_t kPackedColumn = 39;
constexpr size_t kNameColumn = 53;
// How much of the listing file is read at a time.
constexpr size_t kListingBlock = 1 << 20;

// A number column: the digits after leading blanks, read no further than the column's end,
// so that a folder without sizes does not take digits from its name.
int64_t NumberColumn(std::string_view line, size_t start, size_t end) {
    if (start >= line.size()) return 0;
    std::string_view field = line.substr(start, end - start);
    size_t i = 0;
    while (i < field.size() && field[i] == ' ') ++i;
    int64_t value = 0;
    for (; i < field.size() && field[i] >= '0' && field[i] <= '9'; ++i) {
        if (value < INT64_MAX / 10 - 10) value = value * 10 + (field[i] - '0');
    }
    return value;
}

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char a = text[i], b = prefix[i];
        if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
        if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
        if (a != b) return false;
    }
    return true;
}

// At most `limit` bytes, not cutting a UTF-8 sequence in two.
std::string CutToBytes(std::string_view text, size_t limit) {
    if (text.size() <= limit) return std::string(text);
    size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return std::string(text.substr(0, end));
}

}  // namespace

std::string ListingFilePath() {
    const std::string cache = platform::AppCacheFolder();
    return cache.empty() ? std::string() : platform::JoinPath(cache, "extractiso.tmp");
}

std::string ListCommandLine(const std::string& tool, const std::string& imagePath) {
    return platform::QuoteArgument(tool) + " l " + platform::QuoteArgument(imagePath);
}

std::string ExtractCommandLine(const std::string& tool, const std::string& imagePath,
                               const std::string& outputFolder) {
    return platform::QuoteArgument(tool) + " x -aou " + platform::QuoteArgument(imagePath) + " -o" +
           platform::QuoteArgument(outputFolder);
}

int ListIsoToFile(ArchiveToolState& state, const std::string& imagePath) {
    bool fileOpened = false;
    ToolRunSpec spec;
    spec.commandLine = ListCommandLine(ArchiveToolPath(), imagePath);
    spec.mode = OutputMode::kFileSink;
    spec.archiveState = &state;
    // The listing of a large image is long: read it as the tool writes it, so the tool never
    // waits on a full pipe.
    spec.pace = ReadPace::kAsItComes;
    spec.openFileSink = [&fileOpened]() -> int {
        const std::string cache = platform::AppCacheFolder();
        if (cache.empty()) return -1;
        if (!platform::IsFolder(cache) && !platform::CreateFolderPath(cache)) return -1;
        const std::string listing = ListingFilePath();
        platform::DeleteFile(listing);
        int fd = open(listing.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        fileOpened = fd >= 0;
        return fd;
    };
    if (!ToolRunner::Run(spec)) return 0;
    return fileOpened ? 1 : 0;
}

namespace {

// Takes the lines of a listing one by one and keeps the entries of one folder.
class ListingReader {
public:
    ListingReader(std::string_view folder, std::vector<IsoEntry>& entries)
        : folder_(folder), root_(folder.size() == 1), entries_(entries) {}

    // One line without its LF. False once the table has ended: no later line counts.
    bool Line(std::string_view whole) {
        if (!whole.empty() && whole.back() == '\r') whole.remove_suffix(1);
        // A longer line is read as far as the line limit; its rest is not a line of its own.
        std::string_view line = whole.substr(0, kMaxLine);
        const bool separator = line.find(kListingSeparator) != std::string_view::npos;
        if (!inTable_) {
            inTable_ = separator;
            return true;
        }
        if (separator) return false;

        std::string_view name = line.size() > kNameColumn ? line.substr(kNameColumn) : std::string_view();
        if (root_) {
            if (name.find(platform::kPathSeparator) != std::string_view::npos) return true;
        } else {
            if (!StartsWithIgnoringCase(name, folder_)) return true;
            name.remove_prefix(folder_.size());
            if (name.find(platform::kPathSeparator) != std::string_view::npos) return true;
        }
        IsoEntry entry;
        entry.IsFolder = line.size() > kAttributeColumn && line[kAttributeColumn] == 'D' ? 1 : 0;
        entry.Size = NumberColumn(line, kSizeColumn, kPackedColumn);
        entry.PackedSize = NumberColumn(line, kPackedColumn, kNameColumn);
        entry.DateTime = std::string(line.substr(0, IsoEntry::kDateTimeLength));
        entry.Name = CutToBytes(name, IsoEntry::kMaxName);
        entries_.push_back(std::move(entry));
        return true;
    }

private:
    std::string_view folder_;
    bool root_;
    bool inTable_ = false;
    std::vector<IsoEntry>& entries_;
};

}  // namespace

void ParseIsoListingText(std::istream& listing, std::string_view folder,
                         std::vector<IsoEntry>& entries) {
    ListingReader reader(folder, entries);
    std::string whole;
    while (std::getline(listing, whole) && reader.Line(whole)) {
    }
}

bool ParseIsoListing(const std::string& folder, std::vector<IsoEntry>& entries) {
    platform::UniqueFd file(open(ListingFilePath().c_str(), O_RDONLY | O_CLOEXEC));
    if (!file) return false;
    // The listing of a large image runs to many megabytes: it is read in blocks and split into
    // lines where they lie; only a line that crosses two blocks is copied.
    ListingReader reader(folder, entries);
    std::vector<char> block(kListingBlock);
    std::string carried;
    for (;;) {
        const ssize_t n = read(file.get(), block.data(), block.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        std::string_view text(block.data(), static_cast<size_t>(n));
        while (!text.empty()) {
            const size_t end = text.find('\n');
            if (end == std::string_view::npos) {
                carried.append(text);
                break;
            }
            bool more;
            if (carried.empty()) {
                more = reader.Line(text.substr(0, end));
            } else {
                carried.append(text.substr(0, end));
                more = reader.Line(carried);
                carried.clear();
            }
            if (!more) return true;
            text.remove_prefix(end + 1);
        }
    }
    if (!carried.empty()) reader.Line(carried);
    return true;
}

int ListIsoFolder(ArchiveToolState& state, const std::string& folder, const std::string& imagePath,
                  std::vector<IsoEntry>& entries) {
    if (state.Listed == 0 && ListIsoToFile(state, imagePath) == 1) state.Listed = 1;
    // Without a listing of this image the listing file still describes an earlier one,
    // whose folders must not be shown as this image's.
    if (state.Listed == 0) return -1;
    return ParseIsoListing(folder, entries) ? 0 : -1;
}

int ListDiskFolder(const std::string& folder, std::vector<IsoEntry>& entries) {
    auto found = platform::ReadFolder(folder);
    if (!found) return 0;
    const std::string prefix = FolderPrefix(folder);
    for (const platform::FolderEntry& e : *found) {
        const std::string path = prefix + e.name;
        IsoEntry entry;
        entry.IsFolder = e.isFolder ? 1 : 0;
        entry.Name = CutToBytes(e.name, IsoEntry::kMaxName);
        if (!entry.IsFolder) entry.Size = static_cast<int64_t>(platform::FileSize(path).value_or(0));
        entries.push_back(std::move(entry));
    }
    return 1;
}

int ExtractIso(ArchiveToolState& state, const std::string& imagePath, const std::string& outputFolder) {
    ToolRunSpec spec;
    spec.commandLine = ExtractCommandLine(ArchiveToolPath(), imagePath, outputFolder);
    spec.mode = OutputMode::kDiscard;
    spec.archiveState = &state;
    return ToolRunner::Run(spec) ? 1 : 0;
}

}  // namespace orvalis::media
