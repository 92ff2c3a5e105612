#pragma once

#include <string>
#include <vector>

#include "media/ArchiveToolState.h"
#include "platform/ProgressSink.h"
#include "platform/Result.h"

namespace orvalis::media {

// A title-set longer than this counts only this much toward the conversion's total.
inline constexpr int64_t kTitleDurationCap = 7200;  // seconds

// Appends the title files of a VIDEO_TS folder (names holding ".VOB" or ".vob" and "VTS_"
// or "vts_"), sorted ascending. 1, or 0 when the folder cannot be listed.
int FindTitleVobs(const std::string& folder, std::vector<std::string>& paths);

// The duration text of a video ("00:01:23"), or empty.
std::string ProbeDuration(const std::string& videoPath);

// Joins every title file of dvdFolder/VIDEO_TS and encodes them as H.264 and AAC into
// outputFolder/<local time>.<extension>; the extension picks the container. The video is
// written beside it under a hidden name of its own and renamed into place once complete, so
// a failure or a cancel leaves nothing, and never a partial file at the output's name.
// Returns 0, 1 (the transcoder reported invalid data, or left no output), 87 (no title
// file, or the transcoder cannot be started), an output folder that is missing (3) or
// cannot be written (5), or kJobCancelled. outputPath, when given, receives the output
// file's path; problem, when given, the failure in words with the path it concerns.
ResultCode ConvertDvdFolderToVideo(const std::string& extension, ProgressSink& sink,
                                   const std::string& dvdFolder, const std::string& outputFolder,
                                   std::string* outputPath = nullptr, std::string* problem = nullptr);

// Extracts the image into a work folder of its own and converts it as above; the work
// folder is removed at the end. 0, or -1 on any failure or cancel (problem, when given,
// says why for a failure: no room for the work files, an image the archive tool cannot read
// whole, or the conversion's own).
int ConvertIsoToVideo(const std::string& imagePath, const std::string& outputFolder,
                      ArchiveToolState& state, const std::string& extension, ProgressSink& sink,
                      std::string* outputPath = nullptr, std::string* problem = nullptr);

// The hidden name a conversion writes its video under, beside outputPath and with its
// extension, until it is complete.
std::string PartialOutputPath(const std::string& outputPath);

std::string ConvertCommandLine(const std::string& transcoder, const std::vector<std::string>& vobs,
                               const std::string& outputPath);

}  // namespace orvalis::media
