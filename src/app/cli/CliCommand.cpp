/*
 * Holds the command-line program's shared machinery: a name-sorted registry of subcommands, the
 * usage and failure message helpers, an option parser, stop-signal handling and a terminal
 * progress bar. Each subcommand's static CommandRegistrar fills the registry before main runs, and
 * Commands() reads it back. InstallCancelHandler makes the first SIGINT, SIGTERM or SIGHUP set
 * gStopSignal; TerminalProgress then answers kJobCancelled, and once the job has cleaned up
 * EndByStopSignal ends the program by that signal. The quiet state is one global atomic:
 * ParsedArguments or SetQuiet sets it, and Draw and Finish read it.
 */
#include "app/cli/CliCommand.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>

#include "localization/TimeLeftText.h"
#include "disc/ErrorText.h"
#include "platform/ReplaceFileOnCommit.h"

namespace orvalis::cli {
namespace {

// A function-local static is built on first use. Registrars in other source files run during
// static initialization in no set order, so a namespace-scope vector might not exist yet when they
// insert into it.
std::vector<CommandInfo>& Registry() {
    static std::vector<CommandInfo> commands;
    return commands;
}

// 0 means no signal has come; otherwise it holds the number of the first signal.
std::atomic<int> gStopSignal{0};
std::atomic<bool> gQuiet{false};

// The first signal asks the job to stop; a second one ends the program at once, as that
// signal would, with no half-written output left behind.
void OnStopSignal(int signalNumber) {
    int none = 0;
    // The exchange succeeds only for the first signal, which is stored and returns. A later signal
    // finds a non-zero value, drops pending file replacements and calls _exit with 128 plus its
    // number: a second SIGINT (2) ends the program with 130.
    if (gStopSignal.compare_exchange_strong(none, signalNumber)) return;
    platform::RemovePendingReplacements();
    _exit(kExitSignalBase + signalNumber);
}

}  // namespace

CommandRegistrar::CommandRegistrar(const CommandInfo& info) {
    auto& commands = Registry();
    // Inserting at lower_bound by name keeps the list sorted in whatever order the registrars run.
    // A duplicate name goes before the entry already there.
    auto at = std::lower_bound(commands.begin(), commands.end(), info,
                               [](const CommandInfo& a, const CommandInfo& b) {
                                   return std::string_view(a.name) < std::string_view(b.name);
                               });
    commands.insert(at, info);
}

const std::vector<CommandInfo>& Commands() { return Registry(); }

void SetQuiet(bool quiet) { gQuiet = quiet; }
bool Quiet() { return gQuiet.load(); }

// With an empty reason, only the usage line is printed.
int UsageError(const CommandInfo& info, const std::string& why) {
    if (!why.empty()) std::fprintf(stderr, "orvalis-cli %s: %s\n", info.name, why.c_str());
    std::fprintf(stderr, "usage: orvalis-cli %s\n", info.usage);
    return kExitUsage;
}

int JobFailed(const std::string& what, int32_t code, const std::string& path) {
    std::fprintf(stderr, "orvalis-cli: %s failed: %s\n", what.c_str(), disc::FailureText(code, path).c_str());
    return kExitFailed;
}

// An argument that does not start with "--" is positional, including "-x"; so is everything after
// a bare "--". Flags are checked before value options, so a name in both lists counts as a flag.
// The word after a value option is taken as it is, even when it starts with "--". Parsing stops at
// the first error, and the rest is left unread. Example: {"--out", "a", "b", "--", "--x"} gives
// out=a and the positionals b and --x.
ParsedArguments::ParsedArguments(const Arguments& args,
                                 const std::vector<std::string>& valueOptions,
                                 const std::vector<std::string>& flagOptions) {
    auto contains = [](const std::vector<std::string>& list, const std::string& s) {
        return std::find(list.begin(), list.end(), s) != list.end();
    };
    bool onlyPositional = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (onlyPositional || arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
            positional_.push_back(arg);
        } else if (arg == "--") {
            onlyPositional = true;
        } else if (arg == kQuietOption) {
            // Sets the global quiet state at once; it is not kept in options_.
            SetQuiet(true);
        } else if (contains(flagOptions, arg)) {
            options_.emplace_back(arg, std::string());
        } else if (contains(valueOptions, arg)) {
            if (i + 1 >= args.size()) {
                error_ = arg + " needs a value";
                return;
            }
            options_.emplace_back(arg, args[++i]);
        } else {
            error_ = "unknown option " + arg;
            return;
        }
    }
}

