/*
 * Checks how LanguageCatalogue reads the shipped config.ini, the language files under Languages
 * and a person's own config.ini. Each test builds these files in a fresh temporary folder through
 * ProgramFolder, constructs a catalogue from the program folder path and the user configuration
 * path, and then checks lookups, section requests, language changes and settings. The expectations
 * fix the rules: keys match exactly, the first value wins, section objects survive a language
 * change, choices go only to the person's file, and long lines and identifiers are cut to fixed
 * lengths.
 */
#include "localization/LanguageCatalogue.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "TestSupport.h"
#include "platform/FileSystem.h"
#include "platform/Profile.h"

using orvalis::localization::LanguageCatalogue;
using orvalis::testing::TempDir;

namespace {

// A program folder with a config.ini and the given language files, and beside it the
// configuration folder of the person running the program.
struct ProgramFolder {
    // Every path below lives inside this temporary folder, so each test starts from nothing.
    TempDir dir;
    // The trailing slash matters, because callers append file names directly, as in path() +
    // "config.ini".
    std::string path() const { return dir.path() + "/program/"; }
    // Each person gets a separate config.ini under home/<person>/.config/Orvalis, and the default
    // person is someone. Only the path is returned; nothing is created here.
    std::string UserConfig(const std::string& person = "someone") const {
        return dir / ("home/" + person + "/.config/Orvalis/config.ini");
    }
    void Config(const std::string& text) const { dir.Write("program/config.ini", text); }
    // A language identifier maps to Languages/<id>.ini in the program folder, so Deutsch becomes
    // Languages/Deutsch.ini.
    void Language(const std::string& id, const std::string& text) const {
        dir.Write("program/Languages/" + id + ".ini", text);
    }
};

// English is the default, and the two languages are listed in this order. The second has a display
// name that differs from its identifier.
const char* kConfig = "[DefaultLanguage]\nDefault=English\n[Languages]\nEnglish=English\nDeutsch=Deutsch (Deutschland)\n";

}  // namespace

TEST(LanguageCatalogue, SplitsAtTheFirstEqualsSignAndComparesExactly) {
    ProgramFolder folder;
    folder.Config(kConfig);
    // Each line tests one rule: a value containing =, keys differing only in case, a repeated key,
    // a line without =, spaces around =, and a second section whose name differs only in case.
    folder.Language("English",
                    "[Messages]\nMSG0002=a=b=c\nKey=upper\nkey=lower\nMSG0002=second\n"
                    "bare line\nSpaced = kept as is \n[messages]\nMSG0002=other\n");
    LanguageCatalogue catalogue(folder.path(), folder.UserConfig());

    EXPECT_EQ(catalogue.LookUpText("Messages", "MSG0002"), "a=b=c");  // the first text stays
    EXPECT_EQ(catalogue.LookUpText("Messages", "Key"), "upper");
    EXPECT_EQ(catalogue.LookUpText("Messages", "key"), "lower");
    // A line with no equals sign is stored with the whole line as both key and text.
    EXPECT_EQ(catalogue.LookUpText("Messages", "bare line"), "bare line");
    // Nothing is trimmed: the key keeps the space before =, and the text keeps both of its spaces.
    EXPECT_EQ(catalogue.LookUpText("Messages", "Spaced "), " kept as is ");
    // Keys are compared exactly, so KEY matches neither Key nor key. A missing key or a missing
    // section yields empty text.
    EXPECT_EQ(catalogue.LookUpText("Messages", "KEY"), "");
    EXPECT_EQ(catalogue.LookUpText("MainWnd", "LblLogo"), "");
    // A lookup never creates a section; asking for the section does.
    EXPECT_EQ(catalogue.SectionNames(), (std::vector<std::string>{"Messages", "messages"}));
    EXPECT_TRUE(catalogue.GetLanguageSection("MainWnd").empty());
    // Requesting MainWnd made an empty section, so there are now three.
    EXPECT_EQ(catalogue.SectionNames().size(), 3u);
}

TEST(LanguageCatalogue, ReadsTheLanguagesInFileOrder) {
    ProgramFolder folder;
    folder.Config(kConfig);
    LanguageCatalogue catalogue(folder.path(), folder.UserConfig());
    ASSERT_EQ(catalogue.GetAvailableLanguages().size(), 2u);
    // Languages come from [Languages] in the order written there, so Deutsch is second and carries
    // its display name. With no user file, the shipped Default decides the current language.
    EXPECT_EQ(catalogue.GetAvailableLanguages()[1].identifier, "Deutsch");
    EXPECT_EQ(catalogue.GetAvailableLanguages()[1].displayName, "Deutsch (Deutschland)");
    EXPECT_EQ(catalogue.GetCurrentLanguage(), "English");
}

