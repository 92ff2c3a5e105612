/*
 * Turns result codes into user text. CauseOf maps each code it knows to a key in the "Messages"
 * language section, with English words to fall back on. It accepts both Windows-style 0x8007xxxx
 * codes and POSIX errno values. CauseText looks the key up and strips any trailing full stop, and
 * it falls back to strerror or a generic text. FailureText adds a path and the code in decimal and
 * hex. FormatText and WithServiceText build the messages that callers pass to a failure record.
 */
#include "disc/ErrorText.h"

#include <cerrno>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "localization/LanguageCatalogue.h"
#include "platform/Result.h"
#include "platform/fsimage/FsiResults.h"
#include "platform/recorders/RecorderResults.h"

namespace orvalis::disc {

namespace {

// The Windows error inside an HRESULT of the form 0x8007xxxx.
constexpr bool IsWin32(int32_t code, uint32_t win32) {
    // Example: IsWin32(code, 5) is true only for 0x80070005.
    return static_cast<uint32_t>(code) == (0x80070000u | win32);
}

// The language key of a cause, and the English words for a language file that lacks it.
struct Cause {
    const char* key;
    const char* english;
};

// The switch runs first, so a project or recorder code is named before any errno test below. A
// code that matches nothing gives a null key.
Cause CauseOf(int32_t code) {
    using namespace fsimage;
    switch (code) {
        case kJobCancelled:
        case recorders::kRequestCancelled: return {"ErrCancelled", "Cancelled"};
        case kInvalidInput: return {"ErrNotAVideo", "Not a video that can be read"};
        case kAuthoringError: return {"MSG0627", "The authoring tool reported an error, or the DVD folder was empty afterwards."};
        case kInsertDiscRefused: return {"MSG0606", "No blank disc was inserted"};
        case kVerifyMismatch: return {"MSG0643", "The disc was written, but it does not read back as it was written: do not rely on it."};
        case kDiskReadFailed: return {"ErrDiskRead", "A read from the disk failed"};
        case kCannotSetUp: return {"ErrCannotSetUp", "A tool, recorder or file could not be set up"};
        case kNoImageObject: return {"MSG0608", "The disc image could not be prepared"};
        case recorders::kMediaNotBlank: return {"MSG0602", "The disc in the recorder is not blank"};
        case recorders::kMediaNotSupported: return {"MSG0603", "The recorder cannot write to this disc"};
        case recorders::kMediaNoMedia: return {"MSG0612", "No disc was found in the recorder"};
        case recorders::kStreamTooLargeForMedia: return {"ErrTooLargeForDisc", "The files do not fit on the disc"};
        case recorders::kEraseMediaNotSupported: return {"ErrCannotErase", "The disc cannot be erased"};
        case kFsiDataStreamReadFailure:
        case kFsiDirectoryReadFailure: return {"ErrCannotRead", "A file or folder cannot be read"};
        case kFsiDataStreamInconsistency: return {"ErrSourceChanged", "A file changed while the image was written"};
        case kFsiImageSizeLimit:
        case kFsiImageTooBig:
        case kFsiDataTooBig: return {"ErrImageTooLarge", "The image is too large"};
        case kPathNotFound: return {"ErrNotFound", "No such file or folder"};
        default: break;
    }
    // The same cause is found from a Windows-style code or from an errno value.
    if (IsWin32(code, 5) || code == EACCES || code == EPERM) return {"ErrAccessDenied", "Access denied"};
    if (IsWin32(code, 112) || code == ENOSPC || code == EDQUOT) return {"ErrDiskFull", "The disk is full"};
    if (IsWin32(code, 2) || code == ENOENT) return {"ErrNotFound", "No such file or folder"};
    if (code == EROFS) return {"ErrReadOnly", "The file system is read-only"};
    if (code == EISDIR) return {"ErrIsFolder", "This is a folder"};
    if (code == EBUSY) return {"ErrBusy", "The device is in use"};
    if (code == EFBIG) return {"ErrFileTooLarge", "The file is too large for its file system"};
    return {nullptr, nullptr};
}

}  // namespace

std::string FormatText(const char* format, ...) {
    va_list args;
    va_start(args, format);
    // Text longer than 1023 characters is cut off by vsnprintf, and the buffer always ends with a
    // terminator.
    char buffer[1024];
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}

std::string WithServiceText(std::string text, const std::string& serviceText) {
    // The service's own text goes on a line of its own, below the message.
    if (!serviceText.empty()) text += "\n" + serviceText;
    return text;
}

std::string CauseText(int32_t code) {
    const Cause cause = CauseOf(code);
    if (cause.key) {
        std::string text = localization::LookUpText("Messages", cause.key);
        if (text.empty()) text = cause.english;
        // A sentence of the language file loses its full stop in front of the path.
        while (!text.empty() && (text.back() == '.' || text.back() == ' ')) text.pop_back();
        return text;
    }
    // A code from 1 to 4095 with no cause is read as an errno value. A negative or larger unknown
    // code falls back to "ErrUnknown".
    if (code > 0 && code < 4096) return std::strerror(code);
    std::string text = localization::LookUpText("Messages", "ErrUnknown");
    return text.empty() ? "Unknown error" : text;
}

std::string FailureText(int32_t code, const std::string& path) {
    std::string text = CauseText(code);
    if (!path.empty()) text += ": " + path;
    // Example with the English texts: 0x80070005 and "/x" give "Access denied: /x (result
    // -2147024891, 0x80070005)".
    return text + FormatText(" (result %" PRId32 ", 0x%08" PRIX32 ")", code, static_cast<uint32_t>(code));
}

}  // namespace orvalis::disc
