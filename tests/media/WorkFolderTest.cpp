/*
 * Checks how a job picks and owns the folder for its work files. ChooseWorkPlace ranks candidate
 * places by free space, and WorkPlaces builds those candidates from the cache folder and the
 * temporary folders. JobWorkFolder::Make and MakeIn sweep folders of programs that no longer run,
 * then create a folder for the job that is removed when its object goes. Free space is supplied as
 * a FreeBytesQuery, so choices are tested without real disks, and CheckOutputFolder is tested for
 * the existence and write checks made before the work.
 */
#include "media/WorkFolder.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>

#include "MediaTestSupport.h"

using namespace orvalis;
using namespace orvalis::media;

namespace {

// Answers free bytes from a fixed map; a path missing from it gets nullopt, which the cases treat
// as a place that cannot be used.
FreeBytesQuery Table(std::map<std::string, uint64_t> free) {
    return [free](const std::string& path) -> std::optional<uint64_t> {
        auto it = free.find(path);
        if (it == free.end()) return std::nullopt;
        return it->second;
    };
}

class WorkFolderTest : public orvalis::testing::MediaTest {};

}  // namespace

TEST(WorkFolderChoice, TheCacheWhenItHasTheRoomElseThePlaceWithMostRoom) {
    const std::string cache = "/home/u/.cache/Orvalis/Tessaly_tmp_backup";
    // Only the cache entry is marked as the program's own; the others are shared folders.
    const std::vector<WorkPlace> places{{cache, true}, {"/var/tmp", false}, {"/tmp", false}};
    struct Case {
        std::map<std::string, uint64_t> free;
        uint64_t needed;
        std::string expected;  // empty: no place has the room
    } cases[] = {
        {{{cache, 100}, {"/var/tmp", 1000}}, 100, cache},           // enough is enough, not the most
        {{{cache, 99}, {"/var/tmp", 300}, {"/tmp", 500}}, 100, "/tmp"},
        {{{cache, 99}, {"/var/tmp", 300}, {"/tmp", 300}}, 100, "/var/tmp"},  // a tie keeps the first
        {{{cache, 99}, {"/var/tmp", 99}}, 100, ""},
        {{}, 1, ""},  // nothing answers
    };
    for (const Case& c : cases) {
        // The cache wins as soon as it has at least the room needed (100 of 100 is enough).
        // Otherwise the place with the most free bytes wins, the earlier one on a tie, and none
        // when no place reaches the need.
        std::optional<WorkPlace> chosen = ChooseWorkPlace(places, c.needed, Table(c.free));
        EXPECT_EQ(chosen ? chosen->folder : std::string(), c.expected) << c.needed;
    }
    // The expected 4000 shows the 1000 bytes scaled by kDvdWorkFactor before the margin is added.
    EXPECT_EQ(WorkRoomFor(1000, kDvdWorkFactor), 4000 + kWorkMargin);
    // Half of UINT64_MAX times the factor would overflow, so the result is clamped to UINT64_MAX
    // instead of wrapping.
    EXPECT_EQ(WorkRoomFor(UINT64_MAX / 2, kDvdWorkFactor), UINT64_MAX);
}

TEST_F(WorkFolderTest, PlacesAreTheCacheAndTheTemporaryFoldersNeverARoot) {
    // A TMPDIR set to the root must not put the root among the places.
    orvalis::testing::ScopedEnv tmpdir("TMPDIR", "/");
    std::vector<WorkPlace> places = WorkPlaces();
    ASSERT_FALSE(places.empty());
    EXPECT_EQ(places[0].folder, platform::AppCacheFolder() + "/Tessaly_tmp_backup");
    EXPECT_TRUE(places[0].own);
    for (size_t i = 1; i < places.size(); ++i) {
        EXPECT_NE(places[i].folder, "/");
        EXPECT_FALSE(places[i].own);
    }
    // A TMPDIR that names a real folder becomes the first place after the cache.
    orvalis::testing::ScopedEnv large("TMPDIR", Path("big"));
    places = WorkPlaces();
    ASSERT_GE(places.size(), 2u);
    EXPECT_EQ(places[1].folder, Path("big"));
}

