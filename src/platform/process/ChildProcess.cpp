#include "platform/process/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <thread>
#include <utility>
#include <vector>

#include "platform/process/CommandLine.h"

extern char** environ;

namespace orvalis::platform {
namespace {

int OpenPidFd(pid_t pid) {
#ifdef SYS_pidfd_open
    int fd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    if (fd >= 0) fcntl(fd, F_SETFD, FD_CLOEXEC);
    return fd;
#else
    (void)pid;
    return -1;
#endif
}

// Writes without the process-wide SIGPIPE that a write to a pipe without a reader raises:
// the signal is blocked on this thread for the write and a pending one is taken away.
bool WriteWithoutSigpipe(int fd, std::string_view bytes) {
    sigset_t pipeOnly, old;
    sigemptyset(&pipeOnly);
    sigaddset(&pipeOnly, SIGPIPE);
    sigset_t pending;
    sigemptyset(&pending);
    sigpending(&pending);
    const bool alreadyPending = sigismember(&pending, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &pipeOnly, &old);

    bool ok = true;
    bool broken = false;
    while (!bytes.empty()) {
        ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            broken = errno == EPIPE;
            ok = false;
            break;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    if (broken && !alreadyPending) {
        const timespec zero{};
        while (sigtimedwait(&pipeOnly, nullptr, &zero) < 0 && errno == EINTR) {
        }
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    return ok;
}

}  // namespace

Result<ChildProcess> ChildProcess::Start(std::string_view commandLine, int outputFile) {
    std::vector<std::string> args = SplitCommandLine(commandLine);
    if (args.empty() || args[0].empty()) return Result<ChildProcess>::Failure(ENOENT, "no program");

    int inputPipe[2];
    int outputPipe[2] = {-1, -1};
    if (pipe2(inputPipe, O_CLOEXEC) != 0) return Result<ChildProcess>::Failure(errno, "pipe");
    UniqueFd inRead(inputPipe[0]), inWrite(inputPipe[1]);
    if (outputFile < 0 && pipe2(outputPipe, O_CLOEXEC) != 0) return Result<ChildProcess>::Failure(errno, "pipe");
    UniqueFd outRead(outputPipe[0]), outWrite(outputPipe[1]);
    const int childOutput = outputFile >= 0 ? outputFile : outWrite.get();

    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    // The child tells why its exec failed through this pipe; a pipe closed by the exec says
    // it started.
    int errorPipe[2];
    if (pipe2(errorPipe, O_CLOEXEC) != 0) return Result<ChildProcess>::Failure(errno, "pipe");
    UniqueFd errorRead(errorPipe[0]), errorWrite(errorPipe[1]);

    // Everything the child does before its exec is async-signal-safe: this process has
    // other threads, whose locks the child's copy of memory may hold.
    sigset_t all, old;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &old);
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        // The tool ends with the program that started it, however that ends (a second
        // Ctrl-C, a closed terminal, SIGKILL): a tool left running would go on writing into
        // the output folder for nobody.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) _exit(127);
        // A group of its own: Ctrl-C on the terminal reaches us, not the tool, which is
        // stopped the way each use says.
        setpgid(0, 0);
        // dup2 clears close-on-exec on the copies, so the child keeps exactly these three.
        dup2(inRead.get(), STDIN_FILENO);
        dup2(childOutput, STDOUT_FILENO);
        dup2(childOutput, STDERR_FILENO);
        // Whatever this process ignores (SIGPIPE, Ctrl-C), the tool starts with the defaults.
        struct sigaction fresh {};
        fresh.sa_handler = SIG_DFL;
        for (int sig = 1; sig < NSIG; ++sig) sigaction(sig, &fresh, nullptr);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        execve(argv[0], argv.data(), environ);
        const int error = errno;
        ssize_t ignored = write(errorWrite.get(), &error, sizeof error);
        (void)ignored;
        _exit(127);
    }
    const int forkError = pid < 0 ? errno : 0;
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    errorWrite.Reset(-1);
    int rc = forkError;
    if (pid > 0) {
        int childError = 0;
        ssize_t n;
        while ((n = read(errorRead.get(), &childError, sizeof childError)) < 0 && errno == EINTR) {
        }
        if (n == static_cast<ssize_t>(sizeof childError)) {
            rc = childError;
            while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
            }
        }
    }
    if (rc != 0) return Result<ChildProcess>::Failure(rc, "cannot start " + args[0]);

