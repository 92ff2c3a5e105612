/*
 * Takes a logind inhibitor lock for the whole life of the object. On any failure of the bus, the
 * call or the reply, the constructor returns early and lock_ stays empty, so Held() is false and
 * the job runs unguarded.
 */
#include "platform/session/SleepInhibitor.h"

#include <fcntl.h>
#include <systemd/sd-bus.h>

#include "platform/session/BusHandles.h"

namespace orvalis::platform {

namespace {

constexpr const char* kLogindService = "org.freedesktop.login1";
constexpr const char* kLogindPath = "/org/freedesktop/login1";
constexpr const char* kLogindManager = "org.freedesktop.login1.Manager";

}  // namespace

SleepInhibitor::SleepInhibitor(const std::string& why) {
    BusPtr bus = OpenBus(BusKind::System);
    if (!bus) return;
    MessagePtr call;
    {
        sd_bus_message* raw = nullptr;
        if (sd_bus_message_new_method_call(bus.get(), &raw, kLogindService, kLogindPath, kLogindManager,
                                           "Inhibit") < 0)
            return;
        call.reset(raw);
    }
    // The arguments follow Inhibit's order: what, who, why, mode.
    if (sd_bus_message_append(call.get(), "ssss", kInhibitWhat, kInhibitWho, why.c_str(), kInhibitMode) < 0) return;
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    const int called = sd_bus_call(bus.get(), call.get(), kBusCallTimeoutUsec, &error, &reply);
    sd_bus_error_free(&error);
    if (called < 0) return;
    MessagePtr replyHolder(reply);
    int fd = -1;
    // The reply's one value is a unix descriptor ("h").
    if (sd_bus_message_read(reply, "h", &fd) < 0 || fd < 0) return;
    // The descriptor belongs to the reply; the lock is a copy of it that outlives the bus.
    lock_.Reset(fcntl(fd, F_DUPFD_CLOEXEC, 3));
}

}  // namespace orvalis::platform
