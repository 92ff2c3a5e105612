#include "imaging/SectorCopyJob.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <memory>
#include <optional>

#include "platform/ReplaceFileOnCommit.h"
#include "platform/BackgroundSha256.h"
#include "platform/disks/DiskDevice.h"
#include "platform/disks/DiskSystem.h"
#include "platform/session/SleepInhibitor.h"

namespace orvalis::imaging {

namespace {

int64_t SteadyTicks() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Opens the disk, learns its sector size and length and moves to the first sector.
ResultCode OpenSource(SectorCopyJob& job, int32_t diskNumber) {
    platform::DiskSystem& disks = job.Disks ? *job.Disks : platform::DiskSystem::Default();
    std::optional<platform::PhysicalDisk> disk = disks.FindDisk(diskNumber);
    if (!disk) return ENOENT;
    Result<platform::DiskDevice> device = platform::DiskDevice::Open(*disk);
    if (!device) return device.code();
    Result<uint32_t> sectorSize = device->BytesPerSector();
    if (!sectorSize) return sectorSize.code();
    job.BytesPerSector = *sectorSize;
    if (job.SectorCount == 0) {
        if (Result<uint64_t> length = device->LengthBytes()) {
            job.SectorCount = *length / job.BytesPerSector;
        }
        if (job.SectorCount == 0) {
            if (std::optional<platform::DiskGeometry> geometry = device->Geometry()) {
                job.SectorCount = uint64_t{geometry->cylinders} * geometry->heads *
                                  geometry->sectorsPerTrack;
            }
        }
    }
    job.Source.Reset(dup(device->fd()));
    if (!job.Source) return errno;
    uint64_t offset = 0;
    if (__builtin_mul_overflow(job.StartSector, uint64_t{job.BytesPerSector}, &offset) ||
        offset > static_cast<uint64_t>(LLONG_MAX)) {
        return EOVERFLOW;
    }
    if (::lseek(job.Source.get(), static_cast<off_t>(offset), SEEK_SET) < 0) return errno;
    return kOk;
}

// How far the image's written blocks may run ahead of those known to be on disk. Far enough
// that the disk always has work, near enough that the copy holds little of the page cache.
constexpr uint64_t kWriteBackLag = 8ull * kCopyBlockBytes;
// Direct reads want a buffer aligned to the device's blocks; a page covers every device.
constexpr size_t kBufferAlignment = 4096;

struct FreeBuffer {
    void operator()(unsigned char* p) const { std::free(p); }
};
using Buffer = std::unique_ptr<unsigned char[], FreeBuffer>;

// Reads from the disk straight into the buffer, past the page cache, where the device allows
// it; where it does not (a file system without direct reads, a piece not aligned to the
// device's blocks) the reads go through the cache, and what was read is dropped from it.
class DiskReader {
public:
    explicit DiskReader(int fd) : fd_(fd) {
        const int flags = ::fcntl(fd, F_GETFL);
        direct_ = flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_DIRECT) == 0;
    }

    // Reads up to length bytes at offset: fewer only at the end of the disk or where a read
    // fails (a failed read gives none of its bytes).
    size_t ReadAt(unsigned char* buffer, size_t length, uint64_t offset) {
        size_t got = 0;
        while (got < length) {
            ssize_t n = ::pread(fd_, buffer + got, length - got, static_cast<off_t>(offset + got));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && errno == EINVAL && direct_ && StopDirect()) continue;
            if (n <= 0) break;
            got += static_cast<size_t>(n);
        }
        if (!direct_ && got > 0) {
            ::posix_fadvise(fd_, static_cast<off_t>(offset), static_cast<off_t>(got), POSIX_FADV_DONTNEED);
        }
        return got;
    }

private:
    bool StopDirect() {
        const int flags = ::fcntl(fd_, F_GETFL);
        if (flags < 0 || ::fcntl(fd_, F_SETFL, flags & ~O_DIRECT) != 0) return false;
        direct_ = false;
        return true;
    }

    int fd_;
    bool direct_ = false;
};

// Sends the image's blocks to the disk soon after they are written and drops them from the
// page cache once they are there, so that a copy of a large disk neither fills the cache nor
// leaves a flood of writing for later. A write-back that fails is the copy's failure.
class WriteBack {
public:
    explicit WriteBack(int fd) : fd_(fd) {
        struct stat info {};
        enabled_ = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    }