TEST(LanguageCatalogue, WithoutConfigurationStartsInEnglishAndAChangeCreatesIt) {
    ProgramFolder folder;
    folder.Language("English", "[Messages]\nMSG0002=Hello\n");
    folder.Language("Deutsch", "[Messages]\nMSG0002=Hallo\n");
    // There is no shipped config.ini, yet the catalogue starts in English and reads
    // Languages/English.ini. It has no languages to list.
    LanguageCatalogue catalogue(folder.path(), folder.UserConfig());
    EXPECT_EQ(catalogue.GetCurrentLanguage(), "English");
    EXPECT_TRUE(catalogue.GetAvailableLanguages().empty());
    EXPECT_EQ(catalogue.LookUpText("Messages", "MSG0002"), "Hello");

    auto& messages = catalogue.GetLanguageSection("Messages");
    catalogue.SetCurrentLanguage("Deutsch");
    EXPECT_EQ(catalogue.GetCurrentLanguage(), "Deutsch");
    // The section a window holds is the same object, with the new texts.
    EXPECT_EQ(&messages, &catalogue.GetLanguageSection("Messages"));
    // at() is used so that a missing text fails the test instead of being inserted.
    EXPECT_EQ(messages.at("MSG0002"), "Hallo");

    // The choice persists: the next start reads it.
    LanguageCatalogue nextStart(folder.path(), folder.UserConfig());
    EXPECT_EQ(nextStart.GetCurrentLanguage(), "Deutsch");
    EXPECT_EQ(nextStart.LookUpText("Messages", "MSG0002"), "Hallo");
}

TEST(LanguageCatalogue, AChoiceIsThePersonsOwnAndTheShippedConfigurationStaysAsItIs) {
    ProgramFolder folder;
    folder.Config("[DefaultLanguage]\nDefault=Deutsch\n[Languages]\nEnglish=English\nDeutsch=Deutsch\n");
    // The shipped file's exact bytes are kept, to show later that a person's choice leaves them
    // untouched.
    const std::string shipped = *orvalis::platform::ReadWholeFile(folder.path() + "config.ini");
    folder.Language("English", "[Messages]\nMSG0002=Hello\n");
    folder.Language("Deutsch", "[Messages]\nMSG0002=Hallo\n");

    // Until a person chooses, the shipped default counts.
    LanguageCatalogue first(folder.path(), folder.UserConfig("first"));
    // Person first has no file yet, so the shipped Default=Deutsch applies.
    EXPECT_EQ(first.GetCurrentLanguage(), "Deutsch");
    first.SetCurrentLanguage("English");
    EXPECT_EQ(first.LookUpText("Messages", "MSG0002"), "Hello");
    EXPECT_EQ(orvalis::platform::ReadWholeFile(folder.path() + "config.ini"), shipped);
    // The choice goes to first's own config.ini, which is created together with its missing
    // folders, while the shipped file keeps its bytes.
    EXPECT_TRUE(std::filesystem::is_regular_file(folder.UserConfig("first")));

    // The next start of that person keeps the choice; somebody else still gets the default.
    EXPECT_EQ(LanguageCatalogue(folder.path(), folder.UserConfig("first")).GetCurrentLanguage(), "English");
    // Person second never chose, so the shipped default applies.
    EXPECT_EQ(LanguageCatalogue(folder.path(), folder.UserConfig("second")).GetCurrentLanguage(), "Deutsch");
    // The list of languages comes from the shipped file only.
    EXPECT_EQ(first.GetAvailableLanguages().size(), 2u);
}

TEST(LanguageCatalogue, ASettingIsKeptBesideTheLanguageAndTheShippedOneIsTheDefault) {
    ProgramFolder folder;
    // The added [DvdVideo] section holds the shipped value, Auto, which every person sees until
    // they set their own.
    folder.Config(std::string(kConfig) + "[DvdVideo]\nStandard=Auto\n");
    folder.Language("Deutsch", "[Messages]\nMSG0002=Hallo\n");
    LanguageCatalogue catalogue(folder.path(), folder.UserConfig());
    EXPECT_EQ(catalogue.Setting("DvdVideo", "Standard", "NTSC"), "Auto");
    // A key present in neither file falls back to the default the caller passes.
    EXPECT_EQ(catalogue.Setting("DvdVideo", "Missing", "NTSC"), "NTSC");

    catalogue.SetCurrentLanguage("Deutsch");
    // SetSetting reports whether the value was kept. Here it lands in the person's file next to
    // the language choice.
    ASSERT_TRUE(catalogue.SetSetting("DvdVideo", "Standard", "PAL"));
    EXPECT_EQ(catalogue.Setting("DvdVideo", "Standard", "NTSC"), "PAL");
    // Both choices are in the person's file, and the next start reads both.
    const std::string kept = orvalis::platform::ReadWholeFile(folder.UserConfig()).value_or("");
    EXPECT_NE(kept.find("Default=Deutsch"), std::string::npos) << kept;
    EXPECT_NE(kept.find("[DvdVideo]"), std::string::npos) << kept;
    LanguageCatalogue nextStart(folder.path(), folder.UserConfig());
    EXPECT_EQ(nextStart.Setting("DvdVideo", "Standard", "NTSC"), "PAL");
    EXPECT_EQ(nextStart.GetCurrentLanguage(), "Deutsch");
    // Without a configuration folder nothing is kept, and the shipped file is never written.
    LanguageCatalogue homeless(folder.path(), "");
    EXPECT_FALSE(homeless.SetSetting("DvdVideo", "Standard", "PAL"));
    // The refused write changes nothing, so the shipped Auto still shows.
    EXPECT_EQ(homeless.Setting("DvdVideo", "Standard", "NTSC"), "Auto");
}

