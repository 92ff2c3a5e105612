// The disc page as a person uses it: add files and folders through the pickers, remove rows,
// choose the recorder and disc type, and burn a data disc, with emulated recorders.
#include <gmock/gmock.h>

#include "DiscPageFixture.h"
#include "disc/MediaChecks.h"
#include "pages/disc/ProjectItemRow.h"
#include "shell/MainWndMessages.h"
#include "platform/recorders/EmulatedDevice.h"

namespace shell_test {
namespace {

using orvalis::pages::ProjectItemRow;
using ::testing::ElementsAre;
using ::testing::Pair;

constexpr uint64_t kMiB = 1048576;
const std::string kError = "xml/MessageBox_Error.xml";
const std::string kWarning = "xml/MessageBox_Warning.xml";
const std::string kInformation = "xml/MessageBox_Information.xml";
const std::string kQuestion = "xml/MessageBox_Question.xml";

// dynamic_cast gives nullptr when the list item at i is not a ProjectItemRow, so callers that go
// on to use the row assert it first.
ProjectItemRow* RowAt(CListUI* list, int i) { return dynamic_cast<ProjectItemRow*>(list->GetItemAt(i)); }

TEST_F(DiscPageTest, AddedFilesBecomeRowsWithTheirFiveColumns) {
    // Registers one emulated recorder before Open, so the page finds it when it starts up. The
    // tests below pass different values here and expect different capacities and disc types.
    machine.Add("dvd", "File Recorder", "6,8", 6, 2295104);
    Open();
    // 1536 bytes is exactly 1.5 × 1024, which is what makes the size column read "1.50 KB".
    std::string a = machine.dir().Write("src/song.mp3", std::string(1536, 'a'));
    // The content "no extension" is 12 bytes long. The name has no dot, so the type column for
    // this row stays empty.
    std::string b = machine.dir().Write("src/Notes", "no extension");
    AddFiles({a, b});

    ASSERT_EQ(Rows(), 2);
    ProjectItemRow* row = RowAt(Page().Ctl().FileList, 0);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->GetText(0), "song.mp3");
    // The location column is the parent folder with a trailing slash, not the file's full path.
    EXPECT_EQ(row->GetText(1), machine.dir() / "src/");
    EXPECT_EQ(row->GetText(2), "1.50 KB");
    EXPECT_EQ(row->GetText(3), ".mp3");
    // The modified-time column is a year, month and day, then the hour, minute and second. The
    // month and day may be one digit.
    EXPECT_THAT(row->GetText(4), ::testing::MatchesRegex("[0-9]{4}-[0-9]{1,2}-[0-9]{1,2} [0-9]{2}:[0-9]{2}:[0-9]{2}"));
    // The row's user data keeps the full path. Removal and the project's item list are matched
    // against it.
    EXPECT_EQ(row->GetUserData(), a);
    EXPECT_EQ(RowAt(Page().Ctl().FileList, 1)->GetText(3), "");
    // The total is the sum of the two files: 1536 + 12 = 1548 bytes.
    EXPECT_EQ(Page().ProjectTotalSize, 1536u + 12u);
    EXPECT_EQ(Page().Project->Items.size(), 2u);

