/*
 * Burns a DiscProject onto the disc in one recorder, and can check the disc afterwards.
 * BurnProject opens the recorder by its unique id and asks for exclusive access. It sets up the
 * data writer, reads the media type and builds the file-system image for that type. It then
 * connects an event sink, which forwards write progress to the notify window, and writes the image
 * through the StreamImageSource adapter. After a good write it can record the SHA-256, read the
 * disc back through VerifyBurn, and eject. Every return after Initialize that uses the recorder
 * releases exclusive access first.
 */
#include "disc/BurnProject.h"

#include <cerrno>

#include "disc/CDiscFormatData.h"
#include "disc/CDiscFormatDataEvent.h"
#include "disc/DiscNames.h"
#include "disc/ErrorText.h"
#include "disc/ImageBuilding.h"
#include "platform/recorders/ClientName.h"
#include "platform/recorders/ImageSource.h"
#include "platform/recorders/RecorderResults.h"

namespace orvalis::disc {
namespace {

// The built image as the data writer reads it.
class StreamImageSource final : public recorders::ImageSource {
public:
    // Shares ownership of the stream, so the image stays alive for as long as the writer reads it.
    explicit StreamImageSource(std::shared_ptr<fsimage::DiscImageStream> stream) : stream_(std::move(stream)) {}
    uint64_t Size() const override { return stream_->Size(); }
    Result<size_t> Read(void* buffer, size_t count) override { return stream_->Read(buffer, count); }

private:
    std::shared_ptr<fsimage::DiscImageStream> stream_;
};

// Reads the written track back and compares it, telling the checks' sink how far it got.
int32_t VerifyBurn(recorders::DiscFormatData& writer, CDiscFormatData& data, BurnChecks& checks) {
    if (checks.verifyStarting) checks.verifyStarting();
    int32_t stoppedWith = kOk;
    recorders::VerifyOutcome outcome;
    int32_t rc = writer.VerifyWrittenTrack(
        [&](int32_t percent) {
            if (checks.verifyProgress) stoppedWith = checks.verifyProgress->UpdateProgress(percent);
            return stoppedWith == kOk;
        },
        &outcome);
    // A stop asked for by the sink returns the sink's own answer rather than the writer's
    // kRequestCancelled.
    if (rc == recorders::kRequestCancelled && stoppedWith != kOk) return stoppedWith;
    if (rc != kOk) {
        data.Fail(rc, WithServiceText(FormatText("Verify failed - Error:0x%08x", static_cast<unsigned>(rc)),
                                      writer.ErrorText()));
        return rc;
    }
    // Both fields are filled whether or not the disc matched; kVerifyMismatch tells the caller it
    // did not.
    checks.verified = outcome.matches;
    checks.firstDifferingSector = outcome.firstDifferingSector;
    return outcome.matches ? kOk : kVerifyMismatch;
}

}  // namespace

bool AcquireRecorder(RecorderHandle& recorder, const std::string& clientName) {
    // The name is checked before the recorder is asked, so a bad name never reaches it.
    if (!recorders::IsValidClientName(clientName)) return false;
    if (!recorder.opened()) return false;
    return recorder.recorder()->AcquireExclusiveAccess(true, clientName) == kOk;
}

int32_t BurnProject(const media::DiscProject& project, int32_t fileSystem, const std::string& volumeLabel,
                    const std::string& uniqueId, EjectAfterBurn eject, CloseMedia closeMedia,
                    BurnNotifyTarget* notifyWindow, BurnChecks* checks) {
    int32_t result = kCannotSetUp;
    RecorderHandle recorder = OpenRecorder(uniqueId);
    if (!recorder.opened()) return result;
    AcquireRecorder(recorder, kClientName);

    CDiscFormatData data;
    // On failure, exclusive access is released and kCannotSetUp is returned.
    if (!data.Initialize(recorder.recorder(), kClientName)) {
        recorder.recorder()->ReleaseExclusiveAccess();
        return result;
    }
    recorders::DiscFormatData& writer = *data.writer();
    recorders::PhysicalMediaType mediaType = recorders::kMediaUnknown;
    // A media type that cannot be read goes to BuildImage as kMediaUnknown.
    if (writer.CurrentPhysicalMediaType(&mediaType) != kOk) mediaType = recorders::kMediaUnknown;

    std::shared_ptr<fsimage::DiscImageStream> stream;
    int32_t built = BuildImage(project, fileSystem, volumeLabel, mediaType, &stream);
    // The image could not be built, so nothing is written; access is released and BuildImage's
    // result is returned.
    if (built != kOk) {
        recorder.recorder()->ReleaseExclusiveAccess();
        return built;
    }

    std::unique_ptr<CDiscFormatDataEvent> sink = CDiscFormatDataEvent::Create();
    if (!sink || !sink->Connect(&writer)) {
        // No one could hear the write's progress or stop it: do not write.
        result = errno != 0 ? errno : kCannotSetUp;
    } else {
        sink->SetNotifyWindow(notifyWindow);
        writer.SetForceMediaToBeClosed(closeMedia == CloseMedia::Yes);
        StreamImageSource image(stream);
        result = writer.Write(image);
        if (result != kOk) {
            data.Fail(result, WithServiceText(FormatText("IDiscFormat2Data->Write failed - Error:0x%08x",
                                                         static_cast<unsigned>(result)),
                                              writer.ErrorText()));
        }
        // The sink is dropped before the check, so read-back progress reaches only
        // checks->verifyProgress, not the notify window.
        sink.reset();
        if (result == kOk && checks != nullptr) {
            // Hashed only after a successful write, from the track the writer reports as written.
            checks->sha256 = writer.WrittenTrack().HexDigest();
            if (checks->verify == VerifyAfterBurn::Yes) result = VerifyBurn(writer, data, *checks);
        }
    }
    // Ejects only when every step succeeded. After a mismatch or a failed check, the disc stays in
    // the recorder.
    if (result == kOk && eject == EjectAfterBurn::Yes) recorder.recorder()->EjectMedia();
    recorder.recorder()->ReleaseExclusiveAccess();
    return result;
}

}  // namespace orvalis::disc
