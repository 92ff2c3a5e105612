// Orvalis: the desktop program.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "pages/Pages.h"
#include "shell/Startup.h"
#include "toolkit/host/qt/QtHost.h"

namespace {

// Exit code for an unknown option. Help and version exit with 0.
constexpr int kExitUsage = 2;

void PrintHelp() {
    std::printf(
        "usage: orvalis [FILE|FOLDER]...\n"
        "       orvalis --help | --version\n\n"
        "Burns data discs and DVD-Videos, converts DVDs into video files, images disks and\n"
        "keeps a report of every job. Only one window runs per person: starting Orvalis\n"
        "again brings the open window back.\n\n"
        "Files and folders given on the command line are opened as the window's buttons\n"
        "would open them:\n"
        "  an ISO image, a DVD folder (a folder holding VIDEO_TS) or a VIDEO_TS folder\n"
        "      is loaded on the DVD to Video page (one at a time);\n"
        "  videos (.mp4, .mkv, .avi, .mov, .mpg, .vob and the other types of the DVD\n"
        "      Burner's file picker) are added to the DVD Burner's list;\n"
        "  any other file or folder is added to the CD Burner's list.\n"
        "Videos given together with other files are added to the CD Burner's list with\n"
        "them, as both burners share one list. The page of the first argument is shown.\n"
        "When Orvalis is already running, the files are handed to its window.\n"
        "Use -- before names that begin with a dash.\n\n"
        "  -h, --help     print this help and exit\n"
        "      --version  print the version and exit\n\n"
        "The jobs also run without a window: see orvalis-cli --help.\n");
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> paths;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        // Anything after "--", anything not starting with a dash, and a lone "-" is taken as a
        // path. Example: "orvalis - -- -x" yields the paths "-" and "-x".
        if (optionsEnded || arg[0] != '-' || arg[1] == '\0') {
            paths.emplace_back(arg);
            continue;
        }
        if (!std::strcmp(arg, "--")) {
            optionsEnded = true;
            continue;
        }
        if (!std::strcmp(arg, "--help") || !std::strcmp(arg, "-h")) {
            PrintHelp();
            return 0;
        }
        if (!std::strcmp(arg, "--version")) {
            std::printf("orvalis %s\n", ORVALIS_VERSION);
            return 0;
        }
        // Any other dash argument stops the program before a window is made. This includes grouped
        // short options such as "-hv".
        std::fprintf(stderr, "orvalis: unknown option %s\nTry orvalis --help.\n", arg);
        return kExitUsage;
    }

    // The host lives here in main but is only made when the shell calls startHost.
    std::unique_ptr<DuiLib::CQtHost> host;
    orvalis::shell::StartupEnvironment environment;
    environment.startHost = [&host]() -> DuiLib::IHost* {
        host = std::make_unique<DuiLib::CQtHost>();
        return host.get();
    };
    environment.stopHost = [&host] {
        // The toolkit's host pointer is cleared before the object it points at is destroyed.
        DuiLib::SetHost(nullptr);
        host.reset();
    };
    // The pages are added when the shell prepares the main window.
    environment.prepareMainWindow = [](orvalis::shell::CMainWnd& window) { orvalis::pages::AddPages(window); };
    environment.paths = std::move(paths);
    return orvalis::shell::RunOrvalis(environment);
}