    ChildProcess child;
    child.pid_ = pid;
    child.pidFd_.Reset(OpenPidFd(pid));
    // A child that never reads its input must not block us once the pipe is full.
    fcntl(inWrite.get(), F_SETFL, fcntl(inWrite.get(), F_GETFL) | O_NONBLOCK);
    child.input_ = std::move(inWrite);
    child.output_ = std::move(outRead);
    // inRead and outWrite, the child's ends, are closed here as they go out of scope.
    return child;
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)),
      pidFd_(std::move(other.pidFd_)),
      input_(std::move(other.input_)),
      output_(std::move(other.output_)),
      ended_(other.ended_),
      status_(other.status_) {}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
    if (this != &other) {
        HandOver();
        pid_ = std::exchange(other.pid_, -1);
        pidFd_ = std::move(other.pidFd_);
        input_ = std::move(other.input_);
        output_ = std::move(other.output_);
        ended_ = other.ended_;
        status_ = other.status_;
    }
    return *this;
}

ChildProcess::~ChildProcess() { HandOver(); }

void ChildProcess::HandOver() {
    ClosePipes();
    pidFd_.Reset();
    if (pid_ > 0 && !ended_) {
        pid_t pid = pid_;
        std::thread([pid] {
            int status = 0;
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    }
    pid_ = -1;
}

bool ChildProcess::WaitForExit(std::chrono::milliseconds timeout) {
    if (ended_) return true;
    if (pid_ <= 0) return true;
    auto reap = [this] {
        int status = 0;
        pid_t r;
        do {
            r = waitpid(pid_, &status, WNOHANG);
        } while (r < 0 && errno == EINTR);
        if (r == pid_ || (r < 0 && errno == ECHILD)) {
            ended_ = true;
            status_ = status;
        }
        return ended_;
    };
    if (reap()) return true;
    if (pidFd_) {
        pollfd p{pidFd_.get(), POLLIN, 0};
        int rc;
        do {
            rc = poll(&p, 1, static_cast<int>(timeout.count()));
        } while (rc < 0 && errno == EINTR);
    } else {
        std::this_thread::sleep_for(timeout);
    }
    return reap();
}

std::optional<size_t> ChildProcess::BytesWaiting() const {
    if (!output_) return std::nullopt;
    int waiting = 0;
    if (ioctl(output_.get(), FIONREAD, &waiting) != 0) return std::nullopt;
    if (waiting > 0) return static_cast<size_t>(waiting);
    pollfd p{output_.get(), POLLIN, 0};
    if (poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL))) {
        // Look again: bytes may have arrived between the two calls.
        if (ioctl(output_.get(), FIONREAD, &waiting) == 0 && waiting > 0) {
            return static_cast<size_t>(waiting);
        }
        return std::nullopt;
    }
    return 0;
}

ssize_t ChildProcess::ReadOutput(char* buffer, size_t size) {
    if (!output_) return -1;
    ssize_t n;
    do {
        n = read(output_.get(), buffer, size);
    } while (n < 0 && errno == EINTR);
    return n;
}

bool ChildProcess::WriteInput(std::string_view bytes) {
    if (!input_) return false;
    return WriteWithoutSigpipe(input_.get(), bytes);
}

void ChildProcess::Kill() {
    if (pid_ <= 0 || ended_) return;
    // The group id is still ours while its leader is not reaped.
    if (kill(-pid_, SIGKILL) != 0) kill(pid_, SIGKILL);
}

void ChildProcess::ClosePipes() {
    input_.Reset();
    output_.Reset();
}

}  // namespace orvalis::platform
