#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace orvalis::localization {

// Key -> text of one section of a language file; keys compare exactly (case matters).
using LanguageSection = std::map<std::string, std::string>;

struct LanguageInfo {
    std::string identifier;   // "Deutsch": also the language file's name
    std::string displayName;  // what the language menu shows
};

// The process-wide current language: which languages exist (config.ini), which one is
// chosen, and the chosen language file in memory as named sections.
//
// Two config.ini files take part. The one shipped in the program folder lists the languages
// and names the language everybody starts with; the program folder may be read-only and
// shared, so a person's own choice goes to the config.ini of their configuration folder and,
// once there, wins over the shipped default.
//
// Built, reloaded and written on the UI thread only. Worker threads may read it at any time
// without a lock: a lookup never changes it. A section reference stays valid for the life of
// the catalogue; a language change replaces its content in place.
class LanguageCatalogue {
public:
    // The one catalogue of the process, built on first use from the program folder and the
    // person's configuration folder.
    static LanguageCatalogue& Instance();

    // A catalogue over the config.ini and Languages/ of the given program folder (which ends
    // in a separator), keeping the person's choice in userConfigPath. An empty userConfigPath
    // (a person without a home folder) reads the shipped default and keeps no choice.
    LanguageCatalogue(const std::string& programFolder, const std::string& userConfigPath);

    // The section of that name; one the file lacks is created empty.
    LanguageSection& GetLanguageSection(const std::string& name);
    // The text of a key; a missing section or key gives an empty text.
    std::string LookUpText(const std::string& section, const std::string& key) const;

    const std::vector<LanguageInfo>& GetAvailableLanguages() const { return languages_; }
    const std::string& GetCurrentLanguage() const { return current_; }
    // Writes the choice to the person's config.ini (making its folder), reads it back and
    // reloads the language file. When that file cannot be written the previous language
    // stays. The shipped config.ini is never written.
    void SetCurrentLanguage(const std::string& identifier);

    // A choice the program remembers beside the language (the DVD's television standard):
    // the person's own value, else the shipped config.ini's, else the fallback.
    std::string Setting(std::string_view section, std::string_view key, std::string_view fallback) const;
    // Writes a choice to the person's config.ini (making its folder). False when it cannot
    // be kept there; the shipped config.ini is never written.
    bool SetSetting(std::string_view section, std::string_view key, std::string_view value);

    // The shipped config.ini and the person's own.
    const std::string& ConfigurationPath() const { return configPath_; }
    const std::string& UserConfigurationPath() const { return userConfigPath_; }
    const std::string& LanguagesFolder() const { return languagesFolder_; }
    // The names of the sections, in ascending order.
    std::vector<std::string> SectionNames() const;

private:
    void ReadCurrentLanguage();
    void ReadAvailableLanguages();
    void LoadLanguageFile();

    std::string configPath_;
    std::string userConfigPath_;
    std::string languagesFolder_;
    std::string current_;
    std::vector<LanguageInfo> languages_;
    std::map<std::string, LanguageSection> sections_;
};

// Shorthands for the process-wide catalogue.
LanguageSection& GetLanguageSection(const std::string& name);
std::string LookUpText(const std::string& section, const std::string& key);

}  // namespace orvalis::localization
