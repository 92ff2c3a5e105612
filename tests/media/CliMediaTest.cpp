// The media commands of orvalis-cli, run as a user runs them.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "MediaTestSupport.h"
#include "media/ToolLocations.h"

using namespace orvalis;
using orvalis::testing::Ffprobe;
using orvalis::testing::RunCommand;
using orvalis::testing::ShellWord;

namespace {

// Runs the built orvalis-cli through a shell. SetUp points TMPDIR at the test's own tmp folder,
// and the helpers make DVD folders, disc images and duration lists for the expectations.
class CliMediaTest : public orvalis::testing::MediaTest {
protected:
    // The folder for large temporary files is the test's own, so that what a job leaves
    // there is seen, and nothing of another program's is taken for it.
    void SetUp() override {
        MediaTest::SetUp();
        platform::CreateFolderPath(Path("tmp"));
        // 01777 makes the folder writable by every user, with the sticky bit set, so a job run as
        // another user, as in the small-cache test, can still put files there.
        chmod(Path("tmp").c_str(), 01777);
        tmpdir_ = std::make_unique<orvalis::testing::ScopedEnv>("TMPDIR", Path("tmp"));
    }
    // Held for the fixture's lifetime, so that TMPDIR is set while every command of a test runs.
    std::unique_ptr<orvalis::testing::ScopedEnv> tmpdir_;

    // The binary path goes through ShellWord, like every path placed in a command line here.
    std::string Cli() const { return ShellWord(orvalis::testing::BinDir() + "/orvalis-cli"); }

    std::string MakeDvd(double seconds, const std::string& name = "dvd") {
        const std::string vob = Path(name + "/VIDEO_TS/VTS_01_1.VOB");
        platform::CreateFolderPath(Path(name + "/VIDEO_TS"));
        char length[32];
        // One decimal place is kept, so 30.0 seconds becomes the text 30.0, used for both the
        // picture and the sound duration.
        std::snprintf(length, sizeof length, "%.1f", seconds);
        // Renders a 720x480 test picture at 30000/1001 frames per second, with a sine tone, as an
        // NTSC DVD stream written straight to the first title's VOB. The folder holding VIDEO_TS
        // is returned.
        auto r = RunCommand("ffmpeg -nostdin -v error -y -f lavfi -i testsrc=size=720x480:rate=30000/1001:duration=" +
                            std::string(length) + " -f lavfi -i sine=duration=" + length + " -target ntsc-dvd " +
                            ShellWord(vob) + " 2>&1");
        EXPECT_EQ(r.status, 0) << r.output;
        return Path(name);
    }
    std::string MakeImage(double seconds, const std::string& name) {
        const std::string dvd = MakeDvd(seconds, name);
        const std::string image = Path(name + ".iso");
        // Wraps the DVD folder into a UDF image named after it, so folder long becomes long.iso.
        EXPECT_EQ(RunCommand("genisoimage -quiet -udf -o " + ShellWord(image) + " " + ShellWord(dvd)).status, 0);
        return image;
    }
    // The job folders left in the work places: none, once every job has ended.
    std::vector<std::string> WorkLeftovers(const std::string& cache) const {
        std::vector<std::string> left;
        // Both places a job may use are read: the job folders under the cache's
        // Orvalis/Tessaly_tmp_backup, and anything in the test's tmp folder. The tmp entries are
        // given as full paths so a failure shows where they lie.
        for (const auto& e : platform::ListFolder(cache + "/Orvalis/Tessaly_tmp_backup")) left.push_back(e.name);
        for (const auto& e : platform::ListFolder(Path("tmp"))) left.push_back(Path("tmp/" + e.name));
        return left;
    }
    // The durations of the videos in a folder, shortest first.
    static std::vector<int> Durations(const std::string& folder) {
        std::vector<int> seconds;
        for (const auto& e : platform::ListFolder(folder)) {
            // Adding 0.5 before the cast rounds to whole seconds, so 1.96 gives 2 and 6.03 gives
            // 6. Sorting makes the ListFolder order irrelevant.
            seconds.push_back(static_cast<int>(Ffprobe(folder + "/" + e.name).duration + 0.5));
        }
        std::sort(seconds.begin(), seconds.end());
        return seconds;
    }
};

}  // namespace