    // The CD burner's picker offers its audio filter and all files.
    const auto& dialogs = host.FileDialogRecords();
    // The last picker opened is the one that AddFiles answered.
    ASSERT_FALSE(dialogs.empty());
    ASSERT_EQ(dialogs.back().request.filters.size(), 2u);
    EXPECT_EQ(dialogs.back().request.filters[1].pattern, "*");
    // The current-capacity label rounds 1548 / 1024 = 1.5117 to "1.51 KB".
    EXPECT_THAT(Text("LblCurCapacity"), ::testing::EndsWith("1.51 KB"));
}

TEST_F(DiscPageTest, AFolderCountsItsFilesWithoutTheDotFiles) {
    Open();
    machine.dir().Write("tree/one", "1");
    machine.dir().Write("tree/sub/two", "22");
    machine.dir().Write("tree/sub/deep/three", "333");
    // Dot-files are left out of the folder's size. The ten bytes here must not reach the total.
    machine.dir().Write("tree/.hidden", "0123456789");
    AddFolder(machine.dir() / "tree");
    ASSERT_EQ(Rows(), 1);
    // Only one, sub/two and sub/deep/three are counted: 1 + 2 + 3 = 6 bytes, with nested
    // sub-folders included.
    EXPECT_EQ(RowAt(Page().Ctl().FileList, 0)->GetText(2), "6 Bytes");
    EXPECT_EQ(RowAt(Page().Ctl().FileList, 0)->GetText(3), "Folder");
    EXPECT_EQ(Page().ProjectTotalSize, 6u);
}

TEST_F(DiscPageTest, APathAddedTwiceIsRefusedWithAWarningAndNoRow) {
    Open();
    std::string a = machine.dir().Write("a.txt", "aaaa");
    AddFiles({a});
    // Clears the first add's records, so TakeBoxes sees only the box raised by the duplicate.
    host.ClearRecords();
    // The scripted answer presses OK on the warning. Without it, the modal box would have nothing
    // to answer it.
    AddFiles({a}, {[](CHeadlessDriver& d, HWND) { d.Click("okbtn"); }});
    EXPECT_THAT(TakeBoxes(), ElementsAre(Pair(kWarning, Message("MSG0209"))));
    EXPECT_EQ(Rows(), 1);
    // The size and item count still reflect only the first add, so the refused duplicate changed
    // nothing.
    EXPECT_EQ(Page().ProjectTotalSize, 4u);
    EXPECT_EQ(Page().Project->Items.size(), 1u);
}

TEST_F(DiscPageTest, RemovingTwoSelectedRowsOfThreeLeavesTheThird) {
    CMainWnd* w = Open();
    std::string a = machine.dir().Write("a", std::string(10, 'a'));
    std::string b = machine.dir().Write("b", std::string(20, 'b'));
    std::string c = machine.dir().Write("c", std::string(40, 'c'));
    AddFiles({a, b, c});
    ASSERT_TRUE(driver.Select("FileList", 0));
    // MK_CONTROL adds row 2 to the selection made on row 0, leaving b (the middle one) unselected.
    ASSERT_TRUE(driver.Select("FileList", 2, MK_CONTROL));
    ASSERT_TRUE(driver.Click("BtnRemoveFile"));
    ASSERT_EQ(Rows(), 1);
    EXPECT_EQ(RowAt(Page().Ctl().FileList, 0)->GetUserData(), b);
    // Only b's 20 bytes are left from the 10 + 20 + 40.
    EXPECT_EQ(Page().ProjectTotalSize, 20u);
    ASSERT_EQ(Page().Project->Items.size(), 1u);
    EXPECT_EQ(Page().Project->Items[0].path, b);

    // Remove All, from the list's context menu as from the button.
    PostMessage(w->GetHWND(), orvalis::shell::WM_CLICK_REMOVE_ALL);
    // PostMessage only queues the command, so the pump must run before its effect can be checked.
    driver.PumpUntilIdle();
    EXPECT_EQ(Rows(), 0);
    EXPECT_EQ(Page().ProjectTotalSize, 0u);
    EXPECT_TRUE(Page().Project->Items.empty());
    // With nothing in the project, the capacity bar is back to zero.
    EXPECT_EQ(Page().Ctl().ISOCapacity->GetValue(), 0);
}

TEST_F(DiscPageTest, TheCapacityBarComparesTheTotalWithTheKindsMaximum) {
    machine.Add("dvd", "File Recorder", "6,8", 6, 2295104);
    Open();
    // A sparse file gives a 350 MiB size without writing 350 MiB to disk.
    AddFiles({SparseFile("big", 350 * kMiB)});
    // 350 MiB against a 700 MB maximum (700 × 1048576 bytes) is exactly 50 percent.
    EXPECT_EQ(Page().Ctl().ISOCapacity->GetValue(), 50);
    EXPECT_THAT(Text("LblMaxCapacity"), ::testing::EndsWith("700.00 MB"));

    // The list stays when the kind changes; the DVD burner measures against the disc type.
    ASSERT_TRUE(driver.Click("OptBurner"));
    EXPECT_EQ(Rows(), 1);
    // 350 / (4.37 × 1024) ≈ 7.8 percent, and the bar shows 7, so the percentage is truncated, not
    // rounded.
    EXPECT_EQ(Page().Ctl().ISOCapacity->GetValue(), 7);  // 350 MiB of 4.37 GiB
    ASSERT_TRUE(driver.Click("OptCreator"));
    EXPECT_EQ(Rows(), 1);
}

TEST_F(DiscPageTest, WithoutARecorderThereIsNothingToBurnOn) {
    // No machine.Add here, so the DVD burner page opens with no recorder at all.
    Open(kPageDvdBurner);
    EXPECT_EQ(Page().MediaCapacities.size(), 0u);
    EXPECT_EQ(Page().Ctl().ISOCapacity->GetValue(), 0);
    // The maximum label then reads zero bytes, with a space before the number.
    EXPECT_THAT(Text("LblMaxCapacity"), ::testing::EndsWith(" 0 Bytes"));
}

TEST_F(DiscPageTest, TheBurnButtonRefusesAnEmptyListAndAProjectTooLargeForTheDiscType) {
    machine.Add("dvd", "File Recorder", "6,8", 0, 2295104);
    Open();
    // Answers the information box that the empty-list burn raises.
    host.ScriptModal([](CHeadlessDriver& d, HWND) { d.Click("okbtn"); });
    ASSERT_TRUE(driver.Click("BtnCreateFileISO"));
    EXPECT_THAT(TakeBoxes(), ElementsAre(Pair(kInformation, Message("MSG0617"))));

    // Five billion bytes is more than the first disc type offers but fits the second one.
    AddFiles({SparseFile("five", 5000000000ULL)});
    host.ClearRecords();
    // The recorder set up above offers two disc types. Index 0 and 1 are chosen from these below.
    ASSERT_EQ(Page().MediaCapacities.size(), 2u);
    ASSERT_TRUE(driver.Select("ComboMediaType", 0));  // 4.7 GB
    host.ScriptModal([](CHeadlessDriver& d, HWND) { d.Click("okbtn"); });
    ASSERT_TRUE(driver.Click("BtnCreateFileISO"));
    EXPECT_THAT(TakeBoxes(), ElementsAre(Pair(kWarning, Message("MSG0208"))));

    // The 8.5 GB type takes it: the burn goes on to look at the disc, and finds none.
    ASSERT_TRUE(driver.Select("ComboMediaType", 1));
    host.ScriptModal([](CHeadlessDriver& d, HWND) { d.Click("okbtn"); });
    ASSERT_TRUE(driver.Click("BtnCreateFileISO"));
    EXPECT_THAT(TakeBoxes(), ElementsAre(Pair(kInformation, Message("MSG0612"))));
    // The refused-for-no-disc burn still leaves the store's used marker, but writes no report.
    EXPECT_TRUE(store->UsedMarkerExists());
    EXPECT_TRUE(store->ReportFiles().empty());
}

TEST_F(DiscPageTest, ACdWriterOffersACdAndAFreshEmulatedDiscShowsItsRoom) {
    std::string id = machine.Add("cd", "CD Writer", "2,3", 2, 359844);
    Open();
    // 734003200 is 700 × 1048576, a single 700 MB CD entry.
    ASSERT_EQ(Page().MediaCapacities, std::vector<uint64_t>{734003200u});
    EXPECT_EQ(Page().Ctl().ComboMediaType->GetText(), "700MB CD Media");
    // The default volume label is fourteen digits starting with 20.
    EXPECT_THAT(Page().Ctl().EdtVolumeLabel->GetText(), ::testing::MatchesRegex("20[0-9]{12}"));
    // Opening the page does not create the recorder's backing file.
    EXPECT_FALSE(std::filesystem::exists(machine.Backing("cd")));
    // The fresh disc's room is the last Add argument in 2048-byte units.
    EXPECT_EQ(orvalis::disc::GetMediaCapacity(id), 359844ull * 2048);
}

class DataDiscBurn : public DiscPageTest {
protected:
    // Each burn test starts with an 11-byte text file and a folder holding one 200000-byte photo.
    // Each test registers its own recorder before Open.
    void SetUp() override {
        DiscPageTest::SetUp();
        a = machine.dir().Write("src/a.txt", "the a file\n");
        machine.dir().Write("src/Photos/beach.jpg", std::string(200000, 'j'));
        photos = machine.dir() / "src/Photos";
    }
    // Adds the two entries and clicks the burn button; the burn window runs to its end.
    void AddAndBurn(std::vector<CHeadlessHost::ModalAnswer> boxesBeforeTheBurn = {}) {
        // Adds the file first and the folder second, so the list and report hold two rows in that
        // order.
        AddFiles({a});
        AddFolder(photos);
        host.ClearRecords();
        // The answers are queued in order, one for each modal window that opens after the burn
        // click.
        for (auto& answer : boxesBeforeTheBurn) host.ScriptModal(std::move(answer));
        ASSERT_TRUE(driver.Click("BtnCreateFileISO"));
        driver.PumpUntilIdle();
    }
    // Ok presses the OK button of a box.
    static void Ok(CHeadlessDriver& d, HWND) { d.Click("okbtn"); }
    // No presses the cancel button of a box.
    static void No(CHeadlessDriver& d, HWND) { d.Click("cancelbtn"); }
    // Watch leaves a progress window alone until it closes itself.
    static void Watch(CHeadlessDriver&, HWND) {}
    // Windows gives the window class of every modal recorded since the last ClearRecords, in
    // opening order.
    std::vector<std::string> Windows() {
        std::vector<std::string> classes;
        for (const ModalRecord& r : host.ModalRecords()) classes.push_back(r.windowClass);
        return classes;
    }
    std::string a, photos;
};

TEST_F(DataDiscBurn, ABlankDiscIsBurnedAndTheReportListsEveryRow) {
    machine.Add("dvd", "File Recorder", "6,8", 6, 2295104);
    Open();
    AddAndBurn({Watch});

    EXPECT_THAT(Windows(), ElementsAre("UIBurnISOProcessWnd"));
    // Reads the burned backing file back into a folder. An empty result means nothing could be
    // extracted.
    std::string out = orvalis::disc::testing::ExtractImage(machine.Backing("dvd"), machine.dir() / "read");
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(orvalis::platform::ReadWholeFile(out + "/a.txt"), "the a file\n");
    EXPECT_EQ(orvalis::platform::ReadWholeFile(out + "/Photos/beach.jpg"), std::string(200000, 'j'));

    ASSERT_EQ(store->ReportFiles().size(), 1u);
    const std::string report = orvalis::platform::ReadWholeFile(store->ReportFiles()[0]).value_or("");
    // The report lists each row's full path followed by a line break tag.
    EXPECT_NE(report.find(a + "<br/>"), std::string::npos);
    EXPECT_NE(report.find(photos + "<br/>"), std::string::npos);
    EXPECT_NE(report.find(Message("CDDiscBurned")), std::string::npos);
    EXPECT_NE(report.find(Message("Joliet")), std::string::npos);
    EXPECT_THAT(Opened(1), ElementsAre(store->ReportFiles()[0]));
    // The list and the project stay as they were.
    EXPECT_EQ(Rows(), 2);
}

TEST_F(DataDiscBurn, VerifyAfterBurningReadsTheDiscBackAndTheReportSaysSoWithTheChecksum) {
    machine.Add("dvd", "File Recorder", "6,8", 6, 2295104);
    Open();
    auto* box = driver.Find<COptionUI>("OptVerify");
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->IsSelected());  // off until the person ticks it
    for (bool verify : {false, true}) {
        SCOPED_TRACE(verify);
        // Deletes the backing file, so each pass burns onto a fresh, blank disc.
        orvalis::platform::DeleteFile(machine.Backing("dvd"));
        // The verify pass reuses the rows the first pass added, so it only ticks the box and burns
        // again.
        if (verify) {
            ASSERT_TRUE(driver.Click("OptVerify"));
            host.ScriptModal(Watch);
            ASSERT_TRUE(driver.Click("BtnCreateFileISO"));
            driver.PumpUntilIdle();
        } else {
            AddAndBurn({Watch});
        }
        EXPECT_TRUE(TakeBoxes().empty());
        const std::string report = orvalis::platform::ReadWholeFile(store->ReportFiles()[0]).value_or("");
        // sha256sum prints the 64-hex-digit digest first, then the file name; only the digest is
        // kept.
        const std::string sha256 =
            orvalis::testing::RunCommand("sha256sum '" + machine.Backing("dvd") + "'").output.substr(0, 64);
        EXPECT_NE(report.find(Message("ReportChecksum") + "</p>"), std::string::npos) << report;
        EXPECT_NE(report.find(">" + sha256 + "<"), std::string::npos) << report;
        // "Verified" appears in the report exactly when the verify option was ticked.
        EXPECT_EQ(report.find(Message("Verified")) != std::string::npos, verify) << report;
    }
}

