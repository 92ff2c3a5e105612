#include "platform/session/DesktopNotifier.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <set>
#include <thread>

#include "platform/UniqueFd.h"
#include "platform/session/BusHandles.h"

namespace orvalis::platform {

namespace {

constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
constexpr const char* kInterface = "org.freedesktop.Notifications";
constexpr const char* kAppName = "Orvalis";
constexpr const char* kAppIcon = "orvalis";
// The action a notification server runs when the notice itself is clicked.
constexpr const char* kDefaultAction = "default";
constexpr int32_t kServerDefaultExpiry = -1;

}  // namespace

// The bus connection and the thread that hears the clicks. sd-bus connections are not
// shared between threads, so every use of the bus happens under mutex_; the thread waits on
// the bus's descriptor with the lock let go, and an eventfd wakes it for a send or the end.
class DesktopNotifier::Listener {
public:
    Listener(BusPtr bus, ClickHandler& onClick) : bus_(std::move(bus)), onClick_(onClick) {}

    ~Listener() {
        stop_ = true;
        Wake();
        if (thread_.joinable()) thread_.join();
    }

    bool Start() {
        wake_.Reset(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
        if (!wake_) return false;
        sd_bus_slot* slot = nullptr;
        if (sd_bus_match_signal(bus_.get(), &slot, nullptr, kPath, kInterface, "ActionInvoked", &OnAction, this) < 0)
            return false;
        slot_.reset(slot);
        thread_ = std::thread([this] { Run(); });
        return true;
    }

    bool Notify(const std::string& summary, const std::string& body) {
        std::lock_guard hold(mutex_);
        sd_bus_message* raw = nullptr;
        if (sd_bus_message_new_method_call(bus_.get(), &raw, kService, kPath, kInterface, "Notify") < 0) return false;
        MessagePtr call(raw);
        // app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout.
        if (sd_bus_message_append(call.get(), "susss", kAppName, 0u, kAppIcon, summary.c_str(), body.c_str()) < 0 ||
            sd_bus_message_append(call.get(), "as", 2, kDefaultAction, kAppName) < 0 ||
            sd_bus_message_append(call.get(), "a{sv}", 1, "desktop-entry", "s", "orvalis") < 0 ||
            sd_bus_message_append(call.get(), "i", kServerDefaultExpiry) < 0)
            return false;
        sd_bus_error error = SD_BUS_ERROR_NULL;
        sd_bus_message* reply = nullptr;
        const int called = sd_bus_call(bus_.get(), call.get(), kBusCallTimeoutUsec, &error, &reply);
        sd_bus_error_free(&error);
        Wake();  // the call may have queued a click for the thread to hand on
        if (called < 0) return false;
        MessagePtr replyHolder(reply);
        uint32_t id = 0;
        if (sd_bus_message_read(reply, "u", &id) < 0) return false;
        shown_.insert(id);
        return true;
    }

private:
    static int OnAction(sd_bus_message* message, void* self, sd_bus_error*) {
        auto* listener = static_cast<Listener*>(self);
        uint32_t id = 0;
        const char* action = nullptr;
        if (sd_bus_message_read(message, "us", &id, &action) < 0 || !action) return 0;
        // Runs under mutex_, inside the processing of the bus.
        if (std::string_view(action) == kDefaultAction && listener->shown_.count(id) && listener->onClick_)
            listener->onClick_();
        return 0;
    }

    void Wake() {
        const uint64_t one = 1;
        if (wake_) (void)!write(wake_.get(), &one, sizeof one);
    }

    void Run() {
        while (!stop_) {
            pollfd fds[2] = {{-1, 0, 0}, {wake_.get(), POLLIN, 0}};
            int timeoutMs = -1;
            {
                std::lock_guard hold(mutex_);
                // Everything that already arrived is handled before waiting.
                int processed;
                while ((processed = sd_bus_process(bus_.get(), nullptr)) > 0) {
                }
                if (processed < 0) return;  // the bus went away: no more clicks to hear
                fds[0].fd = sd_bus_get_fd(bus_.get());
                const int events = sd_bus_get_events(bus_.get());
                if (fds[0].fd < 0 || events < 0) return;
                fds[0].events = static_cast<short>(events);
                uint64_t until = 0;
                if (sd_bus_get_timeout(bus_.get(), &until) > 0 && until != UINT64_MAX) timeoutMs = 100;
            }
            if (poll(fds, 2, timeoutMs) < 0 && errno != EINTR) return;
            if (fds[1].revents & POLLIN) {
                uint64_t count;
                (void)!read(wake_.get(), &count, sizeof count);
            }
        }
    }

    BusPtr bus_;
    ClickHandler& onClick_;
    SlotPtr slot_;
    UniqueFd wake_;
    std::mutex mutex_;
    std::set<uint32_t> shown_;  // under mutex_
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

DesktopNotifier::DesktopNotifier(ClickHandler onClick) : onClick_(std::move(onClick)) {}

DesktopNotifier::~DesktopNotifier() = default;

bool DesktopNotifier::Notify(const std::string& summary, const std::string& body) {
    if (!listener_) {
        BusPtr bus = OpenBus(BusKind::Session);
        if (!bus) return false;
        auto listener = std::make_unique<Listener>(std::move(bus), onClick_);
        if (!listener->Start()) return false;
        listener_ = std::move(listener);
    }
    return listener_->Notify(summary, body);
}

}  // namespace orvalis::platform
