#include "media/WorkFolder.h"

#include <unistd.h>

#include <algorithm>
#include <map>
#include <mutex>

#include "platform/FileSystem.h"
#include "platform/Paths.h"
#include "platform/disks/MountTable.h"

namespace orvalis::media {
namespace {

bool IsNetworkFileSystem(const std::string& type) {
    static const char* const kTypes[] = {"nfs", "nfs4", "cifs", "smb3", "smbfs", "fuse.sshfs",
                                         "9p", "ceph", "glusterfs"};
    return std::find(std::begin(kTypes), std::end(kTypes), type) != std::end(kTypes);
}

}  // namespace

std::vector<std::string> WritableMountRoots(std::string_view mountInfo) {
    std::vector<std::string> roots;
    const platform::MountTable table = platform::MountTable::Parse(std::string(mountInfo));
    for (const platform::MountEntry& mount : table.entries()) {
        if (mount.ReadOnly()) continue;
        const bool real = mount.source.rfind("/dev/", 0) == 0 || IsNetworkFileSystem(mount.fsType);
        if (!real) continue;
        if (std::find(roots.begin(), roots.end(), mount.mountPoint) != roots.end()) continue;
        roots.push_back(mount.mountPoint);
    }
    return roots;
}

std::optional<uint64_t> FreeBytesOf(const std::string& path) {
    if (path.empty()) return std::nullopt;
    Result<platform::FileSystemSpace> space = platform::SpaceOf(path);
    if (!space) return std::nullopt;
    return space->free;
}

std::string ChooseWorkFolder(const std::string& appDataFolder, const std::string& appDataVolumePath,
                             const std::vector<std::string>& roots, const FreeBytesQuery& freeBytes) {
    if (!appDataFolder.empty()) {
        std::optional<uint64_t> free = freeBytes(appDataVolumePath);
        if (free && *free > kAppDataFreeThreshold) {
            return platform::JoinPath(appDataFolder, kWorkFolderName);
        }
    }
    std::string chosen;
    uint64_t best = 0;
    for (const std::string& root : roots) {
        std::optional<uint64_t> free = freeBytes(root);
        if (!free || *free <= best) continue;
        best = *free;
        chosen = platform::JoinPath(root, kWorkFolderName);
    }
    return chosen;
}

std::string WorkFolder() {
    static std::mutex lock;
    static std::map<std::string, std::string> chosen;  // application-data folder -> choice
    const std::string appData = platform::AppDataFolder();
    std::lock_guard<std::mutex> guard(lock);
    if (auto it = chosen.find(appData); it != chosen.end()) return it->second;

    // The volume of the user's data root; a root that does not exist yet lies on the volume
    // of its nearest existing parent.
    const std::string volumePath = platform::NearestExistingPath(platform::UserDataRoot());
    std::vector<std::string> roots;
    if (auto table = platform::ReadWholeFile("/proc/self/mountinfo")) {
        for (const std::string& root : WritableMountRoots(*table)) {
            // Only roots where this user may make the folder can hold it.
            if (platform::IsFolder(root) && access(root.c_str(), W_OK) == 0) roots.push_back(root);
        }
    }
    std::string folder = ChooseWorkFolder(appData, volumePath, roots, FreeBytesOf);
    if (!folder.empty()) platform::CreateFolderPath(folder);
    chosen.emplace(appData, folder);
    return folder;
}

}  // namespace orvalis::media
