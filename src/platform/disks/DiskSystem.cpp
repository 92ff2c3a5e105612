/*
 * Turns the kernel's sysfs block folder into a numbered list of physical disks, and answers
 * whether a device is in use and which disks lie beneath it. ListDisks reads every candidate
 * through ReadDisk and sorts them with DiskOrderLess without holding the lock. Under the mutex it
 * then gives numbers, keyed by an identity string kept in numbers_, which is the only state shared
 * between calls. DeviceInUse and DisksBelowDevice match devices by their "major:minor" text and
 * rescan sysfs on every call, keeping nothing between calls.
 */
#include "platform/disks/DiskSystem.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <set>

#include "platform/FileSystem.h"

namespace orvalis::platform {

// Trailing spaces, tabs and line breaks go first, then leading spaces and tabs. A file of only
// whitespace gives an empty string, and nothing comes back only when the file cannot be read.
std::optional<std::string> ReadAttribute(const std::string& path) {
    std::optional<std::string> text = ReadWholeFile(path);
    if (!text) return std::nullopt;
    size_t end = text->find_last_not_of(" \t\r\n");
    text->resize(end == std::string::npos ? 0 : end + 1);
    size_t begin = text->find_first_not_of(" \t");
    return begin == std::string::npos ? std::string{} : text->substr(begin);
}

// Demanding a leading digit keeps strtoull from taking a sign or leading blanks, so "-1" is not
// read as a huge number; text after the digits, as in "12k", is refused.
std::optional<uint64_t> ReadNumberAttribute(const std::string& path) {
    std::optional<std::string> text = ReadAttribute(path);
    if (!text || text->empty() || !std::isdigit(static_cast<unsigned char>((*text)[0]))) {
        return std::nullopt;
    }
    char* end = nullptr;
    unsigned long long value = std::strtoull(text->c_str(), &end, 10);
    if (*end != '\0') return std::nullopt;
    return value;
}

// The major must be exactly the digits before the first colon, and the minor must be non-empty and
// run to the end: "8:1" parses, while ":1", "8:" and "8:1x" fail. Both outputs are written only on
// success.
bool ParseDeviceNumbers(const std::string& text, unsigned& major, unsigned& minor) {
    size_t colon = text.find(':');
    if (colon == std::string::npos || colon == 0) return false;
    char* end = nullptr;
    unsigned long a = std::strtoul(text.c_str(), &end, 10);
    if (end != text.c_str() + colon) return false;
    unsigned long b = std::strtoul(text.c_str() + colon + 1, &end, 10);
    if (*end != '\0' || end == text.c_str() + colon + 1) return false;
    major = static_cast<unsigned>(a);
    minor = static_cast<unsigned>(b);
    return true;
}

namespace {

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// Prefixes are matched with no check of what follows, so any name starting with "md", "sr" or "fd"
// is dropped; on eMMC only the "boot" and "rpmb" areas (for example mmcblk0boot0) are dropped, not
// the user area.
bool IsExcludedName(const std::string& name) {
    for (const char* prefix : {"ram", "zram", "dm-", "md", "sr", "fd"}) {
        if (StartsWith(name, prefix)) return true;
    }
    if (StartsWith(name, "mmcblk") &&
        (name.find("boot") != std::string::npos || name.find("rpmb") != std::string::npos)) {
        return true;
    }
    return false;
}

// Names compared with their digit runs as numbers: loop2 < loop10, sdz < sdaa.
bool NaturalLess(const std::string& a, const std::string& b) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const bool da = std::isdigit(static_cast<unsigned char>(a[i]));
        const bool db = std::isdigit(static_cast<unsigned char>(b[j]));
        if (da && db) {
            size_t ei = i, ej = j;
            while (ei < a.size() && std::isdigit(static_cast<unsigned char>(a[ei]))) ++ei;
            while (ej < b.size() && std::isdigit(static_cast<unsigned char>(b[ej]))) ++ej;
            std::string na = a.substr(i, ei - i), nb = b.substr(j, ej - j);
            // Leading zeros are stripped but one digit is always kept, so "007" becomes "7" and
            // "000" becomes "0". After that a longer run is the larger number, and runs of equal
            // length compare as text.
            na.erase(0, std::min(na.find_first_not_of('0'), na.size() - 1));
            nb.erase(0, std::min(nb.find_first_not_of('0'), nb.size() - 1));
            if (na.size() != nb.size()) return na.size() < nb.size();
            if (na != nb) return na < nb;
            i = ei;
            j = ej;
            continue;
        }
        // At a position where only one name has a digit, that name sorts first.
        if (da != db) return da;  // a digit before a letter
        if (a[i] != b[j]) return a[i] < b[j];
        ++i;
        ++j;
    }
    // Same stem: the shorter name first (sdz before sdaa is decided by length of letters).
    return a.size() - i < b.size() - j;
}

