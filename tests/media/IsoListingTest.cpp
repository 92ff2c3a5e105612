/*
 * Checks how disc images are listed and extracted through the archive tool, and how the tool's
 * fixed-column table is parsed. Line and Parse build table text and feed it straight to the text
 * parser, so parsing is tested without the tool; the fixture makes a real UDF image with
 * genisoimage for the tests that run it. ArchiveToolState holds a listing made once, later folder
 * lookups read it, and its listing file is removed along with it. The tests also cover reading a
 * large listing file the same way as text, errors from unreadable images, listing folders on disk,
 * and extraction that renames clashing files.
 */
#include "media/IsoListing.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "MediaTestSupport.h"

using namespace orvalis;
using namespace orvalis::media;

namespace {

// Kept as a std::string so it can be joined with + when building listings.
const std::string kSeparator(kListingSeparator);

// One table line in the archive tool's fixed columns.
std::string Line(bool folder, int64_t size, int64_t packed, const std::string& name) {
    char buffer[4096];
    // Matches the tool's row layout: date and time, an attribute field starting with D for
    // folders, then size and packed size right-aligned in 12 columns and left blank for folders,
    // two spaces, and the name; 123456789012 has 12 digits and fills its column exactly.
    std::snprintf(buffer, sizeof buffer, "2021-03-07 14:05:09 %s %12s %12s  %s", folder ? "D...." : ".....",
                  folder ? "" : std::to_string(size).c_str(), folder ? "" : std::to_string(packed).c_str(),
                  name.c_str());
    return buffer;
}

// Wraps the text in a stream so the stream parser can read it; the long-listing test compares the
// file reader against this.
std::vector<IsoEntry> Parse(const std::string& listing, const std::string& folder) {
    std::istringstream in(listing);
    std::vector<IsoEntry> entries;
    ParseIsoListingText(in, folder, entries);
    return entries;
}

std::vector<std::string> Names(const std::vector<IsoEntry>& entries) {
    std::vector<std::string> names;
    for (const IsoEntry& e : entries) names.push_back(e.Name);
    return names;
}

class IsoListingTest : public orvalis::testing::MediaTest {
protected:
    // A DVD-like tree and an image of it made by an independent tool.
    std::string MakeImage() {
        // The VOB is 5000 bytes, a size the listing tests check later.
        root_.Write("tree/VIDEO_TS/VIDEO_TS.IFO", std::string(2048, 'i'));
        root_.Write("tree/VIDEO_TS/VTS_01_1.VOB", std::string(5000, 'v'));
        // Writing and then deleting a file leaves AUDIO_TS as an empty folder inside the image.
        root_.Write("tree/AUDIO_TS/.keep", "");
        std::filesystem::remove(Path("tree/AUDIO_TS/.keep"));
        std::string image = Path("disc image.iso");
        // The single quotes keep the image name, which contains a space, as one shell word.
        auto r = orvalis::testing::RunCommand("genisoimage -quiet -udf -o '" + image + "' '" + Path("tree") + "' 2>&1");
        EXPECT_EQ(r.status, 0) << r.output;
        return image;
    }
};

}  // namespace

TEST(IsoListingCommandLines, ReadAsTheArchiveToolExpectsThem) {
    // Each path is quoted, and the output folder follows -o with no space; with -aou, as the
    // extraction test shows, files already there are kept and the new ones are renamed.
    EXPECT_EQ(ListCommandLine("/p/extract", "/i/a b.iso"), R"("/p/extract" l "/i/a b.iso")");
    EXPECT_EQ(ExtractCommandLine("/p/extract", "/i/a.iso", "/w/out"), R"("/p/extract" x -aou "/i/a.iso" -o"/w/out")");
}

