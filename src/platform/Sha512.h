#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace orvalis::platform {

// The SHA-512 (FIPS 180-4) of a whole buffer. The window checks its report templates with it at
// every start; a plain implementation here keeps that check from pulling the crypto library's
// provider machinery (a few megabytes of memory) into a window that may never run a job.
std::array<uint8_t, 64> Sha512(std::string_view bytes);

}  // namespace orvalis::platform
