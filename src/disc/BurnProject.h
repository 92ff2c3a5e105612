#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "disc/BurnNotifyTarget.h"
#include "disc/RecorderHandle.h"
#include "media/DiscProject.h"
#include "platform/ProgressSink.h"

namespace orvalis::disc {

enum class EjectAfterBurn { No, Yes };
enum class CloseMedia { No, Yes };
enum class VerifyAfterBurn { No, Yes };

// What a burn reports beyond its result, and how it checks the disc afterwards.
struct BurnChecks {
    VerifyAfterBurn verify = VerifyAfterBurn::No;
    // Told when reading the disc back begins.
    std::function<void()> verifyStarting;
    // The percentage read back; an answer other than 0 stops the check with that result.
    ProgressSink* verifyProgress = nullptr;

    // Filled by the burn: the SHA-256 of what was written, once the write succeeded; whether
    // the disc read back exactly as written; the first sector that did not (-1: none known).
    std::string sha256;
    bool verified = false;
    int64_t firstDifferingSector = -1;
};

// Exclusive access to the recorder for a client whose name passes the rule (1 to 63
// letters, digits, spaces and , - . : ; _); a name that does not is refused without asking
// the recorder.
bool AcquireRecorder(RecorderHandle& recorder, const std::string& clientName);

// Writes the project's image to the medium in the recorder, sending the write's progress to
// the notify window, whose stop answer cancels the write. Closes the medium or leaves it
// appendable; ejects it after a successful write when asked. 0; kCannotSetUp when the
// recorder or its data writer cannot be set up; BuildImage's failure (nothing written); or
// the write's result (kMediaNotBlank, kMediaNotSupported, kRequestCancelled, ...).
// With checks, the SHA-256 of the written image is recorded and, when asked, the disc is
// read back before it is ejected: kVerifyMismatch when it differs from what was written,
// the progress sink's answer when that stopped the check, or the failure to read it.
int32_t BurnProject(const media::DiscProject& project, int32_t fileSystem, const std::string& volumeLabel,
                    const std::string& uniqueId, EjectAfterBurn eject, CloseMedia closeMedia,
                    BurnNotifyTarget* notifyWindow, BurnChecks* checks = nullptr);

}  // namespace orvalis::disc
