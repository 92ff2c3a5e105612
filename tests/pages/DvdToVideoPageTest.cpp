// The DVD to Video page as a person uses it: open a DVD image or folder that the test made
// with the real authoring and imaging tools, browse it, convert it, cancel a conversion.
#include <gmock/gmock.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "media/MediaTestSupport.h"
#include "media/ToolLocations.h"
#include "pages/dvd_to_video/CExtractISOProcessWnd.h"
#include "pages/dvd_to_video/DvdToVideoPage.h"
#include "platform/FileSystem.h"
#include "platform/Paths.h"
#include "reports/ReportStore.h"
#include "shell/ShellFixture.h"
#include "toolkit/ListImageTextElementUI.h"

namespace shell_test {
namespace {

using orvalis::pages::DvdToVideoPage;
using orvalis::testing::RunCommand;
using ::testing::ElementsAre;

// Wraps text in single quotes for the shell, turning each quote into the sequence '\'', which
// closes, escapes and reopens. For example, it's becomes 'it'\''s'.
std::string Word(const std::string& text) {
    std::string word = "'";
    for (char c : text) word += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return word + "'";
}

// What a reader that nobody here wrote says of a video file.
struct Probe {
    // The first and second codec names ffprobe lists, taken to be the video and the audio stream.
    std::string video, audio;
    // Stays 0 when ffprobe prints nothing numeric, because atof returns 0 then.
    double duration = 0;
};
Probe ProbeVideo(const std::string& path) {
    Probe p;
    // Lists one codec name per line, in stream order.
    auto streams = RunCommand("ffprobe -v error -show_entries stream=codec_name -of csv=p=0 " + Word(path));
    std::istringstream lines(streams.output);
    std::getline(lines, p.video);
    std::getline(lines, p.audio);
    auto format = RunCommand("ffprobe -v error -show_entries format=duration -of csv=p=0 " + Word(path));
    // atof stops at the first character that is not part of a number, such as the trailing
    // newline.
    p.duration = std::atof(format.output.c_str());
    return p;
}

class DvdToVideoPageTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        namespace fs = std::filesystem;
        const std::string bin = orvalis::testing::BinDir();
        // The page runs these helpers from the program folder, so they are linked in rather than
        // copied.
        fs::create_symlink(bin + "/tool", program / "tool");
        fs::create_symlink(bin + "/extract", program / "extract");
        fs::copy(bin + "/ReportTheme", program / "ReportTheme", fs::copy_options::recursive);
        // Each ScopedEnv sets a variable for the test's life, pointing the program, data, cache
        // and shell opener at test folders.
        env_.push_back(std::make_unique<orvalis::testing::ScopedEnv>("ORVALIS_PROGRAM_FOLDER", program.path()));
        env_.push_back(std::make_unique<orvalis::testing::ScopedEnv>("XDG_DATA_HOME", work / "data"));
        env_.push_back(std::make_unique<orvalis::testing::ScopedEnv>("XDG_CACHE_HOME", work / "cache"));
        env_.push_back(std::make_unique<orvalis::testing::ScopedEnv>("ORVALIS_SHELL_OPEN", work / "open.sh"));
        work.Write("open.sh", "#!/bin/sh\necho \"$1\" >> " + Word(work / "opened.txt") + "\n");
        // Without execute permission the shell could not run the opener script.
        chmod((work / "open.sh").c_str(), 0755);
        fs::create_directories(orvalis::platform::AppDataFolder());
        // The program path is given with a trailing slash.
        store = std::make_unique<orvalis::reports::ReportStore>(program.path() + "/", work / "data");
        // Records any failure to use the report theme, so tests can check that none happened.
        store->SetThemeFailureHandler([this] { themeFailed = true; });

        std::vector<std::unique_ptr<IPageHandler>> pages;
        auto p = std::make_unique<DvdToVideoPage>(store.get());
        dvd = p.get();
        pages.push_back(std::move(p));
        // The page must be fully built before the main window takes ownership of it.
        main = OpenMainWindow(std::move(pages));
        // Clicks OptConvert once the window is open, before any test body runs.
        driver.Click("OptConvert");
    }

