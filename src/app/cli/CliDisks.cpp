// orvalis-cli disks and disk-image: the disk list of the byte-copy page and the sector copy
// of one of its entries (or of a whole disk) into an image file.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/cli/CliCommand.h"
#include "app/cli/CliReport.h"
#include "disc/ErrorText.h"
#include "imaging/DiskEnumerator.h"
#include "imaging/DiskQueries.h"
#include "imaging/ImageDestination.h"
#include "imaging/SectorCopyJob.h"
#include "localization/LanguageCatalogue.h"
#include "platform/disks/MountTable.h"
#include "reports/FormatSize.h"

namespace orvalis::cli {
namespace {

using imaging::VolumeRecord;

// Hands the unsigned byte count to FormatSize, which takes a signed 64-bit number.
std::string SizeText(uint64_t bytes) { return reports::FormatSize(static_cast<int64_t>(bytes)); }

// Accepts only 1 to 9 ASCII digits, with no sign or spaces, so std::stoi never overflows: the
// largest input, 999999999, is below 2^31-1. "007" gives 7. On an empty, too long or non-digit
// text it returns false and leaves value as it was.
bool ParseNumber(const std::string& text, int32_t& value) {
    if (text.empty() || text.size() > 9) return false;
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    }
    value = std::stoi(text);
    return true;
}

// ---- disks ----------------------------------------------------------------------------

int RunDisks(const Arguments& args);
// The name main matches, the usage and summary the help prints, and the handler it runs.
const CommandInfo kDisksInfo{"disks", "disks",
                             "List the disks and their volumes, free stretches and whole-disk "
                             "entries, as the byte-copy page shows them",
                             &RunDisks};
// Built at static initialization, the registrar takes kDisksInfo; main looks commands up by name
// in Commands().
const CommandRegistrar kDisks{kDisksInfo};

// Works in two passes. The first sets each column's width to its longest cell over all rows,
// growing widths when a row has more cells. The second pads every cell except a row's last to its
// width plus two spaces, so lines carry no trailing blanks. Example: with "Entry" (5 wide) above
// "12", the "12" is followed by 5-2+2 = 5 spaces.
void PrintTable(const std::vector<std::vector<std::string>>& rows) {
    std::vector<size_t> widths;
    for (const auto& row : rows) {
        widths.resize(std::max(widths.size(), row.size()));
        for (size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], row[i].size());
    }
    for (const auto& row : rows) {
        std::string line = "  ";
        for (size_t i = 0; i < row.size(); ++i) {
            line += row[i];
            if (i + 1 < row.size()) line += std::string(widths[i] - row[i].size() + 2, ' ');
        }
        std::printf("%s\n", line.c_str());
    }
}

// Prints one heading and one table per disk. The records of one disk must lie next to each other;
// a disk number that comes back later would get a second heading.
int RunDisks(const Arguments& args) {
    if (!args.empty()) return UsageError(kDisksInfo, "no arguments expected");
    imaging::DiskEnumerator enumerator;
    // Only a failed enumeration is an error; an empty list below exits with success.
    if (!enumerator.Enumerate()) {
        std::fprintf(stderr, "orvalis-cli: the disks cannot be listed (no /sys/block)\n");
        return kExitFailed;
    }
    std::vector<VolumeRecord> records;
    enumerator.AllRecords(records);
    if (records.empty()) {
        // An empty list most often means the disks are not readable, so when the effective user is
        // not root the message says so.
        std::printf("No disk can be read%s.\n", geteuid() == 0 ? "" : " (reading disks needs root)");
        return kExitOk;
    }
    // Only the inner loop advances i: it consumes every record of the current disk, then the outer
    // loop starts the next disk.
    for (size_t i = 0; i < records.size();) {
        const int32_t disk = records[i].DiskNumber;
        uint64_t length = 0;
        // DiskLength returns 0 on success; when it fails, the heading leaves the size out.
        const bool known = imaging::DiskLength(disk, length) == 0;
        // Every heading but the first starts with a blank line to set the disks apart.
        std::printf("%sDisk %d  %s  %s%s\n", i ? "\n" : "", disk, records[i].DevicePath.c_str(),
                    imaging::IsRemovableDisk(disk) ? "removable" : "fixed",
                    known ? ("  " + SizeText(length)).c_str() : "");
        std::vector<std::vector<std::string>> rows{{"Entry", "Mounted on", "File system", "Used",
                                                    "Free", "Capacity", "Start", "Sectors",
                                                    "Device", "Label"}};
        for (; i < records.size() && records[i].DiskNumber == disk; ++i) {
            const VolumeRecord& r = records[i];
            std::string device = r.VolumePath;
            // A record without a volume path is either the whole-disk entry (partition 0 starting
            // at sector 0) or a free stretch.
            if (device.empty()) device = r.PartitionNumber == 0 && r.StartSector == 0
                                             ? "(whole disk)"
                                             : "(unallocated)";
            // The Entry column shows Letter as an integer, the number --entry accepts. A used size
            // of zero prints as a bare "0".
            rows.push_back({std::to_string(int{r.Letter}), r.MountPoint.empty() ? "-" : r.MountPoint,
                            r.FileSystem.empty() ? "-" : r.FileSystem,
                            r.UsedBytes == 0 ? "0" : SizeText(r.UsedBytes), SizeText(r.FreeBytes),
                            SizeText(r.TotalBytes), std::to_string(r.StartSector),
                            std::to_string(r.SectorCount), device, r.Label});
        }
        PrintTable(rows);
    }
    return kExitOk;
}