TEST_F(WorkFolderTest, EachJobHasAFolderOfItsOwnThatGoesWithIt) {
    std::string first, second;
    {
        // Two jobs of the same process still get folders of their own.
        Result<JobWorkFolder> a = JobWorkFolder::Make(1);
        Result<JobWorkFolder> b = JobWorkFolder::Make(1);
        ASSERT_TRUE(a && b) << a.message() << b.message();
        first = a->path();
        second = b->path();
        EXPECT_NE(first, second);
        EXPECT_EQ(platform::FolderOf(first), platform::AppCacheFolder() + "/Tessaly_tmp_backup/");
        // Files written inside, nested folders included, must go when the folder does.
        root_.Write(std::filesystem::relative(first, root_.path()).string() + "/VIDEO_TS/VTS_01_1.VOB", "v");
        // A link inside is removed, never followed.
        std::filesystem::create_symlink(Path("precious"), first + "/link");
        root_.Write("precious/keep.txt", "keep");
    }
    // Leaving the scope destroyed both JobWorkFolders, which removed their folders; the link was
    // deleted without its target being touched.
    EXPECT_FALSE(platform::PathExists(first));
    EXPECT_FALSE(platform::PathExists(second));
    EXPECT_TRUE(platform::PathExists(Path("precious/keep.txt")));

    // A folder left by a program that was killed is removed by the next job; one of a
    // running program stays.
    const std::string own = platform::AppCacheFolder() + "/Tessaly_tmp_backup";
    // A child that exits at once and is waited for leaves a pid that no longer names a running
    // process.
    const pid_t gone = fork();
    if (gone == 0) _exit(0);
    waitpid(gone, nullptr, 0);
    const std::string orphan = own + "/job-" + std::to_string(gone) + "-abcdef";
    // Pid 1 is always running, so this folder must survive the sweep.
    const std::string running = own + "/job-1-abcdef";
    platform::CreateFolderPath(orphan);
    platform::CreateFolderPath(running);
    ASSERT_TRUE(JobWorkFolder::Make(1));
    EXPECT_FALSE(platform::PathExists(orphan));
    EXPECT_TRUE(platform::PathExists(running));
}

TEST_F(WorkFolderTest, NoRoomAnywhereIsRefusedWithTheRoomNeeded) {
    const std::vector<WorkPlace> places{{Path("cache/w"), true}, {Path("tmp"), false}};
    // 300ull << 20 is 300 MiB; only the cache answers, with 1 byte, and tmp is unknown, so no
    // place fits.
    Result<JobWorkFolder> made = JobWorkFolder::MakeIn(places, 300ull << 20, Table({{Path("cache/w"), 1}}));
    ASSERT_FALSE(made);
    EXPECT_EQ(made.code(), kNoRoomForWork);
    EXPECT_EQ(made.message(),
              "not enough free space for the work files: 300 MiB needed in one of " + Path("cache/w") + ", " + Path("tmp"));
    // A refused job creates nothing, not even the cache place.
    EXPECT_FALSE(platform::PathExists(Path("cache/w")));

    // A shared place is used as it is: the job's folder is made in it, and nothing more.
    // This user's folders of programs that have ended are removed; another user's stay.
    const std::string orphan = Path("tmp/Tessaly_tmp_backup-999999999-abcdef");
    const std::string othersOrphan = Path("tmp/Tessaly_tmp_backup-999999998-abcdef");
    platform::CreateFolderPath(orphan);
    platform::CreateFolderPath(othersOrphan);
    const bool asRoot = geteuid() == 0;
    if (asRoot) {
        // Only root can give the folder another owner, so the other-user case is checked only
        // then.
        ASSERT_EQ(chown(othersOrphan.c_str(), 65534, 65534), 0);
    }
    // With 10 bytes needed and 100 free in tmp, the folder is made directly in tmp and named with
    // this process's pid.
    made = JobWorkFolder::MakeIn(places, 10, Table({{Path("tmp"), 100}}));
    ASSERT_TRUE(made) << made.message();
    EXPECT_EQ(platform::FolderOf(made->path()), Path("tmp") + "/");
    EXPECT_EQ(platform::FileNameOf(made->path()).rfind("Tessaly_tmp_backup-" + std::to_string(getpid()) + "-", 0), 0u);
    EXPECT_FALSE(platform::PathExists(orphan));
    if (asRoot) {
        EXPECT_TRUE(platform::PathExists(othersOrphan));
    }
}

TEST_F(WorkFolderTest, OutputFoldersAreCheckedBeforeTheWork) {
    std::string problem;
    EXPECT_EQ(CheckOutputFolder(Path("missing"), &problem), kOutputFolderMissing);
    EXPECT_EQ(problem, Path("missing") + ": the output folder does not exist");
    platform::CreateFolderPath(Path("out"));
    EXPECT_EQ(CheckOutputFolder(Path("out")), kOk);
    // Root writes anywhere; an ordinary user does not.
    if (geteuid() != 0) {
        // A folder without write permission must be refused before work starts; the mode is
        // restored afterwards so the fixture can clean up.
        chmod(Path("out").c_str(), 0555);
        EXPECT_EQ(CheckOutputFolder(Path("out"), &problem), kOutputFolderDenied);
        chmod(Path("out").c_str(), 0755);
    }
}
