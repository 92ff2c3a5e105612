#pragma once
// Stand-ins for the desktop's D-Bus services, for tests on a private bus (dbus-run-session):
// logind's Inhibit, which hands out a lock descriptor and watches whether its holder still
// keeps it open, and a notification server that records each notice and can say that one
// was clicked. They answer on their own connection and thread.

#include <systemd/sd-bus.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/UniqueFd.h"

namespace orvalis::testing {

struct InhibitCall {
    std::string what, who, why, mode;
    platform::UniqueFd watch;  // the read end of the lock's pipe
};

struct NoticeCall {
    uint32_t id = 0;
    std::string appName, summary, body;
    std::vector<std::string> actions;
};

class FakeSessionServices {
public:
    enum Service { kLogind = 1, kNotifications = 2 };
    // Claims the services' names on the session bus and points DBUS_SYSTEM_BUS_ADDRESS at
    // that bus too, so that the program's system-bus client finds the stand-in logind.
    explicit FakeSessionServices(int services = kLogind | kNotifications);
    ~FakeSessionServices();

    bool ok() const { return bus_ != nullptr; }

    size_t InhibitCount() const;
    // The request as it arrived; the watch stays with the stand-in.
    std::string InhibitField(size_t index, const std::string& field) const;
    // Whether the holder of the lock handed out by call `index` still has it open.
    bool LockOpen(size_t index) const;

    std::vector<NoticeCall> Notices() const;
    // Sends ActionInvoked(id, action), as a notification server does on a click.
    void Click(uint32_t id, const std::string& action = "default");

    // The method handlers, run on the stand-ins' thread.
    static int OnInhibit(sd_bus_message* message, void* self, sd_bus_error* error);
    static int OnNotify(sd_bus_message* message, void* self, sd_bus_error* error);

private:
    void Run();

    sd_bus* bus_ = nullptr;
    mutable std::mutex mutex_;
    std::vector<InhibitCall> inhibits_;
    std::vector<NoticeCall> notices_;
    std::vector<std::pair<uint32_t, std::string>> clicks_;  // to send, from the bus thread
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace orvalis::testing