    ResultCode Written(uint64_t end) {
        if (!enabled_ || end <= started_) return kOk;
        ::sync_file_range(fd_, static_cast<off_t>(started_), static_cast<off_t>(end - started_),
                          SYNC_FILE_RANGE_WRITE);
        started_ = end;
        return end - settled_ > kWriteBackLag ? Settle(end - kWriteBackLag / 2) : kOk;
    }

    // Everything written so far: on disk, and out of the cache.
    ResultCode Finish(uint64_t end) { return enabled_ && end > settled_ ? Settle(end) : kOk; }

private:
    ResultCode Settle(uint64_t to) {
        const auto from = static_cast<off_t>(settled_);
        const auto length = static_cast<off_t>(to - settled_);
        if (::sync_file_range(fd_, from, length,
                              SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER) != 0) {
            if (errno == EINVAL || errno == ESPIPE) {
                enabled_ = false;  // a file that cannot be written back in ranges
                return kOk;
            }
            return errno;
        }
        ::posix_fadvise(fd_, from, length, POSIX_FADV_DONTNEED);
        settled_ = to;
        return kOk;
    }

    int fd_;
    bool enabled_ = false;
    uint64_t started_ = 0;
    uint64_t settled_ = 0;
};

// Writes all bytes; the OS error of the first failing call (ENOSPC for a call that wrote
// nothing without saying why). `put` tells how many bytes were written.
ResultCode WriteFully(int fd, const unsigned char* buffer, size_t length, size_t& put) {
    put = 0;
    while (put < length) {
        ssize_t n = ::write(fd, buffer + put, length - put);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return ENOSPC;
        put += static_cast<size_t>(n);
    }
    return kOk;
}

// The progress of the copy, told piece by piece, with the remaining time.
class PieceReporter {
public:
    PieceReporter(SectorCopyJob& job, uint64_t total)
        : job_(job), total_(total), ticks_(job.Ticks ? job.Ticks : &SteadyTicks), startTime_(ticks_()),
          lastEstimate_(startTime_) {}

    uint64_t Done() const { return done_; }

    // One more piece is in the image. The callback's answer: 0 to go on.
    int32_t Piece(uint64_t length) {
        done_ += length;
        const int64_t now = ticks_();
        if (now - lastEstimate_ >= kEstimateIntervalMs) {
            const uint64_t elapsedSeconds = static_cast<uint64_t>(now - startTime_) / 1000;
            uint64_t rate = elapsedSeconds ? done_ / elapsedSeconds : 0;
            if (rate == 0) rate = 1;
            const uint64_t seconds = (total_ - done_) / rate;
            remainingSeconds_ = seconds > INT32_MAX ? INT32_MAX : static_cast<int32_t>(seconds);
            lastEstimate_ = now;
        }
        if (!job_.Progress) return 0;
        const auto percent = static_cast<int32_t>(static_cast<unsigned __int128>(done_) * 100 / total_);
        const uint64_t sectorSize = job_.BytesPerSector;
        return job_.Progress(job_.Context, percent, done_ / sectorSize, total_ / sectorSize, remainingSeconds_);
    }

private:
    SectorCopyJob& job_;
    const uint64_t total_;
    int64_t (*ticks_)();
    const int64_t startTime_;
    int64_t lastEstimate_;
    int32_t remainingSeconds_ = kNoEstimate;
    uint64_t done_ = 0;
};