// ---- disk-image -----------------------------------------------------------------------

int RunDiskImage(const Arguments& args);
// Name, usage, summary and handler of the imaging command.
const CommandInfo kImageInfo{
    "disk-image", "disk-image (--disk N | --entry N | --device DEVICE) [--no-checksum] [--report] --out FILE",
    "Copy a whole disk or one entry of `disks` sector by sector into an image file (or onto a "
    "device); --device names the disk or partition by its device path, which stays the same when "
    "other disks come and go. The image's SHA-256 is taken as it is written and kept in "
    "FILE.sha256; --no-checksum leaves it out, for a disk faster than the sum (about 1.5 GB/s)",
    &RunDiskImage};
const CommandRegistrar kDiskImage{kImageInfo};

// Looks a text up by key in the "Messages" section of the language catalogue.
std::string Message(const std::string& key) { return localization::LookUpText("Messages", key); }

// Prints the reason on stderr and returns kExitFailed, so a caller can simply return its result.
int Refuse(const std::string& why) {
    std::fprintf(stderr, "orvalis-cli: %s\n", why.c_str());
    return kExitFailed;
}

// The checks the byte-copy page makes before it starts an image.
int CheckDestination(const std::string& out, uint64_t size, const imaging::ImageSource& source) {
    // Filled by the check for the messages that report free space: too little room on a file
    // system, or a device that is too small.
    uint64_t freeBytes = 0;
    switch (imaging::CheckImageDestination(out, size, source, &freeBytes)) {
        case imaging::DestinationCheck::Ok: return kExitOk;
        case imaging::DestinationCheck::OnImagedVolume:
            return Refuse("the image may not be written to the volume being imaged");
        case imaging::DestinationCheck::OnImagedDisk:
            return Refuse("the image may not be written to the disk being imaged");
        case imaging::DestinationCheck::TooLargeForFat32:
            return Refuse("a FAT32 file system holds no file of 4 GiB or more; the image is " + SizeText(size));
        case imaging::DestinationCheck::TooLargeForFat:
            return Refuse("a FAT file system holds no file over 2 GiB; the image is " + SizeText(size));
        case imaging::DestinationCheck::NotEnoughSpace:
            return Refuse("not enough free space for the image: it needs " + SizeText(size) + ", " +
                          SizeText(freeBytes) + " are free");
        case imaging::DestinationCheck::DeviceOfImagedDisk:
            return Refuse(Message("ErrDeviceIsSource") + " " + out);
        case imaging::DestinationCheck::DeviceTooSmall:
            return Refuse(Message("ErrDeviceTooSmall") + " " + out + " holds " + SizeText(freeBytes) +
                          ", the image is " + SizeText(size));
        case imaging::DestinationCheck::DeviceInUse:
            return Refuse(Message("ErrDeviceMounted") + " " + out);
    }
    return kExitOk;
}

// Passed to the copy as its context. It keeps the last counts reported, so that a cancel or
// read-failure message can say how far the copy got.
struct CopyProgress {
    TerminalProgress bar;
    uint64_t sectorsDone = 0;
    uint64_t totalSectors = 0;
};

