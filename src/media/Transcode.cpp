#include "media/Transcode.h"

#include <unistd.h>

#include <cstdio>
#include <vector>

#include "media/ClockTime.h"
#include "media/ProgressChunkConsumer.h"
#include "media/ToolLocations.h"
#include "media/ToolOutput.h"
#include "media/ToolRunner.h"
#include "platform/FileSystem.h"
#include "platform/LocalTime.h"
#include "platform/Paths.h"
#include "platform/process/CommandLine.h"

namespace orvalis::media {
namespace {

using platform::QuoteArgument;

constexpr size_t kDurationLength = 8;

class ProbeConsumer : public ChunkConsumer {
public:
    // The frame size is the one this probe finds, wherever in the output it arrives; a
    // probe that finds none (or prints nothing) leaves none, never another video's.
    explicit ProbeConsumer(DiscProject& project) : project_(project) {
        project_.FrameSize.clear();
        project_.FrameRate = 0;
    }

    bool TakeChunk(const char* chunk, size_t length) override {
        std::string_view text = ChunkText(chunk, length);
        if (text.find("Invalid data") != std::string_view::npos) return false;
        if (auto duration = TextAfterMarker(text, "Duration: ", kDurationLength)) {
            duration_ = std::string(*duration);
        }
        if (duration_.empty()) return true;
        if (text.find("Video:") != std::string_view::npos) sawVideo_ = true;
        if (auto size = FrameSizeOfVideoLine(text)) project_.FrameSize = std::string(*size);
        if (project_.FrameRate == 0) project_.FrameRate = FrameRateOfVideoLine(text).value_or(0);
        return true;
    }
    ResultCode CurrentResult() const override { return kOk; }
    const std::string& duration() const { return duration_; }
    bool sawVideo() const { return sawVideo_; }

private:
    DiscProject& project_;
    std::string duration_;
    bool sawVideo_ = false;
};

class TranscodeConsumer : public TranscoderProgressConsumer {
public:
    TranscodeConsumer(ProgressSink& sink, const DiscProject& project, uint64_t duration)
        : TranscoderProgressConsumer(sink, project.ProgressBase),
          share_(project.ProgressShare),
          base_(project.ProgressBase),
          divisor_(duration == 0 ? 1 : static_cast<int64_t>(duration)) {}

protected:
    int32_t PercentAt(int64_t t) const override {
        // Not capped: a time past the probed duration runs over the video's share.
        int64_t percent = ((share_ * t * 100) / 100) / divisor_ + base_;
        return static_cast<int32_t>(static_cast<uint32_t>(percent));
    }

private:
    int64_t share_;
    int64_t base_;
    int64_t divisor_;
};

}  // namespace

std::string ProbeCommandLine(const std::string& transcoder, const std::string& videoPath) {
    return QuoteArgument(transcoder) + "-i " + " " + QuoteArgument(videoPath) + " ";
}

bool IsDvdFrameSize(const std::string& frameSize, TvStandard standard) {
    // The probed size passes only when a DVD of the standard can hold it; any other size (a
    // 1080p source, or whatever the tool printed) would give a stream that DVD players
    // refuse, and without "-s" the DVD target scales to its own 720x480 or 720x576.
    static constexpr std::string_view kNtscSizes[] = {"720x480", "704x480", "352x480", "352x240"};
    static constexpr std::string_view kPalSizes[] = {"720x576", "704x576", "352x576", "352x288"};
    std::string_view size(frameSize);
    while (!size.empty() && size.front() == ' ') size.remove_prefix(1);
    for (std::string_view dvd : standard == TvStandard::kPal ? kPalSizes : kNtscSizes) {
        if (size == dvd) return true;
    }
    return false;
}

std::string TranscodeCommandLine(const std::string& transcoder, const std::string& videoPath,
                                 const std::string& frameSize, const std::string& outputPath,
                                 TvStandard standard) {
    std::string options = " -i " + QuoteArgument(videoPath) + " " + "-target " + TranscoderTarget(standard) +
                          " -threads 4 ";
    if (IsDvdFrameSize(frameSize, standard)) options += "-s " + frameSize + " ";
    return QuoteArgument(transcoder) + options + " " + QuoteArgument(outputPath) + " -y";
}

std::string TimeStampedPath(const std::string& folder, const std::string& suffix) {
    platform::LocalTime now = platform::Now();
    char name[64];
    std::snprintf(name, sizeof name, "%04d%02d%02d%02d%02d%02d%02d", now.year, now.month, now.day,
                  now.hour, now.minute, now.second, now.milliseconds);
    return platform::JoinPath(folder, name + suffix);
}

std::string ProbeVideo(DiscProject& project, const std::string& videoPath, bool* isVideo) {
    ProbeConsumer consumer(project);
    ToolRunSpec spec;
    spec.commandLine = ProbeCommandLine(TranscoderPath(), videoPath);
    const bool ran = ToolRunner::Run(spec, &consumer);
    if (isVideo) *isVideo = ran && !consumer.duration().empty() && consumer.sawVideo();
    return consumer.duration();
}

ResultCode TranscodeOneVideo(ProgressSink& sink, DiscProject& project, const std::string& videoPath,
                             uint64_t durationSeconds) {
    const std::string output = TimeStampedPath(project.WorkFolderPath, ".mpg");
    project.TranscodedFiles.push_back(output);
    project.TranscodedSeconds.push_back(durationSeconds);
    TranscodeConsumer consumer(sink, project, durationSeconds);
    ToolRunSpec spec;
    spec.commandLine = TranscodeCommandLine(TranscoderPath(), videoPath, project.FrameSize, output, project.Standard);
    spec.stop = StopAction::kQuitText;
    if (!ToolRunner::Run(spec, &consumer)) return kCannotSetUp;
    return consumer.CurrentResult();
}

ResultCode TranscodeForDvd(DiscProject& project, ProgressSink& sink, std::string* problem) {
    project.TotalDuration = 0;
    project.TranscodedFiles.clear();
    project.TranscodedSeconds.clear();
    // The work folder is the job's own; without one there is nowhere to write.
    if (project.WorkFolderPath.empty()) return kCannotSetUp;
    if (access(TranscoderPath().c_str(), X_OK) != 0) {
        if (problem) *problem = TranscoderPath() + ": the transcoder cannot be started";
        return kCannotSetUp;
    }

    // Every video is probed before the first is transcoded: an input that is not a video
    // is named now, not after an hour of transcoding the others.
    const size_t count = project.Items.size();
    std::vector<int64_t> seconds(count);
    std::vector<std::string> frameSizes(count);
    std::vector<double> frameRates(count);
    for (size_t k = 0; k < count; ++k) {
        const std::string& path = project.Items[k].path;
        bool isVideo = false;
        seconds[k] = ParseClockTime(ProbeVideo(project, path, &isVideo));
        if (!isVideo) {
            if (problem) *problem = path + ": not a video the transcoder can read";
            return kInvalidInput;
        }
        frameSizes[k] = project.FrameSize;
        frameRates[k] = project.FrameRate;
        project.TotalDuration += static_cast<uint64_t>(seconds[k]);
    }
    if (project.StandardFromVideos) project.Standard = StandardOfFrameRates(frameRates);

    if (count > 0) project.ProgressShare = static_cast<int32_t>(100 / count);
    for (size_t k = 0; k < count; ++k) {
        const std::string& path = project.Items[k].path;
        project.ProgressBase = project.ProgressShare * static_cast<int32_t>(k);
        project.FrameSize = frameSizes[k];
        const ResultCode result = TranscodeOneVideo(sink, project, path, static_cast<uint64_t>(seconds[k]));
        if (result == kJobCancelled) return kJobCancelled;
        // A video that did not go through would be missing from the DVD: the job stops here.
        if (result != kOk) {
            if (problem) {
                *problem = path + (result == kCannotSetUp ? ": the transcoder cannot be started"
                                                          : ": the transcoder could not convert it");
            }
            return result;
        }
    }
    return kOk;
}

}  // namespace orvalis::media
