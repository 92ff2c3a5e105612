/*
 * Holds the process-wide sources that layouts and files are loaded from: embedded blobs keyed by
 * type and id, an instance folder, a resource folder and at most one open zip archive. All of this
 * state sits behind one mutex. The public methods take the lock, while the anonymous helpers
 * expect it to be held already. Helpers must therefore be called only under the lock, and must not
 * lock again.
 */
#include "toolkit/SkinPackage.h"

#include <map>
#include <mutex>

#include "platform/FileSystem.h"
#include "platform/Paths.h"
#include "toolkit/ZipReader.h"

namespace DuiLib {

namespace {

std::mutex g_mutex;
std::map<std::pair<std::string, int>, std::string_view>& Embedded() {
    static std::map<std::pair<std::string, int>, std::string_view> table;
    return table;
}

std::string g_instancePath;
std::string g_resourcePath;
std::optional<ZipReader> g_archive;
std::string g_archiveCopy;  // for archives opened from a file

std::optional<std::string> ReadFromArchive(const std::string& name) {
    if (!g_archive) return std::nullopt;
    return g_archive->Read(name);
}

std::optional<std::string> ReadFromFolder(const std::string& name) {
    if (name.empty()) return std::nullopt;
    // Relative names are tried under the resource folder first. If that fails, or the name starts
    // with '/', the name is read as given.
    if (name.front() != '/' && !g_resourcePath.empty()) {
        if (auto bytes = orvalis::platform::ReadWholeFile(orvalis::platform::JoinPath(g_resourcePath, name)))
            return bytes;
    }
    if (orvalis::platform::IsRegularFile(name)) return orvalis::platform::ReadWholeFile(name);
    return std::nullopt;
}

}  // namespace

void RegisterEmbeddedResource(const std::string& type, int id, const uint8_t* data, size_t size) {
    std::lock_guard lock(g_mutex);
    // Only a view is stored, so the caller's bytes must outlive every lookup. Registering the same
    // type and id again replaces the earlier entry.
    Embedded()[{type, id}] = std::string_view(reinterpret_cast<const char*>(data), size);
}

std::string_view FindEmbeddedResource(const std::string& type, int id) {
    std::lock_guard lock(g_mutex);
    auto it = Embedded().find({type, id});
    return it == Embedded().end() ? std::string_view() : it->second;
}

std::string CResourceManager::GetInstancePath() {
    std::lock_guard lock(g_mutex);
    // Filled lazily with the program folder on the first read when no path has been set.
    if (g_instancePath.empty()) g_instancePath = orvalis::platform::ProgramFolder();
    return g_instancePath;
}

void CResourceManager::SetInstancePath(const std::string& path) {
    std::lock_guard lock(g_mutex);
    g_instancePath = path;
}

std::string CResourceManager::GetResourcePath() {
    std::lock_guard lock(g_mutex);
    return g_resourcePath;
}

void CResourceManager::SetResourcePath(const std::string& path) {
    std::lock_guard lock(g_mutex);
    g_resourcePath = NormalizeName(path);
}

bool CResourceManager::SetResourceZip(std::string_view bytes) {
    std::lock_guard lock(g_mutex);
    // A failed open leaves no archive at all, not the previous one.
    g_archive = ZipReader::Open(bytes);
    return g_archive.has_value();
}

bool CResourceManager::SetResourceZipFile(const std::string& path) {
    auto bytes = orvalis::platform::ReadWholeFile(path);
    if (!bytes) return false;
    CloseArchive();
    {
        std::lock_guard lock(g_mutex);
        // The view handed to SetResourceZip refers to g_archiveCopy, which lives on after this
        // call. The old archive is closed before that storage is replaced.
        g_archiveCopy = std::move(*bytes);
    }
    return SetResourceZip(g_archiveCopy);
}

bool CResourceManager::HasArchive() {
    std::lock_guard lock(g_mutex);
    return g_archive.has_value();
}

void CResourceManager::CloseArchive() {
    std::lock_guard lock(g_mutex);
    g_archive.reset();
}

std::optional<std::string> CResourceManager::LoadLayout(const std::string& name) {
    std::string normal = NormalizeName(name);
    std::lock_guard lock(g_mutex);
    // While an archive is open, layouts come only from it. LoadFile instead falls back to the
    // folder when the archive lacks the name.
    if (g_archive) return ReadFromArchive(normal);
    return ReadFromFolder(normal);
}

std::optional<std::string> CResourceManager::LoadFile(const std::string& name) {
    std::string normal = NormalizeName(name);
    std::lock_guard lock(g_mutex);
    if (auto bytes = ReadFromArchive(normal)) return bytes;
    return ReadFromFolder(normal);
}

std::string CResourceManager::NormalizeName(std::string_view name) {
    std::string out(name);
    for (char& c : out) {
        if (c == '\\') c = '/';
    }
    while (out.size() > 2 && out.compare(0, 2, "./") == 0) out.erase(0, 2);
    return out;
}

}  // namespace DuiLib