// The callback CopySectors calls after each piece. It records the counts, moves the bar and
// returns the bar's UpdateProgress result as its answer to the copy. The remaining time is
// ignored.
int32_t OnPiece(void* context, int32_t percent, uint64_t sectorsDone, uint64_t totalSectors,
                int32_t /*remainingSeconds*/) {
    auto* progress = static_cast<CopyProgress*>(context);
    progress->sectorsDone = sectorsDone;
    progress->totalSectors = totalSectors;
    // Skipped when the total is zero, which would otherwise divide by zero.
    if (totalSectors != 0) progress->bar.ReportShare(static_cast<double>(sectorsDone) / static_cast<double>(totalSectors));
    return progress->bar.UpdateProgress(percent);
}

// The same device, by its path or any other name of it.
bool SameDevice(const std::string& a, const std::string& b) {
    // An empty name matches nothing, so a record without a volume path never matches --device.
    if (a.empty() || b.empty()) return false;
    // Two paths that resolve to the same file are the same device. Otherwise both must be block
    // devices with equal st_rdev, which catches a second node for the same device.
    if (platform::ResolvedPath(a) == platform::ResolvedPath(b)) return true;
    struct stat first {}, second {};
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 && S_ISBLK(first.st_mode) &&
           S_ISBLK(second.st_mode) && first.st_rdev == second.st_rdev;
}

// Returns the device path of the first record on that disk, or an empty string when no record has
// that disk number.
std::string DiskDevicePath(const std::vector<VolumeRecord>& records, int32_t disk) {
    for (const VolumeRecord& r : records) {
        if (r.DiskNumber == disk) return r.DevicePath;
    }
    return {};
}

