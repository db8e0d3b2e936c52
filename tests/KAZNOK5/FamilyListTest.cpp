// The K5 family's generated list against the tests' hand-written tables: a
// library added to the family has a row in each, so it is driven end to end,
// its exports, transcript and device tables checked, before it ships.
#include "VELKA_K5_PROFILES.h"
#include "tests/KAZNOK5/K5LibraryTables.h"
#include "tests/support/LibraryList.h"
#include "tests/tools/bridge-transcripts/TranscriptDrives.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

namespace {

using velka::test::kNone;
using velka::test::LeftOut;

TEST(K5Family, EveryLibraryOfTheListIsInEveryTable)
{
    const std::vector<std::string> libraries { VELKA_K5_PROFILES(VELKA_LIBRARY_NAME) };
    ASSERT_FALSE(libraries.empty());
    namespace tables = velka::test::k5libraries;
    EXPECT_EQ(LeftOut(libraries, tables::kBuilds, [](const auto& row) { return row.name; }), kNone)
        << "builds (tests/KAZNOK5/K5LibraryTables.h)";
    EXPECT_EQ(LeftOut(libraries, tables::kExportSets, [](const auto& row) { return row.first; }), kNone)
        << "export sets (tests/KAZNOK5/K5LibraryTables.h)";
    EXPECT_EQ(LeftOut(libraries, tables::kTableBounds, [](const auto& row) { return row.library; }), kNone)
        << "device tables (tests/KAZNOK5/K5LibraryTables.h)";
    EXPECT_EQ(LeftOut(libraries, velka::test::transcripts::kDrives, [](const auto& row) { return row.library; }), kNone)
        << "transcripts (tests/tools/bridge-transcripts/TranscriptDrives.h)";
    // The family's own tables name no other library either.
    EXPECT_EQ(std::size(tables::kBuilds), libraries.size());
    EXPECT_EQ(std::size(tables::kExportSets), libraries.size());
    EXPECT_EQ(std::size(tables::kTableBounds), libraries.size());
}

}
