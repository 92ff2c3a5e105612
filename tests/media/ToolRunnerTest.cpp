/*
 * Exercises ToolRunner::Run against small shell scripts the fixture writes. It checks that every
 * byte a tool prints reaches either a ChunkConsumer or a file sink, and how a run ends when the
 * tool exits, crashes, is missing or is cancelled. Collector stands in for the consumer: Run hands
 * it each chunk and reads its CurrentResult, so setting that result to kJobCancelled is how these
 * tests ask for a stop, and returning false from TakeChunk ends the watch early. SecondsOf bounds
 * how long Run blocks, and the /proc checks confirm that a stopped tool was reaped.
 */
#include "media/ToolRunner.h"

#include <fcntl.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "MediaTestSupport.h"
#include "media/ClockTime.h"
#include "media/FolderEntries.h"
#include "media/ToolOutput.h"
#include "platform/process/CommandLine.h"

using namespace orvalis;
using namespace orvalis::media;
using namespace std::chrono_literals;
using orvalis::platform::QuoteArgument;

namespace {

// Collects what a chunk run delivers; cancels (as a sink would answer) after `cancelAfter`
// chunks, and can stop reading at a marker.
class Collector : public ChunkConsumer {
public:
    // Each chunk must fit kChunkSize and carry a NUL just past its length, which is what lets
    // ChunkText treat it as text. Returning false asks Run to stop reading; with stopAt empty it
    // always returns true.
    bool TakeChunk(const char* text, size_t length) override {
        EXPECT_LE(length, ToolRunner::kChunkSize);
        EXPECT_EQ(text[length], '\0');
        bytes.append(text, length);
        ++chunks;
        // Once chunks reaches cancelAfter the result turns to kJobCancelled and stays so, and with
        // the default of -1 it never does. For example, cancelAfter = 2 cancels on the second
        // chunk.
        if (cancelAfter >= 0 && chunks >= cancelAfter) result = kJobCancelled;
        return stopAt.empty() || ChunkText(text, length).find(stopAt) == std::string_view::npos;
    }
    ResultCode CurrentResult() const override { return result; }

    std::string bytes;
    int chunks = 0;
    int cancelAfter = -1;
    std::string stopAt;
    ResultCode result = kOk;
};

// Measures f on the monotonic clock, so a change of the wall clock during a test cannot skew the
// time bounds checked below.
double SecondsOf(const std::function<void()>& f) {
    auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

class ToolRunnerTest : public orvalis::testing::MediaTest {};

}  // namespace

// Both printfs may finish before Run first reads; the expected bytes show that output still
// waiting in the pipe after the tool has exited is drained, not dropped.
TEST_F(ToolRunnerTest, OutputLeftInThePipeAfterTheEndIsStillRead) {
    std::string tool = Script(Path("burst"), "printf 'first\\n'; printf 'last line\\n'\n");
    Collector c;
    ASSERT_TRUE(ToolRunner::Run({.commandLine = QuoteArgument(tool)}, &c));
    EXPECT_EQ(c.bytes, "first\nlast line\n");
}

TEST_F(ToolRunnerTest, AFloodIsDeliveredWholeInChunksAndToAFile) {
    // 300 KiB of output: chunks of at most 4096 bytes, nothing lost.
    std::string tool = Script(Path("flood"), "head -c 307200 /dev/urandom | od -An -v | head -c 307200\n");
    Collector c;
    ASSERT_TRUE(ToolRunner::Run({.commandLine = QuoteArgument(tool)}, &c));
    EXPECT_EQ(c.bytes.size(), 307200u);
    // 307200 / 4096 = 75, so at least 75 chunks means no chunk went over 4096 bytes while the
    // total stayed whole.
    EXPECT_GE(c.chunks, 75);

    ArchiveToolState state(1024);  // smaller than what waits: the buffer grows
    std::string file = Path("copy.txt");
    ToolRunSpec spec{.commandLine = QuoteArgument(tool), .mode = OutputMode::kFileSink,
                     .archiveState = &state,
                     .openFileSink = [&] { return open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644); }};
    ASSERT_TRUE(ToolRunner::Run(spec));
    EXPECT_EQ(platform::FileSize(file).value_or(0), 307200u);
    // A capacity above 1024 shows the archive buffer was enlarged to take the waiting output
    // rather than cutting it short.
    EXPECT_GT(state.Capacity, 1024u);
}

