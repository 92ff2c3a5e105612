#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include "DiscTestSupport.h"
#include "disc/ImageBuilding.h"
#include "platform/FileSystem.h"
#include "platform/fsimage/FileOutputStream.h"

namespace orvalis::disc {
namespace {

using orvalis::testing::RunCommand;
using orvalis::testing::TempDir;
using testing::ExtractImage;

// Writes a built image to a file.
std::string SaveImage(const std::shared_ptr<fsimage::DiscImageStream>& stream, const std::string& path) {
    auto file = fsimage::FileOutputStream::Create(path);
    EXPECT_TRUE(file.ok());
    EXPECT_EQ(stream->CopyTo(**file, stream->Size()), kOk);
    EXPECT_EQ((*file)->Close(), kOk);
    return path;
}

struct PercentLog : ProgressSink {
    std::vector<int32_t> seen;
    size_t cancelAt = 0;  // the report (1-based) that answers kJobCancelled; 0: never
    ResultCode UpdateProgress(int32_t percent) override {
        seen.push_back(percent);
        return seen.size() == cancelAt ? kJobCancelled : kOk;
    }
};

TEST(BuildImage, TheFileSystemChoiceDecidesWhatTheImageRecords) {
    TempDir dir;
    std::string file = dir.Write("in/A long file name.text", "joliet keeps this name");
    media::DiscProject project;
    project.Items = {{0, 22, file}};
    struct Case {
        int32_t choice;
        const char* type;    // as the archive tool names the file system it reads
        bool longName;       // the name as given is in the image
    };
    for (const Case& c : {Case{0, "Iso", true}, Case{1, "Iso", false}, Case{2, "Udf", true},
                          Case{7, "Iso", true}}) {
        SCOPED_TRACE(c.choice);
        std::shared_ptr<fsimage::DiscImageStream> stream;
        ASSERT_EQ(BuildImage(project, c.choice, "LABEL", 12, &stream), kOk);
        std::string image = SaveImage(stream, dir / ("choice" + std::to_string(c.choice) + ".iso"));
        auto listing = RunCommand("7z l -slt '" + image + "'");
        EXPECT_NE(listing.output.find(std::string("Type = ") + c.type), std::string::npos) << listing.output;
        EXPECT_EQ(listing.output.find("A long file name.text") != std::string::npos, c.longName);
    }
    EXPECT_EQ(FileSystemsForChoice(2), fsimage::kFsiFileSystemUDF);
    EXPECT_EQ(FileSystemsForChoice(1), fsimage::kFsiFileSystemISO9660);
    EXPECT_EQ(FileSystemsForChoice(0), fsimage::kFsiFileSystemISO9660 | fsimage::kFsiFileSystemJoliet);
}

TEST(BuildImage, ADvdVideoProjectPutsTheAuthoredFoldersInTheRoot) {
    TempDir dir;
    dir.Write("dvd/VIDEO_TS/VIDEO_TS.IFO", "ifo");
    platform::CreateFolderPath(dir / "dvd/AUDIO_TS");
    media::DiscProject project;
    project.Kind = media::DiscProject::kDvdVideo;
    project.Items = {{0, 3, dir / "not-burned.txt"}};
    project.AuthoredFolders = {{1, 3, dir / "dvd/VIDEO_TS"}, {1, 0, dir / "dvd/AUDIO_TS"}};
    std::shared_ptr<fsimage::DiscImageStream> stream;
    ASSERT_EQ(BuildImage(project, 2, "DVD", 6, &stream), kOk);
    std::string out = ExtractImage(SaveImage(stream, dir / "dvd.iso"), dir / "out");
    EXPECT_EQ(platform::ReadWholeFile(out + "/VIDEO_TS/VIDEO_TS.IFO"), "ifo");
    EXPECT_TRUE(platform::IsFolder(out + "/AUDIO_TS"));
    EXPECT_FALSE(platform::PathExists(out + "/not-burned.txt"));

    // A folder that is not there leaves the disc without it: that is a failure, not a disc
    // with a missing VIDEO_TS.
    project.AuthoredFolders[0].path = dir / "gone/VIDEO_TS";
    EXPECT_NE(BuildImage(project, 2, "DVD", 6, &stream), kOk);
}

// A DVD player reads a DVD-Video through UDF: every DVD-Video image carries UDF and ISO 9660
// whatever the choice, with the VIDEO_TS files first and back to back in name order, while
// a data disc keeps exactly what was chosen.
TEST(DvdVideoImage, CarriesTheUdfAndIso9660BridgeWithVideoTsFirstForEveryChoice) {
    TempDir dir;
    // AUDIO_TS comes before VIDEO_TS in a plain tree walk; its file shows that VIDEO_TS wins.
    dir.Write("dvd/AUDIO_TS/AAAA.BIN", std::string(3000, 'a'));
    const std::vector<std::pair<std::string, std::string>> video = {
        {"VIDEO_TS.BUP", std::string(2100, 'b')}, {"VIDEO_TS.IFO", std::string(2100, 'i')},
        {"VTS_01_0.IFO", std::string(5000, 'j')}, {"VTS_01_1.VOB", std::string(9000, 'v')}};
    // The files in the order the disc must hold them, each padded to whole blocks.
    std::string expected;
    for (const auto& [name, content] : video) {
        dir.Write("dvd/VIDEO_TS/" + name, content);
        expected += content + std::string((2048 - content.size() % 2048) % 2048, '\0');
    }
    for (int32_t choice : {kFileSystemJoliet, kFileSystemIso9660, kFileSystemUdf}) {
        SCOPED_TRACE(choice);
        EXPECT_EQ(FileSystemsForDvdVideo(choice) & (fsimage::kFsiFileSystemUDF | fsimage::kFsiFileSystemISO9660),
                  fsimage::kFsiFileSystemUDF | fsimage::kFsiFileSystemISO9660);
        const std::string iso = dir / ("dvd" + std::to_string(choice) + ".ISO");
        ASSERT_EQ(RevereRezFromFolder(nullptr, dir / "dvd", choice, iso), kOk);
        // Both file systems, as outside readers see them.
        auto udf = RunCommand("udfinfo '" + iso + "' 2>&1");
        EXPECT_EQ(udf.status, 0) << udf.output;
        EXPECT_NE(udf.output.find("udfrev=1.02"), std::string::npos) << udf.output;
        auto udfList = RunCommand("7z l -tudf '" + iso + "'");
        EXPECT_NE(udfList.output.find("VIDEO_TS/VTS_01_1.VOB"), std::string::npos) << udfList.output;
        auto isoList = RunCommand("isoinfo -f -i '" + iso + "'");
        EXPECT_NE(isoList.output.find("/VIDEO_TS/VTS_01_1.VOB"), std::string::npos) << isoList.output;
        // The VIDEO_TS files lie together, in name order, before any other file's data.
        const std::string image = platform::ReadWholeFile(iso).value_or("");
        const size_t at = image.find(expected);
        ASSERT_NE(at, std::string::npos);
        EXPECT_EQ(at % 2048, 0u);
        EXPECT_LT(at, image.find(std::string(3000, 'a')));

        // The same folders burned as a DVD-Video project get the bridge too.
        media::DiscProject project;
        project.Kind = media::DiscProject::kDvdVideo;
        project.AuthoredFolders = {{1, 0, dir / "dvd/AUDIO_TS"}, {1, 0, dir / "dvd/VIDEO_TS"}};
        std::shared_ptr<fsimage::DiscImageStream> stream;
        ASSERT_EQ(BuildImage(project, choice, "DVD", 6, &stream), kOk);
        const std::string burned = SaveImage(stream, dir / "burned.img");
        EXPECT_EQ(RunCommand("udfinfo '" + burned + "' 2>&1").status, 0);
        EXPECT_NE(platform::ReadWholeFile(burned).value_or("").find(expected), std::string::npos);
    }
    // A data disc of the Joliet or ISO 9660 choice has no UDF.
    media::DiscProject data;
    data.Items = {{1, 0, dir / "dvd/VIDEO_TS"}};
    std::shared_ptr<fsimage::DiscImageStream> stream;
    ASSERT_EQ(BuildImage(data, kFileSystemJoliet, "DATA", 12, &stream), kOk);
    EXPECT_NE(RunCommand("udfinfo '" + SaveImage(stream, dir / "data.iso") + "' 2>&1").status, 0);
}

class IsoFile : public ::testing::Test {
protected:
    // A folder whose ISO file is exactly 1 024 000 bytes (15 whole chunks and 40 960 bytes):
    // the image's own blocks, measured with the file empty, and the file filling the rest.
    void SetUp() override {
        std::string vob = dir.Write("dvd/VIDEO_TS/VTS_01_1.VOB", "");
        std::string probe = dir / "probe.iso";
        ASSERT_EQ(RevereRezFromFolder(nullptr, dir / "dvd", 0, probe), kOk);
        base = platform::FileSize(probe).value_or(0);
        ASSERT_GT(base, 0u);
        ASSERT_LT(base, kImageBytes);
        dir.Write("dvd/VIDEO_TS/VTS_01_1.VOB", std::string(kImageBytes - base, 'v'));
    }
    static constexpr uint64_t kImageBytes = 1024000;
    TempDir dir;
    uint64_t base = 0;
    std::string iso = dir / "out.ISO";
};

TEST_F(IsoFile, IsCopiedInChunksWithAPercentageAfterEach) {
    PercentLog log;
    ASSERT_EQ(RevereRezFromFolder(&log, dir / "dvd", 0, iso), kOk);
    ASSERT_EQ(platform::FileSize(iso).value_or(0), kImageBytes);
    EXPECT_EQ(log.seen,
              (std::vector<int32_t>{6, 12, 19, 25, 32, 38, 44, 51, 57, 64, 70, 76, 83, 89, 96, 100}));
    std::string out = ExtractImage(iso, dir / "out");
    EXPECT_EQ(platform::FileSize(out + "/VIDEO_TS/VTS_01_1.VOB"), kImageBytes - base);
    auto info = RunCommand("isoinfo -d -i '" + iso + "'");
    // The ISO 9660 volume id holds upper case only.
    EXPECT_NE(info.output.find("Volume id: REVEREREZ"), std::string::npos) << info.output;
}

TEST_F(IsoFile, ACancelStopsAfterTheChunkInProgressAndLeavesTheOlderFileAsItWas) {
    const std::string older(1500000, 'o');
    platform::WriteWholeFile(iso, older);
    const std::vector<std::string> before = orvalis::testing::NamesIn(dir.path());
    PercentLog log;
    log.cancelAt = 2;
    EXPECT_EQ(RevereRezFromFolder(&log, dir / "dvd", 0, iso), kJobCancelled);
    EXPECT_EQ(log.seen, (std::vector<int32_t>{6, 12}));
    EXPECT_EQ(platform::ReadWholeFile(iso), older);
    EXPECT_EQ(orvalis::testing::NamesIn(dir.path()), before);  // no half-written file beside it
    // Written to the end, the image replaces the older file, of any size.
    ASSERT_EQ(RevereRezFromFolder(nullptr, dir / "dvd", 0, iso), kOk);
    EXPECT_EQ(platform::FileSize(iso).value_or(0), kImageBytes);
    EXPECT_EQ(orvalis::testing::NamesIn(dir.path()), before);
}

TEST_F(IsoFile, AFolderThatCannotBeReadOrAFileThatCannotBeMadeFails) {
    EXPECT_NE(RevereRezFromFolder(nullptr, dir / "missing", 0, iso), kOk);
    EXPECT_FALSE(platform::PathExists(iso));
    EXPECT_NE(RevereRezFromFolder(nullptr, dir / "dvd", 0, dir / "no/such/folder/x.ISO"), kOk);
}

}  // namespace
}  // namespace orvalis::disc