TEST(IsoListingParser, ReadsTheFixedColumnsOfOneFolder) {
    // The header comes before the first separator and is skipped; rows end in CR LF, and the row
    // after the closing separator is outside the table and must be ignored.
    const std::string listing = "Listing archive: x.iso\n\n   Date      Time    Attr         Size   Compressed  Name\n" +
                                kSeparator + "\r\n" + Line(true, 0, 0, "AUDIO_TS") + "\r\n" +
                                Line(true, 0, 0, "VIDEO_TS") + "\r\n" + Line(false, 2048, 2048, "VIDEO_TS/VIDEO_TS.IFO") +
                                "\r\n" + Line(false, 123456789012, 5, "VIDEO_TS/VTS_01_1.VOB") + "\r\n" +
                                Line(true, 0, 0, "VIDEO_TS/1999") + "\r\n" + Line(false, 1, 1, "VIDEO_TS/1999/deep.txt") +
                                "\r\n" + kSeparator + "\r\n" + Line(false, 9, 9, "AFTER_THE_TABLE") + "\n";

    // Only direct children of the root are kept: rows whose names hold a further slash, such as
    // VIDEO_TS/VIDEO_TS.IFO, belong to deeper folders.
    auto root = Parse(listing, "/");
    EXPECT_EQ(Names(root), (std::vector<std::string>{"AUDIO_TS", "VIDEO_TS"}));
    EXPECT_EQ(root[1].IsFolder, 1);
    EXPECT_EQ(root[1].DateTime, "2021-03-07 14:05:09");

    // The folder is matched without regard to case and its prefix is taken off the names.
    auto video = Parse(listing, "video_ts/");
    // The folder 1999 appears but deep.txt does not, because that file lies one level further
    // down.
    EXPECT_EQ(Names(video), (std::vector<std::string>{"VIDEO_TS.IFO", "VTS_01_1.VOB", "1999"}));
    EXPECT_EQ(video[0].IsFolder, 0);
    EXPECT_EQ(video[0].Size, 2048);
    // The value is larger than 32 bits, so Size must hold 64-bit values.
    EXPECT_EQ(video[1].Size, 123456789012);
    EXPECT_EQ(video[1].PackedSize, 5);
    // A folder has no sizes, also when its name is a number.
    EXPECT_EQ(video[2].IsFolder, 1);
    // The size columns of a folder row are blank, so the name 1999 must not be read as a size.
    EXPECT_EQ(video[2].Size, 0);
    EXPECT_EQ(video[2].PackedSize, 0);

    EXPECT_EQ(Names(Parse(listing, "VIDEO_TS/1999/")), std::vector<std::string>{"deep.txt"});
    // AUDIO_TS has no rows below it, so it lists as empty.
    EXPECT_TRUE(Parse(listing, "AUDIO_TS/").empty());
}

TEST(IsoListingParser, EmptyTablesLongNamesAndLongLines) {
    // With no separator there is no table, so nothing is read.
    EXPECT_TRUE(Parse("no table at all\n", "/").empty());
    // A table that opens and closes with no rows in it gives no entries.
    EXPECT_TRUE(Parse(kSeparator + "\n" + kSeparator + "\n", "/").empty());

    std::string longName(300, 'n');
    auto entries = Parse(kSeparator + "\n" + Line(false, 1, 1, longName) + "\n", "/");
    ASSERT_EQ(entries.size(), 1u);
    // 300 bytes are cut to 259.
    EXPECT_EQ(entries[0].Name, std::string(259, 'n'));
    // A cut never splits a character in two.
    std::string wide;
    // Each repeat adds one three-byte UTF-8 character, 300 bytes in all.
    for (int i = 0; i < 100; ++i) wide += "\xE6\x96\x87";
    entries = Parse(kSeparator + "\n" + Line(false, 1, 1, wide) + "\n", "/");
    ASSERT_EQ(entries.size(), 1u);
    // A cut at 259 bytes would split the 87th character, so it falls back to 258 bytes, 86 whole
    // characters.
    EXPECT_EQ(entries[0].Name, wide.substr(0, 258));

    // A line past the line limit is one entry, not two.
    std::string huge(3000, 'h');
    // The 3000-character line goes past the limit; the part beyond the limit must not be read as
    // another row.
    EXPECT_EQ(Parse(kSeparator + "\n" + Line(false, 1, 1, huge) + "\n" + kSeparator + "\n", "/").size(), 1u);
}

