// The Reports page as a person uses it: the reports newest first with their times, a double
// click that opens one, exporting and emptying.
#include <gmock/gmock.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>

#include "PageFixture.h"
#include "toolkit/ListImageTextElementUI.h"

namespace shell_test {
namespace {

// Fixture for the Reports page tests: it writes report files with a chosen modification time,
// reads the list back as name and time pairs, and selects a row by clicking it.
class ReportPageTest : public PageTest {
protected:
    // A report file in the store's folder, last written at the given local time.
    std::string AddReport(const std::string& name, int year, int month, int day, int hour, int minute, int second) {
        // The report folder string is joined to the name with nothing between them, so it already
        // ends in a separator; the export test strips that same last character to get the bare
        // folder.
        const std::string path = store->ReportFolder() + name;
        std::ofstream(path) << "<html>" << name << "</html>";
        // The fields of std::tm are offset: tm_year counts from 1900 and tm_mon from 0, so
        // 2021-03-07 becomes tm_year 121, tm_mon 2, tm_mday 7.
        std::tm local{};
        local.tm_year = year - 1900;
        local.tm_mon = month - 1;
        local.tm_mday = day;
        local.tm_hour = hour;
        local.tm_min = minute;
        local.tm_sec = second;
        // A value of -1 lets mktime decide whether daylight saving applies, so the given
        // wall-clock time is kept in either season and the page shows exactly that time.
        local.tm_isdst = -1;
        const timespec when{std::mktime(&local), 0};
        // The first entry is the access time and the second the modification time; both are set to
        // the same moment.
        const timespec times[2] = {when, when};
        // With AT_FDCWD a relative path is resolved from the working folder, and flags 0 follows
        // symbolic links.
        EXPECT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
        return path;
    }
    // Three reports, written by earlier runs.
    void AddThreeReports() {
        // The reports are added out of date order (2020, then March 2021, then January 2021), so
        // the newest-first listing has to come from sorting rather than from the order they were
        // added.
        AddReport("2020-12-31 23_59_59.html", 2020, 12, 31, 23, 59, 59);
        AddReport("2021-03-07 14_05_09.html", 2021, 3, 7, 14, 5, 9);
        AddReport("2021-01-02 08_00_00.html", 2021, 1, 2, 8, 0, 0);
        // The files were written directly to disk, so the store is refreshed before the page is
        // opened and fills its list from it.
        store->RefreshReportList();
    }
    DuiLib::CListTextElementUI* Row(int index) {
        return static_cast<DuiLib::CListTextElementUI*>(reports->Ctl().ReportList->GetItemAt(index));
    }
    std::vector<std::pair<std::string, std::string>> Rows() {
        std::vector<std::pair<std::string, std::string>> rows;
        // Column 0 holds the file name and column 1 the formatted time.
        for (int i = 0; i < reports->Ctl().ReportList->GetCount(); ++i) rows.emplace_back(Row(i)->GetText(0), Row(i)->GetText(1));
        return rows;
    }
    void Choose(int index) {
        // The driver clicks by control name, so the row gets a temporary name; the name is cleared
        // afterwards so that a later Choose on another row does not find two controls with the
        // same name.
        Row(index)->SetName("ChosenReport");
        ASSERT_TRUE(driver.Click("ChosenReport"));
        Row(index)->SetName("");
    }
};

using Pair = std::pair<std::string, std::string>;

TEST_F(ReportPageTest, ListsTheReportsNewestFirstWithTheirTimes) {
    AddThreeReports();
    Open();
    // Filled while the window initialised.
    EXPECT_EQ(reports->Ctl().ReportList->GetCount(), 3);
    ASSERT_TRUE(driver.Click("OptReport"));
    // The expected times show month and day without leading zeros, but hours, minutes and seconds
    // with two digits.
    EXPECT_THAT(Rows(), ::testing::ElementsAre(Pair{"2021-03-07 14_05_09.html", "2021-3-7 14:05:09"},
                                               Pair{"2021-01-02 08_00_00.html", "2021-1-2 08:00:00"},
                                               Pair{"2020-12-31 23_59_59.html", "2020-12-31 23:59:59"}));
    EXPECT_EQ(Row(0)->GetUserData(), store->ReportFolder() + "2021-03-07 14_05_09.html");

    // A report deleted outside the program keeps its row; the next fill shows no time for it.
    std::filesystem::remove(store->ReportFolder() + "2021-01-02 08_00_00.html");
    // Deleting the file does not change a row that is already shown; switching to another page and
    // back refills the list, and only then does the time column come back empty.
    EXPECT_EQ(Rows()[1].second, "2021-1-2 08:00:00");
    ASSERT_TRUE(driver.Click("OptBurner"));
    ASSERT_TRUE(driver.Click("OptReport"));
    EXPECT_EQ(Rows()[1], (Pair{"2021-01-02 08_00_00.html", ""}));
}

TEST_F(ReportPageTest, ADoubleClickOpensTheReport) {
    AddThreeReports();
    Open();
    ASSERT_TRUE(driver.Click("OptReport"));
    Row(1)->SetName("SecondReport");
    ASSERT_TRUE(driver.DoubleClick("SecondReport"));
    // A double click hands the row's full path, the same value as its user data, to whatever opens
    // files.
    EXPECT_THAT(Opened(1), ::testing::ElementsAre(store->ReportFolder() + "2021-01-02 08_00_00.html"));
}

TEST_F(ReportPageTest, ExportCopiesTheChosenReportIntoTheChosenFolder) {
    AddThreeReports();
    Open();
    ASSERT_TRUE(driver.Click("OptReport"));

    // Nothing chosen yet.
    host.ScriptModal(Press("okbtn"));
    // With no row chosen, export shows only a 300×170 information box and never opens a folder
    // dialog.
    ASSERT_TRUE(driver.Click("BtnExportReport"));
    ASSERT_EQ(host.ModalRecords().size(), 1u);
    EXPECT_EQ(host.ModalRecords()[0].skinFile, "xml/MessageBox_Information.xml");
    EXPECT_EQ(host.ModalRecords()[0].Text("message"), Msg("MSG0601"));
    EXPECT_EQ(host.ModalRecords()[0].size.cx, 300);
    EXPECT_EQ(host.ModalRecords()[0].size.cy, 170);
    EXPECT_TRUE(host.FileDialogRecords().empty());

    const std::string source = store->ReportFolder() + "2021-03-07 14_05_09.html";
    const std::string target = scratch / "exported/2021-03-07 14_05_09.html";
    std::filesystem::create_directories(scratch / "exported");
    Choose(0);
    // The records are cleared so that the following counts cover only the two exports.
    host.ClearRecords();
    // Twice into one folder: the second copy replaces the first.
    for (const char* content : {"first", "second"}) {
        // The source is rewritten before each export, so the target's content shows which copy
        // ended up there.
        std::ofstream(source) << content;
        host.ScriptFileDialog(std::vector<std::string>{scratch / "exported"});
        ASSERT_TRUE(driver.Click("BtnExportReport"));
        EXPECT_EQ(ReadFile(target), content);
    }
    ASSERT_EQ(host.FileDialogRecords().size(), 2u);
    EXPECT_EQ(host.FileDialogRecords()[0].request.kind, FileDialogKind::OpenFolders);
    // No box is shown before the second copy replaces the first.
    EXPECT_TRUE(host.ModalRecords().empty());

    // Into the report folder itself: the report stays as it was.
    std::string folder = store->ReportFolder();
    // This drops the trailing separator, so the folder is given in the form a folder dialog
    // returns; export into the report's own folder must leave the source holding "second".
    folder.pop_back();
    host.ScriptFileDialog(std::vector<std::string>{folder});
    ASSERT_TRUE(driver.Click("BtnExportReport"));
    EXPECT_EQ(ReadFile(source), "second");

    // A cancelled folder choice copies nothing.
    std::filesystem::remove(target);
    // A scripted nullopt stands for a cancelled folder dialog.
    host.ScriptFileDialog(std::nullopt);
    ASSERT_TRUE(driver.Click("BtnExportReport"));
    EXPECT_FALSE(std::filesystem::exists(target));
}

TEST_F(ReportPageTest, EmptyingAsksFirstThenDeletesEveryReport) {
    AddThreeReports();
    Open();
    ASSERT_TRUE(driver.Click("OptReport"));

    host.ScriptModal(Press("cancelbtn"));
    ASSERT_TRUE(driver.Click("BtnEmptyReport"));
    ASSERT_EQ(host.ModalRecords().size(), 1u);
    EXPECT_EQ(host.ModalRecords()[0].skinFile, "xml/MessageBox_Question.xml");
    EXPECT_EQ(host.ModalRecords()[0].Text("message"), Msg("EmptyReports"));
    EXPECT_EQ(reports->Ctl().ReportList->GetCount(), 3);
    EXPECT_EQ(store->ReportFiles().size(), 3u);
    // Counting the directory's entries checks the disk itself, not only the store's list.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(store->ReportFolder()), {}), 3);

    host.ScriptModal(Press("okbtn"));
    ASSERT_TRUE(driver.Click("BtnEmptyReport"));
    EXPECT_EQ(reports->Ctl().ReportList->GetCount(), 0);
    EXPECT_TRUE(store->ReportFiles().empty());
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(store->ReportFolder()), {}), 0);

    // With nothing listed there is nothing to ask.
    host.ClearRecords();
    ASSERT_TRUE(driver.Click("BtnEmptyReport"));
    EXPECT_TRUE(host.ModalRecords().empty());
    // No scripted answer is left waiting, which confirms that no box was shown.
    EXPECT_EQ(host.UnansweredCount(), 0);
}

}  // namespace
}  // namespace shell_test
