#include "platform/ReplaceFileOnCommit.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

namespace orvalis::platform {

namespace {

// The temporary files that are open, kept where a signal handler can read them without a
// lock or an allocation. A slot is claimed (Filling), given its path, then Ready.
enum SlotState : int { kFree = 0, kFilling = 1, kReady = 2 };
struct PendingSlot {
    std::atomic<int> state{kFree};
    char path[PATH_MAX];
};
constexpr int kPendingSlots = 64;
PendingSlot gPending[kPendingSlots];

int ClaimSlot(const std::string& path) {
    if (path.size() >= PATH_MAX) return -1;
    for (int i = 0; i < kPendingSlots; ++i) {
        int expected = kFree;
        if (!gPending[i].state.compare_exchange_strong(expected, kFilling)) continue;
        std::memcpy(gPending[i].path, path.c_str(), path.size() + 1);
        gPending[i].state.store(kReady);
        return i;
    }
    return -1;  // too many at once: such a file is still removed by a normal end
}

void ReleaseSlot(int slot) {
    if (slot >= 0) gPending[slot].state.store(kFree);
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file a link at path points to, so that replacing it keeps the link; path otherwise.
std::string ReplacedPath(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (!resolved) return path;
    std::string target = resolved;
    std::free(resolved);
    return target;
}

std::string RandomSuffix() {
    unsigned char bytes[6];
    if (::getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
        static std::atomic<unsigned> counter{0};
        const unsigned value = static_cast<unsigned>(::getpid()) * 2654435761u + counter++;
        std::memcpy(bytes, &value, sizeof value);
        bytes[4] = bytes[5] = 0;
    }
    static const char kDigits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string suffix;
    for (unsigned char b : bytes) suffix += kDigits[b % 36];
    return suffix;
}

}  // namespace

void RemovePendingReplacements() {
    for (PendingSlot& slot : gPending) {
        if (slot.state.load() == kReady) ::unlink(slot.path);
    }
}

Result<ReplaceFileOnCommit> ReplaceFileOnCommit::Open(const std::string& destination, mode_t mode) {
    ReplaceFileOnCommit file;
    file.destination_ = ReplacedPath(destination);
    struct stat existing {};
    const bool exists = ::stat(file.destination_.c_str(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode)) return Result<ReplaceFileOnCommit>::Failure(EISDIR);
    if (exists && ::access(file.destination_.c_str(), W_OK) != 0) {
        return Result<ReplaceFileOnCommit>::Failure(errno);
    }
    if (exists && !S_ISREG(existing.st_mode)) {
        file.fd_.Reset(::open(file.destination_.c_str(), O_WRONLY | O_CLOEXEC));
        if (!file.fd_) return Result<ReplaceFileOnCommit>::Failure(errno);
        return file;
    }

    // Hidden, beside the destination (a rename cannot cross file systems), and never the name
    // of a file that is there already.
    const std::string stem = FolderOf(file.destination_) + "/." + NameOf(file.destination_) + ".orvalis-";
    for (int attempt = 0; attempt < 100 && !file.fd_; ++attempt) {
        std::string temp = stem + RandomSuffix();
        file.fd_.Reset(::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, exists ? 0600 : mode));
        if (file.fd_) {
            file.temp_ = std::move(temp);
        } else if (errno != EEXIST) {
            return Result<ReplaceFileOnCommit>::Failure(errno);
        }
    }
    if (!file.fd_) return Result<ReplaceFileOnCommit>::Failure(EEXIST);
    file.slot_ = ClaimSlot(file.temp_);
    if (exists) {
        // The new file takes the old one's owner (where we may give it) and permissions.
        [[maybe_unused]] const int owned = ::fchown(file.fd_.get(), existing.st_uid, existing.st_gid);
        ::fchmod(file.fd_.get(), existing.st_mode & 07777);
    }
    return file;
}

ReplaceFileOnCommit::ReplaceFileOnCommit(ReplaceFileOnCommit&& other) noexcept
    : fd_(std::move(other.fd_)),
      destination_(std::move(other.destination_)),
      temp_(std::move(other.temp_)),
      slot_(std::exchange(other.slot_, -1)) {
    other.temp_.clear();
}

ReplaceFileOnCommit& ReplaceFileOnCommit::operator=(ReplaceFileOnCommit&& other) noexcept {
    if (this != &other) {
        Discard();
        fd_ = std::move(other.fd_);
        destination_ = std::move(other.destination_);
        temp_ = std::exchange(other.temp_, std::string());
        slot_ = std::exchange(other.slot_, -1);
    }
    return *this;
}

ReplaceFileOnCommit::~ReplaceFileOnCommit() { Discard(); }

void ReplaceFileOnCommit::Forget() {
    ReleaseSlot(slot_);
    slot_ = -1;
    temp_.clear();
}

void ReplaceFileOnCommit::Discard() {
    fd_.Reset();
    if (!temp_.empty()) ::unlink(temp_.c_str());
    Forget();
}

int ReplaceFileOnCommit::Commit() {
    if (!fd_) return EBADF;
    if (temp_.empty()) {
        // A device reports here what it could not take; a pipe or a terminal has nothing to flush.
        int error = ::fsync(fd_.get()) == 0 || errno == EINVAL || errno == EROFS ? 0 : errno;
        const int closeError = fd_.Close();
        return error ? error : closeError;
    }
    int error = ::fsync(fd_.get()) == 0 ? 0 : errno;
    if (const int closeError = fd_.Close(); !error) error = closeError;
    if (!error && ::rename(temp_.c_str(), destination_.c_str()) != 0) error = errno;
    if (error) {
        Discard();
        return error;
    }
    Forget();
    // The rename itself reaches the disk with its folder.
    UniqueFd folder(::open(FolderOf(destination_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder) ::fsync(folder.get());
    return 0;
}

}  // namespace orvalis::platform
