/*
 * Keeps the translated texts of the current language and the program's settings. The language
 * identifier comes from the program folder's config.ini, and the user's config.ini overrides it
 * when there is one. The identifier names the file Languages/<id>.ini, whose sections are loaded
 * into per-section maps of key to text. A single instance is built on first use, and the free
 * functions at the end go through it. Settings are read from both config files with the user's
 * taking precedence, and they are written only to the user's file.
 */
#include "localization/LanguageCatalogue.h"

#include "platform/FileSystem.h"
#include "platform/Paths.h"
#include "platform/Profile.h"

namespace orvalis::localization {
namespace {

// Character limits handed to the profile reader and to code-point truncation.
constexpr size_t kLanguageIdBufferChars = 64;
constexpr size_t kLanguageListLineChars = 127;
constexpr size_t kSectionNameChars = 255;
constexpr size_t kTextLineChars = 1023;
constexpr const char* kDefaultLanguage = "English";

// "key=text" split at the first "="; a line without one is both key and text.
std::pair<std::string, std::string> SplitLine(const std::string& line) {
    size_t eq = line.find('=');
    // For example, "Cancel" gives key "Cancel" and text "Cancel".
    if (eq == std::string::npos) return {line, line};
    return {line.substr(0, eq), line.substr(eq + 1)};
}

}  // namespace

// The static is built on the first call only; the config folder is recomputed on later calls but
// no longer used.
LanguageCatalogue& LanguageCatalogue::Instance() {
    const std::string configFolder = platform::AppConfigFolder();
    static LanguageCatalogue catalogue(
        platform::ProgramFolder(),
        configFolder.empty() ? std::string() : platform::JoinPath(configFolder, "config.ini"));
    return catalogue;
}

// programFolder is joined with no separator, so it must already end with one.
LanguageCatalogue::LanguageCatalogue(const std::string& programFolder, const std::string& userConfigPath)
    : configPath_(programFolder + "config.ini"),
      userConfigPath_(userConfigPath),
      languagesFolder_(programFolder + "Languages" + platform::kPathSeparator) {
    // current_ must be set before LoadLanguageFile builds the file name from it.
    ReadCurrentLanguage();
    ReadAvailableLanguages();
    LoadLanguageFile();
}

void LanguageCatalogue::ReadCurrentLanguage() {
    current_ = platform::GetProfileString(configPath_, "DefaultLanguage", "Default",
                                          kDefaultLanguage, kLanguageIdBufferChars);
    if (userConfigPath_.empty()) return;
    // The program's value serves as the fallback: program "English" with user "Deutsch" gives
    // "Deutsch", and a missing user key keeps "English".
    current_ = platform::GetProfileString(userConfigPath_, "DefaultLanguage", "Default", current_,
                                          kLanguageIdBufferChars);
}

void LanguageCatalogue::ReadAvailableLanguages() {
    languages_.clear();
    for (const std::string& raw : platform::GetProfileSection(configPath_, "Languages")) {
        // Lines are cut to 127 code points before the split, so a long display name is shortened.
        std::string line = platform::TruncateCodePoints(raw, kLanguageListLineChars);
        size_t eq = line.find('=');
        LanguageInfo info;
        info.identifier = line.substr(0, eq);
        // "de=Deutsch" gives identifier "de" and name "Deutsch"; a line without "=" is all
        // identifier, with an empty name.
        info.displayName = eq == std::string::npos ? std::string() : line.substr(eq + 1);
        languages_.push_back(std::move(info));
    }
}

void LanguageCatalogue::LoadLanguageFile() {
    // Sections keep their identity across a reload: windows hold references to them.
    for (auto& [name, section] : sections_) section.clear();

    std::string path = languagesFolder_ + current_ + ".ini";
    auto doc = platform::ProfileDocument::Load(path);
    // If the file cannot be loaded, every section stays empty and lookups give empty text.
    if (!doc) return;
    for (const std::string& rawName : doc->SectionNames()) {
        std::string name = platform::TruncateCodePoints(rawName, kSectionNameChars);
        for (const std::string& raw : doc->SectionLines(name)) {
            auto [key, text] = SplitLine(platform::TruncateCodePoints(raw, kTextLineChars));
            // The first text of a key stays.
            sections_[name].emplace(std::move(key), std::move(text));
        }
    }
}

LanguageSection& LanguageCatalogue::GetLanguageSection(const std::string& name) {
    // A missing section is inserted empty, so a window can hold it before any language file fills
    // it.
    return sections_[name];
}

// Does not insert; a missing section or key gives an empty string, the same as an empty text.
std::string LanguageCatalogue::LookUpText(const std::string& section,
                                          const std::string& key) const {
    auto s = sections_.find(section);
    if (s == sections_.end()) return {};
    auto k = s->second.find(key);
    return k == s->second.end() ? std::string() : k->second;
}

void LanguageCatalogue::SetCurrentLanguage(const std::string& identifier) {
    if (!userConfigPath_.empty() && platform::CreateFolderPath(platform::FolderOf(userConfigPath_))) {
        platform::WriteProfileString(userConfigPath_, "DefaultLanguage", "Default", identifier);
    }
    // Re-reading, rather than assigning identifier, means that with no user config or a failed
    // write the language stays as configured; the file is reloaded either way.
    ReadCurrentLanguage();
    LoadLanguageFile();
}

std::string LanguageCatalogue::Setting(std::string_view section, std::string_view key,
                                       std::string_view fallback) const {
    // The buffer is one more than the text-line limit; the user's file, when present, overrides
    // the program's value.
    std::string value = platform::GetProfileString(configPath_, section, key, fallback, kTextLineChars + 1);
    if (userConfigPath_.empty()) return value;
    return platform::GetProfileString(userConfigPath_, section, key, value, kTextLineChars + 1);
}

bool LanguageCatalogue::SetSetting(std::string_view section, std::string_view key, std::string_view value) {
    // Returns false without a user config or when its folder cannot be created; the program's
    // config.ini is never written.
    if (userConfigPath_.empty() || !platform::CreateFolderPath(platform::FolderOf(userConfigPath_))) return false;
    return platform::WriteProfileString(userConfigPath_, section, key, value);
}

std::vector<std::string> LanguageCatalogue::SectionNames() const {
    std::vector<std::string> names;
    // Includes sections emptied by a reload or created by GetLanguageSection.
    for (const auto& [name, section] : sections_) names.push_back(name);
    return names;
}

// Forwards to the single instance and builds it on first use.
LanguageSection& GetLanguageSection(const std::string& name) {
    return LanguageCatalogue::Instance().GetLanguageSection(name);
}

std::string LookUpText(const std::string& section, const std::string& key) {
    return LanguageCatalogue::Instance().LookUpText(section, key);
}

}  // namespace orvalis::localization
