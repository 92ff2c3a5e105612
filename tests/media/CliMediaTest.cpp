// The media commands of orvalis-cli, run as a user runs them.
#include <gtest/gtest.h>

#include "MediaTestSupport.h"
#include "media/ToolLocations.h"

using namespace orvalis;
using orvalis::testing::RunCommand;
using orvalis::testing::ShellWord;

namespace {

class CliMediaTest : public orvalis::testing::MediaTest {
protected:
    std::string Cli() const { return ShellWord(orvalis::testing::BinDir() + "/orvalis-cli"); }

    std::string MakeDvd(double seconds) {
        const std::string vob = Path("dvd/VIDEO_TS/VTS_01_1.VOB");
        platform::CreateFolderPath(Path("dvd/VIDEO_TS"));
        char length[32];
        std::snprintf(length, sizeof length, "%.1f", seconds);
        auto r = RunCommand("ffmpeg -nostdin -v error -y -f lavfi -i testsrc=size=720x480:rate=30000/1001:duration=" +
                            std::string(length) + " -f lavfi -i sine=duration=" + length + " -target ntsc-dvd " +
                            ShellWord(vob) + " 2>&1");
        EXPECT_EQ(r.status, 0) << r.output;
        return Path("dvd");
    }
};

}  // namespace

TEST_F(CliMediaTest, ListsAnImageAndProbesAVideo) {
    const std::string dvd = MakeDvd(1.0);
    const std::string image = Path("dvd.iso");
    ASSERT_EQ(RunCommand("genisoimage -quiet -udf -o " + ShellWord(image) + " " + ShellWord(dvd)).status, 0);
    auto root = RunCommand(Cli() + " list " + ShellWord(image));
    EXPECT_EQ(root.status, 0);
    EXPECT_NE(root.output.find("VIDEO_TS/"), std::string::npos) << root.output;
    auto video = RunCommand(Cli() + " list " + ShellWord(image) + " video_ts");
    EXPECT_NE(video.output.find("VTS_01_1.VOB"), std::string::npos) << video.output;

    auto probe = RunCommand(Cli() + " probe " + ShellWord(dvd + "/VIDEO_TS/VTS_01_1.VOB"));
    EXPECT_EQ(probe.status, 0);
    EXPECT_NE(probe.output.find("frame size 720x480"), std::string::npos) << probe.output;
    EXPECT_NE(probe.output.find("frame rate 29.97 fps"), std::string::npos) << probe.output;
    EXPECT_EQ(RunCommand(Cli() + " to-video " + ShellWord(dvd) + " --format WMV --out x 2>/dev/null").status, 2);
}

TEST_F(CliMediaTest, CtrlCCancelsAConversionAndLeavesNoOutput) {
    const std::string dvd = MakeDvd(30.0);
    const std::string out = Path("videos");
    // Interrupt once the conversion is under way (its progress bar has started).
    auto r = RunCommand("(" + Cli() + " to-video " + ShellWord(dvd) + " --format MP4 --out " + ShellWord(out) +
                        " 2>" + ShellWord(Path("err.txt")) + " & pid=$!; "
                        "for i in $(seq 100); do grep -q Converting " + ShellWord(Path("err.txt")) +
                        " 2>/dev/null && break; sleep 0.1; done; sleep 0.5; kill -INT $pid; wait $pid; echo rc=$?)");
    EXPECT_NE(r.output.find("rc=1"), std::string::npos) << r.output;
    std::string err = platform::ReadWholeFile(Path("err.txt")).value_or("");
    EXPECT_NE(err.find("result -9527"), std::string::npos) << err;
    EXPECT_TRUE(platform::ListFolder(out).empty());
    EXPECT_TRUE(orvalis::testing::ProcessesRunning(media::TranscoderPath()).empty());
}

