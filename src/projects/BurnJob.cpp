#include "projects/BurnJob.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "disc/BurnProject.h"
#include "disc/MediaChecks.h"
#include "media/Authoring.h"
#include "media/Transcode.h"
#include "platform/FileSystem.h"
#include "platform/Sha256.h"
#include "platform/ShellOpen.h"

namespace orvalis::projects {

namespace {

// The texts of the steps, in the "Messages" section.
constexpr std::string_view kStepTranscoding = "MSG0620";
constexpr std::string_view kStepAuthoring = "MSG0621";
constexpr std::string_view kStepBurningDvd = "MSG0622";
constexpr std::string_view kStepBurningData = "MSG0623";
constexpr std::string_view kStepWritingIso = "MSG0624";
constexpr std::string_view kStepVerifying = "MSG0640";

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

// Removes a folder that authoring left empty; one with content stays.
void RemoveIfEmpty(const std::string& folder) {
    std::error_code error;
    if (IsEmptyFolder(folder)) std::filesystem::remove(folder, error);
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
    std::string datedName;
    std::string stepFolder;

    if (dvdVideo) {
        host.ShowStep(kStepTranscoding);
        out.result = media::TranscodeForDvd(project, host);
        if (out.result == kJobCancelled) {
            out.closeCode = kJobCloseStopped;
            return out;
        }
        host.ShowStep(kStepAuthoring);
        datedName = DatedOutputName(host.Now());
        if (mode == kJobSaveAsIso || mode == kJobSaveAsFolder) {
            stepFolder = job.outputFolder + datedName;
            if (!platform::IsFolder(stepFolder)) platform::CreateFolderPath(stepFolder);
        }
        if (mode == kJobBurnToDisc && !WaitForDiscWithRoom(job, host)) {
            out.result = kInsertDiscRefused;
            out.closeCode = kJobCloseStopped;
            return out;
        }
        out.resultPath = stepFolder;
        out.result = media::AuthorDvdFolder(project, host, stepFolder);
        if (!stepFolder.empty() && out.result == kOk && IsEmptyFolder(stepFolder)) out.result = kAuthoringError;
        if (out.result != kOk) {
            if (!stepFolder.empty()) RemoveIfEmpty(stepFolder);
            out.closeCode = kJobCloseStopped;
            return out;
        }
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

    if (out.result == kJobCancelled) {
        out.closeCode = kJobCloseStopped;
        return out;
    }
    if (!out.resultPath.empty()) host.OpenFolder(mode == kJobSaveAsIso ? job.outputFolder : out.resultPath);
    out.closeCode = kJobCloseDone;
    return out;
}

}  // namespace orvalis::projects
