// The settings file: what a load makes of the bytes on disk, and what a save
// writes back.
#include "Tavrin/SettingsFile.h"
#include "platform/Text.h"
#include "tests/Tavrin/TavrinTestSupport.h"

#include <climits>
#include <gtest/gtest.h>

using namespace velka::test;

namespace {

struct Case {
    const char* name;
    std::optional<std::string> file; // nullopt: no file
    BOOL loaded;
    int autoHide, barAtTop, value3, value4;
    std::string saved; // the file after Load (and Save when it loaded)
};

const std::string kLongLine = std::string(70, '7'); // read as a 63-character piece, then the rest

const Case kCases[] = {
    { "missing", std::nullopt, FALSE, 1, 0, 0, 0, "1\r\n0\r\n0\r\n0\r\n" },
    { "all four", "2\r\n1\r\n5\r\n9\r\n", TRUE, 2, 1, 5, 0, "2\r\n1\r\n5\r\n0\r\n" },
    { "bar line 2", "1\r\n2\r\n0\r\n0\r\n", TRUE, 1, 0, 0, 0, "1\r\n0\r\n0\r\n0\r\n" },
    { "line feeds", "3\n1\n-4\n1\n", TRUE, 3, 1, -4, 1, "3\r\n1\r\n-4\r\n1\r\n" },
    { "short", "0\r\n", TRUE, 0, 0, 0, 0, "0\r\n0\r\n0\r\n0\r\n" },
    { "empty", "", TRUE, 1, 0, 0, 0, "1\r\n0\r\n0\r\n0\r\n" },
    { "not numbers", "x\r\nyes\r\n 12abc\r\n-\r\n", TRUE, 0, 0, 12, 0, "0\r\n0\r\n12\r\n0\r\n" },
    { "past int", "99999999999\r\n0\r\n-99999999999\r\n0\r\n", TRUE, INT_MAX, 0, INT_MIN, 0,
        std::to_string(INT_MAX) + "\r\n0\r\n" + std::to_string(INT_MIN) + "\r\n0\r\n" },
    { "long line in pieces", kLongLine + "\r\n1\r\n", TRUE, INT_MAX, 0, 1, 0,
        std::to_string(INT_MAX) + "\r\n0\r\n1\r\n0\r\n" },
    { "above three kept", "7\r\n1\r\n0\r\n1\r\n", TRUE, 7, 1, 0, 1, "7\r\n1\r\n0\r\n1\r\n" },
};

TEST(TavrinSettingsFileTest, LoadAndSaveCases)
{
    for (const Case& c : kCases) {
        ScratchDir dir;
        const std::string path = dir.file("Tavrin.cfg");
        if (c.file)
            WriteFileBytes(path, *c.file);
        CSettingsFile settings;
        settings.SetPath(platform::Utf8ToUtf16(path));
        EXPECT_EQ(settings.Load(), c.loaded) << c.name;
        EXPECT_EQ(settings.GetAutoHide(), c.autoHide) << c.name;
        EXPECT_EQ(settings.GetBarAtTop(), c.barAtTop) << c.name;
        EXPECT_EQ(settings.GetValue3(), c.value3) << c.name;
        EXPECT_EQ(settings.GetValue4(), c.value4) << c.name;
        if (c.loaded) {
            EXPECT_TRUE(settings.Save()) << c.name;
        }
        EXPECT_EQ(ReadFileBytes(path), c.saved) << c.name;
        EXPECT_FALSE(std::filesystem::exists(path + ".tmp")) << c.name;
    }
}

// The long line: 63 digits of 7 saturate; its rest is the second line.
TEST(TavrinSettingsFileTest, LongLineRestIsTheNextLine)
{
    ScratchDir dir;
    const std::string path = dir.file("Tavrin.cfg");
    WriteFileBytes(path, std::string(63, '1') + "1\r\n0\r\n");
    CSettingsFile settings;
    settings.SetPath(platform::Utf8ToUtf16(path));
    ASSERT_TRUE(settings.Load());
    EXPECT_EQ(settings.GetAutoHide(), INT_MAX);
    EXPECT_EQ(settings.GetBarAtTop(), 1); // the piece "1\r\n"
    EXPECT_EQ(settings.GetValue3(), 0);
}

TEST(TavrinSettingsFileTest, SaveIntoAMissingFolderFailsAndLeavesNothing)
{
    ScratchDir dir;
    CSettingsFile settings;
    settings.SetPath(platform::Utf8ToUtf16(dir.file("no/such/folder/Tavrin.cfg")));
    EXPECT_FALSE(settings.Save());
    EXPECT_FALSE(settings.Load());
}

TEST(TavrinSettingsFileTest, SaveReplacesTheFileWhole)
{
    ScratchDir dir;
    const std::string path = dir.file("Tavrin.cfg");
    WriteFileBytes(path, "0\r\n0\r\n0\r\n0\r\n# a long tail that a rewrite must not leave behind\r\n");
    CSettingsFile settings;
    settings.SetPath(platform::Utf8ToUtf16(path));
    settings.SetAutoHide(2);
    settings.SetBarAtTop(5); // anything but 1 is written as 0
    ASSERT_TRUE(settings.Save());
    EXPECT_EQ(ReadFileBytes(path), "2\r\n0\r\n0\r\n0\r\n");
}

TEST(TavrinDecimalValueTest, RuntimeConversion)
{
    const std::pair<const char*, int> cases[]
        = { { "42", 42 }, { "  -17x", -17 }, { "+5", 5 }, { "", 0 }, { "abc", 0 }, { "2147483647", INT_MAX },
              { "2147483648", INT_MAX }, { "-2147483648", INT_MIN }, { "-2147483649", INT_MIN }, { "\t9\r\n", 9 } };
    for (const auto& [text, value] : cases)
        EXPECT_EQ(DecimalValue(text), value) << text;
}

}