TEST_F(DataDiscBurn, ADiscHoldingDataIsErasedOnlyWhenThePersonAgrees) {
    machine.Add("rw", "File Recorder", "6,7,8", 7, 2295104);  // DVD-RW
    // 8192 bytes of data on the backing file make the rewritable disc read as not blank.
    const std::string old(8192, 'o');
    orvalis::platform::WriteWholeFile(machine.Backing("rw"), old);
    Open();

    // Answering No to the erase question ends the burn. The disc keeps its old bytes and no report
    // is written.
    AddAndBurn({No});
    EXPECT_THAT(TakeBoxes(), ElementsAre(Pair(kQuestion, Message("MSG0610"))));
    EXPECT_EQ(orvalis::platform::ReadWholeFile(machine.Backing("rw")), old);
    EXPECT_TRUE(store->ReportFiles().empty());

    host.ScriptModal(Ok);     // erase it
    host.ScriptModal(Watch);  // the erase window
    host.ScriptModal(Watch);  // the burn window
    ASSERT_TRUE(driver.Click("BtnCreateFileISO"));
    driver.PumpUntilIdle();
    EXPECT_THAT(Windows(), ElementsAre("UIMessageBox", "UIEraseProcessWnd", "UIBurnISOProcessWnd"));
    // Record 1 is the erase window (record 0 is the question box), and its title comes from
    // MSG0630.
    EXPECT_EQ(host.ModalRecords()[1].Text("Title"), Message("MSG0630"));
    EXPECT_EQ(store->ReportFiles().size(), 1u);
    EXPECT_FALSE(orvalis::disc::testing::ExtractImage(machine.Backing("rw"), machine.dir() / "read").empty());
}

