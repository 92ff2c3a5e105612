#include "platform/SingleInstance.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

using orvalis::platform::SingleInstance;

namespace {
std::string UniqueName() { return "orvalis-test-instance-" + std::to_string(getpid()); }
}  // namespace

TEST(SingleInstance, ASecondInstanceFindsTheFirstAndAsksForItsWindow) {
    std::optional<SingleInstance> first(std::in_place, UniqueName());
    ASSERT_FALSE(first->AnotherIsRunning());

    SingleInstance second(UniqueName());
    EXPECT_TRUE(second.AnotherIsRunning());
    // The first has no window yet: the second learns so.
    EXPECT_FALSE(second.AskToShowWindow("Orvalis"));

    std::string asked;
    std::atomic<bool> hasWindow{true};
    first->SetShowRequestHandler([&](const std::string& title, const std::vector<std::string>& paths) {
        asked = title;
        EXPECT_TRUE(paths.empty());
        return hasWindow.load();
    });
    EXPECT_TRUE(second.AskToShowWindow("Orvalis"));
    EXPECT_EQ(asked, "Orvalis");
    hasWindow = false;
    EXPECT_FALSE(second.AskToShowWindow("Orvalis"));

    // When the first goes (also by a crash) the name is free for the next start.
    first.reset();
    SingleInstance third(UniqueName());
    EXPECT_FALSE(third.AnotherIsRunning());
    EXPECT_FALSE(SingleInstance(UniqueName() + "-other").AnotherIsRunning());
}

TEST(SingleInstance, TheFilesOfALaterStartReachTheFirstWholeAndInOrder) {
    SingleInstance first(UniqueName());
    std::vector<std::vector<std::string>> received;
    first.SetShowRequestHandler([&](const std::string& title, const std::vector<std::string>& paths) {
        EXPECT_EQ(title, "Orvalis");
        received.push_back(paths);
        return true;
    });
    SingleInstance second(UniqueName());
    // Any byte but NUL may be in a Linux file name: spaces, line ends, "SHOW ", UTF-8.
    const std::vector<std::string> odd = {"/media/DVD Holiday/VIDEO_TS", "/tmp/two\nlines.mkv", "/tmp/SHOW Orvalis\n",
                                          "/srv/\xC3\xA9t\xC3\xA9.iso"};
    EXPECT_TRUE(second.AskToShowWindow("Orvalis", odd));
    // What a file manager hands over for a large selection.
    std::vector<std::string> many;
    for (int i = 0; i < 5000; ++i) many.push_back("/home/someone/Pictures/2019/holiday/IMG_" + std::to_string(i) + ".jpg");
    EXPECT_TRUE(second.AskToShowWindow("Orvalis", many));
    EXPECT_TRUE(second.AskToShowWindow("Orvalis"));
    ASSERT_EQ(received.size(), 3u);
    EXPECT_EQ(received[0], odd);
    EXPECT_EQ(received[1], many);
    EXPECT_TRUE(received[2].empty());
    // What cannot travel whole is not sent at all.
    EXPECT_FALSE(second.AskToShowWindow("Orvalis", {"/tmp/a", ""}));
    EXPECT_FALSE(second.AskToShowWindow("Orvalis", {std::string("/tmp/a\0b", 8)}));
    EXPECT_EQ(received.size(), 3u);
}

TEST(SingleInstance, AMalformedRequestGetsNoAnswerAndTheListenerGoesOn) {
    SingleInstance first(UniqueName());
    int asked = 0;
    first.SetShowRequestHandler([&](const std::string&, const std::vector<std::string>&) {
        ++asked;
        return true;
    });
    const std::string name = SingleInstance::ScopedName(UniqueName());
    auto send = [&](const std::string& request) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path + 1, name.data(), name.size());
        socklen_t length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
        int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        EXPECT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), length), 0);
        EXPECT_EQ(write(fd, request.data(), request.size()), static_cast<ssize_t>(request.size()));
        shutdown(fd, SHUT_WR);
        char answer[16] = {};
        ssize_t n = read(fd, answer, sizeof answer);
        close(fd);
        return n > 0 ? std::string(answer, static_cast<size_t>(n)) : std::string();
    };
    // Paths without their closing NUL, text after a plain request, an unknown verb.
    EXPECT_EQ(send(std::string("OPEN Orvalis\n/tmp/a\0", 20)), "");
    EXPECT_EQ(send("SHOW Orvalis\nmore"), "");
    EXPECT_EQ(send("OPEN Orvalis\n"), "");
    EXPECT_EQ(send("RAISE Orvalis\n"), "");
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(send(std::string("OPEN Orvalis\n/tmp/a\0\0", 21)), "SHOWN\n");
    EXPECT_EQ(asked, 1);
}