    // A DVD folder as the authoring tool writes it: VIDEO_TS with the manager's and one title
    // set's files, and an empty AUDIO_TS.
    std::string MakeDvdFolder(const std::string& name, int seconds) {
        const std::string mpg = work / (name + ".mpg");
        const std::string folder = work / name;
        const std::string length = std::to_string(seconds);
        // Makes a test-pattern video with a sine tone for the given seconds, encodes it for NTSC
        // DVD, and adds it as a title. The second dvdauthor run with -T writes the table of
        // contents. The commands are joined with &&, so a failed step stops the rest and shows up
        // in status.
        auto r = RunCommand("ffmpeg -nostdin -v error -y -f lavfi -i testsrc=size=720x480:rate=30000/1001:duration=" +
                            length + " -f lavfi -i sine=duration=" + length + " -target ntsc-dvd " + Word(mpg) +
                            " 2>&1 && VIDEO_FORMAT=NTSC dvdauthor -o " + Word(folder) + " -t " + Word(mpg) +
                            " >/dev/null 2>&1 && VIDEO_FORMAT=NTSC dvdauthor -o " + Word(folder) + " -T >/dev/null 2>&1");
        EXPECT_EQ(r.status, 0) << r.output;
        // Only the authored folder is kept; the intermediate MPEG is deleted.
        std::filesystem::remove(mpg);
        return folder;
    }
    std::string MakeImage(const std::string& folder, const std::string& name) {
        const std::string image = work / name;
        // -dvd-video lays the folder out as a DVD-Video image.
        auto r = RunCommand("genisoimage -quiet -dvd-video -o " + Word(image) + " " + Word(folder) + " 2>&1");
        EXPECT_EQ(r.status, 0) << r.output;
        return image;
    }

    // The person's answers to the windows that open next.
    void LetItRun() {
        // An answer that does nothing, so a progress or listing window runs to its own end.
        host.ScriptModal([](CHeadlessDriver&, HWND) {});
    }
    void Press(const std::string& button) {
        // The button is captured by value because the answer runs later, when the window opens.
        host.ScriptModal([button](CHeadlessDriver& d, HWND) { d.Click(button); });
    }
    // boxAnswer: the button that answers the box the listing shows, if it shows one.
    void Load(const std::string& path, bool folder, const char* boxAnswer = nullptr) {
        // The picker's answer, the listing window and the optional box are scripted before the
        // click. The click opens them while it runs.
        host.ScriptFileDialog(std::vector<std::string>{path});
        LetItRun();  // the listing window of the root
        if (boxAnswer) Press(boxAnswer);
        ASSERT_TRUE(driver.Click(folder ? "BtnLoadFolder" : "BtnLoadISO"));
    }
    // Starts a conversion into `out`, with the windows answered as the caller scripted them.
    void Convert(const std::string& out) {
        // The folder must exist before the picker hands it back.
        std::filesystem::create_directories(out);
        host.ScriptFileDialog(std::vector<std::string>{out});
        ASSERT_TRUE(driver.Click("BtnExtractISO"));
    }

