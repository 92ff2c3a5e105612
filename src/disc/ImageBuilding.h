#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "media/DiscProject.h"
#include "platform/ProgressSink.h"
#include "platform/fsimage/DiscImageStream.h"
#include "platform/fsimage/FsiTypes.h"

namespace orvalis::disc {

// The page's file-system choice.
inline constexpr int32_t kFileSystemJoliet = 0;
inline constexpr int32_t kFileSystemIso9660 = 1;
inline constexpr int32_t kFileSystemUdf = 2;

// The file systems an image of the choice records; any other choice counts as Joliet.
fsimage::FsiFileSystems FileSystemsForChoice(int32_t fileSystem);
// The file systems of a DVD-Video image: a DVD player reads the disc only through UDF, so
// whatever the choice the image carries the UDF 1.02 and ISO 9660 bridge (with Joliet
// names too when they were chosen); the builder puts the VIDEO_TS files first, together.
fsimage::FsiFileSystems FileSystemsForDvdVideo(int32_t fileSystem);

// The chunk in which an ISO file is written, one progress report after each.
inline constexpr uint64_t kIsoChunkBytes = 65536;
// The size limit of an ISO file, in 2048-byte blocks (100 GiB).
inline constexpr int32_t kIsoFreeMediaBlocks = 52428800;

// The image of a project: a data disc's files in the image root and its folders under
// their own names, in list order; a DVD-Video project's authored folders. The sizes follow
// the media type (kMediaDisk: no limit). 0 and the image's stream, or the last failure (an
// item that could not be added does not stop the others). failedPath, when given, receives the
// file or folder behind the last failure.
int32_t BuildImage(const media::DiscProject& project, int32_t fileSystem, const std::string& volumeLabel,
                   int32_t mediaType, std::shared_ptr<fsimage::DiscImageStream>* stream,
                   std::string* failedPath = nullptr);

// The source of a project that writing output would change: the output is one of the
// project's files or folders (by any of its names), or lies inside one of its folders. Empty
// when there is none. An image is refused such a place before anything is written.
std::string SourceOverwrittenBy(const std::string& output, const media::DiscProject& project);

// Writes an image to a file in 64 KiB chunks with a percentage after each. The image is
// written beside path and takes its place only when complete: after a failure or a cancel an
// older file at path is as it was and nothing else is left. 0, the sink's kJobCancelled after
// the chunk in progress, or a failure. A complete file's SHA-256, taken from the bytes as they
// were written, goes to sha256 when given.
int32_t WriteImageFile(fsimage::DiscImageStream& image, const std::string& path, ProgressSink* progress,
                       std::string* sha256 = nullptr);

// Writes the DVD-Video image of what a folder holds (its VIDEO_TS and AUDIO_TS) to an ISO
// file named "RevereRez", with the file systems of FileSystemsForDvdVideo, in 64 KiB
// chunks with a percentage after each, as WriteImageFile writes it. 0, kJobCancelled when the
// sink said so (after the chunk in progress), or a failure; nothing is left at isoPath then.
// The complete file's SHA-256 goes to sha256 when given.
int32_t RevereRezFromFolder(ProgressSink* progress, const std::string& folder, int32_t fileSystem,
                            const std::string& isoPath, std::string* sha256 = nullptr);

}  // namespace orvalis::disc
