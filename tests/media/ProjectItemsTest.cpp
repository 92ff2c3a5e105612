/*
 * Checks that ProjectItemsOf gives each file its own size, gives each folder the total size of
 * every file below it, and reports a missing path by its errno and name.
 */
#include "media/ProjectItems.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "TestSupport.h"

namespace orvalis::media {
namespace {

TEST(ProjectItems, FoldersCountEveryFileBelowThemAndAMissingPathIsNamed) {
    testing::TempDir dir;
    const std::string file = dir.Write("a.txt", "12345");
    dir.Write("tree/b.bin", std::string(1000, 'x'));
    dir.Write("tree/deeper/c.bin", std::string(24, 'y'));
    dir.Write("tree/deeper/empty-folder/.keep", "");

    // The trailing separator is removed from the folder's path in the result.
    Result<std::vector<ProjectItem>> items = ProjectItemsOf({file, dir / "tree/"});
    ASSERT_TRUE(items) << items.message();
    ASSERT_EQ(items->size(), 2u);
    EXPECT_EQ((*items)[0].isFolder, 0);
    EXPECT_EQ((*items)[0].size, 5u);
    EXPECT_EQ((*items)[1].isFolder, 1);
    // 1000 + 24 + 0 bytes from files at every depth below the folder gives 1024.
    EXPECT_EQ((*items)[1].size, 1024u);
    EXPECT_EQ((*items)[1].path, dir / "tree");  // the folder's own name, without the separator

    // One missing path fails the whole call, even when paths before and after it exist.
    Result<std::vector<ProjectItem>> missing = ProjectItemsOf({file, dir / "gone", dir / "tree"});
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.code(), ENOENT);
    EXPECT_EQ(missing.message(), dir / "gone");
}

}  // namespace
}  // namespace orvalis::media
