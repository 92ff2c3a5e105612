#pragma once
// The texts the progress windows show beside their percentage.

#include <cstdint>
#include <optional>
#include <string>

namespace orvalis::shell {

// The text followed by the time left, once there is an estimate ("Progress: 42% · About 3
// minutes left"), in the chosen language.
std::string WithTimeLeft(std::string text, std::optional<int64_t> secondsLeft);

}  // namespace orvalis::shell
