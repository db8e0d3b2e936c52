// The K7 2013 family's generated list against the tests' hand-written
// tables: a library added to the family is run by every bridge suite (its
// exports among them) and has a transcript before it ships.
#include "VELKA_K72013_PROFILES.h"
#include "tests/KAZNOK7/Bridge/BridgeLibraries.h"
#include "tests/support/LibraryList.h"
#include "tests/tools/bridge-transcripts/TranscriptDrives.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

namespace {

using velka::test::kNone;
using velka::test::LeftOut;

TEST(K72013Family, EveryLibraryOfTheListIsInEveryTable)
{
    const std::vector<std::string> libraries { VELKA_K72013_PROFILES(VELKA_LIBRARY_NAME) };
    ASSERT_FALSE(libraries.empty());
    EXPECT_EQ(LeftOut(libraries, velka::test::kBridgeLibraries, [](const char* name) { return name; }), kNone)
        << "the bridge suites' libraries (tests/KAZNOK7/Bridge/BridgeLibraries.h)";
    EXPECT_EQ(LeftOut(libraries, velka::test::transcripts::kDrives, [](const auto& row) { return row.library; }), kNone)
        << "transcripts (tests/tools/bridge-transcripts/TranscriptDrives.h)";
    EXPECT_EQ(std::size(velka::test::kBridgeLibraries), libraries.size());
}

}
