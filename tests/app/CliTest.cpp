// The command line as a script uses it: the real orvalis-cli of the program folder.
#include <gtest/gtest.h>

#include <filesystem>

#include "TestSupport.h"
#include "app/cli/CliCommand.h"

using orvalis::testing::RunCommand;
using orvalis::testing::TempDir;

namespace {

// The path is quoted by RunCli, so a program folder containing spaces still reaches the shell as
// one word.
std::string Cli() { return orvalis::testing::BinDir() + "/orvalis-cli"; }

// Runs orvalis-cli with the person's data, configuration and cache folders below userRoot.
orvalis::testing::CommandResult RunCli(const std::string& args, const std::string& userRoot) {
    // Standard error is merged into output, so tests search both streams at once. The XDG prefix
    // keeps every run away from the real user folders.
    return RunCommand(orvalis::testing::ScopedUserFolders::ShellAssignments(userRoot) + "'" + Cli() + "' " + args +
                      " 2>&1");
}

}  // namespace

// Status 2 marks misuse: no command, an unknown command, or an extra argument after languages.
// --help succeeds and names both commands.
TEST(Cli, HelpUsageAndUnknownCommands) {
    TempDir data;
    auto help = RunCli("--help", data.path());
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.output.find("languages"), std::string::npos);
    EXPECT_NE(help.output.find("reports"), std::string::npos);
    EXPECT_EQ(RunCli("", data.path()).status, 2);
    EXPECT_EQ(RunCli("frobnicate", data.path()).status, 2);
    EXPECT_EQ(RunCli("languages extra", data.path()).status, 2);
}

// With a fresh user folder the current language is English, marked "* ", and other languages are
// indented by two spaces.
TEST(Cli, ListsTheDeliveredLanguagesWithTheCurrentMarked) {
    TempDir data;
    auto result = RunCli("languages", data.path());
    EXPECT_EQ(result.status, 0);
    EXPECT_NE(result.output.find("* English"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("  Deutsch"), std::string::npos) << result.output;
}

// Reports are read from data/Orvalis/Report below the redirected data folder. The later date has
// to appear earlier in the output.
TEST(Cli, ListsReportsNewestFirst) {
    TempDir data;
    auto none = RunCli("reports", data.path());
    EXPECT_EQ(none.status, 0);
    EXPECT_NE(none.output.find("No reports"), std::string::npos);
    data.Write("data/Orvalis/Report/2020-12-31 23_59_59.html", "old");
    data.Write("data/Orvalis/Report/2021-03-07 14_05_09.html", "new");
    auto listed = RunCli("reports", data.path());
    EXPECT_EQ(listed.status, 0);
    size_t newer = listed.output.find("2021-03-07 14_05_09.html");
    size_t older = listed.output.find("2020-12-31 23_59_59.html");
    ASSERT_NE(newer, std::string::npos);
    ASSERT_NE(older, std::string::npos);
    EXPECT_LT(newer, older);
}

TEST(Cli, VersionAndQuietProgress) {
    TempDir user;
    auto version = RunCli("--version", user.path());
    EXPECT_EQ(version.status, 0);
    // The whole output has to be exactly one line, the program name followed by the build's
    // version.
    EXPECT_EQ(version.output, std::string("orvalis-cli ") + ORVALIS_VERSION + "\n");

    user.Write("files/a.txt", "some bytes");
    const std::string files = "'" + user.path() + "/files'";
    // Not on a terminal: a plain line every ten percent, on stderr.
    auto loud = RunCli("iso --out '" + user.path() + "/loud.iso' " + files, user.path());
    EXPECT_EQ(loud.status, 0) << loud.output;
    EXPECT_NE(loud.output.find("Writing 100%"), std::string::npos) << loud.output;
    // --quiet before the command or among its options: the same image, no progress, and
    // still the result.
    for (const char* form : {"--quiet iso --out '%s/quiet.iso' %s", "iso --out '%s/quiet.iso' --quiet %s"}) {
        SCOPED_TRACE(form);
        char args[1024];
        // The same format string fills both placements of --quiet; the user path is passed for the
        // first %s and the quoted files folder for the second.
        std::snprintf(args, sizeof args, form, user.path().c_str(), files.c_str());
        auto quiet = RunCli(args, user.path());
        EXPECT_EQ(quiet.status, 0) << quiet.output;
        EXPECT_EQ(quiet.output.find("Writing"), std::string::npos) << quiet.output;
        EXPECT_NE(quiet.output.find("Wrote"), std::string::npos) << quiet.output;
        // Equal sizes with and without --quiet show that the option changes only what is printed,
        // not the image.
        EXPECT_EQ(std::filesystem::file_size(user.path() + "/quiet.iso"),
                  std::filesystem::file_size(user.path() + "/loud.iso"));
    }
}

