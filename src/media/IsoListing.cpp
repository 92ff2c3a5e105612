#include "media/IsoListing.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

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
// The archive tool's error lines that a problem quotes, and how long each may be.
constexpr size_t kMaxErrorLines = 3;
constexpr size_t kMaxErrorLine = 200;
// How much of the start and of the end of the tool's output is searched for error lines.
constexpr size_t kErrorScanBytes = 64 * 1024;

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

std::string ListingFilePath(const ArchiveToolState& state) { return state.ListingFile; }

std::string ListCommandLine(const std::string& tool, const std::string& imagePath) {
    return platform::QuoteArgument(tool) + " l " + platform::QuoteArgument(imagePath);
}

std::string ExtractCommandLine(const std::string& tool, const std::string& imagePath,
                               const std::string& outputFolder) {
    return platform::QuoteArgument(tool) + " x -aou " + platform::QuoteArgument(imagePath) + " -o" +
           platform::QuoteArgument(outputFolder);
}

std::string ArchiveToolErrors(std::string_view output) {
    std::vector<std::string> found;
    bool inErrors = false;
    while (!output.empty() && found.size() < kMaxErrorLines) {
        const size_t end = std::min(output.find('\n'), output.size());
        std::string_view line = output.substr(0, end);
        output.remove_prefix(std::min(end + 1, output.size()));
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
        while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
        if (line.empty()) {
            inErrors = false;
            continue;
        }
        if (line == "ERRORS:") {
            inErrors = true;
            continue;
        }
        std::string_view kept;
        if (line.rfind("ERROR:", 0) == 0) {
            // Its explanation may follow on the next lines, up to a blank one.
            kept = line.substr(6);
            while (!kept.empty() && kept.front() == ' ') kept.remove_prefix(1);
            inErrors = true;
        } else if (inErrors && line.find(" = ") == std::string_view::npos) {
            kept = line;  // not one of the "Name = value" facts printed after the errors
        }
        if (kept.empty()) continue;
        std::string text(kept.substr(0, kMaxErrorLine));
        if (std::find(found.begin(), found.end(), text) == found.end()) found.push_back(std::move(text));
    }
    std::string joined;
    for (const std::string& line : found) joined += (joined.empty() ? "" : "; ") + line;
    return joined;
}

namespace {

std::string ProblemOf(const std::string& imagePath, int exitCode, const std::string& toolWords) {
    std::string problem = imagePath + ": not a readable disc image (";
    problem += toolWords.empty() ? "the archive tool ended with code " + std::to_string(exitCode) : toolWords;
    return problem + ")";
}

// The start and the end of a listing: where the archive tool puts its error lines.
std::string HeadAndTailOf(const std::string& path) {
    platform::UniqueFd file(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file) return {};
    struct stat st{};
    if (fstat(file.get(), &st) != 0) return {};
    const size_t size = static_cast<size_t>(st.st_size);
    auto readAt = [&file](size_t offset, size_t count) {
        std::string text(count, '\0');
        const ssize_t n = pread(file.get(), text.data(), count, static_cast<off_t>(offset));
        text.resize(n > 0 ? static_cast<size_t>(n) : 0);
        return text;
    };
    if (size <= 2 * kErrorScanBytes) return readAt(0, size);
    std::string tail = readAt(size - kErrorScanBytes, kErrorScanBytes);
    const size_t line = tail.find('\n');
    return readAt(0, kErrorScanBytes) + "\n" + (line == std::string::npos ? std::string() : tail.substr(line + 1));
}

// Keeps the start and the end of a run's output, where the archive tool puts its error
// lines; the middle names the files it extracted.
class ErrorLineConsumer : public ChunkConsumer {
public:
    bool TakeChunk(const char* chunk, size_t length) override {
        if (head_.size() < kErrorScanBytes) {
            head_.append(chunk, length);
        } else {
            tail_.append(chunk, length);
            if (tail_.size() > 2 * kErrorScanBytes) tail_.erase(0, tail_.size() - kErrorScanBytes);
        }
        return true;
    }
    ResultCode CurrentResult() const override { return kOk; }
    std::string output() const { return head_ + "\n" + tail_.substr(std::min(tail_.find('\n'), tail_.size())); }

private:
    std::string head_;
    std::string tail_;
};

}  // namespace