TEST_F(CliMediaTest, MakesADatedDvdFolderAndItsReport) {
    const std::string video = MakeVideo("clip.mp4", 1.0);
    const std::string out = Path("dvds");
    auto r = RunCommand(Cli() + " dvd-folder --report --out " + ShellWord(out) + " " + ShellWord(video) + " 2>&1");
    ASSERT_EQ(r.status, 0) << r.output;
    const auto made = platform::ListFolder(out);
    ASSERT_EQ(made.size(), 1u);
    // Year to milliseconds: 2024-03-05-14-07-09-042.
    EXPECT_EQ(made[0].name.size(), 23u) << made[0].name;
    EXPECT_TRUE(platform::IsRegularFile(out + "/" + made[0].name + "/VIDEO_TS/VIDEO_TS.IFO"));
    const auto reports = platform::ListFolder(platform::AppDataFolder() + "/Report");
    ASSERT_EQ(reports.size(), 1u) << r.output;
    const std::string report =
        platform::ReadWholeFile(platform::AppDataFolder() + "/Report/" + reports[0].name).value_or("");
    EXPECT_NE(report.find(out + "/" + made[0].name), std::string::npos) << report;
    EXPECT_NE(report.find(video + "<br/>"), std::string::npos) << report;
}

TEST_F(CliMediaTest, TheStandardIsTheOneAskedForElseTheOneTheDvdPageKeeps) {
    if (!orvalis::testing::HaveLsdvd()) GTEST_SKIP() << "lsdvd is not installed (scripts/install-deps installs it)";
    const std::string video = MakeVideo("clip.mp4", 1.0);
    auto made = [&](const std::string& command, const std::string& out) {
        auto r = RunCommand(Cli() + " " + command + " --out " + ShellWord(out) + " " + ShellWord(video) + " 2>&1");
        EXPECT_EQ(r.status, 0) << r.output;
        const auto folders = platform::ListFolder(out);
        EXPECT_EQ(folders.size(), 1u) << r.output;
        orvalis::testing::DvdFacts dvd =
            folders.empty() ? orvalis::testing::DvdFacts{} : orvalis::testing::ReadDvd(out + "/" + folders[0].name);
        EXPECT_TRUE(dvd.read) << r.output << dvd.output;
        return std::make_pair(r.output, dvd);
    };

    auto wrong = RunCommand(Cli() + " dvd-folder --standard secam --out " + ShellWord(Path("x")) + " " +
                            ShellWord(video) + " 2>&1");
    EXPECT_EQ(wrong.status, 2);
    EXPECT_NE(wrong.output.find("--standard takes pal, ntsc or auto"), std::string::npos) << wrong.output;
    EXPECT_FALSE(platform::PathExists(Path("x")));

    auto [said, pal] = made("dvd-folder --standard PAL", Path("pal"));
    EXPECT_EQ(pal.format, "PAL");
    EXPECT_EQ(pal.height, 576);
    EXPECT_NE(said.find("Standard: PAL"), std::string::npos) << said;

    // The choice the DVD page keeps beside the language holds when none is given, and an
    // option given wins over it.
    root_.Write("config/Orvalis/config.ini", "[DefaultLanguage]\nDefault=English\n[DvdVideo]\nStandard=PAL\n");
    EXPECT_EQ(made("dvd-folder", Path("kept")).second.format, "PAL");
    auto [ntscSaid, ntsc] = made("dvd --mode folder --standard ntsc", Path("ntsc"));
    EXPECT_EQ(ntsc.format, "NTSC");
    EXPECT_EQ(ntsc.height, 480);
    EXPECT_NE(ntscSaid.find("Standard: NTSC"), std::string::npos) << ntscSaid;
    // A kept value that means nothing is no reason to refuse the job: the default holds.
    root_.Write("config/Orvalis/config.ini", "[DvdVideo]\nStandard=SECAM\n");
    EXPECT_EQ(made("dvd-folder", Path("garbled")).second.format, "NTSC");
}