// True for flags and value options alike.
bool ParsedArguments::Has(const std::string& option) const {
    return std::any_of(options_.begin(), options_.end(),
                       [&](const auto& o) { return o.first == option; });
}

// Searches from the end, so the last repeat wins: "--fs udf --fs joliet" gives joliet.
std::string ParsedArguments::Value(const std::string& option, const std::string& fallback) const {
    for (auto it = options_.rbegin(); it != options_.rend(); ++it) {
        if (it->first == option) return it->second;
    }
    return fallback;
}

// The zeroed flags leave out SA_RESTART, so a blocking call that the signal interrupts fails with
// EINTR instead of resuming.
void InstallCancelHandler() {
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    for (int signalNumber : {SIGINT, SIGTERM, SIGHUP}) sigaction(signalNumber, &action, nullptr);
}

bool CancelRequested() { return gStopSignal.load() != 0; }

int StopSignal() { return gStopSignal.load(); }

// Returns at once when no signal came. Otherwise it flushes every stdio stream, drops pending file
// replacements, restores the default action, unblocks the signal and raises it.
void EndByStopSignal() {
    const int signalNumber = gStopSignal.load();
    if (signalNumber == 0) return;
    std::fflush(nullptr);
    platform::RemovePendingReplacements();
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    // The default action must be in place before raise. With the handler still installed,
    // gStopSignal is already set, so the raise would reach the _exit path instead of ending the
    // program by the signal.
    sigaction(signalNumber, &action, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signalNumber);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(signalNumber);
    _exit(kExitSignalBase + signalNumber);  // only when the signal did not end the program
}

TerminalProgress::TerminalProgress(std::string label)
    : label_(std::move(label)), tty_(isatty(STDERR_FILENO) == 1) {}

TerminalProgress::~TerminalProgress() { Finish(); }

ResultCode TerminalProgress::UpdateProgress(int32_t percent) {
    // Cancellation is checked first, so a stopped job hears it before anything else is done.
    if (CancelRequested()) return kJobCancelled;
    percent = std::clamp(percent, 0, 100);
    // The estimator is fed percentages only until ReportShare has supplied its finer measure.
    if (!fineShare_) estimator_.ReportPercent(percent);
    // Redraws only when the percentage changes, so repeated reports of one value print nothing.
    if (percent != percent_) {
        percent_ = percent;
        Draw();
    }
    return kOk;
}

void TerminalProgress::SetDetail(const std::string& detail) {
    if (detail == detail_) return;
    detail_ = detail;
    // Off a terminal, a new detail alone does not draw; log lines come only with percentage
    // changes.
    if (tty_) Draw();
}

void TerminalProgress::Draw() {
    if (finished_ || Quiet()) return;
    constexpr int kWidth = 30;
    // A percent_ of -1 (no report yet) counts as 0. At 50% the bar is 15 '#' followed by 15 '.'.
    int filled = std::max(0, percent_) * kWidth / 100;
    std::string bar(static_cast<size_t>(filled), '#');
    bar.append(static_cast<size_t>(kWidth - filled), '.');
    std::string detail = detail_;
    const std::string timeLeft = localization::TimeLeftText(estimator_.SecondsLeft());
    if (!timeLeft.empty()) detail += (detail.empty() ? "" : ", ") + timeLeft;
    if (tty_) {
        // "\r" goes back to the start of the line and "\033[K" erases the rest of it, so each draw
        // overwrites the one before.
        std::fprintf(stderr, "\r\033[K%s [%s] %3d%% %s", label_.c_str(), bar.c_str(),
                     std::max(0, percent_), detail.c_str());
    } else if (percent_ % 10 == 0) {
        // Not a terminal (a log, a pipe): one line every ten percent.
        std::fprintf(stderr, "%s %d%% %s\n", label_.c_str(), percent_, detail.c_str());
    }
    std::fflush(stderr);
}

void TerminalProgress::Finish() {
    if (finished_) return;
    finished_ = true;
    // The newline goes out only on a terminal where the bar was drawn (percent_ ≥ 0) and not under
    // --quiet. finished_ makes both an explicit Finish and the destructor's call end the line only
    // once.
    if (tty_ && percent_ >= 0 && !Quiet()) std::fputc('\n', stderr);
}

}  // namespace orvalis::cli
