// The DVD-Video kind of the disc page as a person uses it: videos in the list, one of the
// three outputs chosen, Create DVD pressed, with the real transcoder and authoring tool and
// emulated recorders; what the burn window leaves is read back by tools nobody here wrote.
#include <gmock/gmock.h>

#include "DiscPageFixture.h"
#include "media/MediaTestSupport.h"
#include "disc/MediaChoice.h"
#include "media/ToolLocations.h"
#include "pages/disc/CBurnISOProcessWnd.h"
#include "platform/Paths.h"
#include "reports/FormatSize.h"

namespace shell_test {
namespace {

using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Pair;
using ::testing::StartsWith;

const std::string kError = "xml/MessageBox_Error.xml";
const std::string kInformation = "xml/MessageBox_Information.xml";
const std::string kQuestion = "xml/MessageBox_Question.xml";

void Ok(CHeadlessDriver& d, HWND) { d.Click("okbtn"); }
void Watch(CHeadlessDriver&, HWND) {}

class DvdVideoPage : public DiscPageTest {
protected:
    void SetUp() override {
        DiscPageTest::SetUp();
        UseProgramTools();
        video = MakeClip("clip.mp4", 2);
        out = machine.dir() / "out";
        std::filesystem::create_directories(out);
    }
    // Chooses the output mode and presses Create DVD; the folder picker (modes 2 and 3) gets
    // the given answer and the boxes and windows after it the scripted ones.
    void Create(const char* mode, std::optional<std::vector<std::string>> folder,
                std::vector<CHeadlessHost::ModalAnswer> answers) {
        ASSERT_TRUE(driver.Click(mode));
        host.ClearRecords();
        if (std::string(mode) != "OptDVDT1") host.ScriptFileDialog(folder);
        for (auto& answer : answers) host.ScriptModal(std::move(answer));
        ASSERT_TRUE(driver.Click("BtnBurnISO"));
        driver.PumpUntilIdle();
    }
    std::vector<std::string> Windows() {
        std::vector<std::string> classes;
        for (const ModalRecord& r : host.ModalRecords()) classes.push_back(r.windowClass);
        return classes;
    }
    // The newest report, after that many were written.
    std::string Report(size_t written = 1) {
        EXPECT_EQ(store->ReportFiles().size(), written);
        if (store->ReportFiles().empty()) return {};
        return orvalis::platform::ReadWholeFile(store->ReportFiles()[0]).value_or("");
    }
    bool Enabled(const char* name) {
        CControlUI* c = driver.Find(name);
        return c && c->IsEnabled();
    }
    // What the job made in the output folder: the dated image file, or the dated folder.
    std::string Made(bool folder) {
        for (const auto& e : std::filesystem::directory_iterator(out)) {
            if (e.is_directory() == folder && e.path().extension() != ".sha256") return e.path();
        }
        return {};
    }

