/*
 * Checks the reader of the screen data files and the generator that turns them into a header. Text
 * goes to ParseScreenFile, which either fills a ScreenFile or gives back one error that starts
 * with the file name and line. The last test starts the real generator as a separate process and
 * expects the same kind of error on its standard error, with a failing exit code.
 */
#include "KAZNOK5/Main/Screens/ScreenDataFile.h"
#include "tests/support/ProgramTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

using k5::data::ParseScreenFile;
using k5::data::ScreenFile;

TEST(ScreenDataFile, ReadsEveryKindOfRow)
{
    const char* text = "# comment\n"
                       "library KAZNOTEST\n"
                       "\n"
                       "screen 4DC54E21 432C41F6 1\n"
                       "screen missing missing 2\n"
                       "text 0A1924D6 535E1CA7 \"음성인식 중\"\n"
                       "audio missing 12345678 \"BASS\"\n"
                       "sub 00000001 00000000 0\n"
                       "icon mute1 upper 1 3 01 02 03\n"
                       "icon mute1 lower 1 3 missing\n"
                       "template tel 32 14 2 3\n"
                       "1f d0 e2\n"
                       "missing\n"
                       "end\n";
    ScreenFile file;
    std::string error;
    ASSERT_TRUE(ParseScreenFile(text, "t.k5screens", file, error)) << error;
    EXPECT_EQ(file.Library, "KAZNOTEST");
    ASSERT_EQ(file.Screens.size(), 2u);
    EXPECT_EQ(*file.Screens[0].A, 0x4DC54E21u);
    EXPECT_FALSE(file.Screens[1].Complete());
    EXPECT_EQ(file.Texts[0].Text, u"음성인식 중");
    // Screen, text, audio and sub rows count, 5 in all; icons and templates do not. The second
    // screen and the audio row lack a signature, which leaves 3. A zero second signature, as in
    // the sub row, is still complete.
    EXPECT_EQ(file.CompleteRows(), 3);
    EXPECT_EQ(file.ListedRows(), 5);
    EXPECT_EQ(file.Icons[0].Bytes.size(), 3u);
    // A missing pattern keeps its row, with no bytes in it.
    EXPECT_TRUE(file.Icons[1].Bytes.empty());
    ASSERT_EQ(file.Templates.size(), 1u);
    // One of its two rows is missing, and that is enough to make the template incomplete.
    EXPECT_FALSE(file.Templates[0].Complete());
}

// A bad row stops the build at its file and line.
TEST(ScreenDataFile, BadRowsNameTheirLine)
{
    struct Case {
        const char* body; // after "library X\n" (line 1)
        const char* error;
    };
    const Case cases[] = {
        { "screen 00000000 12345678 1\n", "f:2: a zero first signature would end the table" },
        { "screen 1234567 12345678 1\n", "f:2: a signature is 8 hexadecimal digits or missing" },
        { "screen 12345678 12345678\n", "f:2: the third word is a number" },
        { "screen 12345678 12345678 1 9\n", "f:2: more words than the row has" },
        { "text 12345678 12345678 abc\n", "f:2: the text goes in double quotes" },
        { "\nicon mute1 upper 1 3 01 02\n", "f:3: the pattern has 2 bytes, its range 3" },
        { "icon mute1 upper 3 1 missing\n", "f:2: an icon's range is first <= last" },
        { "icon mute1 upper 1 3 01 zz 03\n", "f:2: bad byte 'zz'" },
        { "template t 140 0 5 1\n", "f:2: template t lies outside 144 x 32" },
        { "template t 0 0 2 2\n01 02\nend\n", "f:4: template t has 1 rows, not 2" },
        { "template t 0 0 1 2\n01 02 03\n", "f:3: the row has 3 bytes, the template 2" },
        { "template t 0 0 1 2\n01 02\n", "f:3: template 't' has no end" },
        { "row 1\n", "f:2: unknown row 'row'" },
    };
    for (const Case& c : cases) {
        ScreenFile file;
        std::string error;
        EXPECT_FALSE(ParseScreenFile(std::string("library X\n") + c.body, "f", file, error)) << c.body;
        EXPECT_EQ(error, c.error) << c.body;
    }
    ScreenFile file;
    std::string error;
    EXPECT_FALSE(ParseScreenFile("screen 12345678 12345678 1\n", "f", file, error));
    EXPECT_EQ(error, "f:1: the first line must name the library");
}

TEST(ScreenDataFile, GeneratorFailsTheBuildWithFileAndLine)
{
    const velka::test::ScratchDir scratch;
    const std::string dir = scratch.path().string();
    const std::string bad = dir + "/bad.k5screens";
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before the generator opens it.
    std::ofstream(bad) << "library KAZNOBAD\nicon mute1 upper 70 190 01\n";
    const std::string command = std::string(GEN_K5_SCREENS) + " " + dir + "/out.h " + bad + " 2>" + dir + "/err.txt";
    EXPECT_NE(std::system(command.c_str()), 0);
    std::ifstream err(dir + "/err.txt");
    std::string line;
    std::getline(err, line);
    // Both ends of the range count: 190 - 70 + 1 = 121.
    EXPECT_EQ(line, bad + ":2: the pattern has 1 bytes, its range 121");
}

}
