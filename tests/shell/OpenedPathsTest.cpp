// Which page takes each file or folder given from outside the window, and how the paths of
// a command line are made full before another process opens them.
#include <gtest/gtest.h>

#include <filesystem>

#include "TestSupport.h"
#include "shell/CMainWnd.h"
#include "shell/OpenedPaths.h"

namespace {

using namespace orvalis::shell;
using orvalis::testing::TempDir;

// Each test works in the fixture's own folder. All files are written empty, so the classifications
// below depend only on names and on whether a path is a file or a folder.
class OpenedPathsTest : public ::testing::Test {
protected:
    void SetUp() override {
        namespace fs = std::filesystem;
        dir.Write("Holiday.iso", "");
        dir.Write("CAPS.ISO", "");
        dir.Write("clip.mp4", "");
        dir.Write("Clip Two.MKV", "");
        dir.Write("old.VOB", "");
        dir.Write("notes.txt", "");
        dir.Write("song.mp3", "");
        dir.Write("no-extension", "");
        // Writing VIDEO_TS.IFO also creates Wedding/VIDEO_TS, which turns Wedding into a DVD
        // folder. No VTS_01_1.VOB is ever written, so that case stays Missing.
        dir.Write("Wedding/VIDEO_TS/VIDEO_TS.IFO", "");
        dir.Write("Wedding/AUDIO_TS/.keep", "");
        dir.Write("Photos/a.jpg", "");
        // A lower-case video_ts folder that still holds an upper-case IFO, for the exact-name case
        // below.
        dir.Write("video_ts_lower/video_ts/VIDEO_TS.IFO", "");
        // These two folders are named like a video and an image. The cases expect both to be
        // DiscItem, so an extension counts only on a regular file.
        fs::create_directories(dir / "movie.mp4.d");
        fs::create_directories(dir / "image.iso");  // a folder that only looks like an image
    }
    TempDir dir;
};

// Every case checks both the kind and the path that would be opened. An empty `opened` means the
// path comes back unchanged, so only the VIDEO_TS case differs: dir/Wedding/VIDEO_TS comes back as
// dir/Wedding.
TEST_F(OpenedPathsTest, EachPathGoesWhereItsButtonWouldHaveTakenIt) {
    struct Case {
        std::string path;
        OpenedPathKind kind;
        std::string opened;  // empty: the path itself
    };
    const Case cases[] = {
        {"Holiday.iso", OpenedPathKind::DvdSource, ""},
        {"CAPS.ISO", OpenedPathKind::DvdSource, ""},
        {"Wedding", OpenedPathKind::DvdSource, ""},
        // The VIDEO_TS folder itself opens the DVD folder that holds it.
        {"Wedding/VIDEO_TS", OpenedPathKind::DvdSource, "Wedding"},
        {"clip.mp4", OpenedPathKind::Video, ""},
        {"Clip Two.MKV", OpenedPathKind::Video, ""},
        {"old.VOB", OpenedPathKind::Video, ""},
        {"notes.txt", OpenedPathKind::DiscItem, ""},
        {"song.mp3", OpenedPathKind::DiscItem, ""},
        {"no-extension", OpenedPathKind::DiscItem, ""},
        {"Photos", OpenedPathKind::DiscItem, ""},
        {"movie.mp4.d", OpenedPathKind::DiscItem, ""},
        {"image.iso", OpenedPathKind::DiscItem, ""},
        // The page reads only a VIDEO_TS folder of that exact name.
        {"video_ts_lower", OpenedPathKind::DiscItem, ""},
        {"gone.iso", OpenedPathKind::Missing, ""},
        {"Wedding/VIDEO_TS/VTS_01_1.VOB", OpenedPathKind::Missing, ""},
    };
    for (const Case& c : cases) {
        const OpenedPath opened = ClassifyOpenedPath(dir / c.path);
        EXPECT_EQ(opened.kind, c.kind) << c.path;
        // For "Wedding/VIDEO_TS", `c.opened` is "Wedding", so the expected path is dir / "Wedding"
        // rather than the given path.
        EXPECT_EQ(opened.path, dir / (c.opened.empty() ? c.path : c.opened)) << c.path;
    }
    // An empty path is classified as Missing; it does not fail in any other way.
    EXPECT_EQ(ClassifyOpenedPath("").kind, OpenedPathKind::Missing);
}

TEST_F(OpenedPathsTest, APlanOpensOneDvdPutsTheRestInTheListAndShowsThePageOfTheFirst) {
    struct Case {
        std::vector<std::string> paths;
        int32_t discKind;
        int32_t shownKind;
        bool dvd;
        std::vector<std::string> items;
    };
    const Case cases[] = {
        {{"Holiday.iso"}, 0, kPageDvdToVideo, true, {}},
        {{"clip.mp4", "Clip Two.MKV"}, kPageDvdBurner, kPageDvdBurner, false, {"clip.mp4", "Clip Two.MKV"}},
        {{"notes.txt", "Photos"}, kPageCdBurner, kPageCdBurner, false, {"notes.txt", "Photos"}},
        // One list for both burners: a video among other files is burned as a file.
        {{"clip.mp4", "notes.txt"}, kPageCdBurner, kPageCdBurner, false, {"clip.mp4", "notes.txt"}},
        {{"clip.mp4", "Holiday.iso"}, kPageDvdBurner, kPageDvdBurner, true, {"clip.mp4"}},
        {{"Holiday.iso", "clip.mp4"}, kPageDvdBurner, kPageDvdToVideo, true, {"clip.mp4"}},
        {{"gone.iso", "Photos"}, kPageCdBurner, kPageCdBurner, false, {"Photos"}},
        {{"gone.iso"}, 0, 0, false, {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> paths, items;
        for (const std::string& p : c.paths) paths.push_back(dir / p);
        for (const std::string& p : c.items) items.push_back(dir / p);
        const OpenPlan plan = PlanOpening(paths);
        // The printed input list labels each failing expectation, so the failing case can be
        // found.
        const std::string what = ::testing::PrintToString(c.paths);
        EXPECT_EQ(plan.discKind, c.discKind) << what;
        EXPECT_EQ(plan.shownKind, c.shownKind) << what;
        EXPECT_EQ(plan.dvdSource.has_value(), c.dvd) << what;
        EXPECT_EQ(plan.discItems, items) << what;
    }

    // A missing path is collected apart from the rest. The first DVD source is opened, with
    // VIDEO_TS resolved to its parent. Every later source keeps its given order in
    // otherDvdSources.
    const OpenPlan plan = PlanOpening({dir / "gone.iso", dir / "Wedding/VIDEO_TS", dir / "Holiday.iso", dir / "CAPS.ISO"});
    EXPECT_EQ(plan.missing, (std::vector<std::string>{dir / "gone.iso"}));
    EXPECT_EQ(plan.dvdSource, dir / "Wedding");
    EXPECT_EQ(plan.otherDvdSources, (std::vector<std::string>{dir / "Holiday.iso", dir / "CAPS.ISO"}));
}

TEST_F(OpenedPathsTest, CommandLinePathsAreMadeFullInTheFolderOfTheStart) {
    namespace fs = std::filesystem;
    fs::create_directories(dir / "real/inner");
    // This link leads into real/inner and serves the ".." case below.
    fs::create_directory_symlink(dir / "real/inner", dir / "link");
    // Relative command-line paths are resolved against this folder, which stands for the working
    // folder of the start.
    const std::string here = dir / "Photos";
    const std::pair<std::string, std::string> cases[] = {
        {"a.jpg", dir / "Photos/a.jpg"},
        {"./a.jpg", dir / "Photos/a.jpg"},
        {"../Wedding/VIDEO_TS/", dir / "Wedding/VIDEO_TS"},
        {"/srv/x/./y//z.iso", "/srv/x/y/z.iso"},
        {"/", "/"},
        {"name with spaces.mkv", dir / "Photos/name with spaces.mkv"},
        // Through a link, ".." is the parent of where the link leads.
        {dir / "link/../x.iso", dir / "real/x.iso"},
    };
    // None of these files exist, so resolution does not need the file to exist. "." parts, doubled
    // slashes and a trailing slash are removed, and absolute paths ignore `here`.
    // dir/link/../x.iso gives dir/real/x.iso, because the link leads to real/inner.
    for (const auto& [given, full] : cases) EXPECT_EQ(ResolveCommandLinePath(given, here), full) << given;
}

}  // namespace
