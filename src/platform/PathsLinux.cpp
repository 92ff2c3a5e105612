/*
 * Finds the program's own folder and the user's XDG data, config and cache roots, and puts the
 * program's folders beneath them. Each root is an absolute XDG variable; otherwise the home folder
 * (HOME, then the password database) joined with its default; otherwise empty. An empty root gives
 * an empty program folder. JoinPath, FileNameOf and FolderOf split and join on '/'.
 */
#include "platform/Paths.h"

#include <pwd.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

namespace orvalis::platform {

std::string ProgramFolder() {
    // The static is computed once, on the first call; later calls return the stored string.
    static const std::string folder = [] {
        char buffer[PATH_MAX + 1];
        // readlink writes no terminating NUL, so only the n bytes returned are used.
        ssize_t n = readlink("/proc/self/exe", buffer, PATH_MAX);
        // If the link cannot be read, the result is the current folder.
        if (n <= 0) return std::string("./");
        std::string path(buffer, static_cast<size_t>(n));
        // The trailing separator stays: "/opt/o/bin/prog" gives "/opt/o/bin/".
        return FolderOf(path);
    }();
    return folder;
}

namespace {

constexpr const char* kAppFolderName = "Orvalis";

std::string HomeFolder() {
    // A relative HOME is ignored.
    if (const char* h = std::getenv("HOME"); h && h[0] == '/') return h;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/') return pw->pw_dir;
    return {};
}

// XDG: an absolute value of the variable wins; a relative one is invalid and ignored, and the
// default below the home folder counts.
std::string XdgRoot(const char* variable, const char* belowHome) {
    if (const char* xdg = std::getenv(variable); xdg && xdg[0] == '/') return xdg;
    std::string home = HomeFolder();
    if (home.empty()) return {};
    // With XDG_CONFIG_HOME unset and HOME=/home/u this gives "/home/u/.config".
    return JoinPath(home, belowHome);
}

std::string AppFolderBelow(const std::string& root) {
    return root.empty() ? std::string() : JoinPath(root, kAppFolderName);
}

}  // namespace

std::string UserDataRoot() { return XdgRoot("XDG_DATA_HOME", ".local/share"); }
std::string UserConfigRoot() { return XdgRoot("XDG_CONFIG_HOME", ".config"); }
std::string UserCacheRoot() { return XdgRoot("XDG_CACHE_HOME", ".cache"); }

std::string AppDataFolder() { return AppFolderBelow(UserDataRoot()); }
std::string AppConfigFolder() { return AppFolderBelow(UserConfigRoot()); }
std::string AppCacheFolder() { return AppFolderBelow(UserCacheRoot()); }

std::string JoinPath(const std::string& folder, const std::string& name) {
    // An empty folder returns name as it is, leading separators included.
    if (folder.empty()) return name;
    std::string result = folder;
    while (result.size() > 1 && result.back() == kPathSeparator) result.pop_back();
    size_t start = 0;
    while (start < name.size() && name[start] == kPathSeparator) ++start;
    // The root keeps its one separator: ("/", "/etc") gives "/etc", and ("a//", "b") gives "a/b".
    if (result != "/") result += kPathSeparator;
    result.append(name, start);
    return result;
}

std::string FileNameOf(const std::string& path) {
    size_t slash = path.rfind(kPathSeparator);
    // "a/b/" gives an empty name, and a path with no separator is all name.
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string FolderOf(const std::string& path) {
    size_t slash = path.rfind(kPathSeparator);
    // With no separator there is no folder part: "x" gives "", and "/x" gives "/".
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace orvalis::platform