TEST_F(ToolRunnerTest, WritingIntoTheFileKeepsEverythingAndEndsWithTheTool) {
    std::string flood = Script(Path("flood"), "head -c 3000000 /dev/zero | tr '\\0' x; printf end\n");
    // A helper left running holds the file open after the tool has ended.
    std::string helper = Script(Path("helper"), "echo out; sleep 5 & echo done\n");
    struct Case {
        std::string tool;
        uint64_t bytes;
    };
    // Expected sizes: 3000000 x's plus "end" gives 3000003 bytes, and the helper writes "out\n"
    // and "done\n", 4 + 5 = 9 bytes.
    for (const Case& c : {Case{flood, 3000003}, Case{helper, 9}}) {
        ArchiveToolState state(1024);
        std::string file = Path("copy.txt");
        ToolRunSpec spec{.commandLine = QuoteArgument(c.tool), .mode = OutputMode::kFileSink,
                         .archiveState = &state,
                         .openFileSink = [&] { return open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644); },
                         .pace = ReadPace::kIntoFile};
        double seconds = SecondsOf([&] { ASSERT_TRUE(ToolRunner::Run(spec)); });
        EXPECT_EQ(platform::FileSize(file).value_or(0), c.bytes) << c.tool;
        EXPECT_LT(seconds, 3.0) << c.tool;  // long before the helper ends
    }

    // The exit code is the tool's; without a file to write into, the tool does not run.
    const std::string marker = Path("ran");
    std::string failing = Script(Path("failing"), "touch '" + marker + "'; echo no; exit 4\n");
    int exitCode = 0;
    ToolRunSpec spec{.commandLine = QuoteArgument(failing), .mode = OutputMode::kFileSink,
                     .openFileSink = [&] { return open(Path("out.txt").c_str(), O_WRONLY | O_CREAT, 0644); },
                     .pace = ReadPace::kIntoFile, .exitCode = &exitCode};
    // The script ends with exit 4 and Run still returns true: whether the run worked is kept apart
    // from the tool's exit code, which arrives through exitCode.
    ASSERT_TRUE(ToolRunner::Run(spec));
    EXPECT_EQ(exitCode, 4);
    EXPECT_EQ(platform::ReadWholeFile(Path("out.txt")), "no\n");
    platform::DeleteFile(marker);
    // A sink that cannot be opened still gives true, but exitCode becomes -1 and the missing
    // marker shows the script was never started.
    spec.openFileSink = [] { return -1; };
    ASSERT_TRUE(ToolRunner::Run(spec));
    EXPECT_EQ(exitCode, -1);
    EXPECT_FALSE(platform::PathExists(marker));
}

TEST_F(ToolRunnerTest, SilentCrashingAndMissingTools) {
    // Prints nothing: the run ends at the first failing peek after the end.
    Collector silent;
    // exit 3 prints nothing, so no chunk reaches the consumer and Run still succeeds.
    ASSERT_TRUE(ToolRunner::Run({.commandLine = QuoteArgument(Script(Path("silent"), "exit 3\n"))}, &silent));
    EXPECT_EQ(silent.chunks, 0);
    // Crashes half-way: what it wrote before is read, the run ends.
    Collector crash;
    // The shell kills itself with SIGSEGV before the second echo, so only "before\n" arrives, and
    // the crash ends the run without an error.
    ASSERT_TRUE(ToolRunner::Run(
        {.commandLine = QuoteArgument(Script(Path("crash"), "echo before; kill -SEGV $$; echo after\n"))}, &crash));
    EXPECT_EQ(crash.bytes, "before\n");
    // Missing: nothing runs.
    Collector missing;
    // A path that names no program makes Run return false, unlike a tool that starts and then
    // fails.
    EXPECT_FALSE(ToolRunner::Run({.commandLine = QuoteArgument(Path("no tool"))}, &missing));
}