TEST_F(IsoListingTest, ListsAnImageOnceAndThenOnlyReadsTheListing) {
    const std::string image = MakeImage();
    ArchiveToolState state;
    std::vector<IsoEntry> root;
    // The first lookup runs the tool and stores its listing; Listed becomes 1.
    ASSERT_EQ(ListIsoFolder(state, "/", image, root), 0);
    EXPECT_EQ(state.Listed, 1);
    // Sorted because the tool's row order is not relied on.
    std::sort(root.begin(), root.end(), [](auto& a, auto& b) { return a.Name < b.Name; });
    ASSERT_EQ(Names(root), (std::vector<std::string>{"AUDIO_TS", "VIDEO_TS"}));
    EXPECT_EQ(root[1].IsFolder, 1);

    // Without the tool the next folder still lists: no second run is needed.
    std::filesystem::remove(ProgramPath("extract"));
    std::vector<IsoEntry> video;
    ASSERT_EQ(ListIsoFolder(state, "video_ts/", image, video), 0);
    std::sort(video.begin(), video.end(), [](auto& a, auto& b) { return a.Name < b.Name; });
    ASSERT_EQ(Names(video), (std::vector<std::string>{"VIDEO_TS.IFO", "VTS_01_1.VOB"}));
    EXPECT_EQ(video[1].Size, 5000);
    EXPECT_EQ(video[1].IsFolder, 0);

    // A new source without the tool: nothing is listed, and the listing file, which
    // describes the earlier source, is not taken for the new one's.
    ArchiveToolState fresh;
    // A state that has never listed cannot run the missing tool, so it returns 0.
    EXPECT_EQ(ListIsoToFile(fresh, image), 0);
    std::vector<IsoEntry> again;
    // Returns -1 and the stored listing of the earlier state is not used, since each state has its
    // own.
    EXPECT_EQ(ListIsoFolder(fresh, "/", root_.Write("other.iso", "x"), again), -1);
    EXPECT_EQ(fresh.Listed, 0);
    EXPECT_TRUE(again.empty());
    EXPECT_NE(fresh.Problem.find("the archive tool cannot be started"), std::string::npos) << fresh.Problem;
    // Each record lists into a file of its own, which goes with it.
    const std::string listing = ListingFilePath(state);
    EXPECT_TRUE(platform::PathExists(listing));
    EXPECT_TRUE(ListingFilePath(fresh).empty());
    std::string otherListing;
    {
        ArchiveToolState other;
        // Puts the tool back so that a new state can list.
        std::filesystem::create_symlink(orvalis::testing::BinDir() + "/extract", ProgramPath("extract"));
        // The entry count is taken before listing, to show that listing adds nothing to the cache
        // folder.
        const size_t cachedBefore = platform::ListFolder(platform::AppCacheFolder()).size();
        ASSERT_EQ(ListIsoToFile(other, image), 1);
        otherListing = ListingFilePath(other);
        EXPECT_NE(otherListing, listing);
        EXPECT_TRUE(platform::PathExists(otherListing));
        // It is kept in memory: nothing of it reaches the person's folders.
        EXPECT_EQ(platform::ListFolder(platform::AppCacheFolder()).size(), cachedBefore);
    }
    // Once its state goes out of scope, the listing file is gone.
    EXPECT_FALSE(platform::PathExists(otherListing));
}

// A listing file of many megabytes is read in blocks: lines that cross a block, CR LF ends,
// an over-long line and a last line without its end read as they do from any text.
TEST_F(IsoListingTest, ALongListingFileReadsAsItsText) {
    // A CR LF header line comes before the table.
    std::string listing = "header\r\n" + kSeparator + "\n";
    for (int d = 0; d < 40; ++d) {
        const std::string folder = "DIR" + std::to_string(d);
        listing += Line(true, 0, 0, folder) + "\n";
        for (int f = 0; f < 800; ++f) {
            // Every third row (f % 3 == 0) ends in CR LF and the others in LF, so both line ends
            // are tested.
            listing += Line(false, f, 2048, folder + "/FILE" + std::to_string(f) + ".DAT") + (f % 3 ? "\n" : "\r\n");
        }
    }
    // A 3000-character name in DIR7 makes one line longer than the line limit.
    listing += Line(false, 5, 5, "DIR7/" + std::string(3000, 'h')) + "\n";
    const std::string ending = Line(false, 9, 9, "DIR7/last");
    // 2u << 20 is 2097152 bytes, so reading the file has to cross block boundaries.
    ASSERT_GT(listing.size(), 2u << 20);
    // The table is tested both ending on a last row with no line end and closed by a separator and
    // a summary.
    for (const std::string& text : {listing + ending, listing + ending + "\n" + kSeparator + "\nsummary\n"}) {
        const std::string file = root_.Write("listing.tmp", text);
        // The root, the folder holding the over-long line, and the last folder written in
        // lowercase to test case-insensitive matching.
        for (const std::string folder : {"/", "DIR7/", "dir39/"}) {
            SCOPED_TRACE(folder);
            std::vector<IsoEntry> fromFile;
            ASSERT_TRUE(ParseIsoListing(file, folder, fromFile));
            const std::vector<IsoEntry> fromText = Parse(text, folder);
            // The file reader must give exactly the names that the text parser gives.
            EXPECT_EQ(Names(fromFile), Names(fromText));
            // The root has 40 folders and each of the other two folders has more than 800 entries.
            EXPECT_GE(fromFile.size(), 40u);
        }
    }
}

