/*
 * Builds, checks for completeness and parses the single-instance message. Encode refuses anything
 * Parse could not give back unchanged. IsWhole tells a reader when to stop. Parse accepts exactly
 * one request and nothing after it.
 */
#include "platform/InstanceRequest.h"

#include <string_view>

namespace orvalis::platform {

namespace {

constexpr std::string_view kShowVerb = "SHOW ";
constexpr std::string_view kOpenVerb = "OPEN ";
// Equal lengths let Parse cut the title at one offset whichever verb came.
static_assert(kShowVerb.size() == kOpenVerb.size());

// Input shorter than the prefix compares unequal, so it is no match.
bool StartsWith(const std::string& bytes, std::string_view prefix) { return bytes.compare(0, prefix.size(), prefix) == 0; }

}  // namespace

std::optional<std::string> EncodeInstanceRequest(const InstanceRequest& request) {
    // A line end in the title would end the line early.
    if (request.title.find('\n') != std::string::npos) return std::nullopt;
    std::string bytes(request.paths.empty() ? kShowVerb : kOpenVerb);
    bytes += request.title + "\n";
    // The limit counts the line end: a 4090-byte title makes 5 + 4090 + 1 = 4096 bytes and passes,
    // which matches Parse refusing a line end at 4096 or later.
    if (bytes.size() > kMaxInstanceRequestLine) return std::nullopt;
    if (request.paths.empty()) return bytes;
    for (const std::string& path : request.paths) {
        if (path.empty() || path.find('\0') != std::string::npos) return std::nullopt;
        bytes.append(path).push_back('\0');
        // Checking after each path keeps the total, with the final NUL, at most
        // kMaxInstanceRequest.
        if (bytes.size() >= kMaxInstanceRequest) return std::nullopt;
    }
    bytes.push_back('\0');
    return bytes;
}

bool InstanceRequestIsWhole(const std::string& bytes) {
    const size_t lineEnd = bytes.find('\n');
    // With no line end yet, the bytes are whole only once the line limit is reached; the result is
    // malformed, but reading stops.
    if (lineEnd == std::string::npos) return bytes.size() >= kMaxInstanceRequestLine;
    // Any other start is complete at its line end.
    if (!StartsWith(bytes, kOpenVerb)) return true;
    const size_t body = lineEnd + 1;
    if (bytes.size() == body + 1 && bytes[body] == '\0') return true;
    // Paths are never empty, so the first "\0\0" is the last path's NUL plus the list's: "OPEN
    // t\na\0\0".
    return bytes.size() >= body + 2 && bytes[bytes.size() - 1] == '\0' && bytes[bytes.size() - 2] == '\0';
}

std::optional<InstanceRequest> ParseInstanceRequest(const std::string& bytes) {
    const size_t lineEnd = bytes.find('\n');
    if (lineEnd == std::string::npos || lineEnd >= kMaxInstanceRequestLine) return std::nullopt;
    const bool show = StartsWith(bytes, kShowVerb);
    if (!show && !StartsWith(bytes, kOpenVerb)) return std::nullopt;
    InstanceRequest request;
    request.title = bytes.substr(kShowVerb.size(), lineEnd - kShowVerb.size());
    // SHOW must end at its line.
    if (show) return bytes.size() == lineEnd + 1 ? std::optional(request) : std::nullopt;
    size_t at = lineEnd + 1;
    for (;;) {
        const size_t end = bytes.find('\0', at);
        if (end == std::string::npos) return std::nullopt;
        if (end == at) break;  // the empty entry ends the list
        request.paths.push_back(bytes.substr(at, end - at));
        at = end + 1;
    }
    // The break leaves at on the final NUL, which must be the last byte. "OPEN t\n\0" parses no
    // paths and is refused.
    if (at + 1 != bytes.size() || request.paths.empty()) return std::nullopt;
    return request;
}

}  // namespace orvalis::platform