TEST_F(ToolRunnerTest, QuitTextStopsAToolThatListens) {
    // Prints progress until it reads its quit text.
    std::string tool = Script(Path("listener"),
                              "while :; do echo 'time=00:00:01 '; sleep 0.05; done &\nread l; kill $!; echo bye:$l\n");
    Collector c;
    // The progress loop runs in the background; cancelling on the second chunk makes Run write the
    // quit text to the script, where read is waiting.
    c.cancelAfter = 2;
    ASSERT_TRUE(ToolRunner::Run({.commandLine = QuoteArgument(tool), .stop = StopAction::kQuitText}, &c));
    // read drops the newline, so "bye:q\r" shows the quit text was q, carriage return, newline,
    // and that the tool's reply after it was still delivered.
    EXPECT_NE(c.bytes.find("bye:q\r"), std::string::npos) << c.bytes;
}

TEST_F(ToolRunnerTest, AToolThatIgnoresTheQuitTextIsKilledAfterTheGrace) {
    // exec makes the printed pid that of sleep itself, so the /proc check below looks at the very
    // process that has to be killed.
    std::string tool = Script(Path("deaf"), "echo $$; exec sleep 60\n");
    Collector c;
    c.cancelAfter = 1;
    double seconds = SecondsOf([&] {
        ASSERT_TRUE(ToolRunner::Run({.commandLine = QuoteArgument(tool), .stop = StopAction::kQuitText,
                                     .quitGrace = 300ms},
                                    &c));
    });
    // Far under the 60 s sleep: after the 300 ms grace the tool is killed instead of being waited
    // for.
    EXPECT_LT(seconds, 5.0);
    // A zombie still has a /proc entry, so its absence shows the tool was both killed and reaped.
    EXPECT_FALSE(platform::PathExists("/proc/" + std::to_string(std::stoi(c.bytes))));
}

TEST_F(ToolRunnerTest, TerminateEndsAToolThatHangsUntilCancelled) {
    std::string tool = Script(Path("hang"), "echo $$; exec sleep 60\n");
    Collector c;
    c.cancelAfter = 1;
    double seconds = SecondsOf([&] {
        // With kTerminate, cancelling after the first chunk (the pid) must end the hanging sleep
        // within the bound below.
        ASSERT_TRUE(ToolRunner::Run({.commandLine = QuoteArgument(tool), .stop = StopAction::kTerminate}, &c));
    });
    EXPECT_LT(seconds, 5.0);
    EXPECT_FALSE(platform::PathExists("/proc/" + std::to_string(std::stoi(c.bytes))));
}

TEST_F(ToolRunnerTest, AnErrorMarkerLeavesTheToolRunningUntilItEnds) {
    // The watch stops at the marker; the tool finishes on its own and is reaped.
    std::string marker = Path("finished");
    std::string tool = Script(Path("erring"), "echo 'ERR: bad'; sleep 0.3; touch '" + marker + "'\n");
    Collector c;
    c.stopAt = "ERR:";
    // stopAt makes TakeChunk return false on the ERR: chunk, so Run returns well before the
    // script's 0.3 s sleep is over.
    double seconds = SecondsOf([&] { ASSERT_TRUE(ToolRunner::Run({.commandLine = QuoteArgument(tool)}, &c)); });
    EXPECT_LT(seconds, 0.25);
    // Polls for up to 300 × 10 ms = 3 s for the marker, which only the tool left running after Run
    // returned can write.
    for (int i = 0; i < 300 && !platform::PathExists(marker); ++i) std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(platform::PathExists(marker));
}

