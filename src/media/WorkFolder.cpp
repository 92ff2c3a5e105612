/*
 * Finds a file system with room for a job's scratch files and makes a private folder there, named
 * with this process's pid, which is deleted along with its JobWorkFolder. MakeIn chooses a place
 * from WorkPlaces by free space and gives the program's own folder owner-only access. It then
 * clears this user's folders left behind by ended processes, and only after that makes the new
 * folder with mkdtemp. The pid in each name is what lets the sweep tell a dead job's folder from a
 * live one.
 */
#include "media/WorkFolder.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <system_error>

#include "platform/FileSystem.h"
#include "platform/Paths.h"

namespace orvalis::media {
namespace {

std::string SizeText(uint64_t bytes) {
    // Rounds up to whole MiB: 1 byte gives "1 MiB", exactly 1 MiB gives "1 MiB", and 0 gives "0
    // MiB".
    const uint64_t mib = (bytes + (1ull << 20) - 1) >> 20;
    return std::to_string(mib) + " MiB";
}

// The pid in a job folder's name "<prefix><pid>-XXXXXX", or 0.
pid_t PidInName(const std::string& name, const std::string& prefix) {
    if (name.rfind(prefix, 0) != 0) return 0;
    const std::string rest = name.substr(prefix.size());
    const size_t dash = rest.find('-');
    if (dash == 0 || dash == std::string::npos) return 0;
    // The pid must be all digits up to the first dash. With prefix "job-", "job-1234-aB3xYz" gives
    // 1234, while "job-12a-x" gives 0 because its first non-digit is at 2 and its dash at 3.
    if (rest.find_first_not_of("0123456789") != dash) return 0;
    return static_cast<pid_t>(std::strtol(rest.substr(0, dash).c_str(), nullptr, 10));
}

}  // namespace

uint64_t WorkRoomFor(uint64_t sourceBytes, uint64_t factor) {
    constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
    // Checked before multiplying: any product that would pass the maximum once the margin is added
    // returns the maximum instead. Factor 0 needs only kWorkMargin, and 1 GiB at factor 4 needs 4
    // GiB plus 64 MiB.
    if (factor != 0 && sourceBytes > (kMax - kWorkMargin) / factor) return kMax;
    return sourceBytes * factor + kWorkMargin;
}

std::vector<WorkPlace> WorkPlaces() {
    std::vector<WorkPlace> places;
    const std::string cache = platform::AppCacheFolder();
    if (!cache.empty()) places.push_back({platform::JoinPath(cache, kWorkFolderName), true});
    const char* tmpdir = std::getenv("TMPDIR");
    // Only an absolute TMPDIR is used. Trailing separators are then dropped, so "/var/tmp/"
    // compares equal to "/var/tmp", while "/" stays and is skipped below.
    std::string large = tmpdir && tmpdir[0] == '/' ? std::string(tmpdir) : std::string("/var/tmp");
    while (large.size() > 1 && large.back() == platform::kPathSeparator) large.pop_back();
    for (const std::string& folder : {large, std::string("/tmp")}) {
        // A shared folder at the root of a file system would be ours to create: never.
        if (folder == "/") continue;
        bool seen = false;
        // A folder already listed is not added twice, so a TMPDIR of /tmp gives a single /tmp
        // entry.
        for (const WorkPlace& p : places) seen = seen || p.folder == folder;
        if (!seen) places.push_back({folder, false});
    }
    return places;
}

std::optional<WorkPlace> ChooseWorkPlace(const std::vector<WorkPlace>& places, uint64_t needed,
                                         const FreeBytesQuery& freeBytes) {
    std::optional<WorkPlace> best;
    uint64_t bestFree = 0;
    for (size_t i = 0; i < places.size(); ++i) {
        std::optional<uint64_t> free = freeBytes(places[i].folder);
        if (!free || *free < needed) continue;
        // The first place wins outright when it has the room. Later places are compared by free
        // bytes, and the strict > keeps the earlier of two equal ones. A place whose free space
        // cannot be asked is skipped.
        if (i == 0) return places[i];
        if (!best || *free > bestFree) {
            best = places[i];
            bestFree = *free;
        }
    }
    return best;
}

std::optional<uint64_t> FreeBytesOf(const std::string& path) {
    if (path.empty()) return std::nullopt;
    Result<platform::FileSystemSpace> space = platform::SpaceOf(path);
    if (!space) return std::nullopt;
    return space->available;
}

ResultCode CheckOutputFolder(const std::string& folder, std::string* problem) {
    if (folder.empty() || !platform::IsFolder(folder)) {
        if (problem) *problem = folder + ": the output folder does not exist";
        return kOutputFolderMissing;
    }
    // access() also answers for a read-only mount, which the permission bits do not show.
    if (access(folder.c_str(), W_OK | X_OK) != 0) {
        if (problem) *problem = folder + ": the output folder cannot be written (" + std::strerror(errno) + ")";
        return kOutputFolderDenied;
    }
    return kOk;
}

namespace {

// What a job folder's name starts with before the pid: "job-" in the program's own folder,
// the program's folder name and "-" in a shared one.
std::string NameBeforePid(const WorkPlace& place) {
    return place.own ? std::string("job-") : std::string(kWorkFolderName) + "-";
}

}  // namespace

std::string JobFolderPrefix(const WorkPlace& place) { return NameBeforePid(place) + std::to_string(getpid()) + "-"; }

void RemoveOrphanedJobFolders(const WorkPlace& place) {
    const std::string prefix = NameBeforePid(place);
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(place.folder, error)) {
        const pid_t pid = PidInName(entry.path().filename().string(), prefix);
        // A name that is not a job folder with this prefix, or one that belongs to this process,
        // is left alone.
        if (pid <= 0 || pid == getpid()) continue;
        // In a folder shared by every user, only this user's own folders are looked at.
        struct stat st{};
        // lstat does not follow links, so a link named like a job folder fails the directory test
        // and stays.
        if (lstat(entry.path().c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) continue;
        // A pid reused by a later process counts as alive, so that folder stays until the pid is
        // free.
        if (kill(pid, 0) == 0 || errno != ESRCH) continue;  // alive, or not ours to judge
        std::error_code ignored;
        std::filesystem::remove_all(entry.path(), ignored);
    }
}

Result<JobWorkFolder> JobWorkFolder::Make(uint64_t neededBytes) {
    return MakeIn(WorkPlaces(), neededBytes, FreeBytesOf);
}

Result<JobWorkFolder> JobWorkFolder::MakeIn(const std::vector<WorkPlace>& places, uint64_t neededBytes,
                                            const FreeBytesQuery& freeBytes) {
    std::optional<WorkPlace> place = ChooseWorkPlace(places, neededBytes, freeBytes);
    if (!place) {
        std::string where = places.empty() ? std::string("no folder for work files") : places.front().folder;
        for (size_t i = 1; i < places.size(); ++i) where += ", " + places[i].folder;
        return Result<JobWorkFolder>::Failure(
            kNoRoomForWork, "not enough free space for the work files: " + SizeText(neededBytes) +
                                " needed in one of " + where);
    }
    if (place->own) {
        if (!platform::CreateFolderPath(place->folder)) {
            // A failure that left errno at 0 is reported as EACCES.
            return Result<JobWorkFolder>::Failure(errno ? errno : EACCES, "cannot make " + place->folder);
        }
        chmod(place->folder.c_str(), 0700);
    }
    // The sweep runs before the new folder exists, so it never sees that folder.
    RemoveOrphanedJobFolders(*place);
    std::string pattern = platform::JoinPath(place->folder, JobFolderPrefix(*place) + "XXXXXX");
    // mkdtemp replaces the XXXXXX in pattern's own buffer, so pattern becomes the new folder's
    // path.
    if (!mkdtemp(pattern.data())) {
        const int error = errno;
        return Result<JobWorkFolder>::Failure(error, "cannot make a work folder in " + place->folder + ": " +
                                                         std::strerror(error));
    }
    return JobWorkFolder(std::move(pattern));
}

// The moved-from object is left empty so that its destructor removes nothing.
JobWorkFolder::JobWorkFolder(JobWorkFolder&& other) noexcept : path_(std::move(other.path_)) { other.path_.clear(); }

JobWorkFolder& JobWorkFolder::operator=(JobWorkFolder&& other) noexcept {
    if (this != &other) {
        // The folder this object held is deleted before it takes the other's.
        Remove();
        path_ = std::move(other.path_);
        other.path_.clear();
    }
    return *this;
}

JobWorkFolder::~JobWorkFolder() { Remove(); }

void JobWorkFolder::Remove() {
    if (path_.empty()) return;
    // Links inside are removed, never followed.
    std::error_code ignored;
    // Errors are ignored, and clearing path_ makes any later call, such as the destructor's, do
    // nothing.
    std::filesystem::remove_all(path_, ignored);
    path_.clear();
}

}  // namespace orvalis::media
