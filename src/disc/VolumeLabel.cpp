#include "disc/VolumeLabel.h"

#include <cstdio>

namespace orvalis::disc {

// Formats the time fields zero-padded into a fixed buffer: the year four digits wide, each other
// field two.
std::string DefaultVolumeLabel(const platform::LocalTime& t) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    return text;
}

}  // namespace orvalis::disc