bool DiskOrderLess(const PhysicalDisk& a, const PhysicalDisk& b) {
    const bool loopA = StartsWith(a.name, "loop"), loopB = StartsWith(b.name, "loop");
    // Every non-loop device comes before every loop device; within each group the rules below
    // decide.
    if (loopA != loopB) return loopB;
    // Kernel names of one family grow in length (sdz, then sdaa): shorter first.
    if (!loopA && a.name.size() != b.name.size() &&
        !std::isdigit(static_cast<unsigned char>(a.name.back())) &&
        !std::isdigit(static_cast<unsigned char>(b.name.back())) &&
        a.name.substr(0, 2) == b.name.substr(0, 2)) {
        // Without this rule NaturalLess would put "sdaa" before "sdz", because 'a' < 'z'. Names
        // ending in a digit, such as nvme0n1, go to NaturalLess instead.
        return a.name.size() < b.name.size();
    }
    return NaturalLess(a.name, b.name);
}

// `identity` is set only when a disk is returned. It takes the form "name#diskseq#major:minor",
// for example "sda#12#8:0", or "sda##8:0" when there is no diskseq. If "dev" is missing or cannot
// be parsed, the numbers stay 0:0.
std::optional<PhysicalDisk> ReadDisk(const DiskRoots& roots, const std::string& name,
                                     std::string& identity) {
    if (IsExcludedName(name)) return std::nullopt;
    const std::string folder = roots.sysfs + "/block/" + name;
    PhysicalDisk disk;
    disk.name = name;
    disk.sysfsPath = folder;
    disk.devicePath = roots.dev + "/" + name;
    disk.size512 = ReadNumberAttribute(folder + "/size").value_or(0);
    if (disk.size512 == 0) return std::nullopt;
    if (ReadNumberAttribute(folder + "/hidden").value_or(0) != 0) return std::nullopt;
    if (StartsWith(name, "loop") && ReadNumberAttribute(folder + "/ro").value_or(0) != 0) {
        return std::nullopt;
    }
    disk.removable = ReadNumberAttribute(folder + "/removable").value_or(0) != 0;
    if (std::optional<std::string> dev = ReadAttribute(folder + "/dev")) {
        ParseDeviceNumbers(*dev, disk.major, disk.minor);
    }
    // Only subfolders with a numeric "partition" attribute count as partitions; every other
    // subfolder is skipped.
    for (const FolderEntry& entry : ListFolder(folder)) {
        if (!entry.isFolder) continue;
        const std::string sub = folder + "/" + entry.name;
        std::optional<uint64_t> number = ReadNumberAttribute(sub + "/partition");
        if (!number) continue;
        PartitionInfo partition;
        partition.name = entry.name;
        partition.devicePath = roots.dev + "/" + entry.name;
        partition.number = static_cast<int>(*number);
        partition.start512 = ReadNumberAttribute(sub + "/start").value_or(0);
        partition.size512 = ReadNumberAttribute(sub + "/size").value_or(0);
        if (std::optional<std::string> dev = ReadAttribute(sub + "/dev")) {
            ParseDeviceNumbers(*dev, partition.major, partition.minor);
        }
        disk.partitions.push_back(std::move(partition));
    }
    // Sorting by partition number gives the ascending order that PhysicalDisk promises, whatever
    // order the folder listing came in.
    std::sort(disk.partitions.begin(), disk.partitions.end(),
              [](const PartitionInfo& a, const PartitionInfo& b) { return a.number < b.number; });
    identity = name + "#" + ReadAttribute(folder + "/diskseq").value_or("") + "#" +
               std::to_string(disk.major) + ":" + std::to_string(disk.minor);
    return disk;
}

}  // namespace

