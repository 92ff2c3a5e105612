#include "media/DvdToVideo.h"

#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

#include "media/ClockTime.h"
#include "media/FolderEntries.h"
#include "media/IsoListing.h"
#include "media/ProgressChunkConsumer.h"
#include "media/ToolLocations.h"
#include "media/ToolOutput.h"
#include "media/ToolRunner.h"
#include "media/Transcode.h"
#include "media/WorkFolder.h"
#include "platform/FileSystem.h"
#include "platform/Paths.h"
#include "platform/process/CommandLine.h"
#include "platform/session/SleepInhibitor.h"

namespace orvalis::media {
namespace {

constexpr const char* kInhibitWhyConverting = "Orvalis is converting a DVD to video";

constexpr size_t kDurationLength = 8;

bool IsTitleFile(std::string_view name) {
    bool vob = name.find(".VOB") != std::string_view::npos || name.find(".vob") != std::string_view::npos;
    bool titleSet = name.find("VTS_") != std::string_view::npos || name.find("vts_") != std::string_view::npos;
    return vob && titleSet;
}

class DurationConsumer : public ChunkConsumer {
public:
    bool TakeChunk(const char* chunk, size_t length) override {
        std::string_view text = ChunkText(chunk, length);
        if (text.find("Invalid data") != std::string_view::npos) return false;
        if (auto duration = TextAfterMarker(text, "Duration: ", kDurationLength)) {
            duration_ = std::string(*duration);
        }
        return true;
    }
    ResultCode CurrentResult() const override { return kOk; }
    const std::string& duration() const { return duration_; }

private:
    std::string duration_;
};

class ConvertConsumer : public TranscoderProgressConsumer {
public:
    ConvertConsumer(ProgressSink& sink, int64_t total) : TranscoderProgressConsumer(sink, 0), total_(total) {}

protected:
    int32_t PercentAt(int64_t seconds) const override {
        int64_t percent = (seconds * 100) / total_;
        int32_t shown = static_cast<int32_t>(static_cast<uint32_t>(percent));
        return shown > 100 ? 100 : shown;
    }

private:
    int64_t total_;
};

}  // namespace

int FindTitleVobs(const std::string& folder, std::vector<std::string>& paths) {
    auto entries = platform::ReadFolder(folder);
    if (!entries) return 0;
    const std::string prefix = FolderPrefix(folder);
    std::vector<std::string> found;
    for (const platform::FolderEntry& e : *entries) {
        if (IsTitleFile(e.name)) found.push_back(prefix + e.name);
    }
    std::sort(found.begin(), found.end());
    paths.insert(paths.end(), found.begin(), found.end());
    return 1;
}

std::string ProbeDuration(const std::string& videoPath) {
    DurationConsumer consumer;
    ToolRunSpec spec;
    spec.commandLine = ProbeCommandLine(TranscoderPath(), videoPath);
    ToolRunner::Run(spec, &consumer);
    return consumer.duration();
}

std::string ConvertCommandLine(const std::string& transcoder, const std::vector<std::string>& vobs,
                               const std::string& outputPath) {
    std::string concat = "concat:";
    for (const std::string& vob : vobs) concat += vob + "|";
    return platform::QuoteArgument(transcoder) + "-i " + platform::QuoteArgument(concat) + " " +
           "-c:v libx264 -c:a aac -strict experimental " + " " + platform::QuoteArgument(outputPath);
}

std::string PartialOutputPath(const std::string& outputPath) {
    static std::atomic<unsigned> counter{0};
    // Hidden, of this process and this conversion alone, and with the output's extension,
    // which chooses the container.
    const std::string name = platform::FileNameOf(outputPath);
    const size_t dot = name.rfind('.');
    const std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
    const std::string extension = dot == std::string::npos ? std::string() : name.substr(dot);
    return platform::FolderOf(outputPath) + "." + stem + "-" + std::to_string(getpid()) + "-" +
           std::to_string(counter++) + ".part" + extension;
}

namespace {

// A DVD folder converted while the caller keeps the machine awake.
ResultCode ConvertFolderWhileAwake(const std::string& extension, ProgressSink& sink, const std::string& dvdFolder,
                                   const std::string& outputFolder, std::string* outputPath, std::string* problem) {
    std::vector<std::string> vobs;
    FindTitleVobs(platform::JoinPath(dvdFolder, "VIDEO_TS"), vobs);
    if (vobs.empty()) {
        if (problem) *problem = dvdFolder + ": no DVD title files (VIDEO_TS/VTS_*.VOB) found";
        return kCannotSetUp;
    }
    // Checked before the long work: an output folder that cannot take the video.
    if (ResultCode checked = CheckOutputFolder(outputFolder, problem); checked != kOk) return checked;

    int64_t total = 0;
    for (const std::string& vob : vobs) {
        total += std::min(ParseClockTime(ProbeDuration(vob)), kTitleDurationCap);
    }
    if (total <= 0) total = 1;

    // The video is written under a name of its own beside the output and takes the output's
    // name only once it is complete: a failed or cancelled conversion never leaves a partial
    // video, nor replaces a file at that name.
    const std::string output = TimeStampedPath(outputFolder, "." + extension);
    const std::string partial = PartialOutputPath(output);
    if (outputPath) *outputPath = output;
    ConvertConsumer consumer(sink, total);
    ToolRunSpec spec;
    spec.commandLine = ConvertCommandLine(TranscoderPath(), vobs, partial);
    spec.stop = StopAction::kQuitText;
    ResultCode result = kCannotSetUp;
    if (ToolRunner::Run(spec, &consumer)) result = consumer.CurrentResult();
    // A transcoder that failed without the invalid-data marker (an output folder it cannot
    // write, a full disk) has left no output: that is no success.
    if (result == kOk && platform::FileSize(partial).value_or(0) == 0) result = kInvalidInput;
    if (result == kOk) result = sink.UpdateProgress(100);
    if (result == kOk && rename(partial.c_str(), output.c_str()) != 0) {
        result = errno;
        if (problem) *problem = output + ": the finished video cannot be put in place: " + std::strerror(errno);
    } else if (result != kOk && problem && result != kJobCancelled && problem->empty()) {
        *problem = result == kCannotSetUp ? TranscoderPath() + ": the transcoder cannot be started"
                                          : dvdFolder + ": the transcoder could not convert this DVD";
    }
    // Also a cancel confirmed at the very end leaves no output behind.
    if (result != kOk) platform::DeleteFile(partial);
    return result;
}

}  // namespace

ResultCode ConvertDvdFolderToVideo(const std::string& extension, ProgressSink& sink,
                                   const std::string& dvdFolder, const std::string& outputFolder,
                                   std::string* outputPath, std::string* problem) {
    const platform::SleepInhibitor awake(kInhibitWhyConverting);
    return ConvertFolderWhileAwake(extension, sink, dvdFolder, outputFolder, outputPath, problem);
}

int ConvertIsoToVideo(const std::string& imagePath, const std::string& outputFolder,
                      ArchiveToolState& state, const std::string& extension, ProgressSink& sink,
                      std::string* outputPath, std::string* problem) {
    const platform::SleepInhibitor awake(kInhibitWhyConverting);
    if (ResultCode checked = CheckOutputFolder(outputFolder, problem); checked != kOk) return -1;
    // The image is extracted into a work folder of this conversion alone, which goes with
    // everything in it when the conversion ends.
    const uint64_t imageBytes = platform::FileSize(imagePath).value_or(0);
    Result<JobWorkFolder> work = JobWorkFolder::Make(WorkRoomFor(imageBytes, kImageWorkFactor));
    if (!work) {
        if (problem) *problem = work.message();
        return -1;
    }
    const std::string dvd = platform::JoinPath(work->path(), "dvd");
    if (ExtractIso(state, imagePath, dvd) == 0) {
        if (problem) *problem = state.Problem;
        return -1;
    }
    if (ConvertFolderWhileAwake(extension, sink, dvd, outputFolder, outputPath, problem) != kOk) {
        // The extracted folder is of no interest to the person: the image is.
        if (problem && problem->rfind(dvd, 0) == 0) *problem = imagePath + problem->substr(dvd.size());
        return -1;
    }
    return 0;
}

}  // namespace orvalis::media