TEST(SingleInstance, EachDisplayOfAPersonHasItsOwnInstance) {
    const char* saved = std::getenv("DISPLAY");
    std::string before = saved ? saved : "";
    setenv("DISPLAY", ":71", 1);
    SingleInstance onFirstDisplay(UniqueName());
    setenv("DISPLAY", ":72", 1);
    SingleInstance onSecondDisplay(UniqueName());
    SingleInstance againOnSecond(UniqueName());
    if (saved) setenv("DISPLAY", before.c_str(), 1);
    else unsetenv("DISPLAY");
    EXPECT_FALSE(onFirstDisplay.AnotherIsRunning());
    EXPECT_FALSE(onSecondDisplay.AnotherIsRunning());
    EXPECT_TRUE(againOnSecond.AnotherIsRunning());
}

// Another user of the machine: a child process that gives up root for "nobody".
TEST(SingleInstance, AnotherUsersProgramIsNeitherFoundNorAsked) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to start a process as another user";
    const std::string myScopedName = SingleInstance::ScopedName(UniqueName());

    int toChild[2], fromChild[2];
    ASSERT_EQ(pipe(toChild), 0);
    ASSERT_EQ(pipe(fromChild), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(toChild[1]);
        close(fromChild[0]);
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(10);
        char go = 0;
        if (read(toChild[0], &go, 1) != 1) _exit(9);  // this user's instance runs
        // Its own start is the first of its user; asking the name's holder gets no window.
        SingleInstance theirs(UniqueName());
        int result = theirs.AnotherIsRunning() ? 11 : 0;
        // Knocking on this user's socket by its name gets no answer.
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path + 1, myScopedName.data(), std::min(myScopedName.size(), sizeof address.sun_path - 2));
        socklen_t length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 +
                                                  std::min(myScopedName.size(), sizeof address.sun_path - 2));
        int knock = socket(AF_UNIX, SOCK_STREAM, 0);
        if (connect(knock, reinterpret_cast<sockaddr*>(&address), length) != 0) _exit(17);
        // The instance may hang up on a stranger before the request is even sent; that is a
        // refusal too, so the write must not end this process by SIGPIPE.
        const char request[] = "SHOW Orvalis\n";
        if (send(knock, request, sizeof request - 1, MSG_NOSIGNAL) == static_cast<ssize_t>(sizeof request - 1)) {
            char answer[16] = {};
            if (read(knock, answer, sizeof answer) > 0) result = 19;
        }
        close(knock);
        // Then it squats on this user's name (abstract names have no owner) and waits.
        int squat = socket(AF_UNIX, SOCK_STREAM, 0);
        char byte = static_cast<char>(result);
        if (write(fromChild[1], &byte, 1) != 1) _exit(12);
        if (read(toChild[0], &byte, 1) != 1) _exit(13);  // the parent has let its name go
        if (bind(squat, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(squat, 4) != 0) _exit(14);
        byte = 0;
        if (write(fromChild[1], &byte, 1) != 1) _exit(15);
        if (read(toChild[0], &byte, 1) < 0) _exit(16);  // until the parent is done
        _exit(0);
    }
    // Made after the fork, so that the child holds no copy of its socket.
    close(toChild[0]);
    close(fromChild[1]);
    std::optional<SingleInstance> mine(std::in_place, UniqueName());
    ASSERT_FALSE(mine->AnotherIsRunning());
    std::atomic<int> asked{0};
    mine->SetShowRequestHandler([&](const std::string&, const std::vector<std::string>&) {
        ++asked;
        return true;
    });
    char byte = 1;
    ASSERT_EQ(write(toChild[1], &byte, 1), 1);
    ASSERT_EQ(read(fromChild[0], &byte, 1), 1);
    EXPECT_EQ(byte, 0) << "the other user's start found or was answered by this user's instance";
    EXPECT_EQ(asked.load(), 0);

    // With the name squatted by the other user, this user's next start runs as the first
    // and never talks to the squatter.
    mine.reset();
    ASSERT_EQ(write(toChild[1], &byte, 1), 1);
    ASSERT_EQ(read(fromChild[0], &byte, 1), 1);
    SingleInstance next(UniqueName());
    EXPECT_FALSE(next.AnotherIsRunning());
    EXPECT_FALSE(next.AskToShowWindow("Orvalis"));
    close(toChild[1]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    close(fromChild[0]);
}