TEST_F(IsoListingTest, AFileThatIsNotAWholeImageIsAnErrorNamingIt) {
    const std::string image = MakeImage();
    const std::string cut = Path("cut.iso");
    std::filesystem::copy_file(image, cut);
    // Keeping 300000 bytes leaves the image's start without its end.
    ASSERT_EQ(truncate(cut.c_str(), 300000), 0);  // the start of the image, not its end
    const std::string video = Path("clip.mp4");
    // A real video, a valid file that is not a disc image.
    ASSERT_EQ(orvalis::testing::RunCommand("ffmpeg -nostdin -v error -y -f lavfi -i testsrc=duration=1 " +
                                           orvalis::testing::ShellWord(video)).status, 0);
    struct Case {
        std::string file;
        std::string words;  // what the archive tool says of it
    } cases[] = {
        {root_.Write("junk.iso", std::string(100000, 'j')), "Cannot open the file as archive"},
        {root_.Write("empty.iso", ""), "Cannot open the file as archive"},
        {video, "Cannot open the file as archive"},
        {cut, "Cannot open the file as archive"},
    };
    for (const Case& c : cases) {
        // A new state for each case, so no listing is carried over from an earlier case.
        ArchiveToolState state;
        std::vector<IsoEntry> entries;
        EXPECT_EQ(ListIsoFolder(state, "/", c.file, entries), -1) << c.file;
        EXPECT_EQ(state.Listed, 0);
        EXPECT_TRUE(entries.empty());
        // rfind at position 0 checks that the message starts with this text.
        EXPECT_EQ(state.Problem.rfind(c.file + ": not a readable disc image (", 0), 0u) << state.Problem;
        EXPECT_NE(state.Problem.find(c.words), std::string::npos) << state.Problem;
    }
    // The tool's error lines as it prints them: a single error, and a block of them.
    EXPECT_EQ(ArchiveToolErrors("7-Zip\n\nERROR: a.iso : Cannot open the file as archive\n\nErrors: 1\n"),
              "a.iso : Cannot open the file as archive");
    // Lines of one error block are joined with "; ".
    EXPECT_EQ(ArchiveToolErrors("ERROR: a.iso\nCannot open the file as archive\n\n\nFiles: 0\n"),
              "a.iso; Cannot open the file as archive");
    // CR LF and LF lines, two ERRORS blocks, and a line marked ERROR: are all gathered; the
    // Physical Size line is left out, and a blank line ends a block.
    EXPECT_EQ(ArchiveToolErrors("ERRORS:\r\nHeaders Error\r\nUnexpected end of archive\r\nPhysical Size = 2469888\r\n"
                                "\r\n----\nERRORS:\n"
                                "Headers Error\n\nERROR: Data Error : V/x.VOB\n"),
              "Headers Error; Unexpected end of archive; Data Error : V/x.VOB");
    // Output with no error lines gives an empty string.
    EXPECT_EQ(ArchiveToolErrors("Everything is Ok\n"), "");
}

TEST_F(IsoListingTest, ListsAFolderOnDisk) {
    root_.Write("dvd/VIDEO_TS/VTS_01_1.VOB", std::string(777, 'v'));
    root_.Write("dvd/.hidden", "x");
    std::filesystem::create_directories(Path("dvd/AUDIO_TS"));
    std::vector<IsoEntry> entries;
    // Returns 1 on success; the dot-prefixed file is left out.
    ASSERT_EQ(ListDiskFolder(Path("dvd"), entries), 1);
    std::sort(entries.begin(), entries.end(), [](auto& a, auto& b) { return a.Name < b.Name; });
    ASSERT_EQ(Names(entries), (std::vector<std::string>{"AUDIO_TS", "VIDEO_TS"}));
    EXPECT_EQ(entries[1].IsFolder, 1);

    entries.clear();
    // A trailing separator on the folder path is accepted.
    ASSERT_EQ(ListDiskFolder(Path("dvd/VIDEO_TS/"), entries), 1);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].Size, 777);
    // Folders on disk have no packed size or date, so these stay empty.
    EXPECT_EQ(entries[0].PackedSize, 0);
    EXPECT_TRUE(entries[0].DateTime.empty());
    // A path that does not exist returns 0.
    EXPECT_EQ(ListDiskFolder(Path("missing"), entries), 0);
}

TEST_F(IsoListingTest, ExtractsTheWholeImageRenamingClashes) {
    const std::string image = MakeImage();
    ArchiveToolState state;
    const std::string out = Path("out folder");
    ASSERT_EQ(ExtractIso(state, image, out), 1);
    EXPECT_EQ(platform::FileSize(out + "/VIDEO_TS/VTS_01_1.VOB").value_or(0), 5000u);
    EXPECT_TRUE(platform::IsFolder(out + "/AUDIO_TS"));
    // A second extraction keeps the first files and renames its own.
    ASSERT_EQ(ExtractIso(state, image, out), 1);
    // Two original files plus a renamed copy of each gives four entries.
    EXPECT_EQ(platform::ListFolder(out + "/VIDEO_TS").size(), 4u);

    std::filesystem::remove(ProgramPath("extract"));
    // Returns 0 without the tool, and the problem names the image.
    EXPECT_EQ(ExtractIso(state, image, out), 0);
    EXPECT_NE(state.Problem.find(image + ": the archive tool cannot be started"), std::string::npos) << state.Problem;
}
