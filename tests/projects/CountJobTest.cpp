// Adding items to the project: folders measured breadth first without their dot-files,
// duplicates refused, removal of the first equal path, and the close code of a count.
#include <gtest/gtest.h>

#include <mutex>
#include <sys/stat.h>

#include "TestSupport.h"
#include "projects/CountJob.h"

namespace orvalis::projects {
namespace {

// Every reported path is recorded, even once cancelled, but a size is added to total only while
// not cancelled, so tests can tell what was reported from what was counted.
class RecordingSink : public CountSink {
public:
    ResultCode UpdateCountProgress(const media::ProjectItem& item) override {
        paths.push_back(item.path);
        if (cancelled) return kJobCancelled;
        total += item.size;
        return kOk;
    }
    std::vector<std::string> paths;
    uint64_t total = 0;
    bool cancelled = false;
};

class CountJob : public ::testing::Test {
protected:
    // A folder item has 1 as its first field and a size of 0, which the count must fill in; a file
    // item has 0 and the size the test passes.
    media::ProjectItem Folder(const std::string& path) { return {1, 0, path}; }
    media::ProjectItem File(const std::string& path, uint64_t size) { return {0, size, path}; }
    orvalis::testing::TempDir dir;
    media::DiscProject project;
    RecordingSink sink;
};

TEST_F(CountJob, AFolderIsMeasuredBreadthFirstWithoutItsDotFiles) {
    dir.Write("tree/one", "1");
    dir.Write("tree/sub/deeper/three", "333");
    dir.Write("tree/sub/two", "22");
    dir.Write("tree/.hidden", "0123456789");
    dir.Write("tree/.git/config", "ignored");
    media::ProjectItem folder = Folder(dir / "tree");

    EXPECT_EQ(AddProjectItem(project, folder, &sink), kOk);

    // 1 + 3 + 2 = 6 bytes from one, deeper/three and sub/two; counting .hidden (10) and
    // .git/config (7) as well would give 23.
    EXPECT_EQ(folder.size, 6u);
    EXPECT_EQ(sink.total, 6u);
    ASSERT_EQ(project.Items.size(), 1u);
    EXPECT_EQ(project.Items[0].size, 6u);
    // The top folder's file first, then the next level, then the deepest.
    EXPECT_EQ(sink.paths, (std::vector<std::string>{dir / "tree/one", dir / "tree/sub/two", dir / "tree/sub/deeper/three"}));
}

TEST_F(CountJob, AnUnreadableFolderCountsAsEmpty) {
    media::ProjectItem missing = Folder(dir / "nothing-here");
    EXPECT_EQ(AddProjectItem(project, missing, &sink), kOk);
    EXPECT_EQ(missing.size, 0u);
    // The missing folder is checked before the skip so that case also runs as root, who could
    // still read a folder with mode 0.
    if (geteuid() == 0) GTEST_SKIP() << "root reads every folder";
    dir.Write("tree/a", "abcd");
    dir.Write("tree/locked/b", "bb");
    chmod((dir / "tree/locked").c_str(), 0);
    media::ProjectItem folder = Folder(dir / "tree");
    EXPECT_EQ(AddProjectItem(project, folder, &sink), kOk);
    // Permissions are given back straight after the count, before any expectation, so a failing
    // check does not leave an unreadable folder behind.
    chmod((dir / "tree/locked").c_str(), 0755);
    // Only a's 4 bytes count; locked/b's 2 bytes are unreachable.
    EXPECT_EQ(folder.size, 4u);
}

TEST_F(CountJob, APathAlreadyInTheProjectIsNotAddedAgain) {
    std::string a = dir.Write("a", "aaa");
    std::vector<media::ProjectItem> first{File(a, 3)};
    EXPECT_EQ(RunCountJob(project, first, &sink).closeCode, kCountCloseDone);

    // Again, and with a new file before and after it.
    std::string b = dir.Write("b", "bb");
    std::string c = dir.Write("c", "c");
    std::vector<media::ProjectItem> again{File(b, 2), File(a, 3), File(c, 1)};
    CountOutcome outcome = RunCountJob(project, again, &sink);

    // A single refused item gives the duplicate close code even though the other two were added.
    EXPECT_EQ(outcome.closeCode, kCountCloseDuplicate);
    EXPECT_EQ(outcome.added, (std::vector<bool>{true, false, true}));
    ASSERT_EQ(project.Items.size(), 3u);
    // The earlier a stays first and is not appended again, so b follows it at index 1.
    EXPECT_EQ(project.Items[1].path, b);
    // 3 from the first run plus 2 and 1; the refused a is not reported to the sink a second time.
    EXPECT_EQ(sink.total, 6u);
}

TEST_F(CountJob, ACancelledCountStillAddsTheItemsWithTheirWholeSizes) {
    dir.Write("tree/x", "xx");
    std::string f = dir.Write("f", "ffff");
    sink.cancelled = true;
    std::vector<media::ProjectItem> items{Folder(dir / "tree"), File(f, 4)};
    CountOutcome outcome = RunCountJob(project, items, &sink);
    EXPECT_EQ(outcome.closeCode, kCountCloseCancelled);
    ASSERT_EQ(project.Items.size(), 2u);
    // The folder still gets x's 2 bytes as its size although the sink returned kJobCancelled for
    // every report.
    EXPECT_EQ(project.Items[0].size, 2u);
    EXPECT_EQ(sink.total, 0u);
}

TEST_F(CountJob, RemovingTakesOutOnlyTheFirstItemOfThatPath) {
    project.Items = {File("/x/a", 1), File("/x/b", 2), File("/x/a", 3)};
    // The probe matches by path alone; its size of 0 differs from every stored item.
    EXPECT_EQ(RemoveProjectItem(project, File("/x/a", 0)), kOk);
    ASSERT_EQ(project.Items.size(), 2u);
    EXPECT_EQ(project.Items[0].path, "/x/b");
    // The later /x/a with size 3 stays, now at index 1.
    EXPECT_EQ(project.Items[1].size, 3u);
    RemoveProjectItem(project, File("/X/B", 0));  // paths compare with case
    EXPECT_EQ(project.Items.size(), 2u);
}

}  // namespace
}  // namespace orvalis::projects
