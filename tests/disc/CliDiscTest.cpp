/*
 * Runs the built orvalis-cli as a child process against two emulated recorders and checks its exit
 * status, its merged output, the report it leaves and the disc or image files it writes. Each test
 * gets a fresh CliDisc fixture, so its recorders, input files and report folder start empty, and
 * neither test depends on the other. The first test takes one DVD backing file through listing,
 * burning, a refused burn, erase-and-burn and two erases, so its steps must stay in that order.
 * The second covers ISO files and a table of bad command lines.
 */
#include <gtest/gtest.h>

#include "DiscTestSupport.h"
#include "platform/FileSystem.h"
#include "platform/recorders/EmulatedDevice.h"

namespace orvalis::disc {
namespace {

using orvalis::testing::BinDir;
using orvalis::testing::RunCommand;
using testing::EmulatedRecorders;
using testing::ExtractImage;

class CliDisc : public ::testing::Test {
protected:
    void SetUp() override {
        // Skips rather than fails when the binary is missing, so the fixture adds no recorders and
        // writes no inputs in that case.
        if (!platform::PathExists(BinDir() + "/orvalis-cli")) GTEST_SKIP() << "orvalis-cli is not built";
        // Read through the MediaTypeName table in RecorderDiscoveryTest, the DVD recorder writes
        // DVD+R, DVD+RW and DVD+R Dual Layer with a DVD+RW loaded, and the CD writer takes CD-R
        // and CD-RW with a CD-R loaded. The returned ids are what --recorder takes.
        dvd = machine.Add("dvd", "File Recorder", "6,7,8", 7, 2295104);
        cd = machine.Add("cd", "CD Writer", "2,3", 2, 359844);
        // The inputs are one file and one folder holding one file, so a burn covers both kinds of
        // path.
        machine.dir().Write("in/notes.txt", "notes\n");
        machine.dir().Write("in/Music/song.mp3", "la la");
    }
    orvalis::testing::CommandResult Cli(const std::string& arguments) {
        // The 2>&1 folds the error stream into output, so the tests find usage and failure
        // messages whichever stream the tool writes them to.
        return RunCommand("'" + BinDir() + "/orvalis-cli' " + arguments + " 2>&1");
    }
    // Paths are wrapped in single quotes because Cli passes the whole command line through a
    // shell.
    std::string In(const std::string& name) { return "'" + (machine.dir() / ("in/" + name)) + "'"; }

    // The text of the newest report in the report folder.
    std::string LatestReport() {
        const std::string folder = machine.dir() / "user/data/Orvalis/Report";
        std::string newest;
        // Keeps the entry with the greatest name by string comparison. An empty folder leaves
        // newest empty and the method returns an empty string, as it also does when the file
        // cannot be read.
        for (const platform::FolderEntry& e : platform::ListFolder(folder)) newest = std::max(newest, e.name);
        return newest.empty() ? std::string() : platform::ReadWholeFile(folder + "/" + newest).value_or("");
    }