ResultCode Copy(SectorCopyJob& job, unsigned char* buffers[2], uint64_t firstByte) {
    const uint64_t sectorSize = job.BytesPerSector;
    uint64_t total = 0;
    if (__builtin_mul_overflow(job.SectorCount, sectorSize, &total)) return EOVERFLOW;
    // Whole sectors only: a piece is a number of sectors of the disk, a block a number of
    // pieces.
    const uint64_t pieceBytes = kCopyPieceBytes / sectorSize * sectorSize;
    if (pieceBytes == 0) return total == 0 ? kOk : kDiskReadFailed;
    const uint64_t blockBytes = pieceBytes * (kCopyBlockBytes / kCopyPieceBytes);
    DiskReader disk(job.Source.get());
    WriteBack writeBack(job.Output.get());
    PieceReporter progress(job, total);
    // Two buffers in turn: one is summed while the next block is read into the other.
    std::optional<platform::BackgroundSha256> sum;
    if (job.TakeChecksum) sum.emplace();
    int turn = 0;

    uint64_t remaining = total;
    while (remaining != 0) {
        unsigned char* const buffer = buffers[turn];
        turn ^= 1;
        const uint64_t at = progress.Done();
        const size_t length = static_cast<size_t>(std::min(remaining, blockBytes));
        size_t got = disk.ReadAt(buffer, length, firstByte + at);
        const bool readFailed = got < length;
        if (readFailed) {
            // Read the block again piece by piece, to keep every piece before the one that
            // cannot be read.
            got = 0;
            while (got < length) {
                const size_t piece = static_cast<size_t>(std::min<uint64_t>(pieceBytes, length - got));
                if (disk.ReadAt(buffer + got, piece, firstByte + at + got) != piece) break;
                got += piece;
            }
        }
        size_t put = 0;
        const ResultCode written = WriteFully(job.Output.get(), buffer, got, put);
        if (sum) sum->Add(buffer, put);
        // Progress hears of every whole piece that reached the image.
        for (size_t told = 0; told < put;) {
            const size_t piece = static_cast<size_t>(std::min<uint64_t>(pieceBytes, got - told));
            if (told + piece > put) break;
            told += piece;
            if (const int32_t answer = progress.Piece(piece); answer != 0) {
                // The image ends with the last piece that was told of. (A device or a pipe
                // keeps what it was given; there is nothing to take back there.)
                [[maybe_unused]] const int cut = ::ftruncate(job.Output.get(), static_cast<off_t>(progress.Done()));
                return answer;
            }
        }
        if (written != kOk) return written;
        if (readFailed) return kDiskReadFailed;
        if (const ResultCode settled = writeBack.Written(progress.Done()); settled != kOk) return settled;
        remaining -= length;
    }
    const ResultCode finished = writeBack.Finish(progress.Done());
    if (finished == kOk && sum) job.Sha256 = sum->HexDigest();
    return finished;
}

// The checksum file beside a complete image; none for a device or a pipe.
void WriteChecksumBeside(const std::string& imagePath, const std::string& sha256) {
    struct stat info {};
    if (sha256.empty() || ::stat(imagePath.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return;
    platform::WriteChecksumFile(imagePath, sha256);
}

// The image file goes beside its place and takes it only once the copy is whole. A device is
// written in place, opened exclusively, so that nothing mounts it while it is written over.
ResultCode OpenImage(SectorCopyJob& job, const std::string& imagePath,
                     std::optional<platform::ReplaceFileOnCommit>& imageFile) {
    struct stat info {};
    if (::stat(imagePath.c_str(), &info) == 0 && S_ISBLK(info.st_mode)) {
        job.Output.Reset(::open(imagePath.c_str(), O_WRONLY | O_EXCL | O_CLOEXEC));
        return job.Output ? kOk : errno;
    }
    Result<platform::ReplaceFileOnCommit> opened = platform::ReplaceFileOnCommit::Open(imagePath, 0666);
    // A read-only file system is a refusal to write, as on other systems; its own errno would
    // read as the copy's code for a failed disk read.
    if (!opened) return opened.code() == EROFS ? EACCES : opened.code();
    imageFile.emplace(std::move(opened).value());
    job.Output.Reset(::dup(imageFile->fd()));
    return job.Output ? kOk : errno;
}

}  // namespace

ResultCode CopySectors(SectorCopyJob& job, int32_t diskNumber, uint64_t startSector,
                       uint64_t sectorCount, const std::string& imagePath, void* context) {
    const platform::SleepInhibitor awake("Orvalis is creating a disk image");
    job.StartSector = startSector;
    job.SectorCount = sectorCount;
    job.Context = context;
    job.Sha256.clear();
    std::optional<platform::ReplaceFileOnCommit> imageFile;
    ResultCode result = OpenSource(job, diskNumber);
    if (result == kOk) result = OpenImage(job, imagePath, imageFile);
    if (result == kOk) {
        Buffer buffer(static_cast<unsigned char*>(std::aligned_alloc(kBufferAlignment, 2 * kCopyBlockBytes)));
        unsigned char* buffers[2] = {buffer.get(), buffer.get() + kCopyBlockBytes};
        result = buffer ? Copy(job, buffers, job.StartSector * job.BytesPerSector) : ENOMEM;
    }
    job.Source.Reset();
    // A failed close can mean that written bytes did not reach the file.
    const int closeError = job.Output.Close();
    if (result == kOk && closeError != 0) result = closeError;
    if (imageFile) {
        if (result == kOk) result = imageFile->Commit();
        imageFile.reset();  // a copy that did not end well leaves no file, and an older one as it was
    }
    if (result == kOk) WriteChecksumBeside(imagePath, job.Sha256);
    else job.Sha256.clear();
    return result;
}

}  // namespace orvalis::imaging
