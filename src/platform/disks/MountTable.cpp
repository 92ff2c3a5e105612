/*
 * Turns mountinfo text into a list of mounts and answers two lookups on it: the mount holding a
 * block device, and the mount holding a path. Parse splits each line on whitespace, finds the lone
 * "-" that ends the optional fields, and decodes the octal escapes in paths. Both lookups compare
 * paths after realpath, and FindDevice first moves /dev sources below a caller-given device root.
 */
#include "platform/disks/MountTable.h"

#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <sstream>

#include "platform/FileSystem.h"

namespace orvalis::platform {

std::string DecodeMountField(const std::string& field) {
    std::string out;
    out.reserve(field.size());
    for (size_t i = 0; i < field.size(); ++i) {
        // A backslash is decoded only when three more characters follow it; otherwise it is kept
        // as it is.
        if (field[i] == '\\' && i + 3 < field.size()) {
            const char a = field[i + 1], b = field[i + 2], c = field[i + 3];
            // The first digit is capped at 3 so the value fits a byte: \011 gives 0*64 + 1*8 + 1 =
            // 9.
            if (a >= '0' && a <= '3' && b >= '0' && b <= '7' && c >= '0' && c <= '7') {
                out.push_back(static_cast<char>((a - '0') * 64 + (b - '0') * 8 + (c - '0')));
                i += 3;
                continue;
            }
        }
        out.push_back(field[i]);
    }
    return out;
}

namespace {

bool HasOption(const std::string& options, const std::string& option) {
    std::istringstream in(options);
    std::string item;
    while (std::getline(in, item, ',')) {
        if (item == option) return true;
    }
    return false;
}

}  // namespace

bool MountEntry::ReadOnly() const { return HasOption(mountOptions, "ro") || HasOption(superOptions, "ro"); }

MountTable MountTable::Parse(const std::string& text) {
    MountTable table;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::vector<std::string> parts;
        std::string part;
        while (fields >> part) parts.push_back(part);
        // id parent major:minor root mount-point options [optional...] - type source options
        size_t dash = 0;
        // The six fixed fields come first, so the search for the separator starts at index 6; dash
        // stays 0 when there is no "-".
        for (size_t i = 6; i < parts.size(); ++i) {
            if (parts[i] == "-") {
                dash = i;
                break;
            }
        }
        // Lines without the separator, or without a type after it, are dropped.
        if (dash == 0 || dash + 1 >= parts.size()) continue;
        MountEntry entry;
        const std::string& numbers = parts[2];
        size_t colon = numbers.find(':');
        if (colon == std::string::npos) continue;
        char* end = nullptr;
        unsigned long major = std::strtoul(numbers.c_str(), &end, 10);
        // For "8:1" major is 8 and minor 1; the major must end exactly at the colon and the minor
        // at the string's end, so "8x:1" or "8:1x" skips the line.
        if (end != numbers.c_str() + colon) continue;
        unsigned long minor = std::strtoul(numbers.c_str() + colon + 1, &end, 10);
        if (*end != '\0') continue;
        entry.major = static_cast<unsigned>(major);
        entry.minor = static_cast<unsigned>(minor);
        entry.root = DecodeMountField(parts[3]);
        entry.mountPoint = DecodeMountField(parts[4]);
        entry.mountOptions = parts[5];
        entry.fsType = parts[dash + 1];
        if (dash + 2 < parts.size()) entry.source = DecodeMountField(parts[dash + 2]);
        if (dash + 3 < parts.size()) entry.superOptions = parts[dash + 3];
        table.entries_.push_back(std::move(entry));
    }
    return table;
}

MountTable MountTable::Read(const std::string& mountInfoPath) {
    std::optional<std::string> text = ReadWholeFile(mountInfoPath);
    return text ? Parse(*text) : MountTable{};
}

std::string ResolvedPath(const std::string& path) {
    char buffer[PATH_MAX];
    // On failure the path comes back unchanged.
    if (::realpath(path.c_str(), buffer)) return buffer;
    return path;
}

std::string SourceBelowDevRoot(const std::string& source, const std::string& devRoot) {
    // With devRoot "/srv/fake/dev", "/dev/sda1" loses its first four characters and becomes
    // "/srv/fake/dev/sda1".
    if (devRoot != "/dev" && source.rfind("/dev/", 0) == 0) return devRoot + source.substr(4);
    return source;
}

const MountEntry* MountTable::FindDevice(unsigned major, unsigned minor,
                                         const std::string& devicePath,
                                         const std::string& devRoot) const {
    const std::string wanted = ResolvedPath(devicePath);
    const MountEntry* found = nullptr;
    for (const MountEntry& entry : entries_) {
        // Device number 0:0 never matches by number, so such entries can match only through their
        // source.
        bool same = (major || minor) && entry.major == major && entry.minor == minor;
        // Only absolute sources are paths; names such as "tmpfs" are never resolved.
        if (!same && !entry.source.empty() && entry.source[0] == '/') {
            same = ResolvedPath(SourceBelowDevRoot(entry.source, devRoot)) == wanted;
        }
        if (!same) continue;
        // A whole-file-system mount ends the search at once; otherwise the first match is kept,
        // and null comes back when nothing matches.
        if (entry.root == "/") return &entry;
        if (!found) found = &entry;
    }
    return found;
}

namespace {
bool IsBelow(const std::string& path, const std::string& folder) {
    if (folder == "/") return !path.empty() && path[0] == '/';
    // The character after the prefix must be a slash, so "/mnt/ab" is not below "/mnt/a".
    return path == folder || (path.rfind(folder, 0) == 0 && path.size() > folder.size() &&
                              path[folder.size()] == '/');
}
}  // namespace

const MountEntry* MountTable::FindPath(const std::string& path) const {
    const std::string resolved = ResolvedPath(path);
    const MountEntry* best = nullptr;
    for (const MountEntry& entry : entries_) {
        if (!IsBelow(resolved, entry.mountPoint)) continue;
        // Later lines mount over earlier ones at the same point.
        if (!best || entry.mountPoint.size() >= best->mountPoint.size()) best = &entry;
    }
    // Null when no mount point holds the resolved path.
    return best;
}

}  // namespace orvalis::platform
