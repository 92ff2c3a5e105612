/*
 * Tests the DVD authoring step: the command line for the authoring tool, the XmlFile edits to the
 * control file, and AuthorDvdFolder turning transcoded files into AUDIO_TS and VIDEO_TS folders.
 * VobFiles and DestOf reopen the control file that AuthoringControlPath names for a work folder
 * and read back what the job wrote into it. Listing takes a sorted snapshot of a folder tree, so a
 * job can be shown to have left that tree unchanged. The fixture tests prepare a work folder,
 * author, and then check the returned code, project.AuthoredFolders and the progress values the
 * sink recorded.
 */
#include "media/Authoring.h"

#include <tinyxml.h>

#include <algorithm>

#include <gtest/gtest.h>

#include "MediaTestSupport.h"
#include "media/Transcode.h"
#include "media/XmlFile.h"

using namespace orvalis;
using namespace orvalis::media;
using orvalis::testing::Ffprobe;
using orvalis::testing::RecordingSink;

namespace {

// The "file" attributes of the vob elements of a control file, in order.
std::vector<std::string> VobFiles(const std::string& control) {
    XmlFile xml(control);
    xml.Load();
    std::vector<std::string> files;
    // Only the first pgc is read. Without one, the result is an empty list rather than a failure.
    TiXmlElement* pgc = xml.FindElement("pgc");
    for (TiXmlElement* vob = pgc ? pgc->FirstChildElement("vob") : nullptr; vob;
         vob = vob->NextSiblingElement("vob")) {
        // A vob without a file attribute still takes a place, as empty text, so positions line up
        // with the expected list.
        files.push_back(vob->Attribute("file") ? vob->Attribute("file") : "");
    }
    return files;
}

std::string DestOf(const std::string& control) {
    XmlFile xml(control);
    xml.Load();
    TiXmlElement* root = xml.FindElement("dvdauthor");
    return root && root->Attribute("dest") ? root->Attribute("dest") : "<none>";
}

// Every path below a folder, for checking that a job left it as it was.
std::vector<std::string> Listing(const std::string& folder) {
    std::vector<std::string> paths;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) paths.push_back(entry.path());
    // Sorting is needed because recursive_directory_iterator gives no fixed order.
    std::sort(paths.begin(), paths.end());
    return paths;
}

class AuthoringTest : public orvalis::testing::MediaTest {};

}  // namespace

TEST(AuthoringCommandLine, ReadsAsTheToolExpectsIt) {
    // The quoting and spacing are compared exactly, including the double space after -x and the
    // trailing space.
    EXPECT_EQ(AuthoringCommandLine("/p/DLL/tool2", "/p/DLL/author.xml"),
              R"("/p/DLL/tool2" -x  "/p/DLL/author.xml" )");
}

