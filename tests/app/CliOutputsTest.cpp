// What a job does to the place it writes to, through the real orvalis-cli: it never writes over
// its own sources, and an image that does not end well (a full disk, Ctrl-C, a closed
// terminal) leaves an older file at its place as it was and nothing beside it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

#include "TestSupport.h"
#include "platform/FileSystem.h"

using orvalis::platform::ReadWholeFile;
using orvalis::testing::CommandResult;
using orvalis::testing::NamesIn;
using orvalis::testing::RunCommand;
using orvalis::testing::TempDir;

namespace {

// orvalis-cli run in folder, with the person's folders below user.
std::string CliLine(const std::string& folder, const std::string& user, const std::string& args) {
    // Not "cd && ...": sent to the background, that would be a subshell, not the program.
    return "cd '" + folder + "' || exit 1; " + orvalis::testing::ScopedUserFolders::ShellAssignments(user) + "'" +
           orvalis::testing::BinDir() + "/orvalis-cli' " + args;
}

CommandResult RunCli(const std::string& folder, const std::string& user, const std::string& args) {
    return RunCommand(CliLine(folder, user, args) + " 2>&1");
}

// A small file system that fills up, mounted for the life of the object (root only).
class SmallTmpfs {
public:
    explicit SmallTmpfs(const std::string& folder) : folder_(folder) {
        mounted_ = geteuid() == 0 && orvalis::platform::CreateFolderPath(folder) &&
                   RunCommand("mount -t tmpfs -o size=2m tmpfs '" + folder + "' 2>&1").status == 0;
    }
    ~SmallTmpfs() {
        if (mounted_) RunCommand("umount '" + folder_ + "' 2>&1");
    }
    bool mounted() const { return mounted_; }

private:
    std::string folder_;
    bool mounted_ = false;
};

class CliOutputs : public ::testing::Test {
protected:
    void SetUp() override {
        work = user.path() + "/work";
        dir.Write("precious.mp4", std::string(300000, 'p'));
        dir.Write("tree/a.txt", "a");
        dir.Write("src2/v.mp4", std::string(1000, 'v'));
        dir.Write("src2/deeper/w.mp4", "w");
    }
    // A valid small image at path, made by the program itself.
    std::string OlderImage(const std::string& path) {
        CommandResult made = RunCli(dir.path(), user.path(), "iso --out '" + path + "' tree");
        EXPECT_EQ(made.status, 0) << made.output;
        return ReadWholeFile(path).value_or("");
    }

