// The installation as `make install` lays it out, staged below a folder of its own.
#include <gtest/gtest.h>

#include <filesystem>

#include "TestSupport.h"

using orvalis::testing::RunCommand;
using orvalis::testing::TempDir;

namespace fs = std::filesystem;

namespace {

// Each test gets its own staged install: SetUp runs before every test, and every path checked goes
// through Installed, which reads the staging folder held in stage.
class InstallTest : public ::testing::Test {
protected:
    void SetUp() override {
        // DESTDIR makes cmake --install write below the staging folder instead of the real prefix;
        // stderr is merged so a failed install shows its log in the assertion message.
        auto r = RunCommand("DESTDIR='" + stage.path() + "' '" ORVALIS_CMAKE_COMMAND "' --install '" ORVALIS_BUILD_DIR
                            "' 2>&1");
        ASSERT_EQ(r.status, 0) << r.output;
    }
    // A path below the staged prefix.
    fs::path Installed(const std::string& relative) const {
        // Plain string concatenation rather than operator/ because the install prefix is absolute,
        // and joining an absolute path with / would replace the staging folder instead of nesting
        // under it.
        return fs::path(stage.path() + ORVALIS_INSTALL_PREFIX) / relative;
    }
    TempDir stage;
};

}  // namespace

TEST_F(InstallTest, EverythingADesktopProgramShipsIsInItsPlace) {
    const char* files[] = {
        "lib/orvalis/orvalis", "lib/orvalis/orvalis-cli", "lib/orvalis/config.ini", "lib/orvalis/tmp.xml",
        "lib/orvalis/Languages/English.ini", "lib/orvalis/ReportTheme/iso-burner.html", "lib/orvalis/Help/index.html",
        "share/applications/orvalis.desktop", "share/metainfo/org.orvalis.Orvalis.metainfo.xml",
        "share/icons/hicolor/scalable/apps/orvalis.svg", "share/icons/hicolor/16x16/apps/orvalis.png",
        "share/icons/hicolor/48x48/apps/orvalis.png", "share/icons/hicolor/256x256/apps/orvalis.png",
        "share/man/man1/orvalis.1.gz", "share/man/man1/orvalis-cli.1.gz",
        "share/bash-completion/completions/orvalis-cli", "share/doc/orvalis/copyright",
        "share/doc/orvalis/changelog.gz",
    };
    // is_regular_file follows symlinks, so a listed path also passes if it is a link to a regular
    // file.
    for (const char* file : files) EXPECT_TRUE(fs::is_regular_file(Installed(file))) << file;

    // Every link is relative, so the tree works wherever it was staged, and each one leads
    // to a program that exists.
    const std::pair<const char*, const char*> links[] = {
        {"bin/orvalis", "../lib/orvalis/orvalis"},
        {"bin/orvalis-cli", "../lib/orvalis/orvalis-cli"},
        {"lib/orvalis/tool", nullptr},
        {"lib/orvalis/DLL/tool2", nullptr},
        {"lib/orvalis/extract", nullptr},
    };
    // Entries with a null target are only checked for being relative links here; where they lead
    // is checked by the next loop.
    for (auto [link, target] : links) {
        // ASSERT rather than EXPECT because read_symlink on the next line throws when the path is
        // not a link.
        ASSERT_TRUE(fs::is_symlink(Installed(link))) << link;
        fs::path to = fs::read_symlink(Installed(link));
        EXPECT_TRUE(to.is_relative()) << link << " -> " << to;
        if (target) {
            EXPECT_EQ(to, target) << link;
        }
    }
    // The tool links point at the system's tools, which live outside the staging folder.
    for (auto [link, name] : {std::pair{"lib/orvalis/tool", "ffmpeg"}, std::pair{"lib/orvalis/DLL/tool2", "dvdauthor"},
                              std::pair{"lib/orvalis/extract", "7z"}}) {
        // Resolved lexically, without touching the disk, because the target lies outside the
        // staging folder. For example, a link resolving to <stage>/usr/bin/ffmpeg gives
        // relativeToStage usr/bin/ffmpeg, and the check below looks for /usr/bin/ffmpeg.
        fs::path resolved = (Installed(link).parent_path() / fs::read_symlink(Installed(link))).lexically_normal();
        fs::path relativeToStage = resolved.lexically_relative(stage.path());
        EXPECT_EQ(relativeToStage.filename(), name) << link;
        EXPECT_TRUE(fs::exists(fs::path("/") / relativeToStage)) << link << " -> /" << relativeToStage.string();
    }
}

TEST_F(InstallTest, TheInstalledProgramsFindTheirProgramFolderThroughTheirLinks) {
    const std::string cli = Installed("bin/orvalis-cli");
    auto version = RunCommand("'" + cli + "' --version");
    EXPECT_EQ(version.output, std::string("orvalis-cli ") + ORVALIS_VERSION + "\n");
    TempDir user;
    auto languages = RunCommand(orvalis::testing::ScopedUserFolders::ShellAssignments(user.path()) + "'" + cli +
                                "' languages 2>&1");
    EXPECT_EQ(languages.status, 0);
    EXPECT_NE(languages.output.find("* English"), std::string::npos) << languages.output;

    // The GUI program is only asked for its version, which is checked against the build's version
    // string.
    auto gui = RunCommand("'" + Installed("bin/orvalis").string() + "' --version");
    EXPECT_EQ(gui.output, std::string("orvalis ") + ORVALIS_VERSION + "\n");
}

TEST_F(InstallTest, TheManualOfOrvalisCliListsEveryCommandItTakes) {
    auto page = RunCommand("zcat '" + Installed("share/man/man1/orvalis-cli.1.gz").string() + "'");
    ASSERT_EQ(page.status, 0);
    auto help = RunCommand("'" + Installed("bin/orvalis-cli").string() + "' --help");
    size_t commands = help.output.find("Commands:\n");
    ASSERT_NE(commands, std::string::npos);
    int listed = 0;
    // After the "Commands:" heading, each line indented by two spaces starts a command name; lines
    // indented by six are wrapped summaries and are skipped.
    for (size_t at = help.output.find("\n  ", commands); at != std::string::npos; at = help.output.find("\n  ", at + 1)) {
        if (help.output.compare(at, 7, "\n      ") == 0) continue;  // a summary line
        // The name runs from after the newline and two spaces to the first space or newline, so
        // "\n  a-b  text" gives "a-b".
        std::string name = help.output.substr(at + 3, help.output.find_first_of(" \n", at + 3) - at - 3);
        std::string roffName;
        // Man pages write a hyphen as \-, so "a-b" is searched for as ".B a\-b".
        for (char c : name) roffName += c == '-' ? std::string("\\-") : std::string(1, c);
        EXPECT_NE(page.output.find(".B " + roffName), std::string::npos) << name;
        ++listed;
    }
    // Guards against the loop silently matching nothing if the help layout changes.
    EXPECT_GT(listed, 10);
}

// Validates the packaging sources, so it needs no staged install and uses no fixture.
TEST(DesktopFiles, TheDesktopEntryAndTheMetainfoPassTheirValidators) {
    const std::string source = ORVALIS_SOURCE_DIR "/packaging/";
    const std::string checks[] = {
        "desktop-file-validate '" + source + "orvalis.desktop'",
        "appstreamcli validate --no-net '" + source + "org.orvalis.Orvalis.metainfo.xml'",
    };
    for (const std::string& check : checks) {
        auto r = RunCommand(check + " 2>&1");
        EXPECT_EQ(r.status, 0) << check << "\n" << r.output;
    }
}