TEST_F(CliMediaTest, ListsAnImageAndProbesAVideo) {
    const std::string dvd = MakeDvd(1.0);
    const std::string image = Path("dvd.iso");
    ASSERT_EQ(RunCommand("genisoimage -quiet -udf -o " + ShellWord(image) + " " + ShellWord(dvd)).status, 0);
    auto root = RunCommand(Cli() + " list " + ShellWord(image));
    EXPECT_EQ(root.status, 0);
    // The image holds the DVD folder's contents, so its root listing shows VIDEO_TS/.
    EXPECT_NE(root.output.find("VIDEO_TS/"), std::string::npos) << root.output;
    // The folder is asked for as video_ts in lower case, and the listing must still show
    // VTS_01_1.VOB.
    auto video = RunCommand(Cli() + " list " + ShellWord(image) + " video_ts");
    EXPECT_NE(video.output.find("VTS_01_1.VOB"), std::string::npos) << video.output;

    auto probe = RunCommand(Cli() + " probe " + ShellWord(dvd + "/VIDEO_TS/VTS_01_1.VOB"));
    EXPECT_EQ(probe.status, 0);
    EXPECT_NE(probe.output.find("frame size 720x480"), std::string::npos) << probe.output;
    // 30000/1001 frames per second is expected to read as 29.97.
    EXPECT_NE(probe.output.find("frame rate 29.97 fps"), std::string::npos) << probe.output;
    // WMV is refused with exit status 2, not the 1 of a failed job, and the error text is
    // discarded.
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
    // The shell waits up to 100 times 0.1 seconds for Converting to appear in err.txt, then half a
    // second more. It then sends SIGINT and prints the command's exit status, which must be 1.
    EXPECT_NE(r.output.find("rc=1"), std::string::npos) << r.output;
    std::string err = platform::ReadWholeFile(Path("err.txt")).value_or("");
    // The error output must carry the result code the test expects after the interrupt.
    EXPECT_NE(err.find("result -9527"), std::string::npos) << err;
    // Neither the output folder it made nor the extracted work files are left.
    EXPECT_FALSE(platform::PathExists(out));
    // Neither work place may keep a job folder, and no transcoder process may still be running.
    EXPECT_TRUE(WorkLeftovers(platform::UserCacheRoot()).empty());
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
    // One dated subfolder is made per job, and it holds the VIDEO_TS folder.
    EXPECT_TRUE(platform::IsRegularFile(out + "/" + made[0].name + "/VIDEO_TS/VIDEO_TS.IFO"));
    // --report writes exactly one file into Report under AppDataFolder. That file must name the
    // dated folder and list the source video followed by <br/>.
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
    // Runs one command on the clip into its own output folder, expects exactly one dated folder
    // there, and reads that folder with ReadDvd. An empty listing gives default DvdFacts, so the
    // failed expectation is reported instead of indexing an empty list.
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
    // An unknown standard is refused with status 2, and the accepted values are named, before any
    // output folder is made.
    EXPECT_EQ(wrong.status, 2);
    EXPECT_NE(wrong.output.find("--standard takes pal, ntsc or auto"), std::string::npos) << wrong.output;
    EXPECT_FALSE(platform::PathExists(Path("x")));

    // The option is read without regard to case: PAL in capitals gives a PAL disc with 576-line
    // pictures, and the output names the standard used.
    auto [said, pal] = made("dvd-folder --standard PAL", Path("pal"));
    EXPECT_EQ(pal.format, "PAL");
    EXPECT_EQ(pal.height, 576);
    EXPECT_NE(said.find("Standard: PAL"), std::string::npos) << said;

    // The choice the DVD page keeps beside the language holds when none is given, and an
    // option given wins over it.
    root_.Write("config/Orvalis/config.ini", "[DefaultLanguage]\nDefault=English\n[DvdVideo]\nStandard=PAL\n");
    // With no --standard given, the kept Standard=PAL decides.
    EXPECT_EQ(made("dvd-folder", Path("kept")).second.format, "PAL");
    // The dvd command with --mode folder takes the same option; the given ntsc wins over the kept
    // PAL and gives 480-line pictures.
    auto [ntscSaid, ntsc] = made("dvd --mode folder --standard ntsc", Path("ntsc"));
    EXPECT_EQ(ntsc.format, "NTSC");
    EXPECT_EQ(ntsc.height, 480);
    EXPECT_NE(ntscSaid.find("Standard: NTSC"), std::string::npos) << ntscSaid;
    // A kept value that means nothing is no reason to refuse the job: the default holds.
    root_.Write("config/Orvalis/config.ini", "[DvdVideo]\nStandard=SECAM\n");
    // With the unusable kept SECAM, the disc comes out as NTSC.
    EXPECT_EQ(made("dvd-folder", Path("garbled")).second.format, "NTSC");
}

