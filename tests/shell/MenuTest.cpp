// The context menus: what each command makes the main window do, the help menu with its
// language sub-menu and dot, and the ways a menu closes.
#include <gmock/gmock.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "ShellFixture.h"
#include "toolkit/ComboUI.h"
#include "toolkit/EditUI.h"
#include "toolkit/ListUI.h"
#include "toolkit/ListUI.h"
#include "shell/CMenuWindow.h"
#include "shell/MainWndMessages.h"
#include "toolkit/ListTextElementUI.h"
#include "toolkit/TreeNodeUI.h"
#include "toolkit/TreeViewUI.h"

namespace shell_test {
namespace {

class MenuTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        main = OpenMainWindow();
    }
    // The open menu windows, oldest first.
    std::vector<HWND> Menus() {
        std::vector<HWND> out;
        for (HWND hwnd : EnumWindows()) {
            CWindowWnd* w = CWindowWnd::FromHandle(hwnd);
            if (w && w->GetWindowClassName() == "UIMenuWnd") out.push_back(hwnd);
        }
        return out;
    }
    std::string MenuRoot(HWND hwnd) {
        auto* menu = dynamic_cast<CMenuWindow*>(CWindowWnd::FromHandle(hwnd));
        return menu && menu->GetMenu() ? menu->GetMenu()->GetName() : "";
    }
    void AddRow(const std::string& listName) {
        auto* list = dynamic_cast<CListUI*>(driver.Find(listName));
        ASSERT_NE(list, nullptr) << listName;
        CControlUI* row = dynamic_cast<CTreeViewUI*>(list) ? static_cast<CControlUI*>(new CTreeNodeUI)
                                                            : new CListTextElementUI;
        ASSERT_TRUE(list->Add(row));
    }
    // The menu's items that cannot be chosen now.
    std::vector<std::string> Greyed(HWND menu) {
        std::vector<std::string> out;
        auto* window = dynamic_cast<CMenuWindow*>(CWindowWnd::FromHandle(menu));
        CMenuUI* list = window ? window->GetMenu() : nullptr;
        for (int i = 0; list && i < list->GetCount(); ++i) {
            if (!list->GetItemAt(i)->IsEnabled()) out.push_back(list->GetItemAt(i)->GetName());
        }
        return out;
    }
    CMainWnd* main = nullptr;
};

TEST_F(MenuTest, EveryCommandActsAsTheButtonItStandsFor) {
    struct Case {
        const char* page;  // navigation option that shows the list
        const char* list;
        const char* item;
        const char* button;
        LPARAM lParam;
    };
    const Case cases[] = {
        {"OptBurner", "FileList", "ItemAddFile", "BtnAddFile", 0},
        {"OptBurner", "FileList", "ItemAddFolder", "BtnAddFolder", 0},
        {"OptCreator", "FileList", "ItemRemove", "BtnRemoveFile", 0},
        {"OptCreator", "FileList", "ItemRemoveAll", "BtnRemoveAll", 0},
        {"OptConvert", "ExtractFileList", "ItemLoadISOFile", "BtnLoadISO", 0},
        {"OptConvert", "FileTree", "ItemLoadDVDFolder", "BtnLoadFolder", 0},
        {"OptConvert", "ExtractFileList", "ItemExtractISOFile", "BtnExtractISO", kExtractFromList},
        {"OptConvert", "FileTree", "ItemExtractISOFile", "BtnExtractISO", kExtractFromTree},
    };
    // Something to act on: a chosen file in the disc list, a loaded DVD in the others.
    for (const char* name : {"FileList", "ExtractFileList", "FileTree"}) AddRow(name);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.list) + " " + c.item);
        driver.Click(c.page);
        if (c.list == std::string("FileList")) main->FindControl<CListUI>("FileList")->SelectItem(0, false, false);
        page->clicks.clear();
        ASSERT_TRUE(driver.RightClick(c.list));
        ASSERT_EQ(Menus().size(), 1u);
        EXPECT_EQ(MenuRoot(Menus()[0]), c.list == std::string("FileList") ? "MenuCreater" : "MenuExtractor");
        ASSERT_TRUE(driver.Click(c.item));
        EXPECT_TRUE(Menus().empty());
        ASSERT_EQ(page->clicks.size(), 1u);
        EXPECT_EQ(page->clicks[0].control, c.button);
        EXPECT_EQ(page->clicks[0].wParam, 0u);
        EXPECT_EQ(page->clicks[0].lParam, c.lParam);
    }

    // The button itself reaches the very same handler.
    page->clicks.clear();
    driver.Click("OptCreator");
    ASSERT_TRUE(driver.Click("BtnRemoveAll"));
    ASSERT_EQ(page->clicks.size(), 1u);
    EXPECT_EQ(page->clicks[0].control, "BtnRemoveAll");
}