TEST(ClockTime, ParsesTheToolsClockForm) {
    struct {
        const char* text;
        int64_t seconds;
    } cases[] = {{"00:01:23.45", 83}, {"N/A", 0},   {"", 0},       {"83.45", 298800},
                 {"1:2", 3720},       {" -1:00:00", -3600}, {"01:00:00", 3600}, {"12:34:56 bitrate", 45296}};
    // Fields are read from hours down: "1:2" is 1 h 2 min = 3720 s, and a lone "83.45" is 83 h =
    // 298800 s. Fractions are dropped, a leading blank and minus give -3600 for " -1:00:00", text
    // after the clock is ignored, and unreadable text gives 0.
    for (const auto& c : cases) EXPECT_EQ(ParseClockTime(c.text), c.seconds) << c.text;
}

TEST(ToolOutput, MarkersAreFoundByTheirFirstOccurrenceBeforeAnyNul) {
    const char chunk[] = "frame=1 time=00:00:01.00 x\nframe=2 time=00:00:02.00 x\0time=00:09:00 ";
    std::string_view text = ChunkText(chunk, sizeof chunk - 1);
    // The first time= wins (01, not 02), and the one after the embedded NUL is never seen because
    // ChunkText ends the text there.
    EXPECT_EQ(FieldAfterMarker(text, "time=", 31).value(), "00:00:01.00");
    // FieldAfterMarker needs a blank to end the field, while TextAfterMarker below takes the rest
    // of the text.
    EXPECT_FALSE(FieldAfterMarker("time=00:00:01", "time=", 31));  // no blank after it
    EXPECT_EQ(TextAfterMarker("  Duration: 00:00:0", "Duration: ", 8).value(), "00:00:0");

    struct {
        const char* line;
        const char* size;  // nullptr: none
    } frames[] = {
        {"Stream #0:0(und): Video: h264 (High) (avc1 / 0x31637661), yuv420p(progressive), 1920x1080 [SAR 1:1 DAR 16:9], 25 fps",
         " 1920x1080"},
        {"Stream #0:0: Video: mpeg4 (Simple Profile) (mp4v / 0x7634706D), yuv420p, 160x120 [SAR 1:1 DAR 4:3], 25 tbr",
         " 160x120"},
        {"Stream #0:0[0x1e0]: Video: mpeg2video (Main), yuv420p(tv, progressive), 720x480, 29.97 fps", " 720x480"},
        {"Stream #0:0: Audio: aac, 44100 Hz", nullptr},
    };
    for (const auto& f : frames) {
        // The size comes back with its leading blank, and a line with no video frame size yields
        // none.
        auto size = FrameSizeOfVideoLine(f.line);
        if (f.size) {
            EXPECT_EQ(size.value_or("?"), f.size) << f.line;
        } else {
            EXPECT_FALSE(size) << f.line;
        }
    }
}

TEST_F(ToolRunnerTest, FolderEntriesAreFullPathsWithoutDotNames) {
    root_.Write("f/a.txt", "1");
    root_.Write("f/.hidden", "1");
    std::filesystem::create_directories(Path("f/sub"));
    std::vector<std::string> entries{"kept"};
    // Hidden names are skipped, and full paths are added after what the vector already held; the
    // call returns 1 for a readable folder even though two entries were added.
    EXPECT_EQ(ListFolderEntries(Path("f"), entries), 1);
    // Only the added part is sorted, since the order of a folder listing is not fixed.
    std::sort(entries.begin() + 1, entries.end());
    EXPECT_EQ(entries, (std::vector<std::string>{"kept", Path("f/a.txt"), Path("f/sub")}));
    // A missing folder returns 0 and leaves the vector as it was.
    EXPECT_EQ(ListFolderEntries(Path("none"), entries), 0);
    EXPECT_EQ(entries.size(), 3u);
}
