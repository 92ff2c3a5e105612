// Files and folders given to the program from outside its window, opened by the real pages
// the way their own buttons open them: an image or a DVD folder on the DVD to Video page,
// videos on the DVD burner's list, anything else on the CD burner's.
#include <gmock/gmock.h>

#include <filesystem>

#include "DiscPageFixture.h"
#include "pages/disc/ProjectItemRow.h"
#include "pages/dvd_to_video/DvdToVideoPage.h"

namespace shell_test {
namespace {

using orvalis::testing::RunCommand;
using ::testing::ElementsAre;
using ::testing::Pair;

std::string Word(const std::string& text) {
    std::string word = "'";
    for (char c : text) word += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return word + "'";
}

class OpenedPathsPageTest : public DiscPageTest {
protected:
    void SetUp() override {
        DiscPageTest::SetUp();
        namespace fs = std::filesystem;
        const std::string bin = orvalis::testing::BinDir();
        fs::create_symlink(bin + "/tool", program / "tool");
        fs::create_symlink(bin + "/extract", program / "extract");
        programFolder = std::make_unique<orvalis::testing::ScopedEnv>("ORVALIS_PROGRAM_FOLDER", program.path());
        fs::create_directories(orvalis::platform::AppDataFolder());
        machine.Add("dvd", "File Recorder", "6,8", 6, 2295104);

        std::vector<std::unique_ptr<IPageHandler>> pages;
        auto disc = std::make_unique<orvalis::pages::DiscPage>();
        disc->UseReportStore(store.get());
        discPage = disc.get();
        pages.push_back(std::move(disc));
        auto dvd = std::make_unique<orvalis::pages::DvdToVideoPage>(store.get());
        dvdPage = dvd.get();
        pages.push_back(std::move(dvd));
        main = OpenMainWindow(std::move(pages));
    }

    // A DVD folder as the authoring tool writes it.
    std::string MakeDvdFolder(const std::string& name) {
        const std::string mpg = machine.dir() / "title.mpg", folder = machine.dir() / name;
        auto r = RunCommand("ffmpeg -nostdin -v error -y -f lavfi -i testsrc=size=720x480:rate=30000/1001:duration=1"
                            " -f lavfi -i sine=duration=1 -target ntsc-dvd " + Word(mpg) +
                            " 2>&1 && VIDEO_FORMAT=NTSC dvdauthor -o " + Word(folder) + " -t " + Word(mpg) +
                            " >/dev/null 2>&1 && VIDEO_FORMAT=NTSC dvdauthor -o " + Word(folder) + " -T >/dev/null 2>&1");
        EXPECT_EQ(r.status, 0) << r.output;
        return folder;
    }
    // The person's answers to the windows that open next, in their order.
    void LetItRun() {
        host.ScriptModal([](CHeadlessDriver&, HWND) {});
    }
    void PressOk() {
        host.ScriptModal([](CHeadlessDriver& d, HWND) { d.Click("okbtn"); });
    }
    void OpenPaths(const std::vector<std::string>& paths) {
        main->OpenPaths(paths);
        driver.PumpUntilIdle();
    }
    std::vector<std::string> ListedPaths() {
        std::vector<std::string> paths;
        CListUI* list = discPage->Ctl().FileList;
        for (int i = 0; list && i < list->GetCount(); ++i) {
            auto* row = dynamic_cast<orvalis::pages::ProjectItemRow*>(list->GetItemAt(i));
            paths.push_back(row ? row->Item().path : "<not a row>");
        }
        return paths;
    }
    std::vector<std::string> DvdRows() {
        std::vector<std::string> names;
        CListUI* list = dvdPage->Ctl().ExtractFileList;
        for (int i = 0; list && i < list->GetCount(); ++i) names.push_back(list->GetItemAt(i)->GetText());
        return names;
    }
    std::string LoadedSource() {
        CTreeNodeUI* root = dvdPage->Ctl().FileTree ? dvdPage->Ctl().FileTree->GetNodeAt(0) : nullptr;
        return root ? root->GetUserData() : std::string();
    }
    bool Selected(const char* option) {
        auto* o = dynamic_cast<COptionUI*>(driver.Find(option));
        return o && o->IsSelected();
    }

