#pragma once
// What a later start of the program says to the running one over the single-instance socket:
// one line, "SHOW <title>" for a plain start or "OPEN <title>" for a start with files,
// whose paths follow the line, each ended by a NUL, the list ended by one more NUL. A path
// holds any byte but NUL and is never empty, so a name with a line end arrives whole.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace orvalis::platform {

inline constexpr size_t kMaxInstanceRequestLine = 4096;
// Paths handed over together (a file manager may hand over thousands).
inline constexpr size_t kMaxInstanceRequest = 16u << 20;

struct InstanceRequest {
    std::string title;
    std::vector<std::string> paths;
};

// The request's bytes; nothing when it cannot travel whole (a line end in the title, an
// empty path or one holding a NUL, more than the limit).
std::optional<std::string> EncodeInstanceRequest(const InstanceRequest& request);
// Whether the bytes received so far are a whole request (possibly a malformed one), so that
// reading can stop.
bool InstanceRequestIsWhole(const std::string& bytes);
// The request those bytes make; nothing unless they are exactly one well-formed request.
std::optional<InstanceRequest> ParseInstanceRequest(const std::string& bytes);

}  // namespace orvalis::platform
