#pragma once
// The time a job still needs, as the progress windows and the command line say it: "About
// 3 minutes left", in the chosen language.

#include <cstdint>
#include <optional>
#include <string>

#include "localization/LanguageCatalogue.h"

namespace orvalis::localization {

// Under a minute: "Less than a minute left"; under an hour: whole minutes, rounded; else
// hours and minutes. The texts are keys of the "Messages" section, where "%1" and "%2"
// stand for the numbers.
std::string TimeLeftText(int64_t seconds, const LanguageCatalogue& catalogue);
// The same with the process-wide catalogue; empty when there is no estimate.
std::string TimeLeftText(std::optional<int64_t> seconds);

}  // namespace orvalis::localization
