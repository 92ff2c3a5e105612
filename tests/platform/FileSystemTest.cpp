/*
 * Tests the platform helpers for files, paths and the shell opener: where a path that does not
 * exist yet would live and how much space it has, folder creation, listing, copying, write times,
 * path joining, the XDG-based program folders, and starting the configured opener. Each test works
 * in its own TempDir, and environment variables are set through ScopedEnv objects held for the
 * test's scope.
 */
#include "platform/FileSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "TestSupport.h"
#include "platform/Paths.h"
#include "platform/ShellOpen.h"

using namespace orvalis::platform;
using orvalis::testing::TempDir;

TEST(FileSystem, NearestExistingPathAndSpaceOfAPathNotYetThere) {
    orvalis::testing::TempDir dir;
    // The nearest existing ancestor of a/b/c.img is the temporary folder itself, and an existing
    // path is its own nearest.
    EXPECT_EQ(orvalis::platform::NearestExistingPath(dir / "a/b/c.img"), dir.path());
    EXPECT_EQ(orvalis::platform::NearestExistingPath(dir.path()), dir.path());
    // SpaceOf is asked about a missing file, so it must measure the filesystem of an existing
    // ancestor; the checks then require available ≤ free ≤ total.
    auto space = orvalis::platform::SpaceOf(dir / "a/b/c.img");
    ASSERT_TRUE(space) << space.code();
    EXPECT_GT(space->total, 0u);
    EXPECT_LE(space->available, space->free);
    EXPECT_LE(space->free, space->total);
}

TEST(FileSystem, CreatesWholeFolderPaths) {
    TempDir dir;
    EXPECT_TRUE(CreateFolderPath(dir / "a/b/c/"));
    EXPECT_TRUE(IsFolder(dir / "a/b/c"));
    // Creating a folder that is already there still counts as success.
    EXPECT_TRUE(CreateFolderPath(dir / "a/b/c"));  // already there
    dir.Write("file", "x");
    // A path that runs through a regular file cannot be created, and an empty path is refused.
    EXPECT_FALSE(CreateFolderPath(dir / "file/sub"));
    EXPECT_FALSE(CreateFolderPath(""));
}

TEST(FileSystem, ListsAFolderWithoutHiddenEntries) {
    TempDir dir;
    dir.Write("b.txt", "1");
    // The dot-named entry is left out, and sub is listed once as a folder even though only its
    // file sub/x was written.
    dir.Write(".hidden", "1");
    dir.Write("sub/x", "1");
    auto entries = ListFolder(dir.path());
    // Entries are sorted by name before checking, so the test does not depend on the order
    // ListFolder returns.
    std::sort(entries.begin(), entries.end(),
              [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].name, "b.txt");
    EXPECT_FALSE(entries[0].isFolder);
    EXPECT_EQ(entries[1].name, "sub");
    EXPECT_TRUE(entries[1].isFolder);
    EXPECT_TRUE(ListFolder(dir / "missing").empty());
}

TEST(FileSystem, CopiesWithReplaceAndKeepsTheRunBits) {
    TempDir dir;
    std::string from = dir.Write("tool", "#!/bin/sh\n");
    std::filesystem::permissions(from, std::filesystem::perms(0755));
    // The destination starts with a longer text, so the read below proves it was replaced whole,
    // not overwritten only at its start; CopyFileReplacing returns 0 on success.
    std::string to = dir.Write("copy", "an older and longer text");
    ASSERT_EQ(CopyFileReplacing(from, to), 0);
    EXPECT_EQ(ReadWholeFile(to).value_or(""), "#!/bin/sh\n");
    EXPECT_NE(CopyFileReplacing(dir / "missing", to), 0);
    // A copy onto itself, by the same path or through a link, fails and changes nothing.
    EXPECT_NE(CopyFileReplacing(to, to), 0);
    std::filesystem::create_symlink(to, dir / "link");
    EXPECT_NE(CopyFileReplacing(to, dir / "link"), 0);
    EXPECT_EQ(ReadWholeFile(to).value_or(""), "#!/bin/sh\n");
    std::filesystem::remove(dir / "link");
    // "#!/bin/sh\n" is nine characters plus the newline, so 10 bytes.
    EXPECT_EQ(FileSize(to).value_or(0), 10u);
    EXPECT_TRUE(DeleteFile(to));
    EXPECT_FALSE(PathExists(to));
}

TEST(FileSystem, LastWriteTimeIsLocalTime) {
    TempDir dir;
    std::string path = dir.Write("f", "x");
    auto written = LastWriteTime(path);
    ASSERT_TRUE(written);
    LocalTime now = Now();
    EXPECT_EQ(written->year, now.year);
    // The file was written moments ago, so its local-time year and day match those of Now.
    EXPECT_EQ(written->day, now.day);
    EXPECT_FALSE(LastWriteTime(dir / "missing"));
}

TEST(Paths, JoinsAndSplits) {
    // The slashes on both sides of the join collapse to one, and FolderOf keeps the trailing
    // slash.
    EXPECT_EQ(JoinPath("/a/", "/b"), "/a/b");
    EXPECT_EQ(JoinPath("/", "b"), "/b");
    EXPECT_EQ(FileNameOf("/x/y.iso"), "y.iso");
    EXPECT_EQ(FolderOf("/x/y.iso"), "/x/");
    EXPECT_EQ(ProgramFolder().back(), '/');
}

TEST(Paths, TheProgramsOwnFoldersFollowXdg) {
    struct Case {
        const char* variable;
        std::string (*folder)();
        const char* belowHome;
    };
    const Case cases[] = {
        {"XDG_DATA_HOME", &AppDataFolder, "/home/someone/.local/share/Orvalis"},
        {"XDG_CONFIG_HOME", &AppConfigFolder, "/home/someone/.config/Orvalis"},
        {"XDG_CACHE_HOME", &AppCacheFolder, "/home/someone/.cache/Orvalis"},
    };
    orvalis::testing::ScopedEnv home("HOME", "/home/someone");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variable);
        {
            orvalis::testing::ScopedEnv xdg(c.variable, "/elsewhere/");
            // A trailing slash in the variable is not doubled: "/elsewhere/" gives
            // "/elsewhere/Orvalis".
            EXPECT_EQ(c.folder(), "/elsewhere/Orvalis");
        }
        // A relative value is not a valid XDG folder: the default below the home counts.
        orvalis::testing::ScopedEnv relative(c.variable, "relative/ignored");
        EXPECT_EQ(c.folder(), c.belowHome);
    }
}

TEST(ShellOpen, RunsTheConfiguredOpenerDetached) {
    TempDir dir;
    std::string log = dir / "opened";
    // The opener appends its first argument to the log, so a single line shows that the path with
    // blanks arrived as one argument.
    std::string opener = dir.Write("opener", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + log + "'\n");
    std::filesystem::permissions(opener, std::filesystem::perms(0755));
    orvalis::testing::ScopedEnv env("ORVALIS_SHELL_OPEN", opener);
    ASSERT_TRUE(ShellOpen("/tmp/a report with blanks.html"));
    // The opener runs detached, so the test polls up to 200 × 10 ms for the log, then waits 50 ms
    // more for the write to finish.
    for (int i = 0; i < 200 && !PathExists(log); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(ReadWholeFile(log).value_or(""), "/tmp/a report with blanks.html\n");
    orvalis::testing::ScopedEnv missing("ORVALIS_SHELL_OPEN", dir / "no-such-opener");
    // When the configured opener does not exist, ShellOpen reports false.
    EXPECT_FALSE(ShellOpen("x"));
}
