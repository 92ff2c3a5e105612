#pragma once
// One whole disc job: a data disc burned from the project's files, or the project's videos
// turned into a DVD-Video that is burned, saved as an ISO image or left as a DVD folder.
// The job knows no window: it reports through its host, which the burn window, the command
// line and the tests each provide.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "disc/BurnNotifyTarget.h"
#include "disc/ImageBuilding.h"
#include "disc/RecorderInfo.h"
#include "media/DiscProject.h"
#include "platform/LocalTime.h"
#include "platform/ProgressSink.h"
#include "platform/Result.h"

namespace orvalis::projects {

// What a job makes (JobMode). A data disc is always burned.
inline constexpr int32_t kJobBurnToDisc = 1;
inline constexpr int32_t kJobSaveAsIso = 2;
inline constexpr int32_t kJobSaveAsFolder = 3;

// The code the job's window closes with.
inline constexpr int kJobCloseDone = 1;     // also after a failed burn or ISO step
inline constexpr int kJobCloseStopped = 2;  // cancelled, insert-disc refused, a DVD step failed

// The job's parameters, filled by the page (or the command line) before it runs.
struct BurnJob {
    media::DiscProject* project = nullptr;         // not owned
    const disc::RecorderInfo* recorder = nullptr;  // not owned; only burning needs one
    int32_t closeMedia = 0;                        // 1: close the disc after writing
    int32_t eject = 0;                             // 1: eject it after a good write
    int32_t verify = 0;                            // 1: read the disc back after writing
    int32_t mode = kJobBurnToDisc;
    std::string outputFolder;  // modes 2 and 3
    int32_t fileSystem = disc::kFileSystemJoliet;
    std::string volumeLabel;
    // The television standard of a DVD-Video; Auto is decided by the videos' frame rates
    // before they are transcoded.
    media::TvStandardChoice standard = media::kDefaultTvStandardChoice;
};

struct BurnJobResult {
    ResultCode result = kOk;
    std::string resultPath;  // empty for a burn; the ISO file (mode 2) or the DVD folder (mode 3)
    int closeCode = kJobCloseDone;
    // A failure in words, naming the file or folder it concerns; empty when the result says
    // all there is to say.
    std::string problem;
    // The SHA-256 of the image written (burned or saved as an ISO file); empty otherwise.
    std::string sha256;
    // A burn read back: whether the disc matched, and the first sector that did not (-1
    // when none is known).
    bool verified = false;
    int64_t firstDifferingSector = -1;
};

// Whoever runs a job: its progress (UpdateProgress answers kJobCancelled after a confirmed
// cancel), the disc write's progress messages (SendBurnProgress, from the recorder's
// thread), and the rest below. Every call comes from the thread that runs the job, except
// SendBurnProgress.
class BurnJobHost : public ProgressSink, public disc::BurnNotifyTarget {
public:
    // The step that starts now, as the key of its text in the "Messages" section.
    virtual void ShowStep(std::string_view messageKey) = 0;
    // There is no disc with room in the recorder: true when the person inserted one and the
    // room is to be checked again, false to give the job up.
    virtual bool AskInsertDisc() = 0;
    // Reading the burned disc back begins: its own percentage follows through UpdateProgress.
    virtual void ShowVerifyStage();
    // A DVD job's output is ready in this folder.
    virtual void OpenFolder(const std::string& folder);
    // The clock of the dated output names.
    virtual platform::LocalTime Now();
};

// The share of a disc write that a progress message reports: writing (action 4) as the
// written sectors' share, truncated; done (6) as 100; nothing for the other actions.
std::optional<int32_t> WritePercent(int32_t action, const disc::BurnProgressRecord& record);

// Runs the job to its end. A cancel confirmed during any step ends it with kJobCancelled.
BurnJobResult RunBurnJob(const BurnJob& job, BurnJobHost& host);

// The dated name of a DVD job's output: "/2024-03-05-14-07-09-042" (with the separator in
// front, milliseconds last).
std::string DatedOutputName(const platform::LocalTime& time);

}  // namespace orvalis::projects
