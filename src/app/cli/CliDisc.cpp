// orvalis-cli recorders, burn, erase, iso and dvd: the disc page's jobs without the window.
#include <cinttypes>
#include <cstdio>

#include "app/cli/CliCommand.h"
#include "app/cli/CliJobHost.h"
#include "app/cli/CliReport.h"
#include "disc/BurnProject.h"
#include "disc/ErrorText.h"
#include "disc/ImageBuilding.h"
#include "disc/MediaChecks.h"
#include "disc/RecorderDiscovery.h"
#include "disc/VolumeLabel.h"
#include "localization/LanguageCatalogue.h"
#include "media/DiscProject.h"
#include "media/ToolLocations.h"
#include "media/ProjectItems.h"
#include "platform/FileSystem.h"
#include "platform/Sha256.h"
#include "platform/recorders/EmulatedRecorderConfig.h"
#include "platform/recorders/MediaTypes.h"
#include "platform/recorders/RecorderResults.h"
#include "projects/BurnJob.h"

namespace orvalis::cli {
namespace {

// Declared ahead so that the CommandInfo objects below can point at the run functions defined
// later.
int RunRecorders(const Arguments& args);
int RunBurn(const Arguments& args);
int RunErase(const Arguments& args);
int RunIso(const Arguments& args);
int RunDvd(const Arguments& args);

const CommandInfo kRecordersInfo{"recorders", "recorders",
                                 "List the disc recorders with their media choices and the disc in each",
                                 &RunRecorders};
const CommandInfo kBurnInfo{"burn",
                            "burn --recorder ID [--fs joliet|iso9660|udf] [--volume NAME] [--close] "
                            "[--eject] [--erase] [--verify] [--report] PATH...",
                            "Burn files and folders to a data disc; --erase erases a disc holding data, --verify "
                            "reads the disc back and compares it with what was written",
                            &RunBurn};
const CommandInfo kEraseInfo{"erase", "erase --recorder ID", "Quickly erase the rewritable disc in a recorder",
                             &RunErase};
const CommandInfo kIsoInfo{"iso", "iso [--fs joliet|iso9660|udf] [--volume NAME] [--report] --out FILE PATH...",
                           "Write the image of files and folders to an ISO file, with its SHA-256 in FILE.sha256",
                           &RunIso};
const CommandInfo kDvdInfo{"dvd",
                           "dvd --mode burn|iso|folder [--recorder ID] [--out DIR] [--fs joliet|iso9660|udf] "
                           "[--volume NAME] [--standard pal|ntsc|auto] [--close] [--eject] [--erase] [--verify] "
                           "[--report] VIDEO...",
                           "Make a DVD-Video of videos: burned (--recorder), or a dated ISO image or DVD folder "
                           "in DIR (--out); --standard as the DVD page keeps it unless given",
                           &RunDvd};
// Each registrar inserts its info into the name-sorted registry during static initialization, so
// the order of these lines has no effect on the listing.
const CommandRegistrar kRecordersCommand{kRecordersInfo};
const CommandRegistrar kDvdCommand{kDvdInfo};
const CommandRegistrar kBurnCommand{kBurnInfo};
const CommandRegistrar kEraseCommand{kEraseInfo};
const CommandRegistrar kIsoCommand{kIsoInfo};

// Any state other than blank or holding data, kMediaNoAnswer included, reads as no disc.
const char* MediumText(int32_t state) {
    switch (state) {
        case disc::kMediaBlank: return "blank";
        case disc::kMediaHoldsData: return "holding data";
        default: return "no disc (or no answer)";
    }
}

int Failed(const std::string& what, int32_t code, const std::string& path = {}) {
    return JobFailed(what, code, path);
}

// Leaves out untouched and returns false for any other text.
bool ParseFileSystem(const std::string& text, int32_t& out) {
    if (text == "joliet") out = disc::kFileSystemJoliet;
    else if (text == "iso9660") out = disc::kFileSystemIso9660;
    else if (text == "udf") out = disc::kFileSystemUdf;
    else return false;
    return true;
}

// A message from the "Messages" section of the localization catalogue.
std::string Text(const std::string& key) { return localization::LookUpText("Messages", key); }

// What reading a burned disc back found, as the report and the terminal say it.
std::string VerificationText(const projects::BurnJobResult& outcome) {
    // A verified disc wins. Any failure other than a mismatch gives empty text, so no verification
    // line is printed. A mismatch with a negative sector gives the general message; otherwise the
    // sector number is appended, so sector 1234 gives the MSG0642 text followed by " 1234".
    if (outcome.verified) return Text("Verified");
    if (outcome.result != kVerifyMismatch) return {};
    if (outcome.firstDifferingSector < 0) return Text("MSG0643");
    return Text("MSG0642") + " " + std::to_string(outcome.firstDifferingSector);
}

// The end of a job that burned a disc or wrote an image: its checksum and read-back on the
// terminal and in the report. A disc that does not read back as written fails the job, and
// its report is written all the same.
int FinishWritingJob(const char* what, const projects::BurnJobResult& outcome, JobReportRecorder& report,
                     const std::string& path) {
    // The report fields are filled before the result is checked, so a failed job's report still
    // carries the checksum and what reading back found.
    const std::string verification = VerificationText(outcome);
    report.Fields().checksum = outcome.sha256;
    report.Fields().verification = verification;
    // On standard error, like the job's other words: standard output keeps only what a script
    // reads (the DVD command's output path).
    if (!outcome.sha256.empty() && !Quiet()) std::fprintf(stderr, "SHA-256: %s\n", outcome.sha256.c_str());
    // A mismatch is handled before other failures: its text is printed, the report is marked as
    // failed verification, and the job fails with kVerifyMismatch.
    if (outcome.result == kVerifyMismatch) {
        std::fprintf(stderr, "orvalis-cli: %s\n", verification.c_str());
        report.VerifyFailed();
        return Failed(what, outcome.result, path);
    }
    if (outcome.result != kOk) {
        // The failure in words, naming its file, on a line before the job's failure line.
        if (!outcome.problem.empty()) std::fprintf(stderr, "orvalis-cli: %s\n", outcome.problem.c_str());
        return Failed(what, outcome.result, path);
    }
    // On success, the text is non-empty only when the disc was verified.
    if (!verification.empty() && !Quiet()) std::fprintf(stderr, "%s\n", verification.c_str());
    return kExitOk;
}

// A data project of the paths, in the order given; false (with a message) for a path that
// is not there.
bool MakeProject(const CommandInfo& info, const Arguments& paths, media::DiscProject& project) {
    // On failure, message() holds the path that is missing, which is printed as such.
    Result<std::vector<media::ProjectItem>> items = media::ProjectItemsOf(paths);
    if (!items) {
        std::fprintf(stderr, "orvalis-cli %s: %s does not exist\n", info.name, items.message().c_str());
        return false;
    }
    project.Kind = media::DiscProject::kDataDisc;
    project.Items = std::move(items).value();
    return true;
}

// Joliet unless --fs says otherwise; ReadCommonOptions always sets the volume.
struct CommonOptions {
    int32_t fileSystem = disc::kFileSystemJoliet;
    std::string volume;
};

// Reads --fs and --volume; a usage error text when they are wrong.
std::string ReadCommonOptions(const ParsedArguments& parsed, CommonOptions& options) {
    // Without --fs the Joliet default stays. With --volume present, its value is used even when it
    // is empty; only an absent --volume falls back to DefaultVolumeLabel.
    if (parsed.Has("--fs") && !ParseFileSystem(parsed.Value("--fs"), options.fileSystem))
        return "--fs takes joliet, iso9660 or udf";
    options.volume = parsed.Has("--volume") ? parsed.Value("--volume") : disc::DefaultVolumeLabel();
    return {};
}

// Prints the emulated entries that were left out, so a typing error does not go unseen.
void WarnAboutEmulatedEntries() {
    // The errors from reading the emulated recorders out of the environment; the entries they
    // belong to are left out.
    for (const std::string& error : recorders::EmulatedRecordersFromEnvironment().errors)
        std::fprintf(stderr, "orvalis-cli: %s\n", error.c_str());
}

// False, with a message, for an id that names none of the recorders found.
bool KnownRecorder(const CommandInfo& info, const std::string& id) {
    // The recorders are enumerated again on every call, and the id must equal a uniqueId exactly.
    std::vector<disc::RecorderInfo> found;
    disc::EnumerateRecorders(found);
    for (const disc::RecorderInfo& r : found) {
        if (r.uniqueId == id) return true;
    }
    std::fprintf(stderr, "orvalis-cli %s: there is no recorder %s (orvalis-cli recorders lists their ids)\n",
                 info.name, id.c_str());
    return false;
}

// Makes sure the recorder holds a blank disc, erasing one that holds data when asked to;
// false (with a message) when it does not.
bool ReadyBlankDisc(const CommandInfo& info, const std::string& id, bool erase) {
    // In order: warnings, a known recorder, then the disc state. Erasing happens only for a disc
    // holding data with --erase given. The state is read again afterwards, so a disc that did not
    // end up blank is caught by the check below.
    WarnAboutEmulatedEntries();
    if (!KnownRecorder(info, id)) return false;
    int32_t state = disc::GetMediaState(id);
    if (state == disc::kMediaHoldsData) {
        if (!erase) {
            std::fprintf(stderr, "orvalis-cli %s: the disc in %s holds data; --erase erases it quickly first\n",
                         info.name, id.c_str());
            return false;
        }
        std::fprintf(stderr, "Erasing the disc in %s ...\n", id.c_str());
        int32_t erased = disc::QuickErase(id);
        if (erased != kOk) {
            Failed("erase", erased, id);
            return false;
        }
        state = disc::GetMediaState(id);
    }
    // Also catches kMediaNoAnswer and any other state that is neither blank nor holding data.
    if (state != disc::kMediaBlank) {
        std::fprintf(stderr, "orvalis-cli %s: there is no blank disc in %s (or it does not answer)\n", info.name,
                     id.c_str());
        return false;
    }
    return true;
}

// The recorder as the window names it, when it is one of those found.
disc::RecorderInfo FoundRecorder(const std::string& id) {
    std::vector<disc::RecorderInfo> found;
    disc::EnumerateRecorders(found);
    // Starts from a record made of the id alone, so an id that is not found still gives a usable
    // RecorderInfo; the last match wins.
    disc::RecorderInfo recorder{0, id, id};
    for (const disc::RecorderInfo& r : found) {
        if (r.uniqueId == id) recorder = r;
    }
    return recorder;
}

int RunRecorders(const Arguments& args) {
    if (!args.empty()) return UsageError(kRecordersInfo, "no arguments expected");
    WarnAboutEmulatedEntries();
    std::vector<disc::RecorderInfo> recorders;
    disc::EnumerateRecorders(recorders);
    // Finding no recorders is not a failure: the program exits with 0 and a hint that names the
    // emulated-recorder variable.
    if (recorders.empty()) {
        std::printf("No recorders found. A drive needs read and write access to its device file "
                    "(the cdrom group); %s lists emulated recorders.\n",
                    recorders::kEmulatedRecordersVariable);
        return kExitOk;
    }
    for (const disc::RecorderInfo& recorder : recorders) {
        media::DiscProject scratch;
        std::vector<disc::MediaChoice> choices;
        // The scratch project only serves the inspection and is thrown away. A failed inspection
        // replaces any labels already joined with "cannot be set up".
        int32_t inspected = disc::InspectMedia(recorder.uniqueId, scratch, choices);
        std::string media;
        for (const disc::MediaChoice& choice : choices) media += (media.empty() ? "" : ", ") + choice.label;
        if (inspected != kOk) media = "cannot be set up";
        else if (media.empty()) media = "none";
        int32_t state = disc::GetMediaState(recorder.uniqueId);
        std::printf("%s\n  id:     %s\n  media:  %s\n  medium: %s", recorder.displayText.c_str(),
                    recorder.uniqueId.c_str(), media.c_str(), MediumText(state));
        // The capacity is added only when it is non-zero; the line is ended either way.
        uint64_t capacity = disc::GetMediaCapacity(recorder.uniqueId);
        if (capacity > 0) std::printf(", %" PRIu64 " bytes", capacity);
        std::printf("\n");
    }
    return kExitOk;
}

int RunBurn(const Arguments& args) {
    ParsedArguments parsed(args, {"--recorder", "--fs", "--volume"},
                           {"--close", "--eject", "--erase", "--verify", "--report"});
    // All usage checks come before the paths are checked and the drive is touched, so bad
    // arguments never start an erase.
    if (!parsed.ok()) return UsageError(kBurnInfo, parsed.error());
    if (!parsed.Has("--recorder")) return UsageError(kBurnInfo, "--recorder is required");
    if (parsed.Positional().empty()) return UsageError(kBurnInfo, "nothing to burn");
    CommonOptions options;
    std::string wrong = ReadCommonOptions(parsed, options);
    if (!wrong.empty()) return UsageError(kBurnInfo, wrong);
    media::DiscProject project;
    if (!MakeProject(kBurnInfo, parsed.Positional(), project)) return kExitFailed;

    const std::string id = parsed.Value("--recorder");
    if (!ReadyBlankDisc(kBurnInfo, id, parsed.Has("--erase"))) return kExitFailed;
    const disc::RecorderInfo recorder = FoundRecorder(id);
    std::vector<std::string> paths;
    // The report lists the paths of the project items, in the order given.
    for (const media::ProjectItem& item : project.Items) paths.push_back(item.path);
    JobReportRecorder report(parsed.Has("--report"),
                             DataDiscBurnReport(options.fileSystem, recorder.displayText, std::move(paths)));

    projects::BurnJob job;
    job.project = &project;
    job.recorder = &recorder;
    job.closeMedia = parsed.Has("--close") ? 1 : 0;
    job.eject = parsed.Has("--eject") ? 1 : 0;
    job.verify = parsed.Has("--verify") ? 1 : 0;
    job.fileSystem = options.fileSystem;
    job.volumeLabel = options.volume;
    // The handler goes in only now, so Ctrl-C during the checks or an erase above ends the program
    // by the default action.
    InstallCancelHandler();
    projects::BurnJobResult outcome;
    {
        // The host lives only for the job and is destroyed before FinishWritingJob prints
        // anything.
        TerminalJobHost host;
        outcome = projects::RunBurnJob(job, host);
    }
    // Any failure, a mismatch included, returns before the report is marked completed.
    if (int failed = FinishWritingJob("burn", outcome, report, id); failed != kExitOk) return failed;
    report.Completed();
    std::printf("Burned %zu item(s) to %s\n", project.Items.size(), id.c_str());
    return kExitOk;
}

int RunErase(const Arguments& args) {
    ParsedArguments parsed(args, {"--recorder"}, {});
    if (!parsed.ok()) return UsageError(kEraseInfo, parsed.error());
    // Any positional argument is a usage error, like a missing --recorder.
    if (!parsed.Has("--recorder") || !parsed.Positional().empty())
        return UsageError(kEraseInfo, "--recorder and nothing else is expected");
    const std::string id = parsed.Value("--recorder");
    WarnAboutEmulatedEntries();
    if (!KnownRecorder(kEraseInfo, id)) return kExitFailed;
    const int32_t state = disc::GetMediaState(id);
    // No disc fails, a blank disc succeeds without erasing, and any other state is erased.
    if (state == disc::kMediaNoAnswer) {
        std::fprintf(stderr, "orvalis-cli erase: there is no disc in %s (or it does not answer)\n", id.c_str());
        return kExitFailed;
    }
    if (state == disc::kMediaBlank) {
        std::printf("The disc in %s is already blank; nothing was erased\n", id.c_str());
        return kExitOk;
    }
    int32_t result = disc::QuickErase(id);
    if (result != kOk) return Failed("erase", result, id);
    // The state is read again, so the message reports what the drive says after the erase.
    std::printf("The disc in %s is %s\n", id.c_str(), MediumText(disc::GetMediaState(id)));
    return kExitOk;
}

int RunIso(const Arguments& args) {
    ParsedArguments parsed(args, {"--fs", "--volume", "--out"}, {"--report"});
    if (!parsed.ok()) return UsageError(kIsoInfo, parsed.error());
    if (!parsed.Has("--out")) return UsageError(kIsoInfo, "--out is required");
    if (parsed.Positional().empty()) return UsageError(kIsoInfo, "nothing to put in the image");
    CommonOptions options;
    std::string wrong = ReadCommonOptions(parsed, options);
    if (!wrong.empty()) return UsageError(kIsoInfo, wrong);
    media::DiscProject project;
    if (!MakeProject(kIsoInfo, parsed.Positional(), project)) return kExitFailed;
    const std::string out = parsed.Value("--out");
    // SourceOverwrittenBy names a source path that writing the output would overwrite. The job is
    // refused before any image is built.
    if (const std::string source = disc::SourceOverwrittenBy(out, project); !source.empty()) {
        std::fprintf(stderr, "orvalis-cli iso: %s\n  output: %s\n  source: %s\n",
                     localization::LookUpText("Messages", "ErrOutputIsSource").c_str(), out.c_str(), source.c_str());
        return kExitFailed;
    }

    std::vector<std::string> paths;
    for (const media::ProjectItem& item : project.Items) paths.push_back(item.path);
    JobReportRecorder report(parsed.Has("--report"),
                             DataIsoReport(options.fileSystem, parsed.Value("--out"), std::move(paths)));
    std::shared_ptr<fsimage::DiscImageStream> stream;
    std::string unreadable;
    // kMediaDisk builds the image for a file. On failure, unreadable receives the path that could
    // not be read, and the failure message names it.
    int32_t result =
        disc::BuildImage(project, options.fileSystem, options.volume, recorders::kMediaDisk, &stream, &unreadable);
    if (result != kOk) return Failed("image", result, unreadable);
    // The cancel handler covers only the writing of the file, not the building of the image.
    InstallCancelHandler();
    std::string sha256;
    {
        // The bar is scoped so that its destructor ends the bar's line before the failure or
        // success lines print.
        TerminalProgress bar("Writing");
        result = disc::WriteImageFile(*stream, out, &bar, &sha256);
    }
    if (result != kOk) return Failed("iso", result, out);
    // FILE.sha256 is written only after the image file was written successfully.
    platform::WriteChecksumFile(out, sha256);
    report.Fields().checksum = sha256;
    report.Completed();
    std::printf("Wrote %s (%" PRIu64 " bytes)\nSHA-256: %s\n", parsed.Value("--out").c_str(), stream->Size(),
                sha256.c_str());
    return kExitOk;
}

int RunDvd(const Arguments& args) {
    ParsedArguments parsed(args, {"--mode", "--recorder", "--out", "--fs", "--volume", kStandardOption},
                           {"--close", "--eject", "--erase", "--verify", "--report"});
    if (!parsed.ok()) return UsageError(kDvdInfo, parsed.error());
    // A missing --mode gives empty text, which falls through to the mode usage error.
    const std::string modeText = parsed.Value("--mode");
    int32_t mode = 0;
    if (modeText == "burn") mode = projects::kJobBurnToDisc;
    else if (modeText == "iso") mode = projects::kJobSaveAsIso;
    else if (modeText == "folder") mode = projects::kJobSaveAsFolder;
    else return UsageError(kDvdInfo, "--mode takes burn, iso or folder");
    // Burning needs --recorder and refuses --out. The iso and folder modes need a non-empty --out
    // and refuse --recorder and --verify. An empty --out value counts as missing for those modes
    // but still counts as given for burn.
    const bool burn = mode == projects::kJobBurnToDisc;
    if (burn && !parsed.Has("--recorder")) return UsageError(kDvdInfo, "--mode burn needs --recorder ID");
    if (!burn && parsed.Value("--out").empty()) return UsageError(kDvdInfo, "--mode " + modeText + " needs --out DIR");
    if (!burn && parsed.Has("--recorder")) return UsageError(kDvdInfo, "--recorder is only for --mode burn");
    if (burn && parsed.Has("--out")) return UsageError(kDvdInfo, "--out is only for --mode iso or folder");
    if (!burn && parsed.Has("--verify")) return UsageError(kDvdInfo, "--verify is only for --mode burn");
    if (parsed.Positional().empty()) return UsageError(kDvdInfo, "at least one video expected");
    CommonOptions options;
    std::string wrong = ReadCommonOptions(parsed, options);
    if (!wrong.empty()) return UsageError(kDvdInfo, wrong);
    // The default choice stays unless ReadTvStandardOption finds --standard.
    media::TvStandardChoice standard = media::kDefaultTvStandardChoice;
    wrong = ReadTvStandardOption(parsed, standard);
    if (!wrong.empty()) return UsageError(kDvdInfo, wrong);

    media::DiscProject project;
    project.Kind = media::DiscProject::kDvdVideo;
    for (const std::string& video : parsed.Positional()) {
        // Each video must be a regular file; its size is 0 when FileSize gives no value.
        if (!platform::IsRegularFile(video)) return UsageError(kDvdInfo, "no such file: " + video);
        project.Items.push_back({0, platform::FileSize(video).value_or(0), video});
    }
    const std::string out = parsed.Value("--out");
    // The output folder and its parents are made before the recorder and tools are prepared. A
    // failure is reported as kCannotSetUp.
    if (!burn && !platform::CreateFolderPath(out)) return JobFailed("making " + out, kCannotSetUp);

    // Stays default-constructed for the iso and folder modes; its displayText still goes to the
    // report.
    disc::RecorderInfo recorder;
    if (burn) {
        const std::string id = parsed.Value("--recorder");
        if (!ReadyBlankDisc(kDvdInfo, id, parsed.Has("--erase"))) return kExitFailed;
        recorder = FoundRecorder(id);
    }
    media::PrepareTools();

    // The job of the DVD page's Create DVD button.
    projects::BurnJob job;
    job.project = &project;
    // A null recorder for the iso and folder modes.
    job.recorder = burn ? &recorder : nullptr;
    job.mode = mode;
    job.outputFolder = out;
    job.closeMedia = parsed.Has("--close") ? 1 : 0;
    job.eject = parsed.Has("--eject") ? 1 : 0;
    job.verify = parsed.Has("--verify") ? 1 : 0;
    job.fileSystem = options.fileSystem;
    job.volumeLabel = options.volume;
    job.standard = standard;
    JobReportRecorder report(parsed.Has("--report"),
                             DvdVideoReport(mode, options.fileSystem, recorder.displayText, parsed.Positional()));
    InstallCancelHandler();
    projects::BurnJobResult outcome;
    {
        TerminalJobHost host;
        outcome = projects::RunBurnJob(job, host);
    }
    // The result path goes into the report whenever the job gave one, even when the job failed.
    if (!outcome.resultPath.empty()) report.Fields().fileLocation = outcome.resultPath;
    // The failure names the recorder id when burning, otherwise the result path.
    if (int failed = FinishWritingJob("dvd", outcome, report, burn ? recorder.uniqueId : outcome.resultPath);
        failed != kExitOk) {
        return failed;
    }
    // Tells the TV standard the project holds once the job has run.
    TellTvStandard(project.Standard);
    report.Completed();
    if (burn) std::printf("Burned a DVD-Video of %zu video(s) to %s\n", project.Items.size(), recorder.uniqueId.c_str());
    else std::printf("%s\n", outcome.resultPath.c_str());
    return kExitOk;
}

}  // namespace
}  // namespace orvalis::cli
