#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "media/TvStandard.h"

namespace orvalis::media {

// One file or folder of a disc project.
struct ProjectItem {
    int32_t isFolder = 0;  // 1 folder, 0 file
    uint64_t size = 0;     // bytes; a folder's is the sum of the files below it
    std::string path;      // full path
};

// Told about every file that the measuring of a folder item finds: (context, the file as an
// item with its path and size). Its answer is 0, or kJobCancelled after a confirmed cancel.
using CountCallback = int32_t (*)(void* context, const ProjectItem& file);

// The one project of the disc page, shared by both page kinds, the burn and create job,
// the counting window and the DVD tools.
struct DiscProject {
    static constexpr uint8_t kDataDisc = 1;
    static constexpr uint8_t kDvdVideo = 0;

    uint8_t Kind = kDataDisc;
    // CD, DVD, dual-layer DVD, HD DVD, Blu-ray.
    uint8_t MediaFlags[5] = {0, 0, 0, 0, 0};
    std::vector<ProjectItem> Items;            // in the order added
    std::vector<ProjectItem> AuthoredFolders;  // AUDIO_TS and VIDEO_TS of the last authoring
    CountCallback CountCallbackFn = nullptr;
    void* CountContext = nullptr;
    int32_t ProgressBase = 100;   // percent at which the current video's share starts
    int32_t ProgressShare = 100;  // percent that one video takes of the transcoding
    uint64_t TotalDuration = 0;   // seconds, summed over the probed videos
    std::string WorkFolderPath;
    std::string FrameSize;  // as the last probe found it, e.g. " 720x480", or empty
    double FrameRate = 0;   // frames per second as the last probe found them, 0 when unknown
    // The standard the DVD-Video is made for, transcoding and authoring alike. With
    // StandardFromVideos (the person's Auto), TranscodeForDvd sets it from the rates of the
    // videos it probes anyway, before it transcodes the first one.
    TvStandard Standard = TvStandard::kNtsc;
    bool StandardFromVideos = false;
    std::vector<std::string> TranscodedFiles;
    // The probed length of each transcoded file's video, in seconds, in the same order.
    std::vector<uint64_t> TranscodedSeconds;
};

}  // namespace orvalis::media