int ListIsoToFile(ArchiveToolState& state, const std::string& imagePath) {
    bool fileOpened = false;
    state.Problem.clear();
    int exitCode = -1;
    ToolRunSpec spec;
    spec.commandLine = ListCommandLine(ArchiveToolPath(), imagePath);
    spec.mode = OutputMode::kFileSink;
    spec.archiveState = &state;
    spec.exitCode = &exitCode;
    // The listing of a large image is long: the tool writes it into the file itself, so it
    // never waits on a pipe or on this process.
    spec.pace = ReadPace::kIntoFile;
    int sinkError = 0;
    spec.openFileSink = [&fileOpened, &sinkError, &state]() -> int {
        // The listing is kept in memory, in a file of this record's own that goes with it:
        // nothing is written to disk or left behind by a program that is killed, and no other
        // listing, in this program or another, writes into it.
        if (!state.ListingFd) {
            state.ListingFd.Reset(memfd_create("orvalis-listing", MFD_CLOEXEC));
            if (state.ListingFd) state.ListingFile = "/proc/self/fd/" + std::to_string(state.ListingFd.get());
        }
        // The tool writes through a copy that shares the file's offset.
        const int fd = state.ListingFd && ftruncate(state.ListingFd.get(), 0) == 0 &&
                               lseek(state.ListingFd.get(), 0, SEEK_SET) == 0
                           ? fcntl(state.ListingFd.get(), F_DUPFD_CLOEXEC, 0)
                           : -1;
        fileOpened = fd >= 0;
        if (!fileOpened) sinkError = errno;
        return fd;
    };
    if (!ToolRunner::Run(spec)) {
        // The file was made for the tool to write into; nothing ran, so it goes again.
        if (fileOpened) {
            state.ListingFd.Reset();
            state.ListingFile.clear();
        }
        state.Problem = imagePath + ": the archive tool cannot be started (" + ArchiveToolPath() + ")";
        return 0;
    }
    if (!fileOpened) {
        state.Problem = imagePath + ": no listing file can be made (" + std::strerror(sinkError) + ")";
        return 0;
    }
    // The tool lists what it could read even of a damaged image; only its exit code says
    // that the listing is whole.
    if (exitCode != 0) {
        state.Problem = ProblemOf(imagePath, exitCode, ArchiveToolErrors(HeadAndTailOf(state.ListingFile)));
        return 0;
    }
    return 1;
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

bool ParseIsoListing(const std::string& listingFile, const std::string& folder, std::vector<IsoEntry>& entries) {
    if (listingFile.empty()) return false;
    platform::UniqueFd file(open(listingFile.c_str(), O_RDONLY | O_CLOEXEC));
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
    return ParseIsoListing(state.ListingFile, folder, entries) ? 0 : -1;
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
    state.Problem.clear();
    int exitCode = -1;
    ErrorLineConsumer errors;
    ToolRunSpec spec;
    spec.commandLine = ExtractCommandLine(ArchiveToolPath(), imagePath, outputFolder);
    spec.archiveState = &state;
    spec.exitCode = &exitCode;
    if (!ToolRunner::Run(spec, &errors)) {
        state.Problem = imagePath + ": the archive tool cannot be started (" + ArchiveToolPath() + ")";
        return 0;
    }
    // A damaged or cut image is extracted as far as it goes; what came out is not the DVD.
    if (exitCode != 0) {
        state.Problem = ProblemOf(imagePath, exitCode, ArchiveToolErrors(errors.output()));
        return 0;
    }
    return 1;
}

}  // namespace orvalis::media
