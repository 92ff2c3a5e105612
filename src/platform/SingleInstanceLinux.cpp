#include "platform/SingleInstance.h"

#include "platform/InstanceRequest.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace orvalis::platform {
namespace {

constexpr int kAnswerTimeoutMs = 2000;
constexpr const char* kShown = "SHOWN\n";
constexpr const char* kNoWindow = "NOWINDOW\n";

// An abstract address: a leading NUL, then the name; nothing on the file system.
socklen_t AbstractAddress(const std::string& name, sockaddr_un& address) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    size_t length = std::min(name.size(), sizeof address.sun_path - 1);
    std::memcpy(address.sun_path + 1, name.data(), length);
    return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + length);
}

bool SendAll(int fd, const std::string& text) {
    size_t sent = 0;
    while (sent < text.size()) {
        ssize_t n = send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

// Reads until `whole` says the text is complete, the peer stops or the limit is reached,
// waiting at most the timeout for each piece.
template <typename Whole>
std::string ReadUntil(int fd, int timeoutMs, size_t limit, Whole whole) {
    std::string text;
    char buffer[4096];
    while (text.size() < limit && !whole(text)) {
        pollfd p{fd, POLLIN, 0};
        int ready = poll(&p, 1, timeoutMs);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;
        ssize_t n = recv(fd, buffer, std::min(sizeof buffer, limit - text.size()), 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.append(buffer, static_cast<size_t>(n));
    }
    return text;
}

std::string ReadLine(int fd, int timeoutMs) {
    return ReadUntil(fd, timeoutMs, kMaxInstanceRequestLine, [](const std::string& text) { return text.find('\n') != std::string::npos; });
}

// Abstract sockets carry no owner or permissions: whoever is at the other end is known
// only by the credentials the kernel gives for the connection.
bool PeerIsThisUser(int fd) {
    ucred peer{};
    socklen_t size = sizeof peer;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0) return false;
    return peer.uid == geteuid();
}

UniqueFd Connect(const std::string& name) {
    UniqueFd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd) return fd;
    sockaddr_un address;
    socklen_t length = AbstractAddress(name, address);
    if (connect(fd.get(), reinterpret_cast<sockaddr*>(&address), length) != 0) return UniqueFd();
    return fd;
}

std::string EnvironmentText(const char* variable) {
    const char* value = std::getenv(variable);
    return value ? value : "";
}

}  // namespace

std::string SingleInstance::ScopedName(const std::string& name) {
    return name + "/" + std::to_string(geteuid()) + "/" + EnvironmentText("XDG_SESSION_ID") + "/" +
           EnvironmentText("WAYLAND_DISPLAY") + "/" + EnvironmentText("DISPLAY");
}

SingleInstance::SingleInstance(const std::string& name) : name_(ScopedName(name)) {
    UniqueFd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd) return;
    sockaddr_un address;
    socklen_t length = AbstractAddress(name_, address);
    if (bind(fd.get(), reinterpret_cast<sockaddr*>(&address), length) != 0) {
        if (errno != EADDRINUSE) return;
        // Held by another user's process (it cannot be ours: the user id is in the name),
        // the name is as good as free: this start runs on its own and never asks it.
        UniqueFd holder = Connect(name_);
        anotherRunning_ = !holder || PeerIsThisUser(holder.get());
        return;
    }
    if (listen(fd.get(), 8) != 0) return;
    listener_ = std::move(fd);
    thread_ = std::thread([this] { Listen(); });
}

SingleInstance::~SingleInstance() {
    if (listener_) shutdown(listener_.get(), SHUT_RDWR);  // wakes the accept
    if (thread_.joinable()) thread_.join();
}

void SingleInstance::SetShowRequestHandler(ShowRequestHandler handler) {
    std::lock_guard lock(handlerLock_);
    handler_ = std::move(handler);
}

void SingleInstance::Listen() {
    for (;;) {
        UniqueFd client(accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC));
        if (!client) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            return;  // shut down
        }
        if (!PeerIsThisUser(client.get())) continue;
        std::optional<InstanceRequest> request = ParseInstanceRequest(
            ReadUntil(client.get(), kAnswerTimeoutMs, kMaxInstanceRequest, InstanceRequestIsWhole));
        if (!request) continue;
        bool shown = false;
        {
            std::lock_guard lock(handlerLock_);
            if (handler_) shown = handler_(request->title, request->paths);
        }
        SendAll(client.get(), shown ? kShown : kNoWindow);
    }
}

bool SingleInstance::AskToShowWindow(const std::string& title, const std::vector<std::string>& paths) {
    std::optional<std::string> request = EncodeInstanceRequest({title, paths});
    if (!request) return false;
    UniqueFd fd = Connect(name_);
    if (!fd || !PeerIsThisUser(fd.get())) return false;
    if (!SendAll(fd.get(), *request)) return false;
    return ReadLine(fd.get(), kAnswerTimeoutMs) == kShown;
}

}  // namespace orvalis::platform
