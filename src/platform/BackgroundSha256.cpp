/*
 * A worker thread hashes each handed-over block while the caller moves on, and the mutex-guarded
 * data_ pointer is the single slot between them. Add waits for the slot to empty before filling
 * it. Run hashes outside the lock and then empties the slot. HexDigest reads the sum only once the
 * slot is empty.
 */
#include "platform/BackgroundSha256.h"

namespace orvalis::platform {

BackgroundSha256::BackgroundSha256() : worker_([this] { Run(); }) {}

BackgroundSha256::~BackgroundSha256() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    worker_.join();
}

void BackgroundSha256::Add(const unsigned char* data, size_t length) {
    if (data == nullptr || length == 0) return;
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return data_ == nullptr; });
    data_ = data;
    length_ = length;
    lock.unlock();
    changed_.notify_all();
}

std::string BackgroundSha256::HexDigest() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return data_ == nullptr; });
    return sum_.HexDigest();
}

void BackgroundSha256::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return data_ != nullptr || stopping_; });
        // This is reached only when stopping with no block pending, so a block added before
        // destruction is still hashed.
        if (data_ == nullptr) return;
        const unsigned char* data = data_;
        const size_t length = length_;
        lock.unlock();
        sum_.Update(data, length);
        lock.lock();
        data_ = nullptr;
        changed_.notify_all();
    }
}

}  // namespace orvalis::platform