    std::unique_ptr<orvalis::testing::ScopedEnv> programFolder;
    orvalis::pages::DiscPage* discPage = nullptr;
    orvalis::pages::DvdToVideoPage* dvdPage = nullptr;
    CMainWnd* main = nullptr;
};

TEST_F(OpenedPathsPageTest, AnImageOrADvdFolderLoadsOnTheDvdToVideoPage) {
    EXPECT_THAT(main->MissingControls(), ::testing::IsEmpty());
    const std::string folder = MakeDvdFolder("Wedding");
    const std::string image = machine.dir() / "Holiday.2019.iso";
    ASSERT_EQ(RunCommand("genisoimage -quiet -dvd-video -o " + Word(image) + " " + Word(folder)).status, 0);

    LetItRun();  // the listing of the image's root
    OpenPaths({image});
    EXPECT_EQ(main->PageKind, kPageDvdToVideo);
    EXPECT_TRUE(Selected("OptConvert"));
    EXPECT_EQ(LoadedSource(), image);
    EXPECT_EQ(dvdPage->Ctl().FileTree->GetNodeAt(0)->GetText(), "Holiday.2019");
    EXPECT_THAT(DvdRows(), ElementsAre("AUDIO_TS", "VIDEO_TS"));

    // The VIDEO_TS folder itself opens the DVD folder, which replaces the image.
    LetItRun();
    OpenPaths({folder + "/VIDEO_TS"});
    EXPECT_EQ(LoadedSource(), folder);
    EXPECT_EQ(dvdPage->Ctl().FileTree->GetNodeAt(0)->GetText(), "Wedding");
    EXPECT_THAT(DvdRows(), ElementsAre("AUDIO_TS", "VIDEO_TS"));
    EXPECT_TRUE(TakeBoxes().empty());
    EXPECT_EQ(host.UnansweredCount(), 0);
    EXPECT_TRUE(ListedPaths().empty());
}

TEST_F(OpenedPathsPageTest, VideosGoToTheDvdBurnerListAndOtherItemsToTheCdBurnerList) {
    const std::string a = machine.dir().Write("in/a.mp4", std::string(1000, 'v'));
    const std::string b = machine.dir().Write("in/B.MKV", std::string(500, 'v'));
    const std::string notes = machine.dir().Write("in/notes.txt", "notes");
    machine.dir().Write("in/Photos/one.jpg", std::string(2048, 'p'));
    const std::string photoFolder = machine.dir() / "in/Photos";

    LetItRun();  // the counting window
    OpenPaths({a, b});
    EXPECT_EQ(main->PageKind, kPageDvdBurner);
    EXPECT_TRUE(Selected("OptBurner"));
    EXPECT_EQ(discPage->Kind(), kPageDvdBurner);
    EXPECT_THAT(ListedPaths(), ElementsAre(a, b));
    EXPECT_EQ(discPage->ProjectTotalSize, 1500u);
    // Through the same counting window as the Add buttons.
    ASSERT_FALSE(host.ModalRecords().empty());
    EXPECT_THAT(host.ModalRecords().back().skinFile, ::testing::HasSubstr("CountFileProcessWnd"));

    LetItRun();
    OpenPaths({notes, photoFolder});
    EXPECT_EQ(main->PageKind, kPageCdBurner);
    EXPECT_TRUE(Selected("OptCreator"));
    EXPECT_THAT(ListedPaths(), ElementsAre(a, b, notes, photoFolder));
    EXPECT_EQ(discPage->ProjectTotalSize, 1500u + 5u + 2048u);
    EXPECT_TRUE(TakeBoxes().empty());

    // A path already listed is refused with the Add buttons' warning; a missing one is
    // named in a box of its own before anything opens.
    PressOk();
    LetItRun();
    PressOk();
    OpenPaths({machine.dir() / "in/gone.avi", notes});
    EXPECT_THAT(ListedPaths(), ElementsAre(a, b, notes, photoFolder));
    EXPECT_THAT(TakeBoxes(), ElementsAre(Pair("xml/MessageBox_Warning.xml", Message("MissingPaths") + "\n" + (machine.dir() / "in/gone.avi")),
                                         Pair("xml/MessageBox_Warning.xml", Message("MSG0209"))));
    EXPECT_EQ(host.UnansweredCount(), 0);
}

TEST_F(OpenedPathsPageTest, TwoDvdsAtOnceOpenTheFirstAndNameTheOther) {
    const std::string folder = MakeDvdFolder("Wedding");
    const std::string other = machine.dir().Write("Other.iso", "not really an image");
    const std::string clip = machine.dir().Write("clip.mp4", "v");
    // The box naming the other DVD, the list's count, then the listing of the DVD, whose
    // page is the one left shown.
    PressOk();
    LetItRun();
    LetItRun();
    OpenPaths({folder, other, clip});
    EXPECT_EQ(LoadedSource(), folder);
    EXPECT_THAT(ListedPaths(), ElementsAre(clip));
    EXPECT_EQ(main->PageKind, kPageDvdToVideo);
    EXPECT_TRUE(Selected("OptConvert"));
    EXPECT_THAT(TakeBoxes(), ElementsAre(Pair("xml/MessageBox_Warning.xml", Message("OneDvdAtATime") + "\n" + other)));
}

}  // namespace
}  // namespace shell_test
