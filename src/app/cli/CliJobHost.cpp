#include "app/cli/CliJobHost.h"

#include <cstdio>

#include "localization/LanguageCatalogue.h"

namespace orvalis::cli {

TerminalJobHost::TerminalJobHost() = default;
TerminalJobHost::~TerminalJobHost() { Finish(); }

void TerminalJobHost::Finish() {
    if (bar_) bar_->Finish();
}

ResultCode TerminalJobHost::UpdateProgress(int32_t percent) {
    if (!bar_) bar_ = std::make_unique<TerminalProgress>("Working");
    return bar_->UpdateProgress(percent);
}

void TerminalJobHost::ShowStep(std::string_view messageKey) {
    Finish();
    bar_ = std::make_unique<TerminalProgress>(localization::LookUpText("Messages", std::string(messageKey)));
}

bool TerminalJobHost::AskInsertDisc() {
    std::fprintf(stderr, "orvalis-cli: %s\n", localization::LookUpText("Messages", "MSG0611").c_str());
    return false;
}

intptr_t TerminalJobHost::SendBurnProgress(int32_t action, const disc::BurnProgressRecord& record) {
    static const char* const kActions[] = {"checking the disc", "formatting", "starting the recorder",
                                           "calibrating", "writing", "closing the disc", "done"};
    if (!bar_) bar_ = std::make_unique<TerminalProgress>("Burning");
    if (action >= 0 && action <= 6) bar_->SetDetail(kActions[action]);
    if (action == 4 && record.sectorCount > 0)
        bar_->ReportShare(static_cast<double>(record.lastWrittenLba - record.startLba) / record.sectorCount);
    const std::optional<int32_t> percent = projects::WritePercent(action, record);
    if (!percent) return CancelRequested() ? disc::kBurnStop : disc::kBurnGoOn;
    return bar_->UpdateProgress(*percent) == kOk ? disc::kBurnGoOn : disc::kBurnStop;
}

}  // namespace orvalis::cli