TEST_F(MenuTest, TheMenuOpensAtTheMouseAndTheHelpMenuBelowItsButton) {
    ASSERT_TRUE(driver.RightClick("FileList"));
    ASSERT_EQ(Menus().size(), 1u);
    RECT menu{};
    GetWindowRect(Menus()[0], &menu);
    CControlUI* list = driver.Find("FileList");
    POINT centre{(list->GetPos().left + list->GetPos().right) / 2, (list->GetPos().top + list->GetPos().bottom) / 2};
    ClientToScreen(main->GetHWND(), &centre);
    EXPECT_EQ(menu.left, centre.x);
    EXPECT_EQ(menu.top, centre.y);
    EXPECT_EQ(menu.Width(), 228);       // items of 220 in an inset of 4
    EXPECT_EQ(menu.Height(), 4 * 28 + 8);
    driver.Key(VK_ESCAPE, 0, Menus()[0]);
    EXPECT_TRUE(Menus().empty());

    // Below its button, and moved left to stay inside the window, since the button sits at
    // the window's right edge.
    ASSERT_TRUE(driver.Click("BtnHelp"));
    ASSERT_EQ(Menus().size(), 1u);
    GetWindowRect(Menus()[0], &menu);
    CControlUI* help = main->Ctl().BtnHelp;
    POINT corner{help->GetPos().left, help->GetPos().bottom};
    ClientToScreen(main->GetHWND(), &corner);
    RECT window = main->GetWindowRect();
    EXPECT_EQ(menu.top, corner.y);
    EXPECT_EQ(menu.right, window.right);
    EXPECT_LT(menu.left, corner.x);
    // The item captions come from the language file.
    for (const char* item : {"ItemHelp", "ItemSupport", "ItemLanguage", "ItemExit"})
        EXPECT_EQ(Text(item), Section("MenuWnd").at(item)) << item;
}

