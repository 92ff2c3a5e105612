// The whole disc job as the burn window, the command line and the tests run it: a data disc
// on emulated recorders, the insert-disc question, a cancel, and the DVD-Video outputs with
// their dated names, over the real tools.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <optional>

#include "disc/DiscTestSupport.h"
#include "disc/MediaChecks.h"
#include "media/ToolLocations.h"
#include "platform/Paths.h"
#include "media/MediaTestSupport.h"
#include "platform/FileSystem.h"
#include "platform/recorders/EmulatedDevice.h"
#include "platform/recorders/RecorderResults.h"
#include "projects/BurnJob.h"

#include "media/WorkFolder.h"

namespace orvalis::projects {
namespace {

using disc::testing::EmulatedRecorders;
using disc::testing::ExtractImage;

// A host that records what the job told it and answers from a script.
class ScriptedHost : public BurnJobHost {
public:
    ResultCode UpdateProgress(int32_t percent) override {
        percents.push_back(percent);
        if (cancelAtReport >= 0 && static_cast<int>(percents.size()) > cancelAtReport) return kJobCancelled;
        return kOk;
    }
    intptr_t SendBurnProgress(int32_t action, const disc::BurnProgressRecord&) override {
        burnActions.push_back(action);
        return stopBurn && action == 4 ? disc::kBurnStop : disc::kBurnGoOn;
    }
    void ShowStep(std::string_view key) override { steps.emplace_back(key); }
    void ShowVerifyStage() override {
        verifyStages.push_back(percents.size());
        if (beforeReadBack) beforeReadBack();
    }
    bool AskInsertDisc() override {
        ++insertQuestions;
        if (insertAnswers.empty()) return false;
        bool answer = insertAnswers.front().first;
        if (insertAnswers.front().second) insertAnswers.front().second();
        insertAnswers.pop_front();
        return answer;
    }
    void OpenFolder(const std::string& folder) override { opened.push_back(folder); }
    platform::LocalTime Now() override { return clock; }

    std::vector<int32_t> percents;
    std::vector<int32_t> burnActions;
    std::vector<std::string> steps;
    std::vector<std::string> opened;
    std::vector<size_t> verifyStages;        // how many percentages had come before each
    std::function<void()> beforeReadBack;  // what befalls the disc between write and read-back
    int insertQuestions = 0;
    // Each answer, with what the person does before giving it.
    std::deque<std::pair<bool, std::function<void()>>> insertAnswers;
    int cancelAtReport = -1;
    bool stopBurn = false;
    platform::LocalTime clock{2024, 3, 2, 5, 14, 7, 9, 42};
};

class DataDiscJob : public ::testing::Test {
protected:
    void SetUp() override {
        a = machine.dir().Write("src/a.txt", "the a file\n");
        machine.dir().Write("src/Photos/2019/beach.jpg", std::string(300000, 'j'));
        project.Kind = media::DiscProject::kDataDisc;
        project.Items = {{0, 11, a}, {1, 300000, machine.dir() / "src/Photos"}};
        job.project = &project;
        job.recorder = &recorder;
        job.volumeLabel = "MYDISC";
    }
    void UseRecorder(const std::string& id) { recorder = {0, "[File Recorder]", id}; }