    // May return nullptr for an index past the tree's end.
    CTreeNodeUI* Node(int index) { return dvd->Ctl().FileTree->GetNodeAt(index); }
    CTreeNodeUI* NodeNamed(const std::string& text) {
        for (int i = 0; i < dvd->Ctl().FileTree->GetCount(); ++i) {
            // Returns the first node whose text matches, or nullptr if none does.
            if (Node(i) && Node(i)->GetText() == text) return Node(i);
        }
        return nullptr;
    }
    void ClickFolderButton(CTreeNodeUI* node) {
        ASSERT_NE(node, nullptr);
        // Clicks the middle of the expand button's rectangle. For example, left 10 and right 30
        // give x = 20.
        const RECT& rc = node->GetFolderButton()->GetPos();
        driver.ClickAt(main->GetHWND(), {(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2});
        driver.PumpUntilIdle();
    }
    void SelectNode(CTreeNodeUI* node) {
        ASSERT_NE(node, nullptr);
        const int index = dvd->Ctl().FileTree->GetItemIndex(node);
        // Selecting the node already selected would change nothing, so no listing answer is
        // scripted for it.
        if (index == dvd->Ctl().FileTree->GetCurSel()) return;
        LetItRun();
        ASSERT_TRUE(driver.Select("FileTree", index));
    }
    std::vector<std::string> Rows(int column = 0) {
        std::vector<std::string> out;
        CListUI* list = dvd->Ctl().ExtractFileList;
        for (int i = 0; i < list->GetCount(); ++i) {
            auto* row = dynamic_cast<CListImageTextElementUI*>(list->GetItemAt(i));
            // Items that are not image-text rows show as "<not a row>", so a mismatch shows in the
            // failure message instead of crashing.
            out.push_back(row ? row->GetText(column) : "<not a row>");
        }
        return out;
    }
    int WindowsOf(const std::string& windowClass) {
        int n = 0;
        // The comparison adds 1 for each match and 0 otherwise.
        for (const ModalRecord& r : host.ModalRecords()) n += r.windowClass == windowClass;
        return n;
    }
    std::vector<const ModalRecord*> Boxes() {
        // The pointers refer into the host's records and are only valid until those are cleared.
        std::vector<const ModalRecord*> out;
        for (const ModalRecord& r : host.ModalRecords()) {
            if (r.windowClass == "UIMessageBox") out.push_back(&r);
        }
        return out;
    }
    // at() throws if the key is absent, so a wrong key fails the test loudly.
    std::string Msg(const std::string& key) { return Section("Messages").at(key); }
    std::vector<std::string> FilesIn(const std::string& folder) {
        std::vector<std::string> names;
        for (const auto& e : orvalis::platform::ListFolder(folder)) names.push_back(e.name);
        return names;
    }
    // What the shell was asked to open; the opener runs detached, so it is given a moment.
    std::vector<std::string> Opened(size_t atLeast) {
        std::vector<std::string> lines;
        // Polls up to 100 times, 50 ms apart: about five seconds in all.
        for (int i = 0; i < 100; ++i) {
            lines.clear();
            std::istringstream in(orvalis::platform::ReadWholeFile(work / "opened.txt").value_or(""));
            for (std::string line; std::getline(in, line);) lines.push_back(line);
            if (lines.size() >= atLeast) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return lines;
    }

    orvalis::testing::TempDir work;
    std::vector<std::unique_ptr<orvalis::testing::ScopedEnv>> env_;
    std::unique_ptr<orvalis::reports::ReportStore> store;
    bool themeFailed = false;
    DvdToVideoPage* dvd = nullptr;
    CMainWnd* main = nullptr;
};

TEST_F(DvdToVideoPageTest, RootNamesAndNodePaths) {
    const std::pair<const char*, const char*> names[] = {
        {"/films/Holiday.2019.iso", "Holiday.2019"}, {"D:\\Films\\Holiday.2019.iso", "Holiday.2019"},
        {"/", ""}, {"E:\\", ""}, {"", ""}, {"/media/MY_DVD", "MY_DVD"}, {"/media/a.b.c", "a.b"}};
    // Only the last extension is dropped ("a.b.c" gives "a.b"). Roots and the empty path give an
    // empty name, with both slash styles.
    for (auto [path, name] : names) EXPECT_EQ(DvdToVideoPage::DisplayNameOf(path), name) << path;

    auto* root = new CTreeNodeUI;
    auto* a = new CTreeNodeUI;
    auto* b = new CTreeNodeUI;
    a->SetText("A");
    b->SetText("B");
    root->Add(a);
    a->Add(b);
    // The root itself gives "/". Each descendant gives its ancestors' names below the root, joined
    // by slashes, with a trailing slash.
    EXPECT_EQ(DvdToVideoPage::RelativeNodePath(root), "/");
    EXPECT_EQ(DvdToVideoPage::RelativeNodePath(a), "A/");
    EXPECT_EQ(DvdToVideoPage::RelativeNodePath(b), "A/B/");
    delete root;
}

TEST_F(DvdToVideoPageTest, AnImageIsLoadedBrowsedAndItsFoldersOpenedOnce) {
    EXPECT_THAT(main->MissingControls(), ::testing::IsEmpty());
    EXPECT_EQ(dvd->OutputTypes, (std::vector<std::string>{"MP4", "MKV", "AVI", "MOV"}));
    // The first output type, MP4, is the default choice.
    EXPECT_EQ(dvd->Ctl().ExComboDevice->GetCurSel(), 0);
    EXPECT_EQ(dvd->Ctl().ExComboDevice->GetText(), "MP4");

    const std::string image = MakeImage(MakeDvdFolder("dvd", 1), "Holiday.2019.iso");
    Load(image, false);
    ASSERT_EQ(host.FileDialogRecords().size(), 1u);
    EXPECT_THAT(host.FileDialogRecords()[0].request.filters[0].pattern, ::testing::HasSubstr("*.iso"));
    CTreeNodeUI* root = Node(0);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetText(), "Holiday.2019");
    EXPECT_EQ(root->GetUserData(), image);
    EXPECT_EQ(dvd->Ctl().FileTree->GetCurSel(), 0);
    // The root's listing is the only one made so far.
    EXPECT_EQ(dvd->ListingState.Listed, 1);
    ASSERT_EQ(WindowsOf("UIExtractISOProcessWnd"), 1);
    // The listing window is 350 by 200.
    EXPECT_EQ(host.ModalRecords()[0].size.cx, 350);
    EXPECT_EQ(host.ModalRecords()[0].size.cy, 200);
    EXPECT_EQ(host.ModalRecords()[0].Text("Title"), Msg("MSG0618"));

    // The root's entries, with the four columns and an icon each.
    EXPECT_THAT(Rows(), ElementsAre("AUDIO_TS", "VIDEO_TS"));
    // Folder entries in an image report zero bytes.
    EXPECT_THAT(Rows(1), ElementsAre("0 Bytes", "0 Bytes"));
    EXPECT_THAT(Rows(2), ElementsAre("Folder", "Folder"));
    for (const std::string& time : Rows(3)) EXPECT_THAT(time, ::testing::MatchesRegex("20[0-9-]+ [0-9:]+"));
    auto* first = dynamic_cast<CListImageTextElementUI*>(dvd->Ctl().ExtractFileList->GetItemAt(0));
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first->GetIcon(), nullptr);