TEST_F(CliMediaTest, TwoConversionsAtOnceEachConvertTheirOwnDvd) {
    const std::string longer = MakeImage(6.0, "long");
    const std::string shorter = MakeImage(2.0, "short");
    const std::string out = Path("videos");
    // The second conversion starts 0.3 seconds after the first, so the two run together. Each exit
    // status is collected by waiting on its job number and printed as rc=first,second.
    auto r = RunCommand("(" + Cli() + " --quiet to-video " + ShellWord(longer) + " --format MP4 --out " + ShellWord(out) +
                        " & sleep 0.3; " + Cli() + " --quiet to-video " + ShellWord(shorter) +
                        " --format MP4 --out " + ShellWord(out) + " & wait %1; a=$?; wait %2; echo rc=$a,$?) 2>&1");
    EXPECT_NE(r.output.find("rc=0,0"), std::string::npos) << r.output;
    // Both jobs write into one output folder. Durations of 2 and 6 show that each made the video
    // of its own image.
    EXPECT_EQ(Durations(out), (std::vector<int>{2, 6}));
    EXPECT_TRUE(WorkLeftovers(platform::UserCacheRoot()).empty());
}

TEST_F(CliMediaTest, TwoDvdFoldersAtOnceEachHoldTheirOwnVideo) {
    const std::string one = MakeVideo("one.mp4", 1.0);
    const std::string three = MakeVideo("three.mp4", 3.0);
    const std::string out = Path("dvds");
    // Same overlap as the conversions: the three-second video starts first, and both jobs write
    // dated folders under one output folder.
    auto r = RunCommand("(" + Cli() + " --quiet dvd-folder --out " + ShellWord(out) + " " + ShellWord(three) +
                        " & sleep 0.3; " + Cli() + " --quiet dvd-folder --out " + ShellWord(out) + " " +
                        ShellWord(one) + " & wait %1; a=$?; wait %2; echo rc=$a,$?) 2>&1");
    EXPECT_NE(r.output.find("rc=0,0"), std::string::npos) << r.output;
    std::vector<int> seconds;
    for (const auto& dated : platform::ListFolder(out)) {
        // Each dated folder's first title VOB is measured and rounded as in Durations.
        seconds.push_back(static_cast<int>(Ffprobe(out + "/" + dated.name + "/VIDEO_TS/VTS_01_1.VOB").duration + 0.5));
    }
    std::sort(seconds.begin(), seconds.end());
    EXPECT_EQ(seconds, (std::vector<int>{1, 3}));
    EXPECT_TRUE(WorkLeftovers(platform::UserCacheRoot()).empty());
}

TEST_F(CliMediaTest, WhatIsNotAWholeImageIsNamedAndNothingIsLeft) {
    const std::string image = MakeImage(4.0, "dvd");
    const std::string cut = Path("cut.iso");
    // Copies the first half of the image's bytes: stat gives the size, shell arithmetic halves it,
    // and head -c copies that many.
    ASSERT_EQ(RunCommand("head -c $(( $(stat -c %s " + ShellWord(image) + ") / 2 )) " + ShellWord(image) + " > " +
                         ShellWord(cut)).status, 0);
    const std::string video = MakeVideo("clip.mp4", 1.0);
    // A plain video, 100000 copies of one byte, and an empty file are also tried as images. Each
    // must give status 1 and name the file.
    const std::string noise = root_.Write("noise.iso", std::string(100000, '\x5a'));
    const std::string empty = root_.Write("empty.iso", "");
    for (const std::string& file : {cut, video, noise, empty}) {
        auto list = RunCommand(Cli() + " list " + ShellWord(file) + " 2>&1");
        EXPECT_EQ(list.status, 1) << list.output;
        EXPECT_NE(list.output.find("orvalis-cli: " + file + ": not a readable disc image ("), std::string::npos)
            << list.output;
    }
    const std::string out = Path("videos");
    // Converting the cut image fails the same way.
    auto convert = RunCommand(Cli() + " --quiet to-video " + ShellWord(cut) + " --format MP4 --out " + ShellWord(out) + " 2>&1");
    EXPECT_EQ(convert.status, 1) << convert.output;
    EXPECT_NE(convert.output.find("orvalis-cli: " + cut + ": not a readable disc image ("), std::string::npos)
        << convert.output;
    EXPECT_FALSE(platform::PathExists(out));  // an output folder made for a job that failed goes again
    EXPECT_TRUE(WorkLeftovers(platform::UserCacheRoot()).empty());
}

