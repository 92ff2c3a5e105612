// Every text a person reads in the main window comes from the language file, on every page
// and in every delivered language: a text left in the layout's own language is a fault.
#include <gmock/gmock.h>

#include <set>

#include "ShellFixture.h"
#include "shell/MainWndMessages.h"
#include "toolkit/ComboUI.h"

namespace shell_test {
namespace {

// List rows show data (file names, sizes, dates), not words of the program.
bool IsRow(CControlUI* c) { return c->GetInterface("ListItem") != nullptr; }

class TranslationTest : public ShellTest {
protected:
    // Every text of the current language's file.
    std::set<std::string> LanguageTexts() {
        std::set<std::string> texts;
        for (const char* section : {"MainWnd", "Messages", "MenuWnd"}) {
            for (const auto& [key, value] : Section(section)) texts.insert(value);
        }
        return texts;
    }
    // name: text of every shown control that shows a text, except the rows of lists (data).
    std::vector<std::pair<std::string, std::string>> ShownTexts(CPaintManagerUI& pm) {
        std::vector<std::pair<std::string, std::string>> shown;
        pm.GetRoot()->FindControl(
            [&](CControlUI* c) {
                if (!IsRow(c) && !dynamic_cast<CComboUI*>(c) && !c->GetText().empty())
                    shown.emplace_back(c->GetName().empty() ? "<" + c->GetClass() + ">" : c->GetName(), c->GetText());
                return false;
            },
            UIFIND_VISIBLE);
        return shown;
    }
};

TEST_F(TranslationTest, EveryShownTextOfEveryPageComesFromTheLanguageFileInEveryLanguage) {
    CMainWnd* w = OpenMainWindow();
    ASSERT_GE(catalogue->GetAvailableLanguages().size(), 2u);
    for (const auto& language : catalogue->GetAvailableLanguages()) {
        SCOPED_TRACE(language.identifier);
        catalogue->SetCurrentLanguage(language.identifier);
        PostMessage(w->GetHWND(), WM_LANGUAGE_CHANGED);
        driver.PumpUntilIdle();
        std::set<std::string> texts = LanguageTexts();
        for (const char* nav : {"OptBurner", "OptCreator", "OptConvert", "OptByteBackup", "OptReport"}) {
            SCOPED_TRACE(nav);
            ASSERT_TRUE(driver.Click(nav));
            for (const auto& [control, text] : ShownTexts(w->GetPaintManager()))
                EXPECT_TRUE(texts.count(text)) << control << " shows \"" << text << "\", which is not in the language file";
        }
        // The help menu and its language list.
        ASSERT_TRUE(driver.Click("BtnHelp"));
        ASSERT_TRUE(driver.Hover("ItemLanguage"));
        std::set<std::string> names;
        for (const auto& l : catalogue->GetAvailableLanguages()) names.insert(l.displayName);
        for (HWND hwnd : EnumWindows()) {
            CPaintManagerUI* pm = CPaintManagerUI::FromWindow(hwnd);
            if (!pm || hwnd == w->GetHWND()) continue;
            for (const auto& [control, text] : ShownTexts(*pm))
                EXPECT_TRUE(texts.count(text) || names.count(text)) << control << " shows \"" << text << "\"";
        }
        driver.Key(VK_ESCAPE, 0, GetFocus());
        driver.Key(VK_ESCAPE, 0, GetFocus());
    }
}

TEST_F(TranslationTest, ALanguageChangeRedrawsWhatThePagesShowInTheNewLanguage) {
    CMainWnd* w = OpenMainWindow();
    page->hooks.clear();
    catalogue->SetCurrentLanguage("Deutsch");
    PostMessage(w->GetHWND(), WM_LANGUAGE_CHANGED);
    driver.PumpUntilIdle();
    EXPECT_THAT(page->hooks, ::testing::ElementsAre("LanguageChanged(0)"));
}

}  // namespace
}  // namespace shell_test
