// orvalis-cli media commands: probing a video, making a DVD folder from videos, listing a DVD
// source, and converting a DVD to one video file. They run the same job functions as the
// progress windows, with a progress bar on the terminal; Ctrl-C cancels.
#include <unistd.h>

#include <algorithm>
#include <vector>
#include <cctype>
#include <cinttypes>
#include <cstdio>

#include "app/cli/CliCommand.h"
#include "app/cli/CliJobHost.h"
#include "app/cli/CliReport.h"
#include "media/ArchiveToolState.h"
#include "media/Authoring.h"
#include "media/ClockTime.h"
#include "media/DiscProject.h"
#include "media/DvdToVideo.h"
#include "media/IsoListing.h"
#include "media/ToolLocations.h"
#include "media/Transcode.h"
#include "media/WorkFolder.h"
#include "platform/FileSystem.h"
#include "platform/LocalTime.h"
#include "platform/Paths.h"
#include "projects/BurnJob.h"

namespace orvalis::cli {
namespace {

// Declared here so that the CommandInfo tables below can point at them before the handlers are
// defined.
int RunProbe(const Arguments& args);
int RunDvdFolder(const Arguments& args);
int RunList(const Arguments& args);
int RunToVideo(const Arguments& args);

// Each table holds the command name, its usage line, its help text and its handler. UsageError is
// given the table, so a bad call prints that command's usage.
const CommandInfo kProbeInfo{"probe", "probe FILE", "Show a video's duration, frame size and frame rate", &RunProbe};
const CommandInfo kDvdFolderInfo{"dvd-folder", "dvd-folder [--standard pal|ntsc|auto] [--report] --out DIR VIDEO...",
                                 "Turn videos into a DVD-Video folder (VIDEO_TS, AUDIO_TS) in a dated folder under DIR; "
                                 "--standard as the DVD page keeps it unless given",
                                 &RunDvdFolder};
const CommandInfo kListInfo{"list", "list SOURCE [FOLDER]",
                            "List a folder of a DVD image or DVD folder (default: its root)", &RunList};
const CommandInfo kToVideoInfo{"to-video", "to-video SOURCE --format MP4|MKV|AVI|MOV [--report] --out DIR",
                               "Convert a DVD image or DVD folder into one video file in DIR", &RunToVideo};
// These are namespace-scope objects, so each one is built during static initialization, before
// main runs.
const CommandRegistrar kProbe{kProbeInfo};
const CommandRegistrar kDvdFolder{kDvdFolderInfo};
const CommandRegistrar kList{kListInfo};
const CommandRegistrar kToVideo{kToVideoInfo};

// The output folder of a job, made when missing. A job that fails leaves no folder it made:
// the levels this object created are removed again while they are empty.
class OutputFolder {
public:
    // Walks up from the path and records each level that does not exist yet, deepest first.
    // Searching from size-2 skips a trailing slash. Example: for "/a/b/c" where only "/a" exists,
    // made_ becomes {"/a/b/c", "/a/b"}. A slash at index 0 stops the walk, so the root is never
    // recorded. The object must be built before Make(), or the levels Make creates would count as
    // existing.
    explicit OutputFolder(std::string path) : path_(std::move(path)) {
        for (std::string level = path_; !level.empty() && !platform::PathExists(level);) {
            made_.push_back(level);
            const size_t slash = level.find_last_of('/', level.size() > 1 ? level.size() - 2 : 0);
            if (slash == std::string::npos || slash == 0) break;
            level.resize(slash);
        }
    }
    ~OutputFolder() {
        if (kept_) return;
        // rmdir fails on a folder that is not empty, and its result is ignored, so levels holding
        // files stay. Going deepest first lets a parent become empty before its turn comes.
        for (const std::string& level : made_) rmdir(level.c_str());  // deepest first
    }
    bool Make() { return platform::CreateFolderPath(path_); }
    void Keep() { kept_ = true; }

private:
    std::string path_;
    std::vector<std::string> made_;
    bool kept_ = false;
};

// A failure in words, naming its file, on a line before the job's failure line.
void PrintProblem(const std::string& problem) {
    // An empty problem prints nothing, so callers can pass it unchecked.
    if (!problem.empty()) std::fprintf(stderr, "orvalis-cli: %s\n", problem.c_str());
}

int RunProbe(const Arguments& args) {
    ParsedArguments parsed(args, {}, {});
    if (!parsed.ok()) return UsageError(kProbeInfo, parsed.error());
    if (parsed.Positional().size() != 1) return UsageError(kProbeInfo, "one video file expected");
    const std::string& file = parsed.Positional()[0];
    // The folder check comes first, so a folder gets its own message instead of "no such file".
    if (platform::IsFolder(file)) return UsageError(kProbeInfo, file + " is a folder, not a video file");
    if (!platform::IsRegularFile(file)) return UsageError(kProbeInfo, "no such file: " + file);
    media::PrepareTools();
    media::DiscProject project;
    // ProbeVideo fills project.FrameSize and FrameRate, and returns the duration as text. An empty
    // return is the only failure it signals here.
    const std::string duration = media::ProbeVideo(project, file);
    if (duration.empty()) return JobFailed("probe of " + file, kInvalidInput);
    std::string size = project.FrameSize;
    // Removes the leading spaces. A size made only of spaces becomes empty, since erase(0, npos)
    // clears it, and it prints as "unknown".
    size.erase(0, size.find_first_not_of(' '));
    std::printf("duration %s (%" PRId64 " s)\n", duration.c_str(), media::ParseClockTime(duration));
    std::printf("frame size %s\n", size.empty() ? "unknown" : size.c_str());
    // What "--standard auto" goes by.
    if (project.FrameRate > 0) std::printf("frame rate %g fps\n", project.FrameRate);
    else std::printf("frame rate unknown\n");
    return kExitOk;
}

int RunDvdFolder(const Arguments& args) {
    // "--out" and the standard option take values, and "--report" is a flag.
    ParsedArguments parsed(args, {"--out", kStandardOption}, {"--report"});
    if (!parsed.ok()) return UsageError(kDvdFolderInfo, parsed.error());
    const std::string out = parsed.Value("--out");
    if (out.empty()) return UsageError(kDvdFolderInfo, "--out DIR is needed");
    if (parsed.Positional().empty()) return UsageError(kDvdFolderInfo, "at least one video expected");
    media::TvStandardChoice standard = media::kDefaultTvStandardChoice;
    // Gives back the error text, or an empty string when the option is absent or valid. Only a
    // valid option replaces the default choice.
    const std::string wrong = ReadTvStandardOption(parsed, standard);
    if (!wrong.empty()) return UsageError(kDvdFolderInfo, wrong);
    media::DiscProject project;
    project.Kind = media::DiscProject::kDvdVideo;
    for (const std::string& video : parsed.Positional()) {
        // Every video is checked before OutputFolder is made, so a bad name leaves nothing behind
        // on disk.
        if (!platform::IsRegularFile(video)) return UsageError(kDvdFolderInfo, "no such file: " + video);
        // A file whose size cannot be read goes in with size 0.
        project.Items.push_back({0, platform::FileSize(video).value_or(0), video});
    }
    OutputFolder outFolder(out);
    // On failure, the OutputFolder destructor removes any levels this call left empty.
    if (!outFolder.Make()) return JobFailed("making " + out, kCannotSetUp);
    media::PrepareTools();

    // The DVD-folder job of the disc page: transcoding, then authoring into a dated folder.
    projects::BurnJob job;
    job.project = &project;
    job.mode = projects::kJobSaveAsFolder;
    job.outputFolder = out;
    job.standard = standard;
    JobReportRecorder report(parsed.Has("--report"), DvdFolderReport(job.fileSystem, parsed.Positional()));
    projects::BurnJobResult outcome;
    {
        TerminalJobHost host;
        outcome = projects::RunBurnJob(job, host);
    }
    // Returning without Keep() lets outFolder remove the folders it made, as long as they are
    // still empty.
    if (outcome.result != kOk) {
        PrintProblem(outcome.problem);
        return JobFailed("dvd-folder", outcome.result);
    }
    outFolder.Keep();
    // Reads project.Standard after the job has run, so the job can settle the standard that "auto"
    // asked for.
    TellTvStandard(project.Standard);
    // The report's location is only known once the job has returned its result path.
    report.Fields().fileLocation = outcome.resultPath;
    report.Completed();
    // The result path alone goes to stdout, so scripts can capture it.
    std::printf("%s\n", outcome.resultPath.c_str());
    return kExitOk;
}

int RunList(const Arguments& args) {
    ParsedArguments parsed(args, {}, {});
    if (!parsed.ok()) return UsageError(kListInfo, parsed.error());
    const Arguments& pos = parsed.Positional();
    if (pos.empty() || pos.size() > 2) return UsageError(kListInfo, "SOURCE [FOLDER] expected");
    const std::string& source = pos[0];
    if (!platform::PathExists(source)) return UsageError(kListInfo, "no such image or folder: " + source);
    // Folders inside a source are named as the DVD page names them: "/" or "VIDEO_TS/".
    std::string_view asked = pos.size() == 2 ? std::string_view(pos[1]) : std::string_view("/");
    while (!asked.empty() && asked.front() == '/') asked.remove_prefix(1);
    std::string folder = asked.empty() ? std::string("/") : std::string(asked);
    if (folder != "/" && folder.back() != '/') folder.push_back('/');

    std::vector<media::IsoEntry> entries;
    if (platform::IsFolder(source)) {
        // For a folder source, the root lists the source itself; any other folder is joined onto
        // it.
        const std::string path = folder == "/" ? source : platform::JoinPath(source, folder);
        // A count of 0 ends with kCannotSetUp, so an empty folder is reported the same way as a
        // failure.
        if (media::ListDiskFolder(path, entries) == 0) return JobFailed("listing " + path, kCannotSetUp);
    } else {
        // The program's cache folder is made before the image is listed; the result of making it
        // is not checked.
        platform::CreateFolderPath(platform::AppCacheFolder());
        media::ArchiveToolState state;
        // A non-zero return or zero listed entries both count as failure.
        if (media::ListIsoFolder(state, folder, source, entries) != 0 || state.Listed == 0) {
            PrintProblem(state.Problem);
            // When the tool gave a problem text, the image is treated as unreadable; otherwise the
            // tool is treated as not set up.
            return JobFailed("listing " + source, state.Problem.empty() ? kCannotSetUp : media::kImageUnreadable);
        }
    }
    for (const media::IsoEntry& e : entries) {
        // Each line shows D or -, the size right-aligned in 14 places, the date in 19, then the
        // name, with a slash added after a folder.
        std::printf("%s %14" PRId64 "  %-19s  %s%s\n", e.IsFolder ? "D" : "-", e.Size, e.DateTime.c_str(),
                    e.Name.c_str(), e.IsFolder ? "/" : "");
    }
    return kExitOk;
}

int RunToVideo(const Arguments& args) {
    ParsedArguments parsed(args, {"--format", "--out"}, {"--report"});
    if (!parsed.ok()) return UsageError(kToVideoInfo, parsed.error());
    if (parsed.Positional().size() != 1) return UsageError(kToVideoInfo, "one SOURCE expected");
    const std::string& source = parsed.Positional()[0];
    std::string format = parsed.Value("--format");
    // Upper-cased first, so "mp4" and "Mkv" are accepted. A missing --format gives an empty
    // string, which the check below refuses.
    std::transform(format.begin(), format.end(), format.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    const char* formats[] = {"MP4", "MKV", "AVI", "MOV"};
    // Each const char* is compared with the std::string by its text.
    if (std::find(std::begin(formats), std::end(formats), format) == std::end(formats)) {
        return UsageError(kToVideoInfo, "--format must be MP4, MKV, AVI or MOV");
    }
    const std::string out = parsed.Value("--out");
    if (out.empty()) return UsageError(kToVideoInfo, "--out DIR is needed");
    if (!platform::PathExists(source)) return UsageError(kToVideoInfo, "no such image or folder: " + source);
    OutputFolder outFolder(out);
    if (!outFolder.Make()) return JobFailed("making " + out, kCannotSetUp);
    media::PrepareTools();

    JobReportRecorder report(parsed.Has("--report"), ToVideoReport(out, source));
    std::string output;
    std::string problem;
    ResultCode result;
    {
        // The progress object lives only for the conversion, so it is gone before any message is
        // printed.
        TerminalProgress progress("Converting");
        if (platform::IsFolder(source)) {
            result = media::ConvertDvdFolderToVideo(format, progress, source, out, &output, &problem);
        } else {
            media::ArchiveToolState state;
            result = media::ConvertIsoToVideo(source, out, state, format, progress, &output, &problem);
        }
    }
    if (result != kOk) {
        // A failure after Ctrl-C is reported as kJobCancelled, whatever the converter returned,
        // and no problem text is printed.
        if (CancelRequested()) {
            result = kJobCancelled;
        } else {
            PrintProblem(problem);
        }
        return JobFailed("to-video", result);
    }
    // Reached only on success; otherwise outFolder removes the empty levels it made when this
    // function returns.
    outFolder.Keep();
    report.Completed();
    std::printf("%s\n", output.c_str());
    return kExitOk;
}

}  // namespace
}  // namespace orvalis::cli
