#pragma once
// The command line as the host of a disc job: each step gets its own progress bar, the
// disc write's messages drive the bar, Ctrl-C cancels, and there is nobody to insert a disc.

#include <memory>
#include <string>

#include "app/cli/CliCommand.h"
#include "media/TvStandard.h"
#include "projects/BurnJob.h"

namespace orvalis::cli {

class TerminalJobHost : public projects::BurnJobHost {
public:
    TerminalJobHost();
    ~TerminalJobHost() override;

    ResultCode UpdateProgress(int32_t percent) override;
    intptr_t SendBurnProgress(int32_t action, const disc::BurnProgressRecord& record) override;
    void ShowStep(std::string_view messageKey) override;
    // Nobody can insert a disc: the job gives up (result 11).
    bool AskInsertDisc() override;
    // The command prints its output instead of opening it.
    void OpenFolder(const std::string&) override {}
    // Ends the last bar's line.
    void Finish();

private:
    std::unique_ptr<TerminalProgress> bar_;
};

// The DVD's television standard: --standard pal|ntsc|auto, else the one the DVD page keeps
// for the person (NTSC when none was chosen). A usage error text when the value is wrong.
inline constexpr const char* kStandardOption = "--standard";
std::string ReadTvStandardOption(const ParsedArguments& parsed, media::TvStandardChoice& choice);
// Tells (on stderr, unless --quiet) which standard a finished DVD job made.
void TellTvStandard(media::TvStandard standard);

}  // namespace orvalis::cli