    TempDir dir;   // the job's sources and outputs
    TempDir user;  // the person's own folders
    std::string work;
};

TEST_F(CliOutputs, AnImageIsNeverWrittenOverOneOfItsOwnSources) {
    ASSERT_EQ(symlink("precious.mp4", (dir / "link.iso").c_str()), 0);
    const std::vector<std::string> namesBefore = NamesIn(dir.path());
    const char* const cases[] = {
        "iso --out precious.mp4 precious.mp4 tree",  // the output is a source
        "iso --out src2/v.mp4 src2",                 // a file inside a source folder
        "iso --out src2/deeper/new.iso src2",        // a new file anywhere below a source folder
        "iso --out link.iso precious.mp4",           // the source by another name
        "iso --out ./tree/../src2/x.iso tree src2",
    };
    for (const char* args : cases) {
        SCOPED_TRACE(args);
        CommandResult refused = RunCli(dir.path(), user.path(), args);
        EXPECT_EQ(refused.status, 1) << refused.output;
        EXPECT_NE(refused.output.find("would overwrite one of its own sources"), std::string::npos) << refused.output;
        EXPECT_EQ(ReadWholeFile(dir / "precious.mp4"), std::string(300000, 'p'));
        EXPECT_EQ(ReadWholeFile(dir / "src2/v.mp4"), std::string(1000, 'v'));
        EXPECT_EQ(NamesIn(dir.path()), namesBefore);
        EXPECT_EQ(NamesIn(dir / "src2"), (std::vector<std::string>{"deeper", "v.mp4"}));
        EXPECT_EQ(NamesIn(dir / "src2/deeper"), std::vector<std::string>{"w.mp4"});
    }
    // Beside its sources is fine.
    EXPECT_EQ(RunCli(dir.path(), user.path(), "iso --out beside.iso precious.mp4 src2").status, 0);
}

TEST_F(CliOutputs, AnImageThatFillsTheDiskLeavesTheOlderOneAsItWas) {
    SmallTmpfs small(dir / "small");
    if (!small.mounted()) GTEST_SKIP() << "a small tmpfs cannot be mounted here";
    const std::string older = OlderImage(dir / "small/old.iso");
    const std::vector<std::string> namesBefore = NamesIn(dir / "small");
    RunCommand("head -c 3000000 /dev/urandom > '" + (dir / "big.bin") + "'");

    CommandResult full = RunCli(dir.path(), user.path(), "iso --out small/old.iso big.bin");
    EXPECT_EQ(full.status, 1) << full.output;
    // In words, with the path and the code after them.
    EXPECT_NE(full.output.find("iso failed: The disk is full: small/old.iso (result -2147024784, 0x80070070)"),
              std::string::npos)
        << full.output;
    EXPECT_TRUE(ReadWholeFile(dir / "small/old.iso") == older);
    EXPECT_EQ(NamesIn(dir / "small"), namesBefore);
}

// Ctrl-C, a closed terminal and SIGTERM cancel the job, which removes its half-written image;
// then the program ends by the signal, so its shell sees 128 + the signal's number. A second
// Ctrl-C ends it at once, with nothing left behind either.
TEST_F(CliOutputs, ASignalCancelsTheImageLeavesTheOlderOneAndEndsTheProgramByIt) {
    const std::string older = OlderImage(dir / "old.iso");
    ASSERT_EQ(RunCommand("yes 'not zeros' | head -c 200M > '" + (dir / "big.bin") + "'").status, 0);
    const std::vector<std::string> namesBefore = NamesIn(dir.path());
    struct Case {
        const char* signals;  // sent one after the other while the image is being written
        int status;
    };
    const Case cases[] = {{"INT", 130}, {"HUP", 129}, {"TERM", 143}, {"INT INT", 130}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.signals);
        // The job is held still once its image file has appeared, so that the signal surely
        // arrives while it writes.
        const std::string script =
            CliLine(dir.path(), user.path(), "iso --out old.iso big.bin") + " >/dev/null 2>'" + (user / "err.txt") +
            "' & pid=$!; n=0; until ls -a | grep -q '^\\.old\\.iso\\.orvalis-'; do n=$((n+1)); "
            "[ $n -gt 3000 ] && break; sleep 0.01; done; kill -STOP $pid; first=1; for s in " +
            c.signals + "; do kill -$s $pid 2>/dev/null; [ $first = 1 ] && kill -CONT $pid; first=0; done; "
            "wait $pid; echo \"status=$?\"; kill -0 $pid 2>/dev/null && echo still-running";
        CommandResult run = RunCommand(script);
        EXPECT_EQ(run.output, "status=" + std::to_string(c.status) + "\n")
            << ReadWholeFile(user / "err.txt").value_or("");
        EXPECT_TRUE(ReadWholeFile(dir / "old.iso") == older);
        EXPECT_EQ(NamesIn(dir.path()), namesBefore);
    }
}

// A failure tells its cause in words, the path it concerns and the code, as an ordinary user
// meets them (root reads and writes everything).
TEST_F(CliOutputs, AFailureNamesItsCauseAndThePathItConcerns) {
    if (geteuid() != 0 || RunCommand("command -v runuser").status != 0) GTEST_SKIP() << "needs root and runuser";
    dir.Write("tree/secret/a.txt", "a");
    dir.Write("closed/.keep", "");
    const std::pair<std::string, mode_t> modes[] = {
        {dir.path(), 0755}, {dir / "tree", 0755}, {dir / "tree/secret", 0}, {dir / "closed", 0555}, {user.path(), 0777}};
    for (const auto& [path, mode] : modes) ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;
    struct Case {
        const char* args;
        const char* says;
    };
    const Case cases[] = {
        {"iso --out out.iso tree", "image failed: A file or folder cannot be read: "},
        {"iso --out out.iso tree", "tree/secret (result -1062555349, 0xC0AAB12B)"},
        {"iso --out closed/out.iso precious.mp4", "iso failed: Access denied: closed/out.iso (result -2147024891, 0x80070005)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        CommandResult failed = RunCommand("runuser -u nobody -- sh -c \"" + CliLine(dir.path(), user.path(), c.args) +
                                          " 2>&1\"");
        EXPECT_EQ(failed.status, 1) << failed.output;
        EXPECT_NE(failed.output.find(c.says), std::string::npos) << failed.output;
    }
}

}  // namespace
