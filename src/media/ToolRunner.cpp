#include "media/ToolRunner.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <thread>

#include "platform/UniqueFd.h"
#include "platform/process/ChildProcess.h"

namespace orvalis::media {
namespace {

using Clock = std::chrono::steady_clock;

bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Copies or drops the output the moment it arrives, until the pipe ends. A tool that has
// ended while its pipe is still held open (by a helper it left running) gets the same time to
// drain as a polled run gives it.
void CopyAsItComes(platform::ChildProcess& child, OutputMode mode, int sink, ArchiveToolState& state) {
    // A deep pipe lets the tool write on while this thread is busy writing the copy.
    child.GrowOutputPipe(ToolRunner::kAsItComesPipeBytes);
    state.EnsureCapacity(static_cast<uint32_t>(ToolRunner::kAsItComesPipeBytes));
    const auto drainTime = ToolRunner::kPollInterval * ToolRunner::kDrainPasses;
    bool ended = false;
    bool splice = mode == OutputMode::kFileSink;
    for (;;) {
        if (!child.WaitForOutput(ended ? drainTime : ToolRunner::kExitCheckInterval)) {
            if (ended) break;
            ended = child.WaitForExit(std::chrono::milliseconds(0));
            continue;
        }
        ssize_t n = -1;
        if (splice) {
            // Straight from the pipe into the file, where the file allows it.
            n = child.MoveOutputTo(sink, ToolRunner::kAsItComesPipeBytes);
            if (n < 0 && errno == EINVAL) splice = false;
        }
        if (!splice) {
            n = child.ReadOutput(state.Buffer.get(), state.Capacity);
            if (n > 0 && mode == OutputMode::kFileSink &&
                !WriteAll(sink, state.Buffer.get(), static_cast<size_t>(n))) {
                break;
            }
        }
        if (n <= 0) break;  // the end of the output, or a read or write that failed
        // A tool writes in small pieces; waking for each would cost more than the copy. The
        // pipe holds far more than arrives meanwhile, so the tool does not wait.
        if (static_cast<size_t>(n) < ToolRunner::kAsItComesPipeBytes / 4) {
            std::this_thread::sleep_for(ToolRunner::kAsItComesGather);
        }
    }
}

// Waits for the tool to end when its exit code was asked for, and stores it.
void StoreExitCode(platform::ChildProcess& child, int* exitCode) {
    if (!exitCode) return;
    while (!child.WaitForExit(ToolRunner::kExitCheckInterval)) {
    }
    const int status = child.RawStatus();
    *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

}  // namespace

bool ToolRunner::Run(const ToolRunSpec& spec, ChunkConsumer* consumer) {
    auto started = platform::ChildProcess::Start(spec.commandLine);
    if (!started) return false;
    platform::ChildProcess child = std::move(started).value();

    platform::UniqueFd sink;
    if (spec.mode == OutputMode::kFileSink) {
        sink.Reset(spec.openFileSink ? spec.openFileSink() : -1);
        if (!sink) {
            // The tool ran; its output has nowhere to go, so its work does not count.
            if (spec.exitCode) *spec.exitCode = -1;
            return true;
        }
    }
    ArchiveToolState fallbackState(kMaxRead);
    ArchiveToolState* state = spec.archiveState ? spec.archiveState : &fallbackState;
    if (spec.pace == ReadPace::kAsItComes && spec.mode != OutputMode::kChunkConsumer) {
        CopyAsItComes(child, spec.mode, sink.get(), *state);
        // The end of the output is usually the end of the tool: reap it here when it is.
        child.WaitForExit(kExitCheckInterval);
        child.ClosePipes();
        StoreExitCode(child, spec.exitCode);
        return true;
    }

    char chunk[kChunkSize + 1] = {};
    int drain = kDrainPasses;
    std::optional<Clock::time_point> firstQuit;
    for (;;) {
        if (child.WaitForExit(kPollInterval)) {
            if (--drain < 0) break;
        }
        std::optional<size_t> waiting = child.BytesWaiting();
        if (!waiting) break;

        bool readChunk = false;
        if (*waiting > 0) {
            if (spec.mode == OutputMode::kChunkConsumer) {
                ssize_t n = child.ReadOutput(chunk, kChunkSize);
                if (n <= 0) break;
                chunk[n] = '\0';
                readChunk = true;
                if (consumer && !consumer->TakeChunk(chunk, static_cast<size_t>(n))) break;
            } else {
                if (*waiting > state->Capacity) state->EnsureCapacity(static_cast<uint32_t>(*waiting));
                size_t got = 0;
                bool failed = false;
                while (got < *waiting) {
                    size_t want = std::min(kMaxRead, *waiting - got);
                    ssize_t n = child.ReadOutput(state->Buffer.get() + got, want);
                    if (n <= 0) {
                        failed = true;
                        break;
                    }
                    got += static_cast<size_t>(n);
                }
                if (failed) break;
                if (spec.mode == OutputMode::kFileSink &&
                    !WriteAll(sink.get(), state->Buffer.get(), got)) {
                    break;
                }
            }
        }
        if (!consumer) continue;
        if (!readChunk) consumer->Idle();
        if (consumer->CurrentResult() != kJobCancelled) continue;
        if (spec.stop == StopAction::kQuitText) {
            child.WriteInput("q\r\n");  // fails silently once the tool has gone
            auto now = Clock::now();
            if (!firstQuit) firstQuit = now;
            if (now - *firstQuit >= spec.quitGrace) child.Kill();
        } else if (spec.stop == StopAction::kTerminate) {
            child.Kill();
        }
    }
    // A child that is still running (its output was abandoned) goes on by itself; the
    // process object hands it to a waiter that reaps it when it ends.
    child.ClosePipes();
    StoreExitCode(child, spec.exitCode);
    return true;
}

}  // namespace orvalis::media