DiskSystem::DiskSystem(DiskRoots roots) : roots_(std::move(roots)) {}

DiskSystem& DiskSystem::Default() {
    static DiskSystem instance(DiskRoots::FromEnvironment());
    return instance;
}

// The sysfs scan runs without the lock, so two calls can scan at once; only the numbering below is
// serialised.
std::optional<std::vector<PhysicalDisk>> DiskSystem::ListDisks() {
    const std::string blockFolder = roots_.sysfs + "/block";
    if (!IsFolder(blockFolder)) return std::nullopt;
    std::vector<std::pair<PhysicalDisk, std::string>> found;
    for (const FolderEntry& entry : ListFolder(blockFolder)) {
        // Entries of /sys/block are links to the device folders: not "folders" to lstat.
        std::string identity;
        if (std::optional<PhysicalDisk> disk = ReadDisk(roots_, entry.name, identity)) {
            found.emplace_back(std::move(*disk), std::move(identity));
        }
    }
    std::sort(found.begin(), found.end(),
              [](const auto& a, const auto& b) { return DiskOrderLess(a.first, b.first); });

    std::lock_guard lock(mutex_);
    // Only identities still attached are carried over, so the number of a disk that has gone away
    // is free again after this call.
    std::map<std::string, int32_t> kept;
    for (const auto& [disk, identity] : found) {
        auto it = numbers_.find(identity);
        if (it != numbers_.end()) kept.insert(*it);
    }
    std::set<int32_t> taken;
    for (const auto& [identity, number] : kept) taken.insert(number);
    std::vector<PhysicalDisk> disks;
    // New disks arrive here in DiskOrderLess order and each takes the lowest free number. For
    // example, with A kept at 0, B gone, and D new, D gets 1.
    for (auto& [disk, identity] : found) {
        auto it = kept.find(identity);
        if (it == kept.end()) {
            int32_t number = 0;
            while (taken.count(number)) ++number;
            taken.insert(number);
            it = kept.emplace(identity, number).first;
        }
        disk.number = it->second;
        disks.push_back(std::move(disk));
    }
    numbers_ = std::move(kept);
    std::sort(disks.begin(), disks.end(),
              [](const PhysicalDisk& a, const PhysicalDisk& b) { return a.number < b.number; });
    return disks;
}

// Each lookup runs a full ListDisks, so it also updates the stored numbering as a side effect.
std::optional<PhysicalDisk> DiskSystem::FindDisk(int32_t number) {
    std::optional<std::vector<PhysicalDisk>> disks = ListDisks();
    if (!disks) return std::nullopt;
    for (PhysicalDisk& disk : *disks) {
        if (disk.number == number) return std::move(disk);
    }
    return std::nullopt;
}

