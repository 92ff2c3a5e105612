/*
 * Holds a replaceable pointer to the language catalogue and applies catalogue sections to a
 * window's controls by control name. Catalogue() falls back to the process-wide instance whenever
 * no pointer is stored. ApplyWindowTexts and NameCloseButton both read through it, so a catalogue
 * set with UseCatalogue is what every later lookup sees.
 */
#include "shell/ShellLanguage.h"

#include <atomic>

namespace orvalis::shell {

namespace {
// Atomic, so any thread calling Catalogue() reads a whole pointer. The catalogue it points to is
// never deleted here and must outlive its use.
std::atomic<localization::LanguageCatalogue*> g_catalogue{nullptr};
}

localization::LanguageCatalogue& Catalogue() {
    localization::LanguageCatalogue* c = g_catalogue.load();
    return c ? *c : localization::LanguageCatalogue::Instance();
}

void UseCatalogue(localization::LanguageCatalogue* catalogue) { g_catalogue.store(catalogue); }

void ApplyWindowTexts(DuiLib::CPaintManagerUI& window, const localization::LanguageSection& section,
                      DisabledControls mode) {
    // "name=text" is a control's text, "name.tooltip=text" its tool tip (also the name screen
    // readers give a control that shows a picture rather than a text).
    constexpr std::string_view kToolTip = ".tooltip";
    for (const auto& [key, text] : section) {
        // The size check keeps a key that is only ".tooltip" from looking up a control with an
        // empty name.
        if (key.size() > kToolTip.size() && key.ends_with(kToolTip)) {
            if (auto* control = window.FindControl(key.substr(0, key.size() - kToolTip.size()))) control->SetToolTip(text);
            continue;
        }
        DuiLib::CControlUI* control = window.FindControl(key);
        if (!control) continue;
        if (mode == DisabledControls::SetDirectly) {
            control->SetText(text);
            continue;
        }
        bool disabled = !control->IsEnabled();
        if (disabled) control->SetEnabled(true);
        control->SetText(text);
        if (disabled) control->SetEnabled(false);
        // Only EnableWhileSetting asks the parent to lay out again; SetDirectly leaves layout
        // alone.
        control->NeedParentUpdate();
    }
}

void ApplyWindowTexts(DuiLib::CPaintManagerUI& window, const std::string& sectionName, DisabledControls mode) {
    ApplyWindowTexts(window, Catalogue().GetLanguageSection(sectionName), mode);
}

void NameCloseButton(DuiLib::CPaintManagerUI& window) {
    DuiLib::CControlUI* close = window.FindControl("closebtn");
    // A tool tip that is already set is kept, so calling this after ApplyWindowTexts lets a
    // section's own closebtn.tooltip win.
    if (!close || !close->GetToolTip().empty()) return;
    const localization::LanguageSection& texts = Catalogue().GetLanguageSection("MainWnd");
    if (auto text = texts.find("closebtn.tooltip"); text != texts.end()) close->SetToolTip(text->second);
}

}  // namespace orvalis::shell
