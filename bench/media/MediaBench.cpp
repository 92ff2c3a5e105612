// Measures the media jobs' own cost:
//   media_bench transcode CLIP WORKDIR   the DVD transcode of a clip through the tool runner,
//                                        then the same command line run directly
//   media_bench list IMAGE FOLDER        the first listing of an image (runs the archive tool)
//                                        and a later folder (reads only the listing file)
// Run it with ORVALIS_PROGRAM_FOLDER naming the program folder and XDG_DATA_HOME and
// XDG_CACHE_HOME scratch folders; bench/media/run.sh does that.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "media/ClockTime.h"
#include "media/DiscProject.h"
#include "media/IsoListing.h"
#include "media/ToolLocations.h"
#include "media/Transcode.h"
#include "platform/FileSystem.h"
#include "platform/Paths.h"
#include "platform/process/CommandLine.h"

// Declared so that posix_spawn can hand the child this program's own environment unchanged,
// including ORVALIS_PROGRAM_FOLDER and the XDG folders.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Wall time since the given steady-clock point, in seconds as a double.
double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// User plus system CPU time of RUSAGE_SELF or RUSAGE_CHILDREN, in seconds. Seconds and
// microseconds are summed separately: 1 s 600000 µs of user time and 0 s 500000 µs of system time
// give 1 + 1.1 = 2.1. RUSAGE_CHILDREN counts only children that have already been waited for.
double CpuOf(int who) {
    rusage u{};
    getrusage(who, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// A progress sink that never stops the job: each report is counted, the latest percentage is kept,
// and the answer is always kOk.
class NullSink : public orvalis::ProgressSink {
public:
    orvalis::ResultCode UpdateProgress(int32_t percent) override {
        last = percent;
        ++reports;
        return orvalis::kOk;
    }
    int32_t last = 0;
    int reports = 0;
};

// The command line's program with its arguments, waited for.
double RunDirectly(const std::string& commandLine) {
    // argv points into the strings of args, so args must stay alive until the spawn. posix_spawn,
    // unlike posix_spawnp, does not search PATH, so the command line's first word must be a path.
    std::vector<std::string> args = orvalis::platform::SplitCommandLine(commandLine);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // Its input is an idle pipe, as under the runner; its output goes nowhere.
    int input[2];
    // O_CLOEXEC keeps both pipe ends out of the child. The child still gets the read end as its
    // standard input through the dup2 below, because the duplicated descriptor does not carry the
    // flag.
    if (pipe2(input, O_CLOEXEC) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], 0);
    // Standard output is opened on /dev/null first, and standard error is then duplicated from it.
    // The actions run in the order they are added, so swapping these two lines would point
    // standard error somewhere else.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    auto start = Clock::now();
    pid_t pid;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    // The parent closes its read end but keeps the write end until the child has exited. The
    // child's input therefore stays open and empty, and its reads wait instead of seeing end of
    // file.
    close(input[0]);
    waitpid(pid, &status, 0);
    close(input[1]);
    posix_spawn_file_actions_destroy(&actions);
    // The time covers spawning and waiting. The exit status is not looked at.
    return Seconds(start);
}

int Transcode(const std::string& clip, const std::string& work) {
    using namespace orvalis::media;
    // The application data folder is made before the transcoder is staged.
    orvalis::platform::CreateFolderPath(orvalis::platform::AppDataFolder());
    StageTranscoder();
    DiscProject project;
    // ProbeVideo fills the project, including the FrameSize used below, and returns the duration
    // as clock text for ParseClockTime.
    const std::string duration = ProbeVideo(project, clip);
    project.WorkFolderPath = work;
    // A base of 0 and a share of 100 make this job's reports span the whole 0 to 100 range.
    project.ProgressBase = 0;
    project.ProgressShare = 100;
    NullSink sink;

    // Rounds alternate between the two ways and their order, so that load from elsewhere hits
    // both alike.
    constexpr int kRounds = 3;
    std::vector<double> runnerWalls, runnerCpus, directWalls;
    int reports = 0;
    const std::string direct = work + "/direct.mpg";
    // Runs the same command line the runner is given, writing to direct.mpg, and deletes that file
    // after each run so that every round starts alike.
    auto runDirect = [&] {
        directWalls.push_back(RunDirectly(TranscodeCommandLine(TranscoderPath(), clip, project.FrameSize, direct)));
        orvalis::platform::DeleteFile(direct);
    };
    // Rounds 0 and 2 run the runner first and then the direct command; round 1 runs the direct
    // command first. With three rounds, each list ends up with three times.
    for (int round = 0; round < kRounds; ++round) {
        if (round % 2 == 1) runDirect();
        // Cleared so that back() below names the file this round produced.
        project.TranscodedFiles.clear();
        NullSink roundSink;
        // Only this process's CPU is counted: the runner's own cost, without the transcoder child
        // it starts.
        const double cpuBefore = CpuOf(RUSAGE_SELF);
        auto start = Clock::now();
        orvalis::ResultCode result =
            TranscodeOneVideo(roundSink, project, clip, static_cast<uint64_t>(ParseClockTime(duration)));
        runnerWalls.push_back(Seconds(start));
        runnerCpus.push_back(CpuOf(RUSAGE_SELF) - cpuBefore);
        // Only the figures of the last round survive; a failed round returns before its file is
        // deleted.
        reports = roundSink.reports;
        sink.last = roundSink.last;
        if (result != orvalis::kOk) {
            std::fprintf(stderr, "transcode failed: %d\n", result);
            return 1;
        }
        orvalis::platform::DeleteFile(project.TranscodedFiles.back());
        if (round % 2 == 0) runDirect();
    }
    // Takes a copy, sorts it and picks index size/2. For three values that is the middle one; for
    // an even count it is the upper of the two middle values.
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    const double runnerWall = median(runnerWalls), runnerCpu = median(runnerCpus), directWall = median(directWalls);
    std::printf("transcode %s (probed %s, frame size%s), median of %d alternating rounds\n", clip.c_str(),
                duration.c_str(), project.FrameSize.c_str(), kRounds);
    std::printf("  through the runner: %.2f s wall, %.3f s of the runner's own CPU (%.2f%% of its wall), %d progress reports, last %d%%\n",
                runnerWall, runnerCpu, 100.0 * runnerCpu / runnerWall, reports, sink.last);
    std::printf("  run directly:       %.2f s wall\n", directWall);
    std::printf("  wall ratio runner/direct: %.3f\n", runnerWall / directWall);
    return 0;
}

int List(const std::string& image, const std::string& folder) {
    using namespace orvalis::media;
    // Rounds alternate the listing and the archive tool alone, and their order.
    constexpr int kRounds = 5;
    // One state serves every listing. Setting Listed to 0 makes each round a first listing, and
    // the folder listing after the loop reuses the state the last round left behind.
    ArchiveToolState state;
    std::vector<double> firsts, directs, ownCpus, toolCpus;
    std::vector<IsoEntry> root;
    // Both the tool path and the image are quoted, so that SplitCommandLine in RunDirectly gives
    // them back as single arguments.
    const std::string command = orvalis::platform::QuoteArgument(ArchiveToolPath()) + " l " +
                                orvalis::platform::QuoteArgument(image);
    for (int round = 0; round < kRounds; ++round) {
        if (round % 2 == 1) directs.push_back(RunDirectly(command));
        state.Listed = 0;
        root.clear();
        // The RUSAGE_CHILDREN difference is the archive tool run inside ListIsoFolder.
        // RunDirectly's children are waited for outside this window, so they do not count here.
        const double selfBefore = CpuOf(RUSAGE_SELF), childrenBefore = CpuOf(RUSAGE_CHILDREN);
        auto start = Clock::now();
        if (ListIsoFolder(state, "/", image, root) != 0) return 1;
        firsts.push_back(Seconds(start));
        ownCpus.push_back(CpuOf(RUSAGE_SELF) - selfBefore);
        toolCpus.push_back(CpuOf(RUSAGE_CHILDREN) - childrenBefore);
        if (round % 2 == 0) directs.push_back(RunDirectly(command));
    }
    std::vector<IsoEntry> inner;
    auto start = Clock::now();
    // The later folder is timed once, not as a median of rounds.
    if (ListIsoFolder(state, folder, image, inner) != 0) return 1;
    const double later = Seconds(start);

    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    const double first = median(firsts), direct = median(directs);
    std::printf("list %s (%llu bytes of listing), median of %d alternating rounds\n", image.c_str(),
                static_cast<unsigned long long>(orvalis::platform::FileSize(ListingFilePath(state)).value_or(0)), kRounds);
    std::printf("  first listing (tool run + parse): %.3f s, %zu root entries\n", first, root.size());
    std::printf("  archive tool run directly:        %.3f s\n", direct);
    std::printf("  ratio listing / tool alone:       %.3f\n", first / direct);
    std::printf("  CPU of the listing: %.3f s of our own, %.3f s of the tool's\n", median(ownCpus), median(toolCpus));
    std::printf("  later folder %s (parse only):  %.3f s, %zu entries\n", folder.c_str(), later, inner.size());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && !std::strcmp(argv[1], "transcode")) return Transcode(argv[2], argv[3]);
    if (argc == 4 && !std::strcmp(argv[1], "list")) return List(argv[2], argv[3]);
    std::fprintf(stderr, "usage: media_bench transcode CLIP WORKDIR | list IMAGE FOLDER\n");
    return 2;
}
