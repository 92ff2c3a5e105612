#include "platform/session/FakeSessionServices.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cstdlib>

namespace orvalis::testing {

namespace {

const sd_bus_vtable* LogindTable();
const sd_bus_vtable* NotificationsTable();

}  // namespace

FakeSessionServices::FakeSessionServices(int services) {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    // Without a session bus nothing is opened, so bus_ stays null and ok() reports false.
    if (!address) return;
    setenv("DBUS_SYSTEM_BUS_ADDRESS", address, 1);
    if (sd_bus_open_user(&bus_) < 0) {
        bus_ = nullptr;
        return;
    }
    // The && chain skips every later registration and name request once one has failed.
    bool claimed = true;
    // services is a bit mask: kNotifications (2) alone skips this block, so org.freedesktop.login1
    // gets no owner.
    if (services & kLogind) {
        claimed = claimed && sd_bus_add_object_vtable(bus_, nullptr, "/org/freedesktop/login1",
                                                      "org.freedesktop.login1.Manager", LogindTable(), this) >= 0;
        claimed = claimed && sd_bus_request_name(bus_, "org.freedesktop.login1", 0) >= 0;
    }
    if (services & kNotifications) {
        claimed = claimed && sd_bus_add_object_vtable(bus_, nullptr, "/org/freedesktop/Notifications",
                                                      "org.freedesktop.Notifications", NotificationsTable(), this) >= 0;
        claimed = claimed && sd_bus_request_name(bus_, "org.freedesktop.Notifications", 0) >= 0;
    }
    // A partial setup is dropped with the whole connection, so a failed object never runs a
    // thread.
    if (!claimed) {
        sd_bus_flush_close_unref(bus_);
        bus_ = nullptr;
        return;
    }
    thread_ = std::thread([this] { Run(); });
}

FakeSessionServices::~FakeSessionServices() {
    stop_ = true;
    // Joined before the bus is closed, so Run never touches a freed connection; its 20 ms wait
    // bounds how long this join takes.
    if (thread_.joinable()) thread_.join();
    if (bus_) sd_bus_flush_close_unref(bus_);
}

void FakeSessionServices::Run() {
    while (!stop_) {
        {
            std::lock_guard hold(mutex_);
            // Clicks are queued by Click and sent only here, so that bus_ is used from this one
            // thread.
            for (const auto& [id, action] : clicks_) {
                sd_bus_emit_signal(bus_, "/org/freedesktop/Notifications", "org.freedesktop.Notifications",
                                   "ActionInvoked", "us", id, action.c_str());
            }
            clicks_.clear();
            // sd_bus_process returns a positive value while it handled something; looping drains
            // every pending message, and the handlers run with mutex_ already held.
            while (sd_bus_process(bus_, nullptr) > 0) {
            }
        }
        // Waits outside the lock so accessors are not blocked; the 20'000 µs timeout lets new
        // clicks and stop_ be noticed within about 20 ms.
        sd_bus_wait(bus_, 20'000);
    }
}

int FakeSessionServices::OnInhibit(sd_bus_message* message, void* self, sd_bus_error*) {
    auto* services = static_cast<FakeSessionServices*>(self);
    const char *what = nullptr, *who = nullptr, *why = nullptr, *mode = nullptr;
    int read = sd_bus_message_read(message, "ssss", &what, &who, &why, &mode);
    if (read < 0) return read;
    int ends[2];
    // O_CLOEXEC keeps forked children from inheriting a copy of the write end, which would keep
    // LockOpen true after the holder let go.
    if (pipe2(ends, O_CLOEXEC) != 0) return -errno;
    platform::UniqueFd watch(ends[0]);
    platform::UniqueFd lock(ends[1]);
    // The reply carries its own copy of the write end; the stand-in keeps only the read end,
    // which reports a hang-up once every copy of the write end is closed.
    const int replied = sd_bus_reply_method_return(message, "h", lock.get());
    // Closing this copy right after the reply leaves the caller's copy as the only write end; if
    // it were kept, the read end could never see a hang-up.
    lock.Reset();
    if (replied < 0) return replied;
    // Copies the strings out of the message into std::string; no lock is taken because Run holds
    // mutex_ during dispatch.
    services->inhibits_.push_back({what, who, why, mode, std::move(watch)});
    return 1;
}

int FakeSessionServices::OnNotify(sd_bus_message* message, void* self, sd_bus_error*) {
    auto* services = static_cast<FakeSessionServices*>(self);
    NoticeCall call;
    const char *app = nullptr, *icon = nullptr, *summary = nullptr, *body = nullptr;
    uint32_t replaces = 0;
    // Reads the first five fields of the Notify signature; the hints and timeout after the actions
    // are left unread, and replaces is ignored.
    int read = sd_bus_message_read(message, "susss", &app, &replaces, &icon, &summary, &body);
    if (read < 0) return read;
    call.appName = app;
    call.summary = summary;
    call.body = body;
    char** actions = nullptr;
    read = sd_bus_message_read_strv(message, &actions);
    if (read < 0) return read;
    // Copies each action string, then frees it along with the array.
    for (char** a = actions; a && *a; ++a) {
        call.actions.push_back(*a);
        free(*a);
    }
    free(actions);
    // Ids count from 1 in arrival order: the first notice gets 1, the third gets 3.
    call.id = static_cast<uint32_t>(services->notices_.size() + 1);
    services->notices_.push_back(call);
    return sd_bus_reply_method_return(message, "u", call.id);
}

size_t FakeSessionServices::InhibitCount() const {
    std::lock_guard hold(mutex_);
    return inhibits_.size();
}

std::string FakeSessionServices::InhibitField(size_t index, const std::string& field) const {
    std::lock_guard hold(mutex_);
    // An index past the end, or an unknown field name below, gives an empty string.
    if (index >= inhibits_.size()) return {};
    const InhibitCall& call = inhibits_[index];
    if (field == "what") return call.what;
    if (field == "who") return call.who;
    if (field == "why") return call.why;
    if (field == "mode") return call.mode;
    return {};
}

bool FakeSessionServices::LockOpen(size_t index) const {
    std::lock_guard hold(mutex_);
    if (index >= inhibits_.size()) return false;
    pollfd fd{inhibits_[index].watch.get(), POLLIN, 0};
    // A zero timeout makes this a check that never blocks: poll returns 0 while nothing is
    // readable and no write end has hung up, and returns 1 once every copy of the write end is
    // closed.
    return poll(&fd, 1, 0) == 0;
}

std::vector<NoticeCall> FakeSessionServices::Notices() const {
    std::lock_guard hold(mutex_);
    // Returns a copy, so the caller can read it without holding the lock.
    return notices_;
}

void FakeSessionServices::Click(uint32_t id, const std::string& action) {
    std::lock_guard hold(mutex_);
    // Only queues the click; the signal goes out on the bus thread's next pass.
    clicks_.emplace_back(id, action);
}

namespace {

const sd_bus_vtable* LogindTable() {
    // Static storage keeps the table alive for as long as the connection uses it.
    static const sd_bus_vtable table[] = {
        SD_BUS_VTABLE_START(0),
        SD_BUS_METHOD("Inhibit", "ssss", "h", &FakeSessionServices::OnInhibit, SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_VTABLE_END,
    };
    return table;
}

const sd_bus_vtable* NotificationsTable() {
    // ActionInvoked is declared here so that Run can emit it on this interface.
    static const sd_bus_vtable table[] = {
        SD_BUS_VTABLE_START(0),
        SD_BUS_METHOD("Notify", "susssasa{sv}i", "u", &FakeSessionServices::OnNotify, SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_SIGNAL("ActionInvoked", "us", 0),
        SD_BUS_VTABLE_END,
    };
    return table;
}

}  // namespace

}  // namespace orvalis::testing