    EmulatedRecorders machine;
    std::string dvd, cd;
};

TEST_F(CliDisc, ListsRecordersBurnsErasesAndRefusesADiscHoldingData) {
    auto listed = Cli("recorders");
    EXPECT_EQ(listed.status, 0);
    // The listing shows each recorder as its backing path and product, then an indented id line
    // holding the id Add returned.
    EXPECT_NE(listed.output.find(machine.Backing("dvd") + " [File Recorder]\n  id:     " + dvd), std::string::npos)
        << listed.output;
    // For the DVD recorder the media choices come in this order, and the medium line reports the
    // loaded disc as blank before anything is burned.
    EXPECT_NE(listed.output.find("media:  4.7GB DVD Media, 8.5GB Dual-Layer DVD\n  medium: blank"),
              std::string::npos);
    EXPECT_NE(listed.output.find("media:  700MB CD Media"), std::string::npos);  // the CD writer

    auto burned = Cli("burn --recorder '" + dvd + "' --close --eject --verify --report --volume Notes " +
                      In("notes.txt") + " " + In("Music"));
    ASSERT_EQ(burned.status, 0) << burned.output;
    // The disc was read back, and the checksum of what was written is the burned image's.
    const std::string sha256 = RunCommand("sha256sum '" + machine.Backing("dvd") + "'").output.substr(0, 64);
    EXPECT_NE(burned.output.find("SHA-256: " + sha256 + "\n"), std::string::npos) << burned.output;
    EXPECT_NE(burned.output.find("Verified: the disc reads back exactly as it was written"), std::string::npos)
        << burned.output;
    // The report the window writes for a data disc: the recorder and every burned path.
    const std::string report = LatestReport();
    EXPECT_NE(report.find(machine.Backing("dvd") + " [File Recorder]"), std::string::npos) << report;
    // Each burned path is followed by a <br/> in the report's HTML, which anchors the match at the
    // end of the full path.
    EXPECT_NE(report.find(machine.dir() / "in/notes.txt<br/>"), std::string::npos) << report;
    EXPECT_NE(report.find(machine.dir() / "in/Music<br/>"), std::string::npos) << report;
    EXPECT_NE(report.find("Data disc burned"), std::string::npos) << report;
    // The report uses CRLF line endings, so the label and its value div are matched across the
    // \r\n between them.
    EXPECT_NE(report.find("SHA-256 checksum</p>\r\n      <div class=\"path\">" + sha256 + "</div>"), std::string::npos)
        << report;
    EXPECT_NE(report.find("Verification</p>\r\n      <div class=\"path\">Verified"), std::string::npos) << report;
    std::string out = ExtractImage(machine.Backing("dvd"), machine.dir() / "out");
    EXPECT_EQ(platform::ReadWholeFile(out + "/notes.txt"), "notes\n");
    EXPECT_EQ(platform::ReadWholeFile(out + "/Music/song.mp3"), "la la");
    // The emulated device counts ejects, and a count of exactly one shows that --eject ejected the
    // disc once.
    EXPECT_EQ(recorders::EmulatedEjectCount(machine.Backing("dvd")), 1);

    // Without --erase, a disc that already holds data is refused with status 1 and a message
    // pointing at --erase.
    auto refused = Cli("burn --recorder '" + dvd + "' " + In("notes.txt"));
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.output.find("holds data; --erase"), std::string::npos) << refused.output;

    // With --erase the burn reuses the disc, and --fs udf makes the new image UDF. The absence of
    // notes.txt from the listing shows that the old contents did not survive.
    auto again = Cli("burn --erase --fs udf --recorder '" + dvd + "' " + In("Music"));
    ASSERT_EQ(again.status, 0) << again.output;
    EXPECT_EQ(again.output.find("Verified"), std::string::npos) << again.output;  // not asked for
    auto listing = RunCommand("7z l -slt '" + machine.Backing("dvd") + "'");
    EXPECT_NE(listing.output.find("Type = Udf"), std::string::npos);
    EXPECT_EQ(listing.output.find("notes.txt"), std::string::npos);