    // Opening the root adds its folders; closing and opening it again reads nothing more.
    LetItRun();
    ClickFolderButton(root);
    // Expanding the root opened a second listing window.
    EXPECT_EQ(WindowsOf("UIExtractISOProcessWnd"), 2);
    ASSERT_EQ(root->GetCountChild(), 2);
    EXPECT_EQ(root->GetChildNode(0)->GetText(), "AUDIO_TS");
    EXPECT_EQ(root->GetChildNode(1)->GetText(), "VIDEO_TS");
    EXPECT_TRUE(root->GetChildNode(1)->IsVisible());
    ClickFolderButton(root);
    EXPECT_FALSE(root->GetChildNode(1)->IsVisible());
    ClickFolderButton(root);
    EXPECT_TRUE(root->GetChildNode(1)->IsVisible());
    // Collapsing and expanding again opens no new listing window and adds no duplicate children.
    EXPECT_EQ(WindowsOf("UIExtractISOProcessWnd"), 2);
    EXPECT_EQ(root->GetCountChild(), 2);

    // A folder's files, read from the listing made once for this image.
    std::filesystem::remove(program / "extract");
    SelectNode(NodeNamed("VIDEO_TS"));
    // The files appear in the listing's order, not sorted by name.
    EXPECT_THAT(Rows(), ElementsAre("VIDEO_TS.IFO", "VIDEO_TS.BUP", "VTS_01_0.BUP", "VTS_01_0.IFO", "VTS_01_1.VOB"));
    EXPECT_THAT(Rows(2), ElementsAre(".IFO", ".BUP", ".BUP", ".IFO", ".VOB"));
    // 6.00 KB is 6144 bytes.
    EXPECT_EQ(Rows(1)[0], "6.00 KB");
    // A folder without sub-folders is read once too.
    LetItRun();
    ClickFolderButton(NodeNamed("VIDEO_TS"));
    ClickFolderButton(NodeNamed("VIDEO_TS"));
    ClickFolderButton(NodeNamed("VIDEO_TS"));
    // Only the first of the three clicks opened a window: two before, one for the selection, one
    // for the expand.
    EXPECT_EQ(WindowsOf("UIExtractISOProcessWnd"), 4);
    // Every scripted answer was used, so no window was left waiting.
    EXPECT_EQ(host.UnansweredCount(), 0);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(DvdToVideoPageTest, ASourceThatIsNoDvdIsReportedAndTheListIsKept) {
    const std::string dvdFolder = MakeDvdFolder("dvd", 1);
    Load(dvdFolder, true);
    // A loaded folder's root node takes the folder's own name.
    EXPECT_EQ(Node(0)->GetText(), "dvd");
    EXPECT_THAT(Rows(), ::testing::UnorderedElementsAre("AUDIO_TS", "VIDEO_TS"));
    // Entries from a folder have no modified time.
    EXPECT_THAT(Rows(3), ElementsAre("", ""));

    struct Case {
        const char* what;
        std::string path;
        bool folder;
        std::string message;
    };
    work.Write("photos/a.jpg", "jpeg");
    // 200000 bytes of one repeated byte, which the archive tool cannot open as an image.
    const std::string damaged = work.Write("damaged.iso", std::string(200000, '\x5a'));
    const Case cases[] = {
        {"a folder of photos", work / "photos", true, Msg("MSG0613")},
        // A file the archive tool cannot read is named, with the tool's own words.
        {"a damaged image", damaged, false,
         Msg("MSG0650") + "\n" + damaged + ": not a readable disc image (" + damaged +
             " : Cannot open the file as archive)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.ClearRecords();
        // "okbtn" answers the error box that the refused source raises.
        Load(c.path, c.folder, "okbtn");
        ASSERT_EQ(Boxes().size(), 1u);
        EXPECT_EQ(Boxes()[0]->Text("message"), c.message);
        EXPECT_EQ(Boxes()[0]->Text("title"), Msg("MSG0503"));
        EXPECT_EQ(Boxes()[0]->size.cx, 370);
        EXPECT_EQ(Boxes()[0]->size.cy, 170);
        // The root's text changes to the new source's name, but the tree and list keep the earlier
        // DVD's content.
        EXPECT_EQ(Node(0)->GetText(), DvdToVideoPage::DisplayNameOf(c.path));
        EXPECT_EQ(dvd->Ctl().FileTree->GetCount(), 1);
        EXPECT_THAT(Rows(), ::testing::UnorderedElementsAre("AUDIO_TS", "VIDEO_TS"));
        EXPECT_EQ(host.UnansweredCount(), 0);
    }

    // An image listed while the archive tool is gone shows nothing of the image before it.
    const std::string image = MakeImage(dvdFolder, "good.iso");
    Load(image, false);
    // The one box is the last case's; records were not cleared since, so loading a good image
    // raised no box.
    EXPECT_EQ(Boxes().size(), 1u);
    std::filesystem::remove(program / "extract");
    host.ClearRecords();
    const std::string second = MakeImage(dvdFolder, "second.iso");
    // The listing tool is gone, so this load ends in the error box.
    Load(second, false, "okbtn");
    ASSERT_EQ(Boxes().size(), 1u);
    // The message names the image and the tool path that could not be started.
    EXPECT_EQ(Boxes()[0]->Text("message"),
              Msg("MSG0650") + "\n" + second + ": the archive tool cannot be started (" + (program / "extract") + ")");
    // The earlier image's folders are not kept under the new root.
    EXPECT_EQ(Node(0)->GetCountChild(), 0);
}

TEST_F(DvdToVideoPageTest, TheContextMenusOfferWhatCanBeDoneNow) {
    // Nothing loaded: nothing to convert.
    ASSERT_TRUE(driver.RightClick("ExtractFileList"));
    CControlUI* convert = driver.Find("ItemExtractISOFile");
    ASSERT_NE(convert, nullptr);
    // The convert entry is there but disabled until something is loaded.
    EXPECT_FALSE(convert->IsEnabled());
    ASSERT_NE(driver.Find("ItemLoadISOFile"), nullptr);
    // The folder entry opens the folder picker and loads the folder.
    const std::string folder = MakeDvdFolder("Wedding", 1);
    host.ScriptFileDialog(std::vector<std::string>{folder});
    // Answers the listing window that the folder load opens.
    LetItRun();
    ASSERT_TRUE(driver.Click("ItemLoadDVDFolder"));
    ASSERT_EQ(host.FileDialogRecords().size(), 1u);
    // The menu's folder entry asks for a folder, not an image file.
    EXPECT_EQ(host.FileDialogRecords()[0].request.kind, FileDialogKind::OpenFolders);
    EXPECT_EQ(Node(0)->GetText(), "Wedding");

    ASSERT_TRUE(driver.RightClick("FileTree"));
    convert = driver.Find("ItemExtractISOFile");
    ASSERT_NE(convert, nullptr);
    // With a DVD loaded, the tree's menu enables converting.
    EXPECT_TRUE(convert->IsEnabled());
}

TEST_F(DvdToVideoPageTest, TheReportNamesWhatWasSelected) {
    // A DVD whose title is damaged: each conversion fails at once, after the page has
    // filled the report's record.
    const std::string folder = MakeDvdFolder("dvd", 1);
    // 4096 bytes of one repeated byte replace the title's video, so the transcoder fails on it.
    work.Write("dvd/VIDEO_TS/VTS_01_1.VOB", std::string(4096, '\x5a'));
    Load(folder, true);
    LetItRun();
    // Expands the root so the VIDEO_TS node exists for the cases below.
    ClickFolderButton(Node(0));
    // std::nullopt makes the picker return as if cancelled.
    host.ScriptFileDialog(std::nullopt);
    ASSERT_TRUE(driver.Click("BtnExtractISO"));  // cancelled picker: nothing happens
    // The count stays 2: the cancelled picker opened no conversion window.
    EXPECT_EQ(WindowsOf("UIExtractISOProcessWnd"), 2);
    EXPECT_TRUE(Boxes().empty());

    struct Case {
        const char* what;
        const char* node;  // the tree's selection
        std::vector<int> rows;
        bool fromTreeMenu;
        std::vector<std::string> objects;
        const char* backupType;
    };
    // An empty objects list means the expected objects are built from the selected rows. The
    // backup type is a Messages key.
    const Case cases[] = {
        {"the root, no row", "dvd", {}, false, {folder}, "All"},
        {"the root, every row", "dvd", {1, 0}, false, {}, "All"},
        {"two of five rows", "VIDEO_TS", {3, 1}, false, {}, "Partial"},
        {"the tree's menu on VIDEO_TS", "VIDEO_TS", {3, 1}, true, {"VIDEO_TS"}, "Partial"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.ClearRecords();
        SelectNode(NodeNamed(c.node));
        for (size_t i = 0; i < c.rows.size(); ++i) {
            // The first row is selected plainly, replacing any old selection; later ones add to it
            // with MK_CONTROL.
            ASSERT_TRUE(driver.Select("ExtractFileList", c.rows[i], i == 0 ? 0 : MK_CONTROL));
        }
        std::filesystem::create_directories(work / "out");
        host.ScriptFileDialog(std::vector<std::string>{work / "out"});
        // The conversion window comes first, then its failure box, so the answers are scripted in
        // that order.
        LetItRun();         // the conversion window
        Press("okbtn");     // its failure box
        if (c.fromTreeMenu) {
            ASSERT_TRUE(driver.RightClick("FileTree"));
            ASSERT_TRUE(driver.Click("ItemExtractISOFile"));
        } else {
            ASSERT_TRUE(driver.Click("BtnExtractISO"));
        }
        const orvalis::reports::JobReport& job = store->Job();
        std::vector<std::string> objects = c.objects;
        if (objects.empty()) {
            // The selected rows, in the order the person selected them.
            std::string prefix = std::string(c.node) == "dvd" ? "" : std::string(c.node) + "/";
            for (int r : c.rows) objects.push_back(prefix + Rows()[r]);
        }
        EXPECT_EQ(job.objects, objects);
        EXPECT_EQ(job.backupType, Msg(c.backupType));
        EXPECT_EQ(job.action, Msg("ConvertDVDVideo"));
        EXPECT_EQ(job.fileLocation, work / "out");
        EXPECT_EQ(job.state, Msg("NotCompleted"));
        EXPECT_EQ(job.errors, Msg("Error"));
        ASSERT_EQ(Boxes().size(), 1u);
        // The general message, then what went wrong with which source.
        EXPECT_EQ(Boxes()[0]->Text("message"), Msg("MSG0614") + "\n" + folder + ": the transcoder could not convert this DVD");
        EXPECT_EQ(Boxes()[0]->size.cx, 380);
        // A failed conversion writes no report file and nothing into the output folder.
        EXPECT_TRUE(store->ReportFiles().empty());
        EXPECT_TRUE(FilesIn(work / "out").empty());
    }
    EXPECT_EQ(host.UnansweredCount(), 0);
}

TEST_F(DvdToVideoPageTest, NothingLoadedIsNothingToConvert) {
    // The box raised by converting with nothing loaded is answered in advance.
    Press("okbtn");
    ASSERT_TRUE(driver.Click("BtnExtractISO"));
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0]->Text("message"), Msg("MSG0206"));
    EXPECT_EQ(Boxes()[0]->Text("title"), Msg("MSG0503"));
    EXPECT_EQ(Boxes()[0]->size.cx, 300);
    // No picker opens when nothing is loaded.
    EXPECT_TRUE(host.FileDialogRecords().empty());
    EXPECT_EQ(host.UnansweredCount(), 0);
}

TEST_F(DvdToVideoPageTest, AnImageBecomesAnMp4TheFolderOpensAndTheReportIsWritten) {
    const std::string image = MakeImage(MakeDvdFolder("dvd", 2), "Holiday.2019.iso");
    Load(image, false);
    const std::string out = work / "videos";
    HWND conversion = nullptr;
    // Keeps the window handle, so the test can check later that the window was destroyed.
    host.ScriptModal([&](CHeadlessDriver& d, HWND hwnd) {
        conversion = hwnd;
        // Enter and Escape do nothing; the folder can be opened while the job runs.
        d.Key(VK_RETURN, 0, hwnd);
        d.Key(VK_ESCAPE, 0, hwnd);
        d.Click("BtnOpen");
    });
    Convert(out);
    ASSERT_NE(conversion, nullptr);
    // The conversion window no longer exists once the job has finished.
    EXPECT_FALSE(IsWindow(conversion));
    EXPECT_TRUE(Boxes().empty());

    std::vector<std::string> videos = FilesIn(out);
    ASSERT_EQ(videos.size(), 1u);
    // The date and time to the second (14 digits), then the milliseconds in two or three.
    EXPECT_THAT(videos[0], ::testing::MatchesRegex("[0-9]{16,17}\\.MP4"));
    Probe p = ProbeVideo(out + "/" + videos[0]);
    EXPECT_EQ(p.video, "h264");
    EXPECT_EQ(p.audio, "aac");
    // The two-second source must come out within a second of that.
    EXPECT_NEAR(p.duration, 2.0, 1.0);

    // The folder, once from the button and once when the job finished, and the report; each
    // opener runs detached, so they may write in any order.
    ASSERT_EQ(store->ReportFiles().size(), 1u);
    const std::string report = store->ReportFiles()[0];
    // Three openings are expected: the folder twice and the report once.
    EXPECT_THAT(Opened(3), ::testing::UnorderedElementsAre(out, out, report));
    // The report theme was used without calling the failure handler.
    EXPECT_FALSE(themeFailed);
    const std::string html = orvalis::platform::ReadWholeFile(report).value_or("");
    EXPECT_THAT(html, ::testing::HasSubstr(Msg("ConvertDVDVideo")));
    EXPECT_THAT(html, ::testing::HasSubstr(Msg("All")));
    EXPECT_THAT(html, ::testing::HasSubstr(Msg("Completed")));
    EXPECT_THAT(html, ::testing::HasSubstr(image + "<br/>"));
    EXPECT_THAT(html, ::testing::HasSubstr(out));
    EXPECT_EQ(host.UnansweredCount(), 0);
}

TEST_F(DvdToVideoPageTest, ACancelAnsweredNoGoesOnAndYesLeavesNoVideo) {
    // Twenty seconds gives the conversion time enough to be closed while it is still writing.
    const std::string folder = MakeDvdFolder("long", 20);
    Load(folder, true);
    const std::string out = work / "videos";
    // Row 1 of the output types is MKV.
    driver.Select("ExComboDevice", 1);
    ASSERT_EQ(dvd->Ctl().ExComboDevice->GetText(), "MKV");

    // Once the video is being written, the person closes the window and is asked.
    auto closeMidway = [this, out](CHeadlessDriver& d, HWND) {
        // The video is written under a hidden name until it is complete.
        auto writing = [&out] {
            std::error_code ec;
            return std::filesystem::exists(out, ec) && !std::filesystem::is_empty(out, ec);
        };
        // Waits up to 600 × 50 ms = 30 seconds for the first output to appear before closing.
        for (int i = 0; i < 600 && !writing(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        d.Click("closebtn");
    };
    for (bool stop : {false, true}) {
        SCOPED_TRACE(stop ? "Yes" : "No");
        host.ClearRecords();
        // Each pass starts without the output folder, so the emptiness checks see only this pass.
        std::filesystem::remove_all(out);
        host.ScriptModal(closeMidway);
        // cancelbtn answers No and lets the conversion go on; okbtn answers Yes and stops it.
        Press(stop ? "okbtn" : "cancelbtn");  // the question
        if (stop) Press("okbtn");            // the failure box
        Convert(out);
        std::vector<const ModalRecord*> boxes = Boxes();
        ASSERT_GE(boxes.size(), 1u);
        // The first box is always the close question, answered either way.
        EXPECT_EQ(boxes[0]->Text("message"), Msg("MSG0403"));
        EXPECT_EQ(boxes[0]->Text("title"), Msg("MSG0504"));
        if (stop) {
            ASSERT_EQ(boxes.size(), 2u);
            EXPECT_EQ(boxes[1]->Text("message"), Msg("MSG0614"));
            EXPECT_TRUE(std::filesystem::is_empty(out));  // no partial file, hidden or not
            // The No pass wrote the only report, so stopping added none.
            EXPECT_EQ(store->ReportFiles().size(), 1u);  // only the one before
            EXPECT_EQ(store->Job().state, Msg("NotCompleted"));
        } else {
            EXPECT_EQ(boxes.size(), 1u);
            ASSERT_EQ(FilesIn(out).size(), 1u);
            Probe p = ProbeVideo(out + "/" + FilesIn(out)[0]);
            EXPECT_EQ(p.video, "h264");
            // Going on after No still produces the whole 20 seconds, within one second.
            EXPECT_NEAR(p.duration, 20.0, 1.0);
            EXPECT_EQ(store->ReportFiles().size(), 1u);
        }
        EXPECT_EQ(host.UnansweredCount(), 0);
    }
    // No transcoder process is left running after either pass.
    EXPECT_TRUE(orvalis::testing::ProcessesRunning(orvalis::media::TranscoderPath()).empty());
}

}  // namespace
}  // namespace shell_test
