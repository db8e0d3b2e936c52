#include "platform/File.h"
#include "platform/Text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

TEST(Text, Utf8Utf16RoundTripAndBadInput)
{
    const std::u16string korean = u"나르웬 K7 2013";
    EXPECT_EQ(platform::Utf8ToUtf16(platform::Utf16ToUtf8(korean)), korean);
    EXPECT_EQ(platform::Utf16ToUtf8(u"\U0001F600"), "\xF0\x9F\x98\x80");
    // Unpaired surrogate, cut and overlong sequences become U+FFFD.
    EXPECT_EQ(platform::Utf16ToUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
    EXPECT_EQ(platform::Utf8ToUtf16("a\xE3\x81"), u"a\uFFFD");
    EXPECT_EQ(platform::Utf8ToUtf16("\xC0\xAF"), u"\uFFFD");
    EXPECT_EQ(platform::Utf8ToUtf16("\xFFx"), u"\uFFFDx");
    EXPECT_EQ(platform::WideLength(nullptr), 0u);
    EXPECT_EQ(platform::WideLength(u"abc"), 3u);
}

TEST(Files, UnitPathsMapUnderTheRoot)
{
    auto dir = std::filesystem::temp_directory_path()
        / ("velka-files-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::create_directories(dir / "Ex");
    setenv("VELKA_ROOT", dir.c_str(), 1);
    EXPECT_EQ(platform::NativePath(u"\\Ex\\a.proc"), dir.string() + "/Ex/a.proc");
    EXPECT_EQ(platform::NativePath(u"/abs/b.cfg"), "/abs/b.cfg");
    FILE* f = _wfopen(u"\\Ex\\a.proc", u"wt");
    ASSERT_NE(f, nullptr);
    std::fputs("1234\n", f);
    std::fclose(f);
    EXPECT_TRUE(std::filesystem::exists(dir / "Ex" / "a.proc"));
    EXPECT_EQ(_wremove(u"\\Ex\\a.proc"), 0);
    EXPECT_EQ(_wfopen(u"\\Ex\\a.proc", u"r"), nullptr);
    unsetenv("VELKA_ROOT");
    std::filesystem::remove_all(dir);
}

}
