#pragma once

#include <string>
#include <vector>

namespace orvalis::testing {

// A fresh folder under the system's temporary folder, removed with everything in it when
// the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    // path() + "/" + name
    std::string operator/(const std::string& name) const;
    // Writes a file below the folder (making its folders) and returns its full path.
    std::string Write(const std::string& name, const std::string& bytes) const;

private:
    std::string path_;
};

// Sets an environment variable for the life of the object, then restores it.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    bool had_ = false;
    std::string old_;
};

// The person's own data, configuration and cache folders (XDG_DATA_HOME, XDG_CONFIG_HOME,
// XDG_CACHE_HOME) as root + "/data", "/config" and "/cache", for the life of the object, so
// that a test never reads or writes the real ones nor meets another test's.
class ScopedUserFolders {
public:
    explicit ScopedUserFolders(const std::string& root);
    // The same as environment assignments in front of a shell command line.
    static std::string ShellAssignments(const std::string& root);

private:
    ScopedEnv data_;
    ScopedEnv config_;
    ScopedEnv cache_;
};

// Every name in a folder, hidden ones (".name") included, sorted; nothing when it cannot be
// read. What a job left behind shows here.
std::vector<std::string> NamesIn(const std::string& folder);

// Runs a shell command line (tests only) and gives its exit status and standard output.
struct CommandResult {
    int status = -1;
    std::string output;
};
CommandResult RunCommand(const std::string& commandLine);

// The program folder the build fills (build/bin).
std::string BinDir();

}  // namespace orvalis::testing