TEST_F(AuthoringTest, XmlFileEditsOnlyTheFirstElementInDocumentOrder) {
    std::string file = root_.Write("t.xml",
                                   "<dvdauthor dest=\"a\" other=\"o\"><titles><pgc><vob file=\"old\"/></pgc>"
                                   "<dvdauthor dest=\"nested\"/><pgc/></titles></dvdauthor>");
    XmlFile xml(file);
    xml.Load();
    // Only attributes that already exist are replaced, so missing is not added. Only the outer
    // dvdauthor, the first in document order, changes; the nested one keeps its dest.
    EXPECT_TRUE(xml.SetElementAttributes("dvdauthor", {{"dest", "/out"}, {"missing", "x"}}));
    EXPECT_FALSE(xml.SetElementAttributes("DVDAUTHOR", {{"dest", "x"}}));  // names are case-sensitive
    // The new vob elements go after the existing one, giving the order old, 1, 2.
    EXPECT_TRUE(xml.AppendChildElement("pgc", "vob", {{"file", "1"}}));
    EXPECT_TRUE(xml.AppendChildElement("pgc", "vob", {{"file", "2"}, {"chapters", "0"}}));
    EXPECT_FALSE(xml.AppendChildElement("nope", "vob", {}));
    ASSERT_TRUE(xml.Save(Path("out.xml")));

    std::string saved = platform::ReadWholeFile(Path("out.xml")).value_or("");
    EXPECT_NE(saved.find("<dvdauthor dest=\"/out\" other=\"o\">"), std::string::npos) << saved;
    EXPECT_NE(saved.find("<dvdauthor dest=\"nested\" />"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("missing"), std::string::npos);
    EXPECT_EQ(VobFiles(Path("out.xml")), (std::vector<std::string>{"old", "1", "2"}));
    // The saved attributes are expected in name order, chapters before file, even though file was
    // given first.
    EXPECT_NE(saved.find("<vob chapters=\"0\" file=\"2\" />"), std::string::npos) << saved;

    XmlFile broken(root_.Write("broken.xml", "<dvdauthor><pgc>"));
    broken.Load();
    EXPECT_EQ(broken.FindElement("dvdauthor"), nullptr);  // a malformed file stays empty
}

TEST_F(AuthoringTest, TranscodedVideosBecomeADvdFolder) {
    DiscProject project;
    project.Kind = DiscProject::kDvdVideo;
    project.Items = {{0, 0, MakeVideo("one.mp4", 1.0, "720x480")}, {0, 0, MakeVideo("two.mp4", 1.0, "720x480")}};
    project.WorkFolderPath = Path("work");
    platform::CreateFolderPath(project.WorkFolderPath);
    RecordingSink sink;
    // Transcoding fills project.TranscodedFiles, which the authoring job then reads.
    ASSERT_EQ(TranscodeForDvd(project, sink), kOk);
    // The space and the quotes in the output path check that the path reaches the control file and
    // the tool intact.
    const std::string out = Path("my \"DVD\" folder");
    ASSERT_TRUE(platform::CreateFolderPath(out));
    // The program folder may be installed read-only: the job writes nothing there.
    const std::vector<std::string> programBefore = Listing(ProgramPath(""));
    ASSERT_EQ(AuthorDvdFolder(project, sink, out), kOk);
    EXPECT_EQ(Listing(ProgramPath("")), programBefore);

    const std::string control = AuthoringControlPath(project.WorkFolderPath);
    // The control file must name the output folder as dest and list the transcoded files as vobs,
    // in their order.
    EXPECT_EQ(DestOf(control), out);
    EXPECT_EQ(VobFiles(control), project.TranscodedFiles);
    for (const char* name : {"VIDEO_TS.IFO", "VIDEO_TS.BUP", "VTS_01_0.IFO", "VTS_01_0.BUP", "VTS_01_1.VOB"}) {
        EXPECT_TRUE(platform::IsRegularFile(out + "/VIDEO_TS/" + std::string(name))) << name;
    }
    EXPECT_TRUE(platform::IsFolder(out + "/AUDIO_TS"));
    EXPECT_EQ(Ffprobe(out + "/VIDEO_TS/VTS_01_1.VOB").videoCodec, "mpeg2video");
    // Exactly two entries are expected, AUDIO_TS first and then VIDEO_TS, the latter marked as a
    // folder.
    ASSERT_EQ(project.AuthoredFolders.size(), 2u);
    EXPECT_EQ(project.AuthoredFolders[0].path, out + "/AUDIO_TS");
    EXPECT_EQ(project.AuthoredFolders[1].path, out + "/VIDEO_TS");
    EXPECT_EQ(project.AuthoredFolders[1].isFolder, 1);
    // The last progress value reported is 100.
    EXPECT_EQ(sink.reports().back(), 100);
    // The shipped template is read, never written.
    EXPECT_EQ(platform::ReadWholeFile(ProgramPath("tmp.xml")),
              platform::ReadWholeFile(orvalis::testing::BinDir() + "/tmp.xml"));
}

TEST_F(AuthoringTest, ToolErrorsMissingToolAndATemplateWithoutPgc) {
    DiscProject project;
    project.WorkFolderPath = Path("work");
    platform::CreateFolderPath(project.WorkFolderPath);
    project.TranscodedFiles = {Path("no such video.mpg")};
    RecordingSink sink;
    // The tool cannot open the video: it says "ERR:".
    EXPECT_EQ(AuthorDvdFolder(project, sink, Path("out")), kAuthoringError);
    EXPECT_TRUE(project.AuthoredFolders.empty());

    // Without a pgc the control file has no videos, and the tool refuses it.
    root_.Write("program/tmp.xml",
                "<dvdauthor dest=\"\"><vmgm/><titleset><titles><video format=\"ntsc\"/></titles>"
                "</titleset></dvdauthor>");
    EXPECT_EQ(AuthorDvdFolder(project, sink, Path("out")), kAuthoringError);
    EXPECT_TRUE(VobFiles(AuthoringControlPath(project.WorkFolderPath)).empty());
    // The dest is still written even though the tool refuses the control file.
    EXPECT_EQ(DestOf(AuthoringControlPath(project.WorkFolderPath)), Path("out"));

    // Without the tool, the job cannot start and returns kCannotSetUp rather than an authoring
    // error.
    std::filesystem::remove(ProgramPath("DLL/tool2"));
    EXPECT_EQ(AuthorDvdFolder(project, sink, Path("out")), kCannotSetUp);
}

TEST_F(AuthoringTest, PositionIsMeasuredAgainstTheTotalAndCancelTerminates) {
    // A stand-in tool that reports positions the way the markers expect them.
    Script(ProgramPath("DLL/tool2"), "echo 'STAT: VOBU 1 at 0MB, 1 PGCS, 00:00:03'\n");
    DiscProject project;
    project.WorkFolderPath = Path("work");
    platform::CreateFolderPath(project.WorkFolderPath);
    project.TotalDuration = 0;
    RecordingSink sink;
    EXPECT_EQ(AuthorDvdFolder(project, sink, ""), kOk);
    // A zero total is replaced by one second, so the reported 00:00:03 reads as 3 * 100 / 1 = 300.
    EXPECT_EQ(project.TotalDuration, 1u);
    EXPECT_EQ(sink.reports(), (std::vector<int32_t>{300, 100}));  // not capped, then done
    ASSERT_EQ(project.AuthoredFolders.size(), 2u);
    EXPECT_EQ(project.AuthoredFolders[0].path, Path("work") + "/AUDIO_TS");
    // An empty output path makes the work folder the destination.
    EXPECT_EQ(DestOf(AuthoringControlPath(project.WorkFolderPath)), Path("work"));

    // The exec'd sleep keeps the tool running for 60 seconds after its first line, so only
    // cancelling can end the job early.
    Script(ProgramPath("DLL/tool2"), "echo 'PGCS, 00:00:01'; exec sleep 60\n");
    project.AuthoredFolders.clear();
    project.TotalDuration = 10;
    // This sink asks to cancel at its first report.
    RecordingSink cancelling([](int32_t) { return true; });
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(AuthorDvdFolder(project, cancelling, ""), kJobCancelled);
    // Finishing well inside 5 seconds, against the 60-second sleep, shows that the tool was ended.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_TRUE(project.AuthoredFolders.empty());
    // One second of a ten-second total is 1 * 100 / 10 = 10, the only value reported before the
    // cancel.
    EXPECT_EQ(cancelling.reports(), std::vector<int32_t>{10});
}
