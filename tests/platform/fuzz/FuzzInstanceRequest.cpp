// The running program reads what a later start sends over the single-instance socket.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/InstanceRequest.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace orvalis::platform;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const bool whole = InstanceRequestIsWhole(bytes);
    const auto request = ParseInstanceRequest(bytes);
    if (!request) return 0;
    // A request that reads well was whole, and writing it again gives the same bytes.
    if (!whole) __builtin_trap();
    const auto again = EncodeInstanceRequest(*request);
    if (!again || *again != bytes) __builtin_trap();
    return 0;
}
