// Orvalis: the desktop program.
#include <cstdio>
#include <cstring>
#include <memory>

#include "pages/Pages.h"
#include "shell/Startup.h"
#include "toolkit/host/qt/QtHost.h"

namespace {

constexpr int kExitUsage = 2;

void PrintHelp() {
    std::printf(
        "usage: orvalis [FILE|FOLDER]...\n"
        "       orvalis --help | --version\n\n"
        "Burns data discs and DVD-Videos, converts DVDs into video files, images disks and\n"
        "keeps a report of every job. Only one window runs per person: starting Orvalis\n"
        "again brings the open window back.\n\n"
        "The jobs also run without a window: see orvalis-cli --help.\n");
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (!std::strcmp(arg, "--")) break;
        if (!std::strcmp(arg, "--help") || !std::strcmp(arg, "-h")) {
            PrintHelp();
            return 0;
        }
        if (!std::strcmp(arg, "--version")) {
            std::printf("orvalis %s\n", ORVALIS_VERSION);
            return 0;
        }
        if (arg[0] == '-' && arg[1] != '\0') {
            std::fprintf(stderr, "orvalis: unknown option %s\nTry orvalis --help.\n", arg);
            return kExitUsage;
        }
    }

    std::unique_ptr<DuiLib::CQtHost> host;
    orvalis::shell::StartupEnvironment environment;
    environment.startHost = [&host]() -> DuiLib::IHost* {
        host = std::make_unique<DuiLib::CQtHost>();
        return host.get();
    };
    environment.stopHost = [&host] {
        DuiLib::SetHost(nullptr);
        host.reset();
    };
    environment.prepareMainWindow = [](orvalis::shell::CMainWnd& window) { orvalis::pages::AddPages(window); };
    return orvalis::shell::RunOrvalis(environment);
}