TEST(LanguageCatalogue, AnUnwritableConfigurationKeepsTheLanguage) {
    ProgramFolder folder;
    folder.Language("English", "[Messages]\nMSG0002=Hello\n");
    struct Case {
        const char* name;
        std::string userConfig;
    };
    // A folder where config.ini should be: it can be neither read nor written. A file where
    // its folder should be: the folder cannot be made. No home folder: nowhere to keep it.
    std::filesystem::create_directories(folder.UserConfig("folder"));
    // A plain file sits where the .config folder of person file should be, so that folder cannot
    // be created.
    folder.dir.Write("home/file/.config", "not a folder");
    const Case cases[] = {
        {"config.ini is a folder", folder.UserConfig("folder")},
        {"its folder is a file", folder.UserConfig("file")},
        {"no home folder", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LanguageCatalogue catalogue(folder.path(), c.userConfig);
        // In every case the change cannot be saved, and the catalogue stays on English with its
        // texts instead of switching.
        catalogue.SetCurrentLanguage("Deutsch");
        EXPECT_EQ(catalogue.GetCurrentLanguage(), "English");
        EXPECT_EQ(catalogue.LookUpText("Messages", "MSG0002"), "Hello");
    }
    // Failing to write the person's file never leads to writing config.ini in the program folder.
    EXPECT_FALSE(std::filesystem::exists(folder.path() + "config.ini"));
}

TEST(LanguageCatalogue, AnIdentifierWithoutAFileEmptiesEverySection) {
    ProgramFolder folder;
    folder.Config(kConfig);
    folder.Language("English", "[Messages]\nMSG0002=Hello\n");
    LanguageCatalogue catalogue(folder.path(), folder.UserConfig());
    auto& messages = catalogue.GetLanguageSection("Messages");
    // An identifier that has no language file is still accepted as the current one.
    catalogue.SetCurrentLanguage("Klingon");
    EXPECT_EQ(catalogue.GetCurrentLanguage(), "Klingon");
    // The section object held from before is emptied rather than left with the old texts, so every
    // lookup now yields empty text.
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(catalogue.LookUpText("Messages", "MSG0002"), "");
}

TEST(LanguageCatalogue, MalformedFilesNeverCrash) {
    struct Case {
        const char* name;
        std::string bytes;
        const char* key;
        std::string expected;
    };
    std::string binary;
    // Builds 4096 bytes from a fixed formula, so the input is the same on every run.
    for (int i = 0; i < 4096; ++i) binary += static_cast<char>((i * 131) & 0xFF);
    // A BOM before the first header and CRLF line endings must not hide the section or the value.
    // Without a header, or with a header missing its ], the key is not found in Messages. The long
    // line keeps 1023 characters, which leaves 1023 - 8 = 1015 x after the 8 characters of
    // MSG0002=. The nul case passes the length 26 explicitly (11 + 8 + 6 + 1) so that the literal
    // is not cut at the nul, and the text keeps that nul.
    const Case cases[] = {
        {"binary", binary, "MSG0002", ""},
        {"no sections", "MSG0002=Hello\nother=1\n", "MSG0002", ""},
        {"bom and crlf", "\xEF\xBB\xBF[Messages]\r\nMSG0002=Hello\r\n", "MSG0002", "Hello"},
        {"a 100 KB line is cut at 1023 characters",
         "[Messages]\nMSG0002=" + std::string(100 * 1024, 'x') + "\n", "MSG0002",
         std::string(1023 - 8, 'x')},
        {"unterminated header", "[Messages\nMSG0002=Hello\n", "MSG0002", ""},
        {"nul bytes", std::string("[Messages]\nMSG0002=He\0llo\n", 26), "MSG0002",
         std::string("He\0llo", 6)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramFolder folder;
        folder.Config(kConfig);
        folder.Language("English", c.bytes);
        // Only the Messages lookup is compared; construction must simply get through every one of
        // these inputs.
        LanguageCatalogue catalogue(folder.path(), folder.UserConfig());
        EXPECT_EQ(catalogue.LookUpText("Messages", c.key), c.expected);
    }
}

TEST(LanguageCatalogue, TheCurrentIdentifierIsAtMost63Characters) {
    ProgramFolder folder;
    folder.Config("[DefaultLanguage]\nDefault=" + std::string(80, 'L') + "\n");
    LanguageCatalogue catalogue(folder.path(), folder.UserConfig());
    // The 80-character Default is cut to its first 63 characters, even though no language file
    // exists for it.
    EXPECT_EQ(catalogue.GetCurrentLanguage(), std::string(63, 'L'));
}
