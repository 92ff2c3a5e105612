/*
 * Gives the recorder code its result codes as fixed HResult values, so that callers can compare
 * against exact numbers.
 */
#pragma once

#include <cstdint>

#include "platform/Result.h"

namespace orvalis::recorders {

// The result values of the recorder service, in the numbers its callers compare against
// (the published values of the disc-mastering interfaces for the same situations).

inline constexpr ResultCode kRequestCancelled = HResult(0xC0AA0002);
inline constexpr ResultCode kRecorderRequired = HResult(0xC0AA0003);
// Returned by Erase when the drive reports no disc.
inline constexpr ResultCode kMediaNoMedia = HResult(0xC0AA0202);
// InspectMedium returns this when libburn calls the medium unsuitable.
inline constexpr ResultCode kMediaIncompatible = HResult(0xC0AA0203);
// Returned for a drive that is not ready, or for a written disc libburn cannot re-assess.
inline constexpr ResultCode kMediaBusy = HResult(0xC0AA0207);
// OnAcquire returns this when the drive cannot be grabbed for exclusive access.
inline constexpr ResultCode kRecorderLocked = HResult(0xC0AA0210);
inline constexpr ResultCode kRecorderClientNameInvalid = HResult(0xC0AA0211);
inline constexpr ResultCode kUnexpectedResponseFromDevice = HResult(0xC0AA0301);
inline constexpr ResultCode kWriteInProgress = HResult(0xC0AA0400);
inline constexpr ResultCode kWriteNotInProgress = HResult(0xC0AA0401);
inline constexpr ResultCode kStreamNotSupported = HResult(0xC0AA0403);
inline constexpr ResultCode kStreamTooLargeForMedia = HResult(0xC0AA0404);
inline constexpr ResultCode kMediaNotBlank = HResult(0xC0AA0405);
inline constexpr ResultCode kMediaNotSupported = HResult(0xC0AA0406);
inline constexpr ResultCode kRecorderNotSupported = HResult(0xC0AA0407);
inline constexpr ResultCode kClientNameInvalid = HResult(0xC0AA0408);
// Returned by Erase for media libburn does not report as erasable.
inline constexpr ResultCode kEraseMediaNotErasable = HResult(0x80AA0904);
// Returned by Erase when the medium is not blank after the erase.
inline constexpr ResultCode kEraseDriveFailed = HResult(0x80AA0905);
inline constexpr ResultCode kEraseMediaNotSupported = HResult(0xC0AA0909);
inline constexpr ResultCode kEraseClientNameInvalid = HResult(0xC0AA090B);

inline constexpr ResultCode kFail = HResult(0x80004005);
inline constexpr ResultCode kPointerInvalid = HResult(0x80004003);
// A reader asked for a negative address or count.
inline constexpr ResultCode kInvalidArgument = HResult(0x80070057);
// Lease returns this when the drive cannot be grabbed for one call.
inline constexpr ResultCode kAccessDenied = HResult(0x80070005);
// A reader that got fewer bytes than asked for returns this.
inline constexpr ResultCode kReadFailed = HResult(0x8007001E);

}  // namespace orvalis::recorders
