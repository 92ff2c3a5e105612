#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/UniqueFd.h"

namespace orvalis::platform {

// One running instance per name, per user and per desktop session: the first instance holds
// an abstract Unix socket named after the name, the user id and the session (it goes away
// with the process, also after a crash), and later instances ask it, over that socket, to
// bring its window back and to open the files they were started with. Both ends check who
// is on the other side by the socket's peer credentials, so a start never asks, nor answers,
// another user's program.
class SingleInstance {
public:
    // Claims the name for this user and session. When the socket cannot be made at all, or
    // another user holds it, the caller carries on as the first instance.
    explicit SingleInstance(const std::string& name);

    // The socket name that `name` stands for here: the name, the effective user id, and the
    // session (the login session id and the display the program would show on).
    static std::string ScopedName(const std::string& name);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // True when another instance holds the name.
    bool AnotherIsRunning() const { return anotherRunning_; }

    // First instance: called on a listener thread when a later instance asks to show the
    // window with that title and to open the paths it hands over (none for a plain start).
    // Returns true when such a window exists, was shown and took the paths. Until a handler
    // is set, the answer is that there is no window.
    using ShowRequestHandler = std::function<bool(const std::string& title, const std::vector<std::string>& paths)>;
    void SetShowRequestHandler(ShowRequestHandler handler);

    // Later instance: asks the first one to show its window and to open the paths (full
    // paths: the first instance runs in another working folder). True when it had a window
    // and showed it; false when it has none yet or did not answer within two seconds.
    bool AskToShowWindow(const std::string& title, const std::vector<std::string>& paths = {});

private:
    void Listen();

    std::string name_;
    bool anotherRunning_ = false;
    UniqueFd listener_;
    std::thread thread_;
    ShowRequestHandler handler_;
    std::mutex handlerLock_;
};

}  // namespace orvalis::platform
