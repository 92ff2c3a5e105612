#pragma once
// A file that is written whole and must never be seen half written: an image, a report, a
// settings file. The bytes go into a hidden temporary file beside the destination, which takes
// the destination's place only when Commit says the file is complete. Until then an older file
// at the destination keeps every byte; a failed or abandoned write leaves nothing behind.

#include <sys/types.h>

#include <string>

#include "platform/Result.h"
#include "platform/UniqueFd.h"

namespace orvalis::platform {

class ReplaceFileOnCommit {
public:
    // Opens the temporary file beside destination (beside the file a link points to, so that
    // the link stays). A destination that is a device, a pipe or another file that is not a
    // regular one cannot be replaced and is opened for writing in place. An existing regular
    // file keeps its permission bits; a new one gets mode as the umask allows. The OS error
    // when the folder cannot take a new file, or when the destination exists and may not be
    // written (it is left alone then).
    static Result<ReplaceFileOnCommit> Open(const std::string& destination, mode_t mode = 0644);

    ReplaceFileOnCommit(ReplaceFileOnCommit&& other) noexcept;
    ReplaceFileOnCommit& operator=(ReplaceFileOnCommit&& other) noexcept;
    ReplaceFileOnCommit(const ReplaceFileOnCommit&) = delete;
    ReplaceFileOnCommit& operator=(const ReplaceFileOnCommit&) = delete;
    // Discards what was not committed.
    ~ReplaceFileOnCommit();

    // The descriptor to write to (positioned at 0, opened for reading and writing).
    int fd() const { return fd_.get(); }
    // Where the bytes go until the commit; the destination itself when it is written in place.
    const std::string& WritingPath() const { return temp_.empty() ? destination_ : temp_; }
    const std::string& Destination() const { return destination_; }
    bool InPlace() const { return temp_.empty(); }

    // Puts everything written on the disk and the file in the destination's place. 0, or the
    // OS error; after an error the temporary file is gone and an older destination is as it was.
    int Commit();
    // Removes the temporary file; the destination stays as it was.
    void Discard();

private:
    ReplaceFileOnCommit() = default;
    void Forget();

    UniqueFd fd_;
    std::string destination_;
    std::string temp_;  // empty when writing in place
    int slot_ = -1;     // in the list of files a sudden exit removes
};

// Removes every temporary file of a ReplaceFileOnCommit that is still open. Only calls that a
// signal handler may make: a program that ends from its handler calls it first, so that an
// abrupt end leaves no half-written file behind.
void RemovePendingReplacements();

}  // namespace orvalis::platform
