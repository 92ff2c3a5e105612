// The pages in the real main window: each finds every control it names in the shipped layout,
// keeps its own state, and the disc page shows the kind the navigation asks for.
#include <gmock/gmock.h>

#include "controls/CListImageTextNodeUI.h"
#include "pages/byte_copy/ByteCopyPage.h"
#include "pages/disc/DiscPage.h"
#include "pages/dvd_to_video/DvdToVideoPage.h"
#include "pages/reports/ReportPage.h"
#include "shell/ShellFixture.h"

namespace shell_test {
namespace {

using orvalis::pages::ByteCopyPage;
using orvalis::pages::DiscPage;
using orvalis::pages::DvdToVideoPage;
using orvalis::pages::ReportPage;

// A null control counts as hidden, so a control missing from the layout fails the visibility
// checks below rather than crashing them.
bool Visible(CControlUI* c) { return c && c->IsVisible(); }

class PageLayerTest : public ShellTest {
protected:
    // Raw pointers are taken before each unique_ptr is moved into the list, because after the
    // moves only these pointers reach the pages; the push order is the order the window receives
    // them.
    CMainWnd* Open() {
        std::vector<std::unique_ptr<IPageHandler>> pages;
        auto discPage = std::make_unique<DiscPage>();
        auto videoPage = std::make_unique<DvdToVideoPage>();
        auto copyPage = std::make_unique<ByteCopyPage>();
        auto reportPage = std::make_unique<ReportPage>();
        disc = discPage.get();
        video = videoPage.get();
        copy = copyPage.get();
        reports = reportPage.get();
        pages.push_back(std::move(discPage));
        pages.push_back(std::move(videoPage));
        pages.push_back(std::move(copyPage));
        pages.push_back(std::move(reportPage));
        return OpenMainWindow(std::move(pages));
    }
    // These stay null until Open runs, so tests must call Open before using them.
    DiscPage* disc = nullptr;
    DvdToVideoPage* video = nullptr;
    ByteCopyPage* copy = nullptr;
    ReportPage* reports = nullptr;
};

// Only default state is checked here, with no clicks, so any change to a page's starting values
// shows up in this test.
TEST_F(PageLayerTest, EveryPageFindsItsControlsAndStartsWithItsOwnState) {
    CMainWnd* w = Open();
    EXPECT_THAT(w->MissingControls(), ::testing::IsEmpty());
    EXPECT_NE(disc->Ctl().FileList, nullptr);
    EXPECT_NE(video->Ctl().FileTree, nullptr);
    EXPECT_NE(copy->Ctl().DiskList, nullptr);
    EXPECT_NE(reports->Ctl().ReportList, nullptr);

    EXPECT_EQ(disc->FileSystemChoice, 0);
    EXPECT_EQ(disc->DvdOutputMode, 1);
    EXPECT_EQ(disc->CdCapacity, 734003200u);
    EXPECT_EQ(disc->ProjectTotalSize, 0u);
    ASSERT_NE(disc->Project, nullptr);
    EXPECT_TRUE(disc->Project->Items.empty());
    EXPECT_EQ(disc->SelectedRecorder, nullptr);
    EXPECT_EQ(video->ListingState.Capacity, 0xA00000u);
}

// The window is built by hand so a handler with deliberately wrong names can be added next to a
// real page.
TEST_F(PageLayerTest, AControlALayoutLacksIsNamedNotClickedInto) {
    CMainWnd* w = new CMainWnd;
    w->AddPageHandler(std::make_unique<DiscPage>());
    struct Misspelt : IPageHandler {
        void Bind(CMainWnd& window) override {
            window.FindPageControl("BtnAddFiles");
            // A control found by name but of the wrong type is reported missing too, just as an
            // absent name is.
            window.FindPageControl<DuiLib::CListUI>("BtnAddFile");  // there, but no list
            window.BindControl("BtnRemoveAl", "click", [](TNotifyUI&) { return true; });
        }
    };
    w->AddPageHandler(std::make_unique<Misspelt>());
    ASSERT_NE(w->Create(nullptr, kMainWindowTitle, kMainWindowStyle, kMainWindowExStyle, 0, 0, 800, 600), nullptr);
    driver.PumpUntilIdle();
    // The names come back in the order the handler asked for them, so each kind of lookup (typed,
    // untyped, bound) adds to the same list.
    EXPECT_THAT(w->MissingControls(), ::testing::ElementsAre("BtnAddFiles", "BtnAddFile", "BtnRemoveAl"));
}

TEST_F(PageLayerTest, TheDiscPageShowsTheKindTheNavigationChooses) {
    Open();
    const DiscPage::Controls& c = disc->Ctl();
    struct Case {
        const char* option;  // null: as the window opens
        int32_t kind;
    };
    // The first case has no click, so it checks the kind the window opens with; the last case
    // switches back, proving the DVD controls return after the CD kind hid them.
    for (const Case& k : {Case{nullptr, kPageDvdBurner}, Case{"OptCreator", kPageCdBurner},
                          Case{"OptBurner", kPageDvdBurner}}) {
        SCOPED_TRACE(k.option ? k.option : "start");
        if (k.option) {
            ASSERT_TRUE(driver.Click(k.option));
        }
        // Every visibility check depends on this flag, except ToolBar2 and ToolBar3, which are
        // expected on both kinds.
        const bool dvd = k.kind == kPageDvdBurner;
        EXPECT_EQ(disc->Kind(), k.kind);
        EXPECT_EQ(Visible(c.LblBurnISOTitle), dvd);
        EXPECT_EQ(Visible(c.ToolBar1), dvd);
        EXPECT_TRUE(Visible(c.ToolBar2));  // the recorder and disc type, on both kinds
        EXPECT_EQ(Visible(c.BtnBurnISO), dvd);
        EXPECT_EQ(Visible(c.LblRevereREZTitle), !dvd);
        EXPECT_EQ(Visible(c.BtnCreateFileISO), !dvd);
        EXPECT_TRUE(Visible(c.ToolBar3));
    }
}

TEST_F(PageLayerTest, TheOptionsSetTheOutputModeAndTheFileSystem) {
    CMainWnd* w = Open();
    // The modes are clicked from 3 down to 1, so each click changes the value, and the loop ends
    // on mode 1, which the OptEject check below relies on.
    const std::pair<const char*, int32_t> modes[] = {{"OptDVDT3", 3}, {"OptDVDT2", 2}, {"OptDVDT1", 1}};
    for (auto [option, mode] : modes) {
        ASSERT_TRUE(driver.Click(option));
        EXPECT_EQ(disc->DvdOutputMode, mode) << option;
        EXPECT_EQ(w->PageKind, kPageDvdBurner);
    }
    const std::pair<const char*, int32_t> systems[] = {{"OptISOT3", 2}, {"OptISOT2", 1}, {"OptISOT1", 0}};
    for (auto [option, choice] : systems) {
        ASSERT_TRUE(driver.Click(option));
        EXPECT_EQ(disc->FileSystemChoice, choice) << option;
    }
    // A check box is not an option of the navigation.
    driver.Click("OptEject");
    // The unchanged page kind and output mode show that a click on a check box is not taken as a
    // navigation option.
    EXPECT_EQ(w->PageKind, kPageDvdBurner);
    EXPECT_EQ(disc->DvdOutputMode, 1);
}

TEST_F(PageLayerTest, ADoubleClickOnADiskRowTogglesItsPartitions) {
    Open();
    driver.Click("OptByteBackup");
    orvalis::controls::CDiskListUI* disks = copy->Ctl().DiskList;
    ASSERT_NE(disks, nullptr);
    // The list was built on a page not shown at first; its header is shown with the page.
    EXPECT_TRUE(disks->GetHeader()->IsVisible());
    // Name and first column text are both set, so the driver can find the row by name and the row
    // shows a label.
    auto row = [](const std::string& name) {
        auto* r = new orvalis::controls::CListImageTextNodeUI;
        r->SetName(name);
        r->SetText(0, name);
        r->SetFixedHeight(30);
        return r;
    };
    orvalis::controls::CListExUI::Node* disk = disks->AddNode(nullptr, row("Disk1"));
    orvalis::controls::CListExUI::Node* part = disks->AddNode(disk, row("Part1"));
    disks->AddNode(nullptr, row("Disk2"));
    // Pumping lets the new rows be laid out before the driver tries to hit them.
    driver.PumpUntilIdle();
    // The first double click collapsing Disk1 shows that new nodes start expanded, and that
    // collapsing hides the partition row.
    ASSERT_TRUE(driver.DoubleClick("Disk1"));
    EXPECT_FALSE(disk->expanded);
    EXPECT_FALSE(part->row->IsVisible());
    driver.DoubleClick("Disk1");
    EXPECT_TRUE(part->row->IsVisible());
    // A row without partitions has nothing to toggle.
    driver.DoubleClick("Disk2");
    // Disk2 is the last root child; because it has no children, it stays expanded after the double
    // click.
    EXPECT_TRUE(disks->GetRoot()->children.back()->expanded);
}

}  // namespace
}  // namespace shell_test
