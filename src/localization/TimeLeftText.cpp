/*
 * Turns a remaining-time estimate into a sentence in the chosen language: the seconds are rounded
 * to whole minutes, that count picks one of four "Messages" texts, and Fill puts the numbers into
 * the text's marks.
 */
#include "localization/TimeLeftText.h"

namespace orvalis::localization {

namespace {

// Only the first "%1" and the first "%2" are replaced, and a text without a mark keeps its
// wording.
std::string Fill(std::string text, int64_t first, int64_t second = 0) {
    for (auto [mark, value] : {std::pair{"%1", first}, std::pair{"%2", second}}) {
        const size_t at = text.find(mark);
        if (at != std::string::npos) text.replace(at, 2, std::to_string(value));
    }
    return text;
}

}  // namespace

std::string TimeLeftText(int64_t seconds, const LanguageCatalogue& catalogue) {
    if (seconds < 0) seconds = 0;
    // Whole minutes, rounded: 90 seconds are "about 2 minutes", 29 seconds less than one.
    const int64_t minutes = (seconds + 30) / 60;
    if (minutes == 0) return catalogue.LookUpText("Messages", "TimeLeftUnderMinute");
    if (minutes == 1) return catalogue.LookUpText("Messages", "TimeLeftMinute");
    if (minutes < 60) return Fill(catalogue.LookUpText("Messages", "TimeLeftMinutes"), minutes);
    // For 7290 seconds, (7290 + 30) / 60 gives 122 minutes, so both "%1" and "%2" become 2.
    return Fill(catalogue.LookUpText("Messages", "TimeLeftHours"), minutes / 60, minutes % 60);
}

std::string TimeLeftText(std::optional<int64_t> seconds) {
    if (!seconds) return {};
    return TimeLeftText(*seconds, LanguageCatalogue::Instance());
}

}  // namespace orvalis::localization
