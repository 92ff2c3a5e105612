#pragma once

#include <string>

#include "platform/LocalTime.h"

namespace orvalis::disc {

// The label a new data disc gets unless the person types another: the local time as
// fourteen digits, year to second ("20240305140709").
std::string DefaultVolumeLabel(const platform::LocalTime& time = platform::Now());

}  // namespace orvalis::disc
