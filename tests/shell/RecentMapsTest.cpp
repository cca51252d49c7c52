/*
 * Tests the recent-map list against a fresh INI file in a temporary folder for each test. Each
 * test builds a list on that file, may load it through knownMaps, logs maps, and reads back the
 * comma-separated module numbers stored under MapModule/RecentMapModuleList. map() derives the
 * caption and image index from the number, so the tests can tell which entry ended up where.
 */
#include "core/IniFile.h"
#include "shell/RecentMapModules.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace shell;

namespace {

RecentMapModule map(int no)
{
    // For example, map(2101) gives form name "frmMap2101", caption "地图2101" and image index 2101 %
    // 50 = 1.
    return {no, QString("frmMap%1").arg(no), "Map", QString("地图%1").arg(no), no % 50};
}

std::optional<RecentMapModule> knownMaps(int no)
{
    // 404 plays a stored number that no longer names a known map, so load has to drop it.
    if (no == 404)
        return std::nullopt;
    return map(no);
}

struct RecentMaps : ::testing::Test {
    QTemporaryDir folder;
    QString ini() const { return folder.filePath("UserParameters.ini"); }
    QString stored() const { return core::IniReadString(ini(), "MapModule", "RecentMapModuleList"); }
};

TEST_F(RecentMaps, RecordedMostRecentFirstAndMovedWithoutDuplicates)
{
    RecentMapModuleList list(ini());
    list.load(knownMaps);
    EXPECT_TRUE(list.entries().isEmpty());
    EXPECT_TRUE(list.log(map(2101)));
    EXPECT_TRUE(list.log(map(2102)));
    EXPECT_TRUE(list.log(map(2103)));
    EXPECT_EQ(stored(), "2103,2102,2101");
    // The same map twice in a row changes nothing.
    EXPECT_FALSE(list.log(map(2103)));
    EXPECT_EQ(stored(), "2103,2102,2101");
    // An older entry moves to the front.
    EXPECT_TRUE(list.log(map(2101)));
    EXPECT_EQ(stored(), "2101,2103,2102");
    EXPECT_EQ(list.entries().first().caption, "地图2101");
    EXPECT_EQ(list.entries().first().imageIndex, 2101 % 50);
    EXPECT_EQ(list.entries().size(), 3);
}

TEST_F(RecentMaps, TopLevelAndSystemMapsAreNeverRecorded)
{
    RecentMapModuleList list(ini());
    // Module 2000 and the system navigation form are both refused, and nothing is written to the
    // file.
    EXPECT_FALSE(list.log(map(2000)));
    EXPECT_FALSE(list.log({1, "frmMapSystemNavigation", "Map", "系统导航", 196}));
    EXPECT_TRUE(list.entries().isEmpty());
    EXPECT_TRUE(stored().isEmpty());
}

TEST_F(RecentMaps, LoadSkipsWhatIsNoMapAndKeepsTheOrder)
{
    // The stored text mixes a non-number, an unknown number and an empty item; only 2102 and 2101
    // survive, in their stored order.
    core::IniWriteString(ini(), "MapModule", "RecentMapModuleList", "2102,abc,404,,2101");
    RecentMapModuleList list(ini());
    list.load(knownMaps);
    ASSERT_EQ(list.entries().size(), 2);
    EXPECT_EQ(list.entries()[0].moduleNo, 2102);
    EXPECT_EQ(list.entries()[1].moduleNo, 2101);
    // A newly logged map goes in front of the loaded entries, which shows that load filled the
    // same list that log writes back.
    EXPECT_TRUE(list.log(map(2105)));
    EXPECT_EQ(stored(), "2105,2102,2101");
}

} // namespace