    auto erased = Cli("erase --recorder '" + dvd + "'");
    EXPECT_EQ(erased.status, 0) << erased.output;
    // The value_or(0) lets a missing backing file pass as well as an empty one.
    EXPECT_EQ(platform::FileSize(machine.Backing("dvd")).value_or(0), 0u);
    // Erasing it again does nothing, and says so.
    auto blank = Cli("erase --recorder '" + dvd + "'");
    EXPECT_EQ(blank.status, 0) << blank.output;
    EXPECT_NE(blank.output.find("is already blank; nothing was erased"), std::string::npos) << blank.output;
}

TEST_F(CliDisc, WritesAnIsoFileAndExplainsBadUsage) {
    std::string iso = machine.dir() / "out.iso";
    // This job asks for --report, and the plain job further down must not add a second report.
    auto written = Cli("iso --fs iso9660 --volume DATA --report --out '" + iso + "' " + In("notes.txt"));
    ASSERT_EQ(written.status, 0) << written.output;
    const std::string report = LatestReport();
    EXPECT_NE(report.find(iso), std::string::npos) << report;
    EXPECT_NE(report.find("ISO image created"), std::string::npos) << report;
    // The checksum beside the image is one that sha256sum accepts, and the report shows it.
    EXPECT_EQ(platform::ReadWholeFile(iso + ".sha256").value_or("").substr(64), "  out.iso\n");
    // sha256sum -c looks up the relative name out.iso from the current folder, so the check runs
    // from the temp folder.
    auto checked = RunCommand("cd '" + machine.dir().path() + "' && sha256sum -c out.iso.sha256 2>&1");
    EXPECT_EQ(checked.status, 0) << checked.output;
    EXPECT_NE(written.output.find("SHA-256: " + platform::ReadWholeFile(iso + ".sha256").value_or("").substr(0, 64)),
              std::string::npos)
        << written.output;
    EXPECT_NE(report.find(platform::ReadWholeFile(iso + ".sha256").value_or("").substr(0, 64)), std::string::npos)
        << report;
    // Without --report no job leaves one.
    ASSERT_EQ(Cli("iso --out '" + (machine.dir() / "plain.iso") + "' " + In("notes.txt")).status, 0);
    // The fixture starts with an empty report folder, so exactly one entry means only the --report
    // job wrote there.
    EXPECT_EQ(platform::ListFolder(machine.dir() / "user/data/Orvalis/Report").size(), 1u);
    EXPECT_NE(RunCommand("isoinfo -d -i '" + iso + "'").output.find("Volume id: DATA"), std::string::npos);

    struct Case {
        std::string arguments;
        int status;
        const char* says;
    };
    // Status 2 marks a command line the tool rejects, status 1 a job that was tried and failed,
    // and 0 the erase of the already blank CD, which succeeds without erasing anything.
    const Case cases[] = {
        {"burn " + In("notes.txt"), 2, "--recorder is required"},
        {"burn --recorder '" + dvd + "' --fs ntfs " + In("notes.txt"), 2, "--fs takes"},
        {"burn --recorder '" + dvd + "' " + In("missing.txt"), 1, "does not exist"},
        {"burn --recorder emulated:/nowhere.img " + In("notes.txt"), 1,
         "there is no recorder emulated:/nowhere.img (orvalis-cli recorders lists their ids)"},
        {"iso " + In("notes.txt"), 2, "--out is required"},
        {"iso --out /no/such/folder/x.iso " + In("notes.txt"), 1,
         "iso failed: No such file or folder: /no/such/folder/x.iso (result -2147024894, 0x80070002)"},
        {"erase", 2, "usage"},
        {"erase --recorder emulated:/nowhere.img", 1, "there is no recorder emulated:/nowhere.img"},
        {"erase --recorder '" + cd + "'", 0, "is already blank; nothing was erased"},
        {"dvd --mode rom " + In("notes.txt"), 2, "--mode takes burn, iso or folder"},
        {"dvd --mode burn " + In("notes.txt"), 2, "--mode burn needs --recorder"},
        {"dvd --mode iso " + In("notes.txt"), 2, "--mode iso needs --out"},
        {"dvd --mode folder --out /tmp --recorder '" + dvd + "' " + In("notes.txt"), 2, "only for --mode burn"},
        {"dvd --mode folder --out /tmp " + In("missing.mp4"), 2, "no such file"},
        {"dvd --mode iso --verify --out /tmp " + In("notes.txt"), 2, "--verify is only for --mode burn"},
        {"dvd --mode folder --out /tmp", 2, "at least one video"},
        {"dvd --mode burn --recorder emulated:/nowhere.img " + In("notes.txt"), 1, "there is no recorder"},
    };
    for (const Case& c : cases) {
        auto result = Cli(c.arguments);
        // Each row checks both the status and a fragment of the message, and prints its command
        // line on failure so the failing row can be found.
        EXPECT_EQ(result.status, c.status) << c.arguments << "\n" << result.output;
        EXPECT_NE(result.output.find(c.says), std::string::npos) << c.arguments << "\n" << result.output;
    }
}

}  // namespace
}  // namespace orvalis::disc