// A whole disk brings in all of its partitions, while a partition brings in only itself. Every
// entry is then checked against mounts by number, against mounts by source path, and for holders.
bool DiskSystem::DeviceInUse(unsigned major, unsigned minor) const {
    // The device and its partitions, by device number, with their sysfs folders.
    std::vector<std::pair<std::string, std::string>> devices;  // "8:16", folder
    const std::string wanted = std::to_string(major) + ":" + std::to_string(minor);
    const std::string blockFolder = roots_.sysfs + "/block";
    for (const FolderEntry& disk : ListFolder(blockFolder)) {
        const std::string folder = blockFolder + "/" + disk.name;
        const bool whole = ReadAttribute(folder + "/dev").value_or("") == wanted;
        if (whole) devices.emplace_back(wanted, folder);
        for (const FolderEntry& sub : ListFolder(folder)) {
            const std::string subFolder = folder + "/" + sub.name;
            if (!ReadNumberAttribute(subFolder + "/partition")) continue;
            const std::string numbers = ReadAttribute(subFolder + "/dev").value_or("");
            if (whole || numbers == wanted) devices.emplace_back(numbers, subFolder);
        }
    }
    // A number that no sysfs folder matches is still checked against mounts by number, but without
    // the path or holders checks.
    if (devices.empty()) devices.emplace_back(wanted, std::string());
    const MountTable mounts = ReadMounts();
    for (const auto& [numbers, folder] : devices) {
        unsigned deviceMajor = 0, deviceMinor = 0;
        if (!ParseDeviceNumbers(numbers, deviceMajor, deviceMinor)) continue;
        // btrfs shows an anonymous device number: its source names the device.
        const std::string devicePath =
            folder.empty() ? std::string() : ResolvedPath(roots_.dev + folder.substr(folder.find_last_of('/')));
        for (const MountEntry& mount : mounts.entries()) {
            if (mount.major == deviceMajor && mount.minor == deviceMinor) return true;
            if (!devicePath.empty() && !mount.source.empty() && mount.source[0] == '/' &&
                ResolvedPath(SourceBelowDevRoot(mount.source, roots_.dev)) == devicePath) {
                return true;
            }
        }
        // A non-empty "holders" folder means another block device is built on this one.
        if (!folder.empty() && !ListFolder(folder + "/holders").empty()) return true;
    }
    return false;
}

// The search starts from the disk whose own dev matches, or from the disk holding a matching
// partition. It then follows "slaves" downward, and any device without slaves counts as a disk
// below.
std::vector<std::string> DiskSystem::DisksBelowDevice(unsigned major, unsigned minor) const {
    std::vector<std::string> names;
    const std::string blockFolder = roots_.sysfs + "/block";
    // Walk down from the device through "slaves" until whole disks are reached.
    std::vector<std::string> pending;
    std::set<std::string> seen;
    const std::string wanted = std::to_string(major) + ":" + std::to_string(minor);
    for (const FolderEntry& disk : ListFolder(blockFolder)) {
        const std::string folder = blockFolder + "/" + disk.name;
        if (ReadAttribute(folder + "/dev").value_or("") == wanted) {
            pending.push_back(disk.name);
            continue;
        }
        for (const FolderEntry& sub : ListFolder(folder)) {
            if (ReadAttribute(folder + "/" + sub.name + "/dev").value_or("") == wanted &&
                ReadNumberAttribute(folder + "/" + sub.name + "/partition")) {
                pending.push_back(disk.name);
            }
        }
    }
    // Slave entries can name partitions, for example "sda2" under "dm-0", so each is mapped to the
    // disk that holds it. A name found nowhere gives an empty string and is dropped.
    auto diskOfName = [&](const std::string& name) -> std::string {
        if (PathExists(blockFolder + "/" + name)) return name;
        for (const FolderEntry& disk : ListFolder(blockFolder)) {
            if (PathExists(blockFolder + "/" + disk.name + "/" + name + "/partition")) {
                return disk.name;
            }
        }
        return {};
    };
    // Work is taken from the back, so the names come out in stack order, not sorted. For example,
    // dm-0 with slaves sda2 and sdb2 yields "sdb" and then "sda". The `seen` set keeps a disk
    // reached twice from being listed twice.
    while (!pending.empty()) {
        std::string name = pending.back();
        pending.pop_back();
        if (!seen.insert(name).second) continue;
        std::vector<FolderEntry> slaves = ListFolder(blockFolder + "/" + name + "/slaves");
        if (slaves.empty()) {
            names.push_back(name);
            continue;
        }
        for (const FolderEntry& slave : slaves) {
            std::string disk = diskOfName(slave.name);
            if (!disk.empty()) pending.push_back(disk);
        }
    }
    return names;
}

}  // namespace orvalis::platform
