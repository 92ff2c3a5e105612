#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>

#include "platform/Sha256.h"

namespace orvalis::platform {

// Takes the SHA-256 of blocks on a thread of its own, one block behind the caller, so that
// summing a block overlaps reading and writing the next. SHA-256 runs at about 1.5 GB/s on
// one core: summing in line would cost a fast copy as much time again as the copy itself.
class BackgroundSha256 {
public:
    BackgroundSha256();
    ~BackgroundSha256();
    BackgroundSha256(const BackgroundSha256&) = delete;
    BackgroundSha256& operator=(const BackgroundSha256&) = delete;

    // Sums the bytes after those of the block before, once that one is summed. They must stay
    // as they are until the next Add or HexDigest returns.
    void Add(const unsigned char* data, size_t length);
    // The digest of every block added, once the last one is summed.
    std::string HexDigest();

private:
    void Run();

    std::mutex mutex_;
    std::condition_variable changed_;
    const unsigned char* data_ = nullptr;  // the block being summed; null when there is none
    size_t length_ = 0;
    bool stopping_ = false;
    Sha256 sum_;          // used by the worker only, and by HexDigest once it is idle
    std::thread worker_;  // last: it starts with everything above in place
};

}  // namespace orvalis::platform