TEST_F(MenuTest, TheLanguageSubMenuMarksTheCurrentLanguageAndChangesIt) {
    ASSERT_TRUE(driver.Click("BtnHelp"));
    ASSERT_TRUE(driver.Hover("ItemLanguage"));
    std::vector<HWND> menus = Menus();
    ASSERT_EQ(menus.size(), 2u);
    EXPECT_EQ(MenuRoot(menus[1]), "MenuHelp");
    RECT top{}, sub{};
    GetWindowRect(menus[0], &top);
    GetWindowRect(menus[1], &sub);
    EXPECT_EQ(sub.left, top.right);  // beside its item
    EXPECT_EQ(sub.Height(), 2 * 28 + 8);
    EXPECT_EQ(Text("English"), "English");
    EXPECT_EQ(driver.Find("English")->GetBkImage(), "file='point.png' source='0,0,16,16' dest='0,4,16,20'");
    EXPECT_EQ(driver.Find("Deutsch")->GetBkImage(), "");

    ASSERT_TRUE(driver.Hover("Deutsch"));
    ASSERT_TRUE(driver.Click("Deutsch"));
    EXPECT_TRUE(Menus().empty());
    EXPECT_EQ(catalogue->GetCurrentLanguage(), "Deutsch");
    // The choice is kept for the next start, and the window speaks the new language.
    std::ifstream config(program / "home/.config/Orvalis/config.ini");
    std::stringstream text;
    text << config.rdbuf();
    EXPECT_NE(text.str().find("Default=Deutsch"), std::string::npos);
    EXPECT_EQ(Text("OptBurner"), Section("Messages").at("DVDBurn"));
    EXPECT_EQ(Text("BtnHelp"), Section("MainWnd").at("BtnHelp"));

    // The next opening marks the new language and shows the menu in it.
    ASSERT_TRUE(driver.Click("BtnHelp"));
    EXPECT_EQ(Text("ItemExit"), Section("MenuWnd").at("ItemExit"));
    driver.Hover("ItemLanguage");
    ASSERT_EQ(Menus().size(), 2u);
    EXPECT_EQ(driver.Find("Deutsch")->GetBkImage(), "file='point.png' source='0,0,16,16' dest='0,4,16,20'");
    EXPECT_EQ(driver.Find("English")->GetBkImage(), "");
}

TEST_F(MenuTest, MenusCloseOnAnotherItemOnFocusLossAndOnEscape) {
    driver.Click("BtnHelp");
    driver.Hover("ItemLanguage");
    ASSERT_EQ(Menus().size(), 2u);
    // Back onto another item of the help menu: the sub-menu goes, the help menu stays.
    ASSERT_TRUE(driver.Hover("ItemSupport"));
    ASSERT_EQ(Menus().size(), 1u);
    // The language items went back into their item and open again.
    driver.Hover("ItemLanguage");
    ASSERT_EQ(Menus().size(), 2u);
    EXPECT_NE(driver.Find("Deutsch"), nullptr);

    // Escape closes only the menu it is pressed in.
    driver.Key(VK_ESCAPE, 0, Menus()[1]);
    ASSERT_EQ(Menus().size(), 1u);

    // A click into the main window takes the focus from the menus and closes them all.
    driver.Hover("ItemHelp");
    driver.Hover("ItemLanguage");
    ASSERT_EQ(Menus().size(), 2u);
    ASSERT_TRUE(driver.Click("LblBurnISOTitle"));
    EXPECT_TRUE(Menus().empty());
    EXPECT_TRUE(IsWindow(main->GetHWND()));
}

TEST_F(MenuTest, ItemsThatCanDoNothingNowAreGreyedAndDoNothing) {
    // An empty disc list: nothing to remove.
    ASSERT_TRUE(driver.RightClick("FileList"));
    EXPECT_THAT(Greyed(Menus()[0]), ::testing::ElementsAre("ItemRemove", "ItemRemoveAll"));
    page->clicks.clear();
    driver.Click("ItemRemoveAll");
    EXPECT_TRUE(page->clicks.empty());
    driver.Key(VK_ESCAPE, 0, Menus()[0]);
    // Files but none chosen: everything can be removed, not "the chosen ones".
    AddRow("FileList");
    ASSERT_TRUE(driver.RightClick("FileList"));
    EXPECT_THAT(Greyed(Menus()[0]), ::testing::ElementsAre("ItemRemove"));
    driver.Key(VK_ESCAPE, 0, Menus()[0]);
    // Nothing loaded on the conversion page: nothing to convert.
    driver.Click("OptConvert");
    for (const char* owner : {"ExtractFileList", "FileTree"}) {
        ASSERT_TRUE(driver.RightClick(owner));
        EXPECT_THAT(Greyed(Menus()[0]), ::testing::ElementsAre("ItemExtractISOFile")) << owner;
        driver.Key(VK_ESCAPE, 0, Menus()[0]);
    }
}

