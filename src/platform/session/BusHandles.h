#pragma once
// Owning handles for sd-bus objects, and opening a bus connection, for the session clients.

#include <systemd/sd-bus.h>

#include <cstdint>
#include <memory>

namespace orvalis::platform {

struct BusUnref {
    void operator()(sd_bus* bus) const { sd_bus_flush_close_unref(bus); }
};
struct MessageUnref {
    void operator()(sd_bus_message* message) const { sd_bus_message_unref(message); }
};
struct SlotUnref {
    void operator()(sd_bus_slot* slot) const { sd_bus_slot_unref(slot); }
};
using BusPtr = std::unique_ptr<sd_bus, BusUnref>;
using MessagePtr = std::unique_ptr<sd_bus_message, MessageUnref>;
using SlotPtr = std::unique_ptr<sd_bus_slot, SlotUnref>;

// A job must not wait long for a service that does not answer.
inline constexpr uint64_t kBusCallTimeoutUsec = 2'000'000;

enum class BusKind { System, Session };

// A connection to the system bus (DBUS_SYSTEM_BUS_ADDRESS, else the standard one) or the
// person's session bus (DBUS_SESSION_BUS_ADDRESS); null when there is none.
BusPtr OpenBus(BusKind kind);

}  // namespace orvalis::platform
