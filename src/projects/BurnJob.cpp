#include "projects/BurnJob.h"

#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <system_error>
#include <thread>

#include "disc/BurnProject.h"
#include "disc/MediaChecks.h"
#include "media/Authoring.h"
#include "media/Transcode.h"
#include "media/TvStandard.h"
#include "media/WorkFolder.h"
#include "platform/FileSystem.h"
#include "platform/Sha256.h"
#include "platform/ShellOpen.h"
#include "platform/session/SleepInhibitor.h"

namespace orvalis::projects {

namespace {

// The texts of the steps, in the "Messages" section.
constexpr std::string_view kStepTranscoding = "MSG0620";
constexpr std::string_view kStepAuthoring = "MSG0621";
constexpr std::string_view kStepBurningDvd = "MSG0622";
constexpr std::string_view kStepBurningData = "MSG0623";
constexpr std::string_view kStepWritingIso = "MSG0624";
constexpr std::string_view kStepVerifying = "MSG0640";

constexpr const char* kInhibitWhyDvd = "Orvalis is making a DVD-Video";

std::string RecorderId(const BurnJob& job) { return job.recorder ? job.recorder->uniqueId : std::string(); }

// Until the recorder holds a disc with room for the project, asks for one. False when the
// person gave up.
bool WaitForDiscWithRoom(const BurnJob& job, BurnJobHost& host) {
    while (!disc::HasRoomForProject(*job.project, RecorderId(job))) {
        if (!host.AskInsertDisc()) return false;
    }
    return true;
}

// A folder with nothing at all in it (dot-files count as content).
bool IsEmptyFolder(const std::string& folder) {
    std::error_code error;
    return std::filesystem::is_directory(folder, error) && std::filesystem::is_empty(folder, error) && !error;
}

// Removes a folder this job made, with whatever a failed step left in it.
void RemoveTree(const std::string& folder) {
    std::error_code error;
    std::filesystem::remove_all(folder, error);
}

uint64_t SourceBytes(const media::DiscProject& project) {
    uint64_t total = 0;
    for (const media::ProjectItem& item : project.Items) total += item.size;
    return total;
}

// Makes the job's dated folder in `folder`, as a folder of its own: when another job took
// that name in the same millisecond, the clock is read again. The name, or nothing when no
// folder can be made.
std::optional<std::string> MakeDatedFolder(const std::string& folder, BurnJobHost& host) {
    constexpr int kTries = 50;
    for (int i = 0; i < kTries; ++i) {
        const std::string name = DatedOutputName(host.Now());
        if (mkdir((folder + name).c_str(), 0777) == 0) return name;
        if (errno != EEXIST) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return std::nullopt;
}

}  // namespace

void BurnJobHost::OpenFolder(const std::string& folder) { platform::ShellOpen(folder); }

void BurnJobHost::ShowVerifyStage() {}

platform::LocalTime BurnJobHost::Now() { return platform::Now(); }

std::string DatedOutputName(const platform::LocalTime& t) {
    char name[64];
    std::snprintf(name, sizeof name, "/%04d-%02d-%02d-%02d-%02d-%02d-%03d", t.year, t.month, t.day, t.hour,
                  t.minute, t.second, t.milliseconds);
    return name;
}

std::optional<int32_t> WritePercent(int32_t action, const disc::BurnProgressRecord& record) {
    if (action == 6) return 100;
    if (action != 4) return std::nullopt;
    // While writing, the last written address is never below the start.
    if (record.sectorCount == 0) return 0;
    return static_cast<int32_t>(static_cast<int64_t>(record.lastWrittenLba - record.startLba) * 100 /
                                record.sectorCount);
}

BurnJobResult RunBurnJob(const BurnJob& job, BurnJobHost& host) {
    BurnJobResult out;
    if (!job.project) return out;
    media::DiscProject& project = *job.project;
    const bool dvdVideo = project.Kind == media::DiscProject::kDvdVideo;
    // A data disc is always burned; only a DVD-Video may go to an image or a folder.
    const int32_t mode = dvdVideo ? job.mode : kJobBurnToDisc;
    // The machine stays awake until the job has ended, whichever way it ends.
    const platform::SleepInhibitor awake(mode == kJobBurnToDisc ? platform::kInhibitWhyBurning : kInhibitWhyDvd);
    std::string datedName;
    std::string stepFolder;

    // The DVD steps' work files: a folder of this job alone, removed with all it holds when
    // the job ends, however it ends.
    std::optional<media::JobWorkFolder> work;
    struct WorkFolderOfProject {
        media::DiscProject& project;
        ~WorkFolderOfProject() {
            project.WorkFolderPath.clear();
            project.TranscodedFiles.clear();
        }
    } forgetWork{project};
    // The dated folder, removed again with what the tool left in it when a DVD step fails.
    bool madeStepFolder = false;
    auto fail = [&](ResultCode result, std::string problem) {
        if (madeStepFolder) RemoveTree(stepFolder);
        out.result = result;
        out.problem = std::move(problem);
        out.resultPath.clear();
        out.closeCode = kJobCloseStopped;
        return out;
    };

    if (dvdVideo) {
        // What can be checked is checked before the long work.
        const bool toFolder = mode == kJobSaveAsIso || mode == kJobSaveAsFolder;
        std::string problem;
        if (toFolder) {
            if (ResultCode r = media::CheckOutputFolder(job.outputFolder, &problem); r != kOk) return fail(r, problem);
        }
        Result<media::JobWorkFolder> made =
            media::JobWorkFolder::Make(media::WorkRoomFor(SourceBytes(project), media::kDvdWorkFactor));
        if (!made) return fail(made.code(), made.message());
        work.emplace(std::move(made).value());
        project.WorkFolderPath = work->path();

        host.ShowStep(kStepTranscoding);
        media::ChooseTvStandard(job.standard, project);
        out.result = media::TranscodeForDvd(project, host, &problem);
        if (out.result != kOk) return fail(out.result, problem);
        host.ShowStep(kStepAuthoring);
        if (toFolder) {
            std::optional<std::string> made = MakeDatedFolder(job.outputFolder, host);
            if (!made) return fail(media::kOutputFolderDenied, job.outputFolder + ": no dated folder can be made in it");
            datedName = *made;
            stepFolder = job.outputFolder + datedName;
            madeStepFolder = true;
        } else {
            datedName = DatedOutputName(host.Now());
        }
        if (mode == kJobBurnToDisc && !WaitForDiscWithRoom(job, host)) return fail(kInsertDiscRefused, {});
        out.resultPath = stepFolder;
        out.result = media::AuthorDvdFolder(project, host, stepFolder);
        if (!stepFolder.empty() && out.result == kOk && IsEmptyFolder(stepFolder)) out.result = kAuthoringError;
        if (out.result != kOk) return fail(out.result, {});
    } else if (!WaitForDiscWithRoom(job, host)) {
        out.result = kInsertDiscRefused;
        out.closeCode = kJobCloseStopped;
        return out;
    }

    if (mode == kJobBurnToDisc) {
        host.ShowStep(dvdVideo ? kStepBurningDvd : kStepBurningData);
        disc::BurnChecks checks;
        checks.verify = job.verify ? disc::VerifyAfterBurn::Yes : disc::VerifyAfterBurn::No;
        checks.verifyStarting = [&host] {
            host.ShowStep(kStepVerifying);
            host.ShowVerifyStage();
        };
        checks.verifyProgress = &host;
        out.result = disc::BurnProject(project, job.fileSystem, job.volumeLabel, RecorderId(job),
                                       job.eject ? disc::EjectAfterBurn::Yes : disc::EjectAfterBurn::No,
                                       job.closeMedia ? disc::CloseMedia::Yes : disc::CloseMedia::No, &host,
                                       &checks);
        out.sha256 = checks.sha256;
        out.verified = checks.verified;
        out.firstDifferingSector = checks.firstDifferingSector;
    } else if (mode == kJobSaveAsIso) {
        host.ShowStep(kStepWritingIso);
        out.resultPath = job.outputFolder + datedName + ".ISO";
        out.result = disc::RevereRezFromFolder(&host, stepFolder, job.fileSystem, out.resultPath, &out.sha256);
        if (out.result == kOk) platform::WriteChecksumFile(out.resultPath, out.sha256);
        else out.sha256.clear();
    }

    // A cancelled image leaves no DVD folder either: the person stopped the whole job.
    if (out.result == kJobCancelled) return fail(kJobCancelled, {});
    if (!out.resultPath.empty()) host.OpenFolder(mode == kJobSaveAsIso ? job.outputFolder : out.resultPath);
    out.closeCode = kJobCloseDone;
    return out;
}

}  // namespace orvalis::projects
