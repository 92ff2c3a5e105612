#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/Result.h"

namespace orvalis::media {

inline constexpr const char* kWorkFolderName = "Tessaly_tmp_backup";

// The system's "disk full": no place has the room a job's work files need.
inline constexpr ResultCode kNoRoomForWork = 112;

// The room a job's work files take, as a multiple of the size of its sources. MPEG-2 at DVD
// rates is often larger than a compressed source, and a DVD that is burned is authored into
// the work folder as well.
inline constexpr uint64_t kDvdWorkFactor = 4;
// An image is extracted whole: at most its own size.
inline constexpr uint64_t kImageWorkFactor = 1;
// Kept free beyond that, so that a job never fills a volume to its last byte.
inline constexpr uint64_t kWorkMargin = 64ull << 20;

// sourceBytes x factor + kWorkMargin, saturating.
uint64_t WorkRoomFor(uint64_t sourceBytes, uint64_t factor);

// A place a job's work folder may be made in: the folder it goes into, and whether that
// folder is the program's own (made when missing) or a system folder shared by every user
// (only used when it exists).
struct WorkPlace {
    std::string folder;
    bool own = false;
};

// The places in the order preferred: kWorkFolderName in the program's cache folder, then
// the system's folders for large temporary files ($TMPDIR when set, else /var/tmp; then /tmp).
// Never the root of a file system.
std::vector<WorkPlace> WorkPlaces();

// Answers the bytes a user may still write on the file system that holds a path (or would
// hold it), or nothing when it cannot be asked.
using FreeBytesQuery = std::function<std::optional<uint64_t>(const std::string& path)>;

// The place for a job that needs `needed` bytes: the first place when it has that room,
// else the place with the most room when that is enough (a tie keeps the earlier one);
// nothing when no place has the room.
std::optional<WorkPlace> ChooseWorkPlace(const std::vector<WorkPlace>& places, uint64_t needed,
                                         const FreeBytesQuery& freeBytes);

// The bytes a user may still write on the file system of a path.
std::optional<uint64_t> FreeBytesOf(const std::string& path);

// The scratch folder of one job, made for it alone (so that two jobs, in one program or in
// two, never share a file) and removed with everything in it when the object goes, however
// the job ended.
class JobWorkFolder {
public:
    // Makes a new folder in the place chosen for `neededBytes`. Fails with kNoRoomForWork
    // (the message says how much room was needed) or with the OS error of making it.
    static Result<JobWorkFolder> Make(uint64_t neededBytes);
    // The same over given places and free-space answers.
    static Result<JobWorkFolder> MakeIn(const std::vector<WorkPlace>& places, uint64_t neededBytes,
                                        const FreeBytesQuery& freeBytes);

    JobWorkFolder(JobWorkFolder&& other) noexcept;
    JobWorkFolder& operator=(JobWorkFolder&& other) noexcept;
    JobWorkFolder(const JobWorkFolder&) = delete;
    JobWorkFolder& operator=(const JobWorkFolder&) = delete;
    ~JobWorkFolder();

    const std::string& path() const { return path_; }

private:
    explicit JobWorkFolder(std::string path) : path_(std::move(path)) {}
    void Remove();

    std::string path_;
};

// The system's codes for an output folder that is not there and one that cannot be written.
inline constexpr ResultCode kOutputFolderMissing = 3;
inline constexpr ResultCode kOutputFolderDenied = 5;

// Whether a job can write its output into a folder: kOk, kOutputFolderMissing or
// kOutputFolderDenied (problem, when given, then names the folder). Checked before the long
// work starts, so that hours of transcoding are not thrown away at the end.
ResultCode CheckOutputFolder(const std::string& folder, std::string* problem = nullptr);

// The name prefix of job folders made in a place: the program's own folder holds
// "job-<pid>-XXXXXX", a shared one kWorkFolderName + "-<pid>-XXXXXX".
std::string JobFolderPrefix(const WorkPlace& place);

// Removes the job folders of this user in a place whose process has ended (a program that
// was killed could not remove its own). Folders of running processes, and other users'
// folders in a shared place, stay.
void RemoveOrphanedJobFolders(const WorkPlace& place);

}  // namespace orvalis::media