TEST_F(CliMediaTest, ADvdFolderChecksItsVideosFirstAndCtrlCLeavesNothing) {
    const std::string good = MakeVideo("good.mp4", 1.0);
    const std::string noise = root_.Write("noise.mp4", std::string(100000, '\x5a'));
    const std::string out = Path("dvds");
    // The second video cannot be read, so the whole job is refused with status 1 and no output
    // folder is made.
    auto r = RunCommand(Cli() + " --quiet dvd-folder --out " + ShellWord(out) + " " + ShellWord(good) + " " +
                        ShellWord(noise) + " 2>&1");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("orvalis-cli: " + noise + ": not a video the transcoder can read"), std::string::npos)
        << r.output;
    EXPECT_FALSE(platform::PathExists(out));

    // Interrupted while transcoding: no dated folder, no MPEG-2 file, no tool left.
    const std::string longer = MakeVideo("long.mp4", 30.0, "320x240");
    // SIGINT is sent as soon as a digit followed by % appears in the error output, after waiting
    // at most 100 times 0.1 seconds.
    r = RunCommand("(" + Cli() + " dvd-folder --out " + ShellWord(out) + " " + ShellWord(longer) + " 2>" +
                   ShellWord(Path("err.txt")) + " & pid=$!; "
                   "for i in $(seq 100); do grep -q '[0-9]%' " + ShellWord(Path("err.txt")) +
                   " 2>/dev/null && break; sleep 0.1; done; kill -INT $pid; wait $pid; echo rc=$?)");
    EXPECT_NE(r.output.find("rc=1"), std::string::npos) << r.output;
    EXPECT_FALSE(platform::PathExists(out));
    EXPECT_TRUE(WorkLeftovers(platform::UserCacheRoot()).empty());
    EXPECT_TRUE(orvalis::testing::ProcessesRunning(media::TranscoderPath()).empty());
}

// An ordinary user whose cache lies on a small volume: the work goes where there is room,
// never to the root of a file system, and an output folder the user cannot write is refused
// before any work.
TEST_F(CliMediaTest, AnOrdinaryUserWithASmallCacheConverts) {
    // mount and runuser need root; otherwise the test is skipped.
    if (geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    const std::string image = MakeImage(2.0, "dvd");
    const std::string video = MakeVideo("clip.mp4", 1.0);
    const std::string home = Path("home");
    platform::CreateFolderPath(home + "/cache");
    // Mounts an 8 MB tmpfs as the cache. If mounting is not allowed, the test is skipped.
    const bool mounted = RunCommand("mount -t tmpfs -o size=8m tmpfs " + ShellWord(home + "/cache")).status == 0;
    if (!mounted) GTEST_SKIP() << "this machine does not allow mounting a small volume";
    platform::CreateFolderPath(home + "/readonly");
    // 755 on the test root lets nobody reach the folders below it. home and everything in it
    // becomes nobody's, and readonly is set to 555 so that nobody cannot write there.
    ASSERT_EQ(RunCommand("chmod 755 " + ShellWord(root_.path()) + " && chown -R nobody " + ShellWord(home) +
                         " && chmod 555 " + ShellWord(home + "/readonly")).status, 0);
    // HOME and the three XDG folders point into home, ORVALIS_PROGRAM_FOLDER points at the test's
    // program folder, and TMPDIR points at the shared tmp folder made in SetUp.
    const std::string env = "env HOME=" + ShellWord(home) + " XDG_CACHE_HOME=" + ShellWord(home + "/cache") +
                            " XDG_DATA_HOME=" + ShellWord(home + "/data") + " XDG_CONFIG_HOME=" +
                            ShellWord(home + "/config") + " ORVALIS_PROGRAM_FOLDER=" + ShellWord(ProgramPath("")) +
                            " TMPDIR=" + ShellWord(Path("tmp"));
    const std::string asUser = "runuser -u nobody -- " + env + " ";

    // Converts the two-second image to MKV as nobody, into an output folder that does not exist
    // yet.
    auto convert = RunCommand(asUser + Cli() + " --quiet to-video " + ShellWord(image) + " --format MKV --out " +
                              ShellWord(home + "/videos") + " 2>&1");
    auto refused = RunCommand(asUser + Cli() + " --quiet dvd-folder --out " + ShellWord(home + "/readonly") + " " +
                              ShellWord(video) + " 2>&1");
    // Read before unmounting, because after umount the tmpfs contents no longer show at that path.
    const std::vector<std::string> left = WorkLeftovers(home + "/cache");
    RunCommand("umount " + ShellWord(home + "/cache"));

    EXPECT_EQ(convert.status, 0) << convert.output;
    EXPECT_EQ(Durations(home + "/videos"), std::vector<int>{2});
    // The cache's volume is too small for the image: the work went to the temporary folder.
    EXPECT_TRUE(left.empty());
    // No work folder may be created at the root of the file system.
    EXPECT_FALSE(platform::PathExists("/Tessaly_tmp_backup"));
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.output.find("orvalis-cli: " + home + "/readonly: the output folder cannot be written"),
              std::string::npos)
        << refused.output;
}
