/*
 * Implements the job host that lets disc jobs run in a terminal. The host owns at most one
 * progress bar: ShowStep ends the current bar and opens a new one titled with the step's localized
 * text. UpdateProgress and SendBurnProgress create a bar on demand when no step was shown, and the
 * destructor ends the last bar's line. A request to insert a disc is printed and declined. Two
 * free helpers read the --standard option, falling back to the saved setting, and report the
 * standard a job used.
 */
#include "app/cli/CliJobHost.h"

#include <cstdio>

#include "localization/LanguageCatalogue.h"

namespace orvalis::cli {

TerminalJobHost::TerminalJobHost() = default;
// Calling Finish here ends the bar's line even when the job returns early.
TerminalJobHost::~TerminalJobHost() { Finish(); }

void TerminalJobHost::Finish() {
    if (bar_) bar_->Finish();
}

ResultCode TerminalJobHost::UpdateProgress(int32_t percent) {
    // A job that reports progress without first showing a step gets a bar titled "Working".
    if (!bar_) bar_ = std::make_unique<TerminalProgress>("Working");
    return bar_->UpdateProgress(percent);
}

void TerminalJobHost::ShowStep(std::string_view messageKey) {
    // The old bar is ended before it is replaced, so each step keeps its own line.
    Finish();
    bar_ = std::make_unique<TerminalProgress>(localization::LookUpText("Messages", std::string(messageKey)));
}

bool TerminalJobHost::AskInsertDisc() {
    std::fprintf(stderr, "orvalis-cli: %s\n", localization::LookUpText("Messages", "MSG0611").c_str());
    return false;
}

intptr_t TerminalJobHost::SendBurnProgress(int32_t action, const disc::BurnProgressRecord& record) {
    // Indexed by the burn action number, 0 to 6; any other action leaves the detail text
    // unchanged.
    static const char* const kActions[] = {"checking the disc", "formatting", "starting the recorder",
                                           "calibrating", "writing", "closing the disc", "done"};
    if (!bar_) bar_ = std::make_unique<TerminalProgress>("Burning");
    if (action >= 0 && action <= 6) bar_->SetDetail(kActions[action]);
    // While writing (action 4), the share is the span written so far over the sector count.
    // Example: startLba 1000, lastWrittenLba 1500 and 2000 sectors give 0.25.
    if (action == 4 && record.sectorCount > 0)
        bar_->ReportShare(static_cast<double>(record.lastWrittenLba - record.startLba) / record.sectorCount);
    const std::optional<int32_t> percent = projects::WritePercent(action, record);
    // When the action yields no percent, a pending cancel request alone decides whether to stop.
    if (!percent) return CancelRequested() ? disc::kBurnStop : disc::kBurnGoOn;
    // Any result from the bar other than kOk stops the burn.
    return bar_->UpdateProgress(*percent) == kOk ? disc::kBurnGoOn : disc::kBurnStop;
}

std::string ReadTvStandardOption(const ParsedArguments& parsed, media::TvStandardChoice& choice) {
    const auto& catalogue = localization::LanguageCatalogue::Instance();
    // An explicit option wins over the saved setting; with no setting, the default choice's name
    // is used.
    const std::string text =
        parsed.Has(kStandardOption)
            ? parsed.Value(kStandardOption)
            : catalogue.Setting(media::kTvStandardSection, media::kTvStandardKey,
                                media::TvStandardChoiceName(media::kDefaultTvStandardChoice));
    const std::optional<media::TvStandardChoice> parsedChoice = media::ParseTvStandardChoice(text);
    if (parsedChoice) {
        choice = *parsedChoice;
        return {};
    }
    // Only a bad value given on the command line is a usage error; a saved setting that cannot be
    // parsed falls back to the default.
    if (parsed.Has(kStandardOption)) return "--standard takes pal, ntsc or auto";
    // A setting nobody can read is not the person's fault here: the default holds.
    choice = media::kDefaultTvStandardChoice;
    return {};
}

void TellTvStandard(media::TvStandard standard) {
    // --quiet suppresses the message.
    if (Quiet()) return;
    std::fprintf(stderr, "%s\n",
                 standard == media::TvStandard::kPal ? "Standard: PAL, 720x576 at 25 frames per second"
                                                     : "Standard: NTSC, 720x480 at 29.97 frames per second");
}

}  // namespace orvalis::cli