TEST_F(MenuTest, AnOpenMenuIsWorkedWithTheKeys) {
    ASSERT_TRUE(driver.Click("BtnHelp"));
    HWND help = Menus()[0];
    auto* menu = dynamic_cast<CMenuWindow*>(CWindowWnd::FromHandle(help))->GetMenu();
    auto chosen = [&] { return menu->GetItemAt(menu->GetCurSel())->GetName(); };
    driver.Key(VK_DOWN, 0, help);
    EXPECT_EQ(chosen(), "ItemHelp");
    driver.Key(VK_UP, 0, help);
    EXPECT_EQ(chosen(), "ItemExit") << "round the menu";
    driver.Key(VK_UP, 0, help);
    EXPECT_EQ(chosen(), "ItemLanguage");
    // Right opens the language sub-menu with its first item chosen; Left closes it again.
    driver.Key(VK_RIGHT, 0, help);
    ASSERT_EQ(Menus().size(), 2u);
    driver.Key(VK_LEFT, 0, Menus()[1]);
    ASSERT_EQ(Menus().size(), 1u);
    // Enter opens it too, and Enter on a language chooses it.
    driver.Key(VK_RETURN, 0, help);
    ASSERT_EQ(Menus().size(), 2u);
    driver.Key(VK_DOWN, 0, Menus()[1]);
    driver.Key(VK_RETURN, 0, Menus()[1]);
    EXPECT_TRUE(Menus().empty());
    EXPECT_EQ(catalogue->GetCurrentLanguage(), "Deutsch");
}

TEST_F(MenuTest, ClickingTheItemOfAnOpenSubMenuKeepsItOpen) {
    ASSERT_TRUE(driver.Click("BtnHelp"));
    ASSERT_TRUE(driver.Hover("ItemLanguage"));
    ASSERT_EQ(Menus().size(), 2u);
    ASSERT_TRUE(driver.Click("ItemLanguage"));
    EXPECT_EQ(Menus().size(), 2u);
    ASSERT_TRUE(driver.Hover("ItemLanguage"));
    EXPECT_EQ(Menus().size(), 2u);
}

TEST_F(MenuTest, HelpAndSupportOpenTheHelpPage) {
    orvalis::testing::TempDir scratch;
    std::string log = scratch / "opened.txt";
    std::string script = scratch.Write("open.sh", "#!/bin/sh\necho \"$1\" >> '" + log + "'\n");
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    orvalis::testing::ScopedEnv open("ORVALIS_SHELL_OPEN", script);
    for (const char* item : {"ItemHelp", "ItemSupport"}) {
        ASSERT_TRUE(driver.Click("BtnHelp"));
        ASSERT_TRUE(driver.Click(item));
        EXPECT_TRUE(Menus().empty());
    }
    std::string lines;
    for (int i = 0; i < 100 && std::count(lines.begin(), lines.end(), '\n') < 2; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::ifstream in(log);
        std::stringstream s;
        s << in.rdbuf();
        lines = s.str();
    }
    std::string page = CMenuWindow::HelpPagePath();
    EXPECT_EQ(lines, page + "\n" + page + "\n");
    EXPECT_TRUE(page.ends_with("/Help/index.html"));
}

TEST_F(MenuTest, ExitEndsTheLoopWithoutDestroyingTheMainWindow) {
    ASSERT_TRUE(driver.Click("BtnHelp"));
    driver.Click("ItemExit");
    EXPECT_TRUE(driver.QuitSeen());
    EXPECT_EQ(driver.QuitCode(), 0);
    EXPECT_TRUE(IsWindow(main->GetHWND()));
    EXPECT_FALSE(pageDestroyed);
}

TEST_F(MenuTest, RightClicksInsideAMenuDoNothing) {
    driver.Click("BtnHelp");
    page->clicks.clear();
    driver.RightClick("ItemExit");
    EXPECT_EQ(Menus().size(), 1u);
    EXPECT_FALSE(driver.QuitSeen());
}

}  // namespace
}  // namespace shell_test