int RunDiskImage(const Arguments& args) {
    // The first list holds the options that take a value, the second the bare flags.
    ParsedArguments parsed(args, {"--disk", "--entry", "--device", "--out"}, {"--no-checksum", "--report"});
    if (!parsed.ok()) return UsageError(kImageInfo, parsed.error());
    if (!parsed.Positional().empty()) return UsageError(kImageInfo, "unexpected arguments");
    // The three presence flags are added as ints, so exactly one must be set. Example: --disk 0
    // --entry 3 sums to 2 and is a usage error.
    if (int{parsed.Has("--disk")} + int{parsed.Has("--entry")} + int{parsed.Has("--device")} != 1) {
        return UsageError(kImageInfo, "give one of --disk, --entry or --device");
    }
    const std::string out = parsed.Value("--out");
    if (out.empty()) return UsageError(kImageInfo, "--out FILE is missing");
    const bool byDevice = parsed.Has("--device");
    int32_t number = 0;
    // Reads the number from --disk if it was given, otherwise from --entry.
    if (!byDevice && !ParseNumber(parsed.Value(parsed.Has("--disk") ? "--disk" : "--entry"), number)) {
        return UsageError(kImageInfo, "the disk or entry is a number, as `disks` shows it");
    }

    imaging::DiskEnumerator enumerator;
    // A failed enumeration is not fatal here: --disk can still work from an empty list, because
    // DiskLength is checked below.
    enumerator.Enumerate();
    std::vector<VolumeRecord> records;
    enumerator.AllRecords(records);
    bool wholeDisk = parsed.Has("--disk");
    auto it = records.end();
    if (byDevice) {
        // A device names what it is whatever number the disk has today: a whole disk, or one
        // of the entries (partitions) of the list.
        const std::string device = parsed.Value("--device");
        // The device is compared with whole-disk paths and with volume paths. A whole-disk match
        // wins, and the entry match is then ignored.
        auto disk = std::find_if(records.begin(), records.end(),
                                 [&](const VolumeRecord& r) { return SameDevice(r.DevicePath, device); });
        it = std::find_if(records.begin(), records.end(),
                          [&](const VolumeRecord& r) { return SameDevice(r.VolumePath, device); });
        if (disk != records.end()) {
            wholeDisk = true;
            number = disk->DiskNumber;
        } else if (it == records.end()) {
            return Refuse("there is no disk or partition " + device + " (see orvalis-cli disks)");
        }
    } else if (!wholeDisk) {
        // An entry is found by its Letter, the same number the Entry column of `disks` shows.
        it = std::find_if(records.begin(), records.end(),
                          [&](const VolumeRecord& r) { return int32_t{r.Letter} == number; });
        if (it == records.end()) {
            return Refuse("there is no entry " + std::to_string(number) + " (see orvalis-cli disks)");
        }
    }

    // For a whole disk, start and count stay zero and only size, taken from DiskLength, is set.
    int32_t disk = number;
    uint64_t start = 0, count = 0, size = 0;
    std::string what;
    VolumeRecord entry;
    if (wholeDisk) {
        if (imaging::DiskLength(disk, size) != 0) {
            return Refuse("there is no disk " + std::to_string(disk) + " (see orvalis-cli disks)");
        }
        what = byDevice ? parsed.Value("--device") : "disk " + std::to_string(disk);
    } else {
        uint32_t sectorSize = 0;
        // A nonzero result is an error code, turned into text together with the disk's device
        // path.
        if (int error = imaging::DiskSectorSize(it->DiskNumber, sectorSize)) {
            return Refuse("the sector size of disk " + std::to_string(it->DiskNumber) +
                          " cannot be read: " + disc::FailureText(error, it->DevicePath));
        }
        // The entry is copied into a local so that the pointer in source refers to storage that
        // lives through the checks and the copy.
        entry = *it;
        disk = it->DiskNumber;
        start = it->StartSector;
        count = it->SectorCount;
        // The entry's byte size: for example, 2048 sectors of 512 bytes give 1,048,576 bytes.
        size = count * sectorSize;
        what = byDevice ? parsed.Value("--device") : "entry " + std::to_string(int32_t{it->Letter});
    }
    // A null entry pointer marks the source as the whole disk.
    const imaging::ImageSource source{disk, wholeDisk ? nullptr : &entry};
    // Any nonzero return is the exit code of a refused destination.
    if (int refused = CheckDestination(out, size, source)) return refused;

    JobReportRecorder report(parsed.Has("--report"), DiskImageReport(out, what));
    CopyProgress progress{TerminalProgress("Imaging " + what)};
    imaging::SectorCopyJob job;
    job.Progress = &OnPiece;
    job.TakeChecksum = !parsed.Has("--no-checksum");
    // &progress comes back to OnPiece as its context.
    const ResultCode result = imaging::CopySectors(job, disk, start, count, out, &progress);
    // Finishes the bar before anything else is printed, so the result or error starts on its own
    // line.
    progress.bar.Finish();
    if (result == kOk) {
        // The checksum goes into the report only when the copy succeeded.
        report.Fields().checksum = job.Sha256;
        report.Completed();
        // The size is taken from what the job reports it copied: for example, 2048 sectors × 512
        // bytes print as 1 MiB.
        std::printf("Wrote %llu sectors of %u bytes (%s) to %s\n",
                    static_cast<unsigned long long>(job.SectorCount), job.BytesPerSector,
                    SizeText(job.SectorCount * job.BytesPerSector).c_str(), out.c_str());
        if (!job.Sha256.empty()) std::printf("SHA-256: %s\n", job.Sha256.c_str());
        return kExitOk;
    }
    // The counts come from the last progress callback, so they show how far the copy got before it
    // stopped.
    if (result == kJobCancelled) {
        std::fprintf(stderr, "orvalis-cli: cancelled after %llu of %llu sectors\n",
                     static_cast<unsigned long long>(progress.sectorsDone),
                     static_cast<unsigned long long>(progress.totalSectors));
    } else if (result == kDiskReadFailed) {
        std::fprintf(stderr, "orvalis-cli: a read from the disk failed after %llu sectors\n",
                     static_cast<unsigned long long>(progress.sectorsDone));
    }
    // A read concerns the disk, and so does an open that failed because the disk cannot be
    // read; anything else concerns the image's place.
    const std::string diskDevice = records.empty() ? std::string() : DiskDevicePath(records, disk);
    // access() checks whether the disk's device can be opened for reading, for example by a
    // non-root user.
    const bool diskUnreadable = !diskDevice.empty() && ::access(diskDevice.c_str(), R_OK) != 0;
    // The disk is blamed for a failed read, or when no progress was ever reported (total 0) and
    // the device is unreadable, as when opening it was refused. Any other failure names the output
    // path.
    const std::string concerned = result == kDiskReadFailed || (progress.totalSectors == 0 && diskUnreadable)
                                      ? (diskDevice.empty() ? what : diskDevice)
                                      : out;
    // JobFailed receives the result code and the path or name the failure concerns.
    return JobFailed("disk image", result, concerned);
}

}  // namespace
}  // namespace orvalis::cli
