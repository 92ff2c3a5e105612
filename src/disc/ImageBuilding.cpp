/*
 * Builds file-system images from a disc project or from a folder, and writes images to ISO files.
 * ChooseDefaults sets up each FileSystemImage. Trees or files are then added under its root, and
 * CreateResultImage turns it into a DiscImageStream. BuildImage hands that stream to the caller.
 * RevereRezFromFolder passes it to WriteImageFile, which copies it chunk by chunk through a
 * SHA-256 digest into a file that replaces the target only on commit.
 */
#include "disc/ImageBuilding.h"

#include "disc/DiscNames.h"
#include "platform/fsimage/DigestOutputStream.h"
#include "platform/fsimage/FileInputStream.h"
#include "platform/fsimage/FileOutputStream.h"
#include "platform/fsimage/FileSystemImage.h"
#include "platform/fsimage/FileSystemImageResult.h"
#include "platform/fsimage/FsiResults.h"
#include "platform/FileSystem.h"
#include "platform/ReplaceFileOnCommit.h"
#include "platform/recorders/MediaTypes.h"

namespace orvalis::disc {
namespace {

using fsimage::BaseFolder;
using fsimage::FileSystemImage;
using fsimage::MediaType;

// The name a file gets in the image root: what follows the last separator.
std::string NameInImage(const std::string& path) {
    // Example: "/srv/a/b.txt" gives "b.txt". A path with no slash is used whole, and one ending in
    // a slash gives an empty name.
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The image defaults are set twice: once for a disk, to start from known values, and once
// for the medium that will be written.
void ChooseDefaults(FileSystemImage& image, fsimage::FsiFileSystems fileSystems,
                    const std::string& volumeName, int32_t mediaType) {
    // The file systems are set before each defaults call, and the volume name before the second
    // call, so each call sees them.
    image.SetFileSystemsToCreate(fileSystems);
    image.ChooseImageDefaultsForMediaType(MediaType::Disk);
    image.SetFileSystemsToCreate(fileSystems);
    image.SetVolumeName(volumeName);
    image.ChooseImageDefaultsForMediaType(static_cast<MediaType>(mediaType));
}

}  // namespace

fsimage::FsiFileSystems FileSystemsForChoice(int32_t fileSystem) {
    switch (fileSystem) {
        case kFileSystemIso9660: return fsimage::kFsiFileSystemISO9660;
        case kFileSystemUdf: return fsimage::kFsiFileSystemUDF;
        default: return fsimage::kFsiFileSystemISO9660 | fsimage::kFsiFileSystemJoliet;
    }
}

fsimage::FsiFileSystems FileSystemsForDvdVideo(int32_t fileSystem) {
    // Example: the UDF choice gives ISO 9660 plus UDF, and the Joliet choice gives ISO 9660,
    // Joliet and UDF.
    return FileSystemsForChoice(fileSystem) | fsimage::kFsiFileSystemISO9660 | fsimage::kFsiFileSystemUDF;
}

int32_t BuildImage(const media::DiscProject& project, int32_t fileSystem, const std::string& volumeLabel,
                   int32_t mediaType, std::shared_ptr<fsimage::DiscImageStream>* stream,
                   std::string* failedPath) {
    if (stream == nullptr) return kNoImageObject;
    FileSystemImage image;
    const bool dataDisc = project.Kind == media::DiscProject::kDataDisc;
    // A data disc uses the chosen file systems alone; any other project kind gets the DVD-Video
    // set.
    ChooseDefaults(image, dataDisc ? FileSystemsForChoice(fileSystem) : FileSystemsForDvdVideo(fileSystem), volumeLabel,
                   mediaType);
    fsimage::DirectoryItem& root = image.Root();

    int32_t result = kOk;
    if (dataDisc) {
        for (const media::ProjectItem& item : project.Items) {
            ResultCode rc = kOk;
            if (item.isFolder) {
                rc = root.AddTree(item.path, BaseFolder::Included);
                // When the image names its own failed path, that path is used, since it is more
                // precise than the folder the tree started at.
                if (rc != kOk && failedPath) *failedPath = image.FailedPath().empty() ? item.path : image.FailedPath();
            } else {
                auto opened = fsimage::FileInputStream::Open(item.path);
                std::shared_ptr<fsimage::InputStream> file;
                // A file that cannot be opened is handed on as an empty pointer, so AddFile's
                // result decides whether it counts as a failure.
                if (opened) file = std::move(opened).value();
                rc = root.AddFile(NameInImage(item.path), std::move(file));
                if (rc != kOk && failedPath) *failedPath = item.path;
            }
            // Failures are remembered but the loop goes on, and a later failure replaces an
            // earlier one.
            if (rc != kOk) result = rc;
        }
    } else {
        for (const media::ProjectItem& folder : project.AuthoredFolders) {
            // Only the folder entries of the authored list are added, and their failures do not
            // fill failedPath.
            if (!folder.isFolder) continue;
            ResultCode rc = root.AddTree(folder.path, BaseFolder::Included);
            if (rc != kOk) result = rc;
        }
    }

    auto created = image.CreateResultImage();
    // A failure to create the image outranks any item failure, and the stream is left untouched
    // then.
    if (!created) return created.code();
    *stream = (*created)->ImageStream();
    if (!*stream) return kNoImageObject;
    // With the stream set, result may still hold an item failure, so the caller gets both an image
    // and the code of what was left out.
    return result;
}

std::string SourceOverwrittenBy(const std::string& output, const media::DiscProject& project) {
    for (const media::ProjectItem& item : project.Items) {
        // Only Items are checked, in list order, and the first item whose path the output lies
        // within is returned.
        if (platform::PathLiesWithin(output, item.path)) return item.path;
    }
    return {};
}

int32_t RevereRezFromFolder(ProgressSink* progress, const std::string& folder, int32_t fileSystem,
                            const std::string& isoPath, std::string* sha256) {
    FileSystemImage image;
    ChooseDefaults(image, FileSystemsForDvdVideo(fileSystem), kIsoVolumeName, recorders::kMediaDisk);
    // Excluded puts the folder's contents, not the folder itself, in the image root.
    ResultCode rc = image.Root().AddTree(folder, BaseFolder::Excluded);
    if (rc != kOk) return rc;
    auto created = image.CreateResultImage();
    if (!created) return created.code();
    rc = image.SetFreeMediaBlocks(kIsoFreeMediaBlocks);
    if (rc != kOk) return rc;
    std::shared_ptr<fsimage::DiscImageStream> stream = (*created)->ImageStream();
    // Every failure up to here returns before the output file is opened, so nothing is written at
    // isoPath.
    if (!stream) return kNoImageObject;

    return WriteImageFile(*stream, isoPath, progress, sha256);
}

int32_t WriteImageFile(fsimage::DiscImageStream& image, const std::string& path, ProgressSink* progress,
                       std::string* sha256) {
    // The image takes the place of an older file at path only once it is complete.
    Result<platform::ReplaceFileOnCommit> target = platform::ReplaceFileOnCommit::Open(path);
    if (!target) return fsimage::HResultFromErrno(target.code());
    fsimage::FileOutputStream file(target->fd());
    // Bytes written through output go on to file, so the digest covers exactly the bytes written.
    fsimage::DigestOutputStream output(file);

    const uint64_t size = image.Size();
    uint64_t chunk = kIsoChunkBytes;
    uint64_t remaining = size;
    uint64_t copied = 0;
    while (remaining > 0) {
        // Only the last chunk shrinks. Example: a 150000-byte image copies 65536, 65536 and 18928
        // bytes, reporting 43, 87 and 100 percent.
        if (remaining < chunk) chunk = remaining;
        ResultCode rc = image.CopyTo(output, chunk);
        if (rc != kOk) return rc;
        remaining -= chunk;
        copied += chunk;
        const auto percent = static_cast<int32_t>(copied * 100 / size);
        ResultCode answer = progress != nullptr ? progress->UpdateProgress(percent) : kOk;
        // Any non-zero answer from the sink, a cancel included, ends the write before the
        // replacement is committed.
        if (answer != kOk) return answer;
        rc = file.Commit();
        if (rc != kOk) return rc;
    }
    // When the image is empty the loop never runs, and this is the only commit.
    if (ResultCode rc = file.Commit(); rc != kOk) return rc;
    if (int error = target->Commit()) return fsimage::HResultFromErrno(error);
    // The digest is handed out only after the file has taken its place.
    if (sha256 != nullptr) *sha256 = output.HexDigest();
    return kOk;
}

}  // namespace orvalis::disc
