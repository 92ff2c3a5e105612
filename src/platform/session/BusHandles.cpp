/*
 * Opens a system or session sd-bus connection as an owning handle, or returns null.
 */
#include "platform/session/BusHandles.h"

namespace orvalis::platform {

BusPtr OpenBus(BusKind kind) {
    sd_bus* bus = nullptr;
    const int opened = kind == BusKind::System ? sd_bus_open_system(&bus) : sd_bus_open_user(&bus);
    if (opened < 0) return nullptr;
    return BusPtr(bus);
}

}  // namespace orvalis::platform
