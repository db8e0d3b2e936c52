// The SM family's generated list against the tests' hand-written tables: a
// library added to the family has its export set checked and a transcript
// before it ships.
#include "VELKA_SM_PROFILES.h"
#include "tests/KAZNOSM2K10/SmLibraries.h"
#include "tests/support/LibraryList.h"
#include "tests/tools/bridge-transcripts/TranscriptDrives.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

namespace {

using velka::test::kNone;
using velka::test::LeftOut;

TEST(SmFamily, EveryLibraryOfTheListIsInEveryTable)
{
    const std::vector<std::string> libraries { VELKA_SM_PROFILES(VELKA_LIBRARY_NAME) };
    ASSERT_FALSE(libraries.empty());
    EXPECT_EQ(LeftOut(libraries, velka::test::kSmLibraries, [](const char* name) { return name; }), kNone)
        << "export sets (tests/KAZNOSM2K10/SmLibraries.h)";
    EXPECT_EQ(LeftOut(libraries, velka::test::transcripts::kDrives, [](const auto& row) { return row.library; }), kNone)
        << "transcripts (tests/tools/bridge-transcripts/TranscriptDrives.h)";
    EXPECT_EQ(std::size(velka::test::kSmLibraries), libraries.size());
}

}