    std::string video, out;
};

TEST_F(DvdVideoPage, ImageAndFolderModesGreyTheBurnControlsAndMeasureAgainstADvd) {
    machine.Add("dvd", "File Recorder", "6,8", 6, 2295104);
    Open(kPageDvdBurner);
    const char* burnOnly[] = {"ComboDevice", "ComboMediaType", "OptCloseMedia", "OptEject"};
    for (const char* name : burnOnly) EXPECT_TRUE(Enabled(name)) << name;
    ASSERT_TRUE(driver.Select("ComboMediaType", 1));  // 8.5 GB
    const std::string dvd = orvalis::reports::FormatSize(static_cast<int64_t>(orvalis::disc::kDvdCapacity));

    for (const char* mode : {"OptDVDT2", "OptDVDT3"}) {
        ASSERT_TRUE(driver.Click(mode));
        EXPECT_EQ(Page().DvdOutputMode, mode == std::string("OptDVDT2") ? 2 : 3);
        for (const char* name : burnOnly) EXPECT_FALSE(Enabled(name)) << mode << " " << name;
        EXPECT_THAT(Text("LblMaxCapacity"), EndsWith(" " + dvd)) << mode;
    }
    ASSERT_TRUE(driver.Click("OptDVDT1"));
    for (const char* name : burnOnly) EXPECT_TRUE(Enabled(name)) << name;
    EXPECT_THAT(Text("LblMaxCapacity"), ::testing::Not(EndsWith(" " + dvd)));
    // The data-disc kind burns whatever mode the DVD kind was left in.
    ASSERT_TRUE(driver.Click("OptDVDT3"));
    ASSERT_TRUE(driver.Click("OptCreator"));
    for (const char* name : burnOnly) EXPECT_TRUE(Enabled(name)) << name;
}

// The standard is chosen on the DVD kind only, kept beside the language for the next start,
// and the DVD folder made afterwards is read by a DVD player's library as PAL.
TEST_F(DvdVideoPage, TheTvStandardChosenIsKeptAndMakesThePalDvd) {
    if (!orvalis::testing::HaveLsdvd()) GTEST_SKIP() << "lsdvd is not installed (scripts/install-deps installs it)";
    // Chosen at an earlier start.
    ASSERT_TRUE(catalogue->SetSetting("DvdVideo", "Standard", "Auto"));
    Open(kPageDvdBurner);
    auto* combo = driver.Find<CComboUI>("ComboTvStandard");
    ASSERT_NE(combo, nullptr);
    std::vector<std::string> items;
    for (int i = 0; i < combo->GetCount(); ++i) items.push_back(combo->GetItemAt(i)->GetText());
    EXPECT_THAT(items, ElementsAre(Message("TvStandardAuto"), Message("TvStandardNtsc"), Message("TvStandardPal")));
    EXPECT_EQ(combo->GetCurSel(), 0);
    EXPECT_EQ(Page().TvStandard, orvalis::media::TvStandardChoice::kAuto);
    EXPECT_TRUE(combo->IsVisible() && driver.Find("LblTvStandard")->IsVisible());

    ASSERT_TRUE(driver.Select("ComboTvStandard", 2));
    EXPECT_EQ(Page().TvStandard, orvalis::media::TvStandardChoice::kPal);
    EXPECT_EQ(catalogue->Setting("DvdVideo", "Standard", ""), "PAL");
    // A data disc has no television standard.
    ASSERT_TRUE(driver.Click("OptCreator"));
    EXPECT_FALSE(combo->IsVisible());
    EXPECT_FALSE(driver.Find("LblTvStandard")->IsVisible());
    ASSERT_TRUE(driver.Click("OptBurner"));
    EXPECT_TRUE(combo->IsVisible());
    EXPECT_EQ(combo->GetCurSel(), 2);

    AddFiles({video});
    Create("OptDVDT3", std::vector<std::string>{out}, {Watch});
    const orvalis::testing::DvdFacts dvd = orvalis::testing::ReadDvd(Made(true));
    ASSERT_TRUE(dvd.read) << dvd.output;
    EXPECT_EQ(dvd.format, "PAL");
    EXPECT_EQ(dvd.width, 720);
    EXPECT_EQ(dvd.height, 576);
}

TEST_F(DvdVideoPage, AnEmptyListAndADeclinedFolderStartNothing) {
    Open(kPageDvdBurner);
    host.ScriptModal(Ok);
    ASSERT_TRUE(driver.Click("BtnBurnISO"));
    EXPECT_THAT(TakeBoxes(), ElementsAre(Pair(kInformation, Message("MSG0203"))));

    AddFiles({video});
    for (const char* mode : {"OptDVDT2", "OptDVDT3"}) {
        Create(mode, std::nullopt, {});
        EXPECT_TRUE(host.ModalRecords().empty()) << mode;
        EXPECT_EQ(host.FileDialogRecords().size(), 1u) << mode;
    }
    EXPECT_TRUE(store->ReportFiles().empty());
    EXPECT_EQ(host.UnansweredCount(), 0);
}

// Without any recorder, the image and the folder are made, each named in its report.
TEST_F(DvdVideoPage, AnImageAndAFolderNeedNoRecorderAndTheirReportsNameThem) {
    Open(kPageDvdBurner);
    AddFiles({video});
    Create("OptDVDT2", std::vector<std::string>{out}, {Watch});
    EXPECT_THAT(Windows(), ElementsAre("UIBurnISOProcessWnd"));
    const std::string iso = Made(false);
    ASSERT_THAT(iso, EndsWith(".ISO"));
    std::string report = Report();
    EXPECT_THAT(report, HasSubstr(iso));
    EXPECT_THAT(report, HasSubstr(Message("VUDUrived")));
    EXPECT_THAT(report, HasSubstr(video + "<br/>"));
    // Its checksum is beside it, in the form sha256sum checks, and in the report.
    auto checked = orvalis::testing::RunCommand("cd '" + out + "' && sha256sum -c '" +
                                                std::filesystem::path(iso).filename().string() + ".sha256' 2>&1");
    EXPECT_EQ(checked.status, 0) << checked.output;
    const std::string sha256 = orvalis::platform::ReadWholeFile(iso + ".sha256").value_or("").substr(0, 64);
    EXPECT_THAT(report, HasSubstr(Message("ReportChecksum") + "</p>"));
    EXPECT_THAT(report, HasSubstr(">" + sha256 + "<"));
    // Read as UDF by a reader of its own: the DVD-Video folders are there.
    auto listed = orvalis::testing::RunCommand("7z l -tudf '" + iso + "'");
    EXPECT_EQ(listed.status, 0) << listed.output;
    EXPECT_THAT(listed.output, HasSubstr("VIDEO_TS/VIDEO_TS.IFO"));

    for (const auto& e : std::filesystem::directory_iterator(out)) std::filesystem::remove_all(e.path());
    Create("OptDVDT3", std::vector<std::string>{out}, {Watch});
    const std::string folder = Made(true);
    EXPECT_TRUE(orvalis::platform::IsRegularFile(folder + "/VIDEO_TS/VIDEO_TS.IFO"));
    report = Report(2);
    EXPECT_THAT(report, HasSubstr(folder + "<"));
    EXPECT_THAT(report, HasSubstr(Message("DVDFolderBurned")));
    // The output folder of the image, the DVD folder itself, and each report.
    EXPECT_THAT(Opened(4), ::testing::UnorderedElementsAre(out, folder, store->ReportFiles()[0], store->ReportFiles()[1]));
}

TEST_F(DvdVideoPage, ABurnGoesToTheRecorderAfterTheEraseQuestion) {
    machine.Add("rw", "File Recorder", "6,7,8", 7, 2295104);  // DVD-RW holding data
    orvalis::platform::WriteWholeFile(machine.Backing("rw"), std::string(8192, 'o'));
    Open(kPageDvdBurner);
    AddFiles({video});
    Create("OptDVDT1", std::nullopt, {Ok, Watch, Watch});
    EXPECT_THAT(Windows(), ElementsAre("UIMessageBox", "UIEraseProcessWnd", "UIBurnISOProcessWnd"));
    EXPECT_EQ(host.ModalRecords()[0].Text("message"), Message("MSG0610"));
    const std::string report = Report();
    EXPECT_THAT(report, HasSubstr(Message("DVDDiscBurned")));
    EXPECT_THAT(report, HasSubstr(Page().SelectedRecorder->displayText));
    auto listed = orvalis::testing::RunCommand("7z l -tudf '" + machine.Backing("rw") + "'");
    EXPECT_THAT(listed.output, HasSubstr("VIDEO_TS/VIDEO_TS.IFO"));
}

TEST_F(DvdVideoPage, AFailedAuthoringShowsBothTextsOnTwoLinesAndWritesNoReport) {
    // An authoring tool that reports an error.
    std::filesystem::remove(machine.dir() / "program/DLL/tool2");
    machine.dir().Write("program/DLL/tool2", "#!/bin/sh\necho 'ERR: no video'\n");
    std::filesystem::permissions(machine.dir() / "program/DLL/tool2", std::filesystem::perms::owner_all);
    Open(kPageDvdBurner);
    AddFiles({video});
    Create("OptDVDT3", std::vector<std::string>{out}, {Watch, Ok});
    // The cause on a second line, as the command line prints it: the authoring message, the
    // output folder and the code.
    std::string authoring = Message("MSG0627");
    authoring.pop_back();  // its full stop
    EXPECT_THAT(TakeBoxes(), ElementsAre(Pair(kError, AllOf(StartsWith(Message("MSG0615") + "\n" + authoring + ": " + out),
                                                            EndsWith(" (result 10, 0x0000000A)")))));
    EXPECT_TRUE(store->ReportFiles().empty());
    EXPECT_TRUE(std::filesystem::is_empty(out));
    EXPECT_EQ(store->Job().objects, std::vector<std::string>{Message("MSG0615")});
}

TEST_F(DvdVideoPage, AFileThatIsNoVideoIsNamedInTheFailureBoxBeforeAnyTranscoding) {
    const std::string noise = machine.dir().Write("noise.mp4", std::string(50000, '\x5a'));
    Open(kPageDvdBurner);
    AddFiles({video, noise});
    Create("OptDVDT3", std::vector<std::string>{out}, {Watch, Ok});
    EXPECT_THAT(TakeBoxes(), ElementsAre(Pair(kError, Message("MSG0615") + "\n" + noise +
                                                          ": not a video the transcoder can read")));
    EXPECT_TRUE(std::filesystem::is_empty(out));
}

TEST_F(DvdVideoPage, ACancelWhileTranscodingEndsInTheFailureBox) {
    Open(kPageDvdBurner);
    AddFiles({video});
    Create("OptDVDT3", std::vector<std::string>{out},
           {[](CHeadlessDriver& d, HWND) { ASSERT_TRUE(d.Click("BtnCancel")); }, Ok, Ok});
    EXPECT_THAT(TakeBoxes(), ElementsAre(Pair(kQuestion, Message("MSG0204")),
                                         Pair(kError, Message("MSG0615") + "\nCancelled: " + out + " (result -9527, 0xFFFFDAC9)")));
    EXPECT_TRUE(store->ReportFiles().empty());
    EXPECT_TRUE(std::filesystem::is_empty(out));
}

}  // namespace
}  // namespace shell_test
