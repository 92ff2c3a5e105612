// orvalis-cli: the program's jobs without a window, for scripts, batch work and tests. Every
// subcommand is a thin front over the functions the windows call.
#include <cstdio>
#include <cstring>

#include "app/cli/CliCommand.h"

using namespace orvalis::cli;

// The command list is built from Commands(), so every registered command appears with its usage
// and summary.
static void PrintHelp(FILE* out) {
    std::fprintf(out,
                 "usage: orvalis-cli [--quiet] COMMAND [ARGUMENTS]\n"
                 "       orvalis-cli --help | --version\n\n"
                 "Runs the jobs of Orvalis without a window. Ctrl-C cancels a running job.\n"
                 "Long jobs show their progress on standard error; --quiet (also among a\n"
                 "command's arguments) leaves it out.\n"
                 "Exit codes: 0 success, 1 the job failed, 2 bad usage. A job stopped by Ctrl-C,\n"
                 "a closed terminal or SIGTERM is cancelled, leaving no partial output, and the\n"
                 "program then ends by that signal, so its shell sees 128 + the signal's number\n"
                 "(130 after Ctrl-C, 129 after a hang-up, 143 after SIGTERM) and a script stops.\n"
                 "\nCommands:\n");
    for (const CommandInfo& c : Commands()) {
        std::fprintf(out, "  %s\n      %s\n", c.usage, c.summary);
    }
}

int main(int argc, char** argv) {
    int first = 1;
    // Any number of leading --quiet options switch quiet mode on; the first other argument is the
    // command.
    for (; first < argc && !std::strcmp(argv[first], kQuietOption); ++first) SetQuiet(true);
    // With no command, the help goes to stderr and the exit code is 2 (bad usage).
    if (first >= argc) {
        PrintHelp(stderr);
        return kExitUsage;
    }
    const char* command = argv[first];
    // Help that was asked for goes to stdout and exits 0.
    if (!std::strcmp(command, "--help") || !std::strcmp(command, "-h") || !std::strcmp(command, "help")) {
        PrintHelp(stdout);
        return kExitOk;
    }
    if (!std::strcmp(command, "--version")) {
        std::printf("orvalis-cli %s\n", ORVALIS_VERSION);
        return kExitOk;
    }
    // Commands are looked up by exact name.
    for (const CommandInfo& c : Commands()) {
        if (std::strcmp(c.name, command) != 0) continue;
        Arguments args(argv + first + 1, argv + argc);
        // A --help or -h anywhere among the arguments prints the command's usage instead of
        // running it.
        for (const std::string& a : args) {
            if (a == "--help" || a == "-h") {
                std::printf("usage: orvalis-cli %s\n%s\n", c.usage, c.summary);
                return kExitOk;
            }
        }
        // The cancel handler is installed only when a command is about to run.
        InstallCancelHandler();
        const int status = c.run(args);
        // Per the help text, a job stopped by a signal ends the program by that signal, so the
        // shell sees 128 plus the signal number; otherwise the command's status is returned.
        EndByStopSignal();
        return status;
    }
    std::fprintf(stderr, "orvalis-cli: unknown command \"%s\"\n\n", command);
    PrintHelp(stderr);
    return kExitUsage;
}
