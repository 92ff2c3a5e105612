/*
 * Gives tests POSIX helpers: a private temporary folder made with mkdtemp and removed recursively,
 * environment variables set and restored by scope, and the three XDG user folders redirected under
 * one root, either as live variables or as a shell prefix. It also runs shell commands through
 * popen with their standard output captured, and lists folders in sorted order. Each scoped helper
 * makes its change in the constructor and undoes it in the destructor.
 */
#include "TestSupport.h"

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>

namespace orvalis::testing {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "orvalis-test-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place and creates the folder. A failure throws, so a
    // constructed TempDir always names a folder that was created.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    // A test may have left read-only folders behind; make them writable before removing.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
    }
    std::filesystem::remove_all(path_, ec);
}

std::string TempDir::operator/(const std::string& name) const { return path_ + "/" + name; }

std::string TempDir::Write(const std::string& name, const std::string& bytes) const {
    std::filesystem::path full = std::filesystem::path(path_) / name;
    std::filesystem::create_directories(full.parent_path());
    std::ofstream out(full, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return full.string();
}

ScopedEnv::ScopedEnv(const char* name, const std::string& value) : name_(name) {
    // Records whether the variable existed at all, so the destructor can tell an unset variable
    // from one set to an empty string.
    if (const char* old = std::getenv(name)) {
        had_ = true;
        old_ = old;
    }
    setenv(name, value.c_str(), 1);
}

ScopedEnv::~ScopedEnv() {
    if (had_) {
        setenv(name_.c_str(), old_.c_str(), 1);
    } else {
        unsetenv(name_.c_str());
    }
}

ScopedUserFolders::ScopedUserFolders(const std::string& root)
    : data_("XDG_DATA_HOME", root + "/data"),
      config_("XDG_CONFIG_HOME", root + "/config"),
      cache_("XDG_CACHE_HOME", root + "/cache") {}

// Each value is single-quoted for the shell, and the trailing space lets a command follow
// directly.
std::string ScopedUserFolders::ShellAssignments(const std::string& root) {
    return "XDG_DATA_HOME='" + root + "/data' XDG_CONFIG_HOME='" + root + "/config' XDG_CACHE_HOME='" + root +
           "/cache' ";
}

CommandResult RunCommand(const std::string& commandLine) {
    CommandResult result;
    FILE* pipe = popen(commandLine.c_str(), "r");
    if (!pipe) return result;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, n);
    int status = pclose(pipe);
    // A command ended by a signal reports -1; otherwise the shell's exit code is used. If popen
    // fails, status stays -1 and the output stays empty.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::vector<std::string> NamesIn(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator(folder, ec); !ec && it != std::filesystem::directory_iterator();
         it.increment(ec)) {
        names.push_back(it->path().filename().string());
    }
    // Directory order is unspecified, so sorting makes two listings comparable with ==.
    std::sort(names.begin(), names.end());
    return names;
}

// The folder path is fixed by the build through this macro.
std::string BinDir() { return ORVALIS_BIN_DIR_FOR_SUPPORT; }

}  // namespace orvalis::testing