    EmulatedRecorders machine;
    media::DiscProject project;
    disc::RecorderInfo recorder;
    BurnJob job;
    ScriptedHost host;
    std::string a;
};

TEST_F(DataDiscJob, BurnsTheFilesOntoTheBlankDiscAndOpensNothing) {
    UseRecorder(machine.Add("dvd", "File Recorder", "6,8", 6, 2295104));
    job.mode = kJobSaveAsIso;  // a data disc is always burned

    BurnJobResult r = RunBurnJob(job, host);

    EXPECT_EQ(r.result, kOk);
    EXPECT_EQ(r.closeCode, kJobCloseDone);
    EXPECT_EQ(r.resultPath, "");
    EXPECT_EQ(host.steps, std::vector<std::string>{"MSG0623"});
    EXPECT_EQ(host.insertQuestions, 0);
    EXPECT_TRUE(host.opened.empty());
    ASSERT_FALSE(host.burnActions.empty());
    EXPECT_EQ(host.burnActions.back(), 6);
    std::string out = ExtractImage(machine.Backing("dvd"), machine.dir() / "out");
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(platform::ReadWholeFile(out + "/a.txt"), "the a file\n");
    EXPECT_EQ(platform::ReadWholeFile(out + "/Photos/2019/beach.jpg"), std::string(300000, 'j'));
}

TEST_F(DataDiscJob, VerifyIsAStepOfItsOwnAndADifferingDiscFailsTheJobNamingTheSector) {
    UseRecorder(machine.Add("dvd", "File Recorder", "6,8", 6, 2295104));
    job.verify = 1;
    job.eject = 1;
    BurnJobResult good = RunBurnJob(job, host);
    EXPECT_EQ(good.result, kOk);
    EXPECT_TRUE(good.verified);
    EXPECT_EQ(host.steps, (std::vector<std::string>{"MSG0623", "MSG0640"}));
    ASSERT_EQ(host.verifyStages, std::vector<size_t>{0});  // the write reports through its own messages
    ASSERT_FALSE(host.percents.empty());
    EXPECT_EQ(host.percents.back(), 100);
    EXPECT_EQ(good.sha256,
              orvalis::testing::RunCommand("sha256sum '" + machine.Backing("dvd") + "'").output.substr(0, 64));

    platform::DeleteFile(machine.Backing("dvd"));
    host.beforeReadBack = [&] {
        std::string bytes = platform::ReadWholeFile(machine.Backing("dvd")).value_or("");
        bytes[40 * 2048 + 1] ^= 0x20;
        platform::WriteWholeFile(machine.Backing("dvd"), bytes);
    };
    BurnJobResult bad = RunBurnJob(job, host);
    EXPECT_EQ(bad.result, kVerifyMismatch);
    EXPECT_EQ(bad.closeCode, kJobCloseDone);
    EXPECT_FALSE(bad.verified);
    EXPECT_EQ(bad.firstDifferingSector, 40);
    EXPECT_EQ(recorders::EmulatedEjectCount(machine.Backing("dvd")), 1);  // only the good disc came out
}

TEST_F(DataDiscJob, WithoutADiscAsksForOneUntilThePersonGivesUp) {
    // Two recorders with no disc: No at once; then Yes (nothing changes, asked again), No.
    for (int yesFirst : {0, 1}) {
        ScriptedHost h;
        UseRecorder(machine.Add(yesFirst ? "empty2" : "empty1", "File Recorder", "6,8", 0, 2295104));
        if (yesFirst) h.insertAnswers.push_back({true, {}});
        BurnJobResult r = RunBurnJob(job, h);
        EXPECT_EQ(r.result, kInsertDiscRefused);
        EXPECT_EQ(r.closeCode, kJobCloseStopped);
        EXPECT_EQ(h.insertQuestions, 1 + yesFirst);
        EXPECT_TRUE(h.steps.empty());
    }
}

TEST_F(DataDiscJob, ADiscInsertedAfterTheQuestionIsBurned) {
    // The person puts a disc into the recorder (the emulation: a recorder that has one) and
    // says so.
    UseRecorder(machine.Add("late", "File Recorder", "6,8", 0, 2295104));
    host.insertAnswers.push_back({true, [&] { UseRecorder(machine.Add("late2", "File Recorder", "6,8", 6, 2295104)); }});
    BurnJobResult r = RunBurnJob(job, host);
    EXPECT_EQ(r.result, kOk);
    EXPECT_EQ(host.insertQuestions, 1);
    EXPECT_EQ(disc::GetMediaState(recorder.uniqueId), disc::kMediaHoldsData);
}

TEST_F(DataDiscJob, AStoppedWriteAndARefusedDiscAreReportedAsTheRecorderSaysAndCloseAsDone) {
    UseRecorder(machine.Add("dvd", "File Recorder", "6,8", 6, 2295104));
    host.stopBurn = true;
    BurnJobResult stopped = RunBurnJob(job, host);
    EXPECT_EQ(stopped.result, recorders::kRequestCancelled);
    EXPECT_EQ(stopped.closeCode, kJobCloseDone);

    // Now the disc holds data: the burn is refused as not blank.
    ScriptedHost again;
    machine.dir().Write("dvd.img", std::string(4096, 'd'));
    BurnJobResult refused = RunBurnJob(job, again);
    EXPECT_EQ(refused.result, recorders::kMediaNotBlank);
    EXPECT_EQ(refused.closeCode, kJobCloseDone);
}

TEST(BurnJobWithoutProject, ClosesAtOnceAsDone) {
    ScriptedHost host;
    BurnJob job;
    BurnJobResult r = RunBurnJob(job, host);
    EXPECT_EQ(r.result, kOk);
    EXPECT_EQ(r.closeCode, kJobCloseDone);
    EXPECT_TRUE(host.steps.empty());
}

TEST(DatedOutputName, CarriesTheMilliseconds) {
    EXPECT_EQ(DatedOutputName({2024, 3, 2, 5, 14, 7, 9, 42}), "/2024-03-05-14-07-09-042");
}

class DvdVideoJob : public testing::MediaTest {
protected:
    void SetUp() override {
        MediaTest::SetUp();
        out = Path("out");
        std::filesystem::create_directories(out);
        project.Kind = media::DiscProject::kDvdVideo;
        project.Items = {{0, 0, MakeVideo("clip.mp4", 1.0)}};
        job.project = &project;
        job.outputFolder = out;
    }
    media::DiscProject project;
    BurnJob job;
    ScriptedHost host;
    std::string out;
};

TEST_F(DvdVideoJob, SaveAsIsoLeavesTheDatedFolderAndTheDatedImageAndOpensTheOutputFolder) {
    job.mode = kJobSaveAsIso;
    BurnJobResult r = RunBurnJob(job, host);
    ASSERT_EQ(r.result, kOk);
    EXPECT_EQ(r.closeCode, kJobCloseDone);
    EXPECT_EQ(r.resultPath, out + "/2024-03-05-14-07-09-042.ISO");
    EXPECT_TRUE(platform::IsFolder(out + "/2024-03-05-14-07-09-042/VIDEO_TS"));
    EXPECT_TRUE(platform::IsRegularFile(r.resultPath));
    EXPECT_EQ(platform::ReadWholeFile(r.resultPath + ".sha256"), r.sha256 + "  2024-03-05-14-07-09-042.ISO\n");
    EXPECT_EQ(r.sha256, orvalis::testing::RunCommand("sha256sum '" + r.resultPath + "'").output.substr(0, 64));
    EXPECT_EQ(host.opened, std::vector<std::string>{out});
    EXPECT_EQ(host.steps, (std::vector<std::string>{"MSG0620", "MSG0621", "MSG0624"}));
    std::string read = ExtractImage(r.resultPath, Path("read"));
    ASSERT_FALSE(read.empty());
    EXPECT_TRUE(platform::IsFolder(read + "/VIDEO_TS"));
}

TEST_F(DvdVideoJob, SaveAsFolderOpensTheDatedFolderItself) {
    job.mode = kJobSaveAsFolder;
    BurnJobResult r = RunBurnJob(job, host);
    ASSERT_EQ(r.result, kOk);
    EXPECT_EQ(r.resultPath, out + "/2024-03-05-14-07-09-042");
    EXPECT_TRUE(platform::IsRegularFile(r.resultPath + "/VIDEO_TS/VIDEO_TS.IFO"));
    EXPECT_EQ(host.opened, std::vector<std::string>{r.resultPath});
    EXPECT_EQ(host.steps, (std::vector<std::string>{"MSG0620", "MSG0621"}));
    // The transcoded files and the control file went with the job's work folder.
    EXPECT_TRUE(platform::ListFolder(platform::AppCacheFolder() + "/Tessaly_tmp_backup").empty());
    EXPECT_TRUE(project.WorkFolderPath.empty());
}

TEST_F(DvdVideoJob, ACancelWhileTranscodingStopsBeforeAuthoring) {
    job.mode = kJobSaveAsFolder;
    host.cancelAtReport = 0;
    BurnJobResult r = RunBurnJob(job, host);
    EXPECT_EQ(r.result, kJobCancelled);
    EXPECT_EQ(r.closeCode, kJobCloseStopped);
    EXPECT_EQ(host.steps, std::vector<std::string>{"MSG0620"});
    EXPECT_TRUE(std::filesystem::is_empty(out));
    EXPECT_TRUE(host.opened.empty());
}

TEST_F(DvdVideoJob, AnAuthoringThatLeavesTheFolderEmptyGives10AndRemovesTheFolder) {
    job.mode = kJobSaveAsFolder;
    // An authoring tool that says it worked and writes nothing.
    std::filesystem::remove(ProgramPath("DLL/tool2"));
    Script(ProgramPath("DLL/tool2"), "exit 0\n");
    BurnJobResult r = RunBurnJob(job, host);
    EXPECT_EQ(r.result, kAuthoringError);
    EXPECT_EQ(r.closeCode, kJobCloseStopped);
    EXPECT_TRUE(std::filesystem::is_empty(out));
    EXPECT_TRUE(host.opened.empty());
}

// The television standard as a DVD player's library reads it from the folder the job made:
// NTSC unless asked otherwise, PAL when asked, and Auto following the videos' frame rate
// (the clip runs at 25 frames per second).
TEST_F(DvdVideoJob, TheDvdIsMadeInTheStandardAskedFor) {
    if (!orvalis::testing::HaveLsdvd()) GTEST_SKIP() << "lsdvd is not installed (scripts/install-deps installs it)";
    struct Case {
        std::optional<media::TvStandardChoice> choice;
        const char* format;
        int height;
        double fps;
    };
    const Case cases[] = {
        {std::nullopt, "NTSC", 480, 29.97},
        {media::TvStandardChoice::kPal, "PAL", 576, 25},
        {media::TvStandardChoice::kAuto, "PAL", 576, 25},
    };
    job.mode = kJobSaveAsFolder;
    int minute = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        job.standard = c.choice.value_or(BurnJob{}.standard);
        host.clock.minute = ++minute;  // a dated folder of its own
        BurnJobResult r = RunBurnJob(job, host);
        ASSERT_EQ(r.result, kOk);
        orvalis::testing::DvdFacts dvd = orvalis::testing::ReadDvd(r.resultPath);
        ASSERT_TRUE(dvd.read) << dvd.output;
        EXPECT_EQ(dvd.format, c.format) << dvd.output;
        EXPECT_EQ(dvd.width, 720) << dvd.output;
        EXPECT_EQ(dvd.height, c.height) << dvd.output;
        EXPECT_NEAR(dvd.fps, c.fps, 0.01) << dvd.output;
    }
}

// A twelve-minute video gets a chapter every five minutes, and the short one after it a
// chapter of its own, so a player's skip buttons reach both. The long video is a flat
// picture without sound in a PAL size the DVD keeps, so that transcoding it stays quick.
TEST_F(DvdVideoJob, ALongVideoGetsAChapterEveryFiveMinutes) {
    if (!orvalis::testing::HaveLsdvd()) GTEST_SKIP() << "lsdvd is not installed (scripts/install-deps installs it)";
    const std::string longVideo = Path("long.mp4");
    auto made = orvalis::testing::RunCommand(
        "ffmpeg -nostdin -v error -y -f lavfi -i color=c=navy:size=352x288:rate=5:duration=720 -c:v mpeg4 -b:v 20k " +
        orvalis::testing::ShellWord(longVideo) + " 2>&1");
    ASSERT_EQ(made.status, 0) << made.output;
    project.Items.insert(project.Items.begin(), {0, 0, longVideo});
    job.mode = kJobSaveAsFolder;
    job.standard = media::TvStandardChoice::kPal;
    BurnJobResult r = RunBurnJob(job, host);
    ASSERT_EQ(r.result, kOk);
    EXPECT_EQ(project.TranscodedSeconds, (std::vector<uint64_t>{720, 1}));

    orvalis::testing::DvdFacts dvd = orvalis::testing::ReadDvd(r.resultPath);
    ASSERT_TRUE(dvd.read) << dvd.output;
    EXPECT_EQ(dvd.format, "PAL");
    EXPECT_EQ(dvd.height, 576);
    ASSERT_EQ(dvd.chapterSeconds.size(), 4u) << dvd.output;
    EXPECT_NEAR(dvd.chapterSeconds[0], 300, 1) << dvd.output;
    EXPECT_NEAR(dvd.chapterSeconds[1], 300, 1) << dvd.output;
    EXPECT_NEAR(dvd.chapterSeconds[2], 120, 1) << dvd.output;
    EXPECT_NEAR(dvd.chapterSeconds[3], 1, 0.5) << dvd.output;
}

TEST_F(DvdVideoJob, AFailedAuthoringRemovesTheDatedFolderWithWhatTheToolLeft) {
    job.mode = kJobSaveAsFolder;
    // An authoring tool that writes part of a title set into its destination, then fails.
    Script(ProgramPath("DLL/tool2"),
           "d=$(sed -n 's/.*dest=\"\\([^\"]*\\)\".*/\\1/p' \"$2\")\n"
           "[ -n \"$d\" ] || exit 3; echo \"$d\" > " + orvalis::testing::ShellWord(Path("dest-seen")) + "\n"
           "mkdir -p \"$d/VIDEO_TS\" \"$d/AUDIO_TS\"; echo part > \"$d/VIDEO_TS/VTS_01_1.VOB\"\n"
           "echo 'ERR: no space left'\n");
    BurnJobResult r = RunBurnJob(job, host);
    EXPECT_EQ(r.result, kAuthoringError);
    EXPECT_EQ(r.closeCode, kJobCloseStopped);
    EXPECT_TRUE(r.resultPath.empty());
    EXPECT_EQ(platform::ReadWholeFile(Path("dest-seen")).value_or(""), out + "/2024-03-05-14-07-09-042\n");
    EXPECT_TRUE(std::filesystem::is_empty(out));
    EXPECT_TRUE(platform::ListFolder(platform::AppCacheFolder() + "/Tessaly_tmp_backup").empty());

    // An output folder that does not exist is found before anything is transcoded.
    job.outputFolder = Path("nowhere");
    host.steps.clear();
    r = RunBurnJob(job, host);
    EXPECT_EQ(r.result, media::kOutputFolderMissing);
    EXPECT_EQ(r.problem, Path("nowhere") + ": the output folder does not exist");
    EXPECT_TRUE(host.steps.empty());
}

// The length of the first title as libdvdread reads it (through lsdvd), in seconds; -1 when
// the DVD cannot be read.
double TitleSeconds(const std::string& dvd) {
    orvalis::testing::CommandResult r = orvalis::testing::RunCommand("lsdvd " + orvalis::testing::ShellWord(dvd) + " 2>&1");
    const size_t at = r.output.find("Title: 01, Length: ");
    if (r.status != 0 || at == std::string::npos) return -1;
    int h = 0, m = 0;
    double sec = 0;
    if (std::sscanf(r.output.c_str() + at + 19, "%d:%d:%lf", &h, &m, &sec) != 3) return -1;
    return h * 3600 + m * 60 + sec;
}

// Three sources of the kinds people bring: a 16:9 HD video with sound, a 4:3 one without
// sound, and one whose name holds a quote and letters beyond ASCII. Whatever the output,
// an independent DVD reader finds one title as long as the sources together.
class PlayableDvd : public DvdVideoJob {
protected:
    void SetUp() override {
        DvdVideoJob::SetUp();
        const std::string wide = MakeVideo("in/wide.mp4", 1.5, "1280x720");
        const std::string silent = Path("in/square.mp4");
        auto made = orvalis::testing::RunCommand(
            "ffmpeg -nostdin -v error -y -f lavfi -i testsrc=size=640x480:rate=25:duration=1 -c:v mpeg4 " +
            orvalis::testing::ShellWord(silent) + " 2>&1");
        ASSERT_EQ(made.status, 0) << made.output;
        project.Items = {{0, 0, wide},
                         {0, 0, silent},
                         {0, 0, MakeVideo("in/l'été à Zürich.mp4", 1.0)}};
        for (const media::ProjectItem& item : project.Items) videos += " " + orvalis::testing::ShellWord(item.path);
    }
    static constexpr double kSourceSeconds = 3.5;
    static constexpr double kTolerance = 1.5;  // half a second for each video
    std::string videos;
};

TEST_F(PlayableDvd, TheFolderTheImageAndABurnEachHoldTheWholeTitle) {
    job.mode = kJobSaveAsFolder;
    BurnJobResult folder = RunBurnJob(job, host);
    ASSERT_EQ(folder.result, kOk);
    EXPECT_NEAR(TitleSeconds(folder.resultPath), kSourceSeconds, kTolerance);

    // The image, made by the command line through the same job.
    const std::string isoOut = Path("iso");
    auto cli = orvalis::testing::RunCommand("'" + orvalis::testing::BinDir() + "/orvalis-cli' dvd --mode iso --report --out " +
                                            orvalis::testing::ShellWord(isoOut) + videos + " 2>&1");
    ASSERT_EQ(cli.status, 0) << cli.output;
    std::string iso;
    for (const auto& e : std::filesystem::directory_iterator(isoOut))
        if (e.path().extension() == ".ISO") iso = e.path();
    ASSERT_FALSE(iso.empty()) << cli.output;
    EXPECT_NE(cli.output.find(iso), std::string::npos);
    EXPECT_NEAR(TitleSeconds(iso), kSourceSeconds, kTolerance);
    // Its report names the image and every video, as the window's does.
    const auto reports = platform::ListFolder(platform::AppDataFolder() + "/Report");
    ASSERT_EQ(reports.size(), 1u) << cli.output;
    const std::string report =
        platform::ReadWholeFile(platform::AppDataFolder() + "/Report/" + reports[0].name).value_or("");
    EXPECT_NE(report.find(iso), std::string::npos) << report;
    EXPECT_NE(report.find("ISO image created"), std::string::npos) << report;
    EXPECT_NE(report.find(project.Items[1].path + "<br/>"), std::string::npos) << report;
    auto udf = orvalis::testing::RunCommand("7z l -tudf " + orvalis::testing::ShellWord(iso));
    EXPECT_NE(udf.output.find("VIDEO_TS/VIDEO_TS.IFO"), std::string::npos) << udf.output;

    // A burn on an emulated recorder, through the job's own function.
    EmulatedRecorders machine;
    std::filesystem::create_directories(platform::AppDataFolder());
    media::StageTranscoder();
    disc::RecorderInfo recorder{0, "[File Recorder]", machine.Add("dvd", "File Recorder", "6,8", 6, 2295104)};
    job.mode = kJobBurnToDisc;
    job.recorder = &recorder;
    BurnJobResult burned = RunBurnJob(job, host);
    ASSERT_EQ(burned.result, kOk);
    EXPECT_NEAR(TitleSeconds(machine.Backing("dvd")), kSourceSeconds, kTolerance);
}

}  // namespace
}  // namespace orvalis::projects
