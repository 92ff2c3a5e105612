#pragma once
// Desktop notifications (org.freedesktop.Notifications on the person's session bus): a
// short notice with a click that brings the program back.
//
// The notifier keeps its bus connection and a listening thread from the first notice on, so
// that a click on a notice shown long ago is still heard; the click handler runs on that
// thread. Where there is no session bus or no notification service, a notice is not shown
// and nothing else happens.

#include <functional>
#include <memory>
#include <string>

namespace orvalis::platform {

class DesktopNotifier {
public:
    using ClickHandler = std::function<void()>;

    // onClick runs, on the notifier's own thread, when the person clicks one of its notices.
    explicit DesktopNotifier(ClickHandler onClick);
    // Stops listening; notices already shown stay, but a click on them is no longer heard.
    ~DesktopNotifier();
    DesktopNotifier(const DesktopNotifier&) = delete;
    DesktopNotifier& operator=(const DesktopNotifier&) = delete;

    // Shows a notice from "Orvalis"; false when no notification service took it.
    bool Notify(const std::string& summary, const std::string& body);

private:
    class Listener;
    ClickHandler onClick_;
    std::unique_ptr<Listener> listener_;
};

}  // namespace orvalis::platform
