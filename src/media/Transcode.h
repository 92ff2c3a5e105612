#pragma once

#include <cstdint>
#include <string>

#include "media/DiscProject.h"
#include "platform/ProgressSink.h"
#include "platform/Result.h"

namespace orvalis::media {

// Turns every video of the project into a DVD MPEG-2 program stream of the project's
// standard in the project's work folder (WorkFolderPath, the job's own), in item order, and
// lists the outputs in TranscodedFiles. Every video is probed first: one that is not a video
// ends the job with 1 before anything is transcoded. Returns 0 when every video went through,
// kJobCancelled at once on a cancel, else the result of the first video that failed (1 or
// 87); 87 also when there is no work folder. problem, when given, receives the failure in
// words with the video's path.
ResultCode TranscodeForDvd(DiscProject& project, ProgressSink& sink, std::string* problem = nullptr);

// Asks the transcoder for a video's stream information. Returns the duration text (up to 8
// bytes, "00:01:23"), or empty; sets the project's FrameSize from the "Video:" line of the
// last chunk read, and its FrameRate from the first one (0 when none tells it). isVideo,
// when given, says whether the file has a duration and a video stream.
std::string ProbeVideo(DiscProject& project, const std::string& videoPath, bool* isVideo = nullptr);

// Transcodes one video into the work folder (the output path is appended to
// TranscodedFiles first, its duration to TranscodedSeconds). Returns 0, 1 (the transcoder reported invalid data), 87 (it
// cannot be started) or kJobCancelled.
ResultCode TranscodeOneVideo(ProgressSink& sink, DiscProject& project, const std::string& videoPath,
                             uint64_t durationSeconds);

// True for the frame sizes a DVD of the standard holds (" 720x480" and the like for NTSC,
// " 720x576" for PAL, leading blanks allowed); only those are passed on to the transcoder.
bool IsDvdFrameSize(const std::string& frameSize, TvStandard standard = TvStandard::kNtsc);

// The command lines, as the functions above run them.
std::string ProbeCommandLine(const std::string& transcoder, const std::string& videoPath);
std::string TranscodeCommandLine(const std::string& transcoder, const std::string& videoPath,
                                 const std::string& frameSize, const std::string& outputPath,
                                 TvStandard standard = TvStandard::kNtsc);
// The output name made from the local time now: folder + "/YYYYMMDDhhmmssms" + suffix.
std::string TimeStampedPath(const std::string& folder, const std::string& suffix);

}  // namespace orvalis::media
