/*
 * Appends a middle dot and the catalogue's time-left text, and returns the text unchanged when
 * there is no estimate.
 */
#include "shell/ProgressTexts.h"

#include "localization/TimeLeftText.h"
#include "shell/ShellLanguage.h"

namespace orvalis::shell {

std::string WithTimeLeft(std::string text, std::optional<int64_t> secondsLeft) {
    if (!secondsLeft) return text;
    return text + " \u00b7 " + localization::TimeLeftText(*secondsLeft, Catalogue());
}

}  // namespace orvalis::shell
