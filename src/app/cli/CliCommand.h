#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ProgressSink.h"
#include "platform/TimeLeftEstimator.h"

namespace orvalis::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;  // the job failed; a message names the result code
inline constexpr int kExitUsage = 2;   // bad usage; the usage was printed
// A program ended by signal N is seen by its shell as 128 + N (130 after Ctrl-C).
inline constexpr int kExitSignalBase = 128;

using Arguments = std::vector<std::string>;

struct CommandInfo {
    const char* name;     // "languages"
    const char* usage;    // "languages"  or  "probe FILE"
    const char* summary;  // one line for --help
    int (*run)(const Arguments& args);  // the arguments after the command's name
};

// A subcommand registers itself from its own source file with one static object:
//   static const CommandRegistrar kProbe{{"probe", "probe FILE", "...", &RunProbe}};
class CommandRegistrar {
public:
    explicit CommandRegistrar(const CommandInfo& info);
};

const std::vector<CommandInfo>& Commands();

// Prints "usage: orvalis-cli <usage>" to stderr and returns kExitUsage.
int UsageError(const CommandInfo& info, const std::string& why);
// Prints "orvalis-cli: <what> failed: <cause>: <path> (result <code>, 0x<code>)", the words
// the window shows for the code, and returns kExitFailed.
int JobFailed(const std::string& what, int32_t code, const std::string& path = {});

// --quiet, before the command or among its options, silences the progress of long jobs;
// errors and results are still printed.
inline constexpr const char* kQuietOption = "--quiet";
void SetQuiet(bool quiet);
bool Quiet();

// A small option parser: "--name VALUE" and "--flag" options anywhere, the rest positional.
class ParsedArguments {
public:
    // valueOptions take a value ("--out"), flagOptions do not ("--close"). --quiet is taken
    // by every command and sets Quiet(). Anything else starting with "--" is an error.
    ParsedArguments(const Arguments& args, const std::vector<std::string>& valueOptions,
                    const std::vector<std::string>& flagOptions);
    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    bool Has(const std::string& option) const;
    std::string Value(const std::string& option, const std::string& fallback = {}) const;
    const Arguments& Positional() const { return positional_; }

private:
    std::vector<std::pair<std::string, std::string>> options_;
    Arguments positional_;
    std::string error_;
};

// Ctrl-C, a closed terminal (SIGHUP) and SIGTERM ask the running job to stop, as the cancel
// button of a progress window does. The first such signal sets the flag; a second one ends
// the program at once.
void InstallCancelHandler();
bool CancelRequested();
// The signal that asked the job to stop; 0 when none came.
int StopSignal();
// After a job that a signal stopped has cleaned up: ends the program by that same signal, so
// that the shell that started it (and a script around it) sees it was interrupted and stops
// too. Returns at once when no signal came.
void EndByStopSignal();

// A progress bar on the terminal (stderr), for the jobs that report a percentage, with the
// time left as the progress windows estimate it, in the chosen language; one plain line every
// ten percent when stderr is not a terminal; nothing under --quiet. Answers kJobCancelled
// once Ctrl-C was pressed.
class TerminalProgress : public ProgressSink {
public:
    explicit TerminalProgress(std::string label);
    ~TerminalProgress() override;
    ResultCode UpdateProgress(int32_t percent) override;
    // A finer measure of the progress than the percentage (sectors done of all), for the
    // estimate of the time left; the bar still shows the percentage.
    void ReportShare(double share) {
        fineShare_ = true;
        estimator_.Report(share);
    }
    // Extra text after the bar: what the job is doing.
    void SetDetail(const std::string& detail);
    // Ends the bar's line.
    void Finish();

private:
    void Draw();
    std::string label_;
    std::string detail_;
    int32_t percent_ = -1;
    bool tty_ = false;
    bool finished_ = false;
    platform::TimeLeftEstimator estimator_;
    bool fineShare_ = false;
};

}  // namespace orvalis::cli