TEST_F(DataDiscBurn, AWriteOnceDiscHoldingDataIsRefusedAsNotBlankWithoutAReport) {
    machine.Add("cdr", "CD Writer", "2", 2, 359844);  // CD-R: erasing cannot empty it
    orvalis::platform::WriteWholeFile(machine.Backing("cdr"), std::string(4096, 'd'));
    Open();
    // Answers in order: OK to erase, the erase window, the next window, then OK to the error box.
    AddAndBurn({Ok, Watch, Watch, Ok});
    auto boxes = TakeBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    // The first box is the erase question; the second is the error saying the disc is not blank.
    EXPECT_EQ(boxes[1], std::make_pair(kError, Message("MSG0602")));
    EXPECT_TRUE(store->ReportFiles().empty());
    // The job's objects hold the error message in place of any burned path.
    EXPECT_EQ(store->Job().objects, std::vector<std::string>{Message("MSG0602")});
}

TEST_F(DataDiscBurn, RefusingToInsertADiscEndsWithItsMessage) {
    // The disc reads as blank but is too small for anything: the job asks for another one.
    machine.Add("tiny", "File Recorder", "6,8", 6, 16);
    Open();
    // Answers in order: the burn window, No to the insert-another-disc question, then OK to the
    // closing error.
    AddAndBurn({Watch, No, Ok});
    EXPECT_THAT(TakeBoxes(), ElementsAre(Pair(kQuestion, Message("MSG0611")), Pair(kError, Message("MSG0606"))));
    // Every scripted answer was used, so no window opened that the script did not expect and none
    // was missing.
    EXPECT_EQ(host.UnansweredCount(), 0);
    EXPECT_TRUE(store->ReportFiles().empty());
}

}  // namespace
}  // namespace shell_test
