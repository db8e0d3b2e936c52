/*
 * Checks text conversion between UTF-8 and UTF-16, and the file calls that take UTF-16 names.
 * Names starting with a backslash are looked up under the folder in VELKA_ROOT, so tests that use
 * them set that variable to a temporary folder and keep the ScopedEnv alive until they are done.
 * Each file test makes its own folder, checks results through native paths or the calls
 * themselves, and removes the folder at the end.
 */
#include "platform/File.h"
#include "platform/Sync.h"
#include "platform/Text.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

TEST(Text, Utf8Utf16RoundTripAndBadInput)
{
    const std::u16string korean = u"나르웬 K7 2013";
    EXPECT_EQ(platform::Utf8ToUtf16(platform::Utf16ToUtf8(korean)), korean);
    // The character lies above U+FFFF, so a surrogate pair must join into one four-byte sequence.
    EXPECT_EQ(platform::Utf16ToUtf8(u"\U0001F600"), "\xF0\x9F\x98\x80");
    // Unpaired surrogate, cut and overlong sequences become U+FFFD.
    EXPECT_EQ(platform::Utf16ToUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
    // Two bytes of a three-byte sequence give a single U+FFFD, and so does the overlong pair
    // below. After the stray 0xFF the x survives, so decoding picks up again at the next good
    // byte.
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
    // Must be set before any backslash path is mapped.
    const velka::test::ScopedEnv root("VELKA_ROOT", dir.string());
    // The leading backslash puts the path under the root and the others turn into slashes. A path
    // that starts with a slash is already native and stays outside the root.
    EXPECT_EQ(platform::NativePath(u"\\Ex\\a.proc"), dir.string() + "/Ex/a.proc");
    EXPECT_EQ(platform::NativePath(u"/abs/b.cfg"), "/abs/b.cfg");
    // The program's own folder as GetModuleFileNameW gives it: one slash.
    EXPECT_EQ(platform::NativePath(u"/\\opt\\velka\\Tavrin.proc"), "/opt/velka/Tavrin.proc");
    FILE* f = _wfopen(u"\\Ex\\a.proc", u"wt");
    ASSERT_NE(f, nullptr);
    std::fputs("1234\n", f);
    std::fclose(f);
    EXPECT_TRUE(std::filesystem::exists(dir / "Ex" / "a.proc"));
    EXPECT_EQ(_wremove(u"\\Ex\\a.proc"), 0);
    // Mode r doesn't create a file, so this fails once the file is removed.
    EXPECT_EQ(_wfopen(u"\\Ex\\a.proc", u"r"), nullptr);
    std::filesystem::remove_all(dir);
}

// A rewrite keeps the file's permissions; a new file is made, and what is no
// regular file is neither opened nor replaced.
TEST(Files, ReplaceKeepsPermissionsAndNothingButRegularFilesOpens)
{
    auto dir = std::filesystem::temp_directory_path()
        / ("velka-replace-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "a.cfg").string();
    ASSERT_TRUE(platform::ReplaceFile(platform::Utf8ToUtf16(file), "1\r\n"));
    ::chmod(file.c_str(), 0640);
    // The mode was set to 0640 after the first write, so this second write has to carry it over to
    // the new contents.
    ASSERT_TRUE(platform::ReplaceFile(platform::Utf8ToUtf16(file), "2\r\n"));
    EXPECT_EQ(std::filesystem::status(file).permissions(),
        std::filesystem::perms::owner_read | std::filesystem::perms::owner_write | std::filesystem::perms::group_read);
    std::FILE* f = platform::OpenRegularFile(platform::Utf8ToUtf16(file), u"rb");
    ASSERT_NE(f, nullptr);
    // Room for the three characters and the terminator. The \r is still there because the file was
    // opened in binary mode.
    char line[8] {};
    EXPECT_NE(std::fgets(line, sizeof line, f), nullptr);
    EXPECT_STREQ(line, "2\r\n");
    std::fclose(f);

    // A plain blocking open of a FIFO waits for its other end, so these refusals also show that
    // the call returns without waiting. All three modes are tried because reading, writing and
    // appending must each be refused.
    const std::string fifo = (dir / "f.cfg").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    for (const char16_t* mode : { u"rb", u"wb", u"a+" }) {
        std::string why;
        EXPECT_EQ(platform::OpenRegularFile(platform::Utf8ToUtf16(fifo), mode, &why), nullptr);
        EXPECT_EQ(why, "a FIFO");
    }
    std::string why;
    EXPECT_FALSE(platform::ReplaceFile(platform::Utf8ToUtf16(fifo), "x", &why));
    EXPECT_EQ(why, "a FIFO");
    EXPECT_EQ(platform::OpenRegularFile(platform::Utf8ToUtf16((dir / "none").string()), u"rb", &why), nullptr);
    // A missing file is reported both ways, through errno and through why.
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(why, "missing");
    std::filesystem::remove_all(dir);
}

// Matches by wildcard without case, in name order; folders and other names
// are not the pattern's.
TEST(Files, FindFilesMatchesWithoutCaseInNameOrder)
{
    auto dir = std::filesystem::temp_directory_path()
        / ("velka-find-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    // A folder whose name contains .bin but ends in .d. The *.bin pattern must pass it by, while
    // *.d does return it, so the search can find folders too.
    std::filesystem::create_directories(dir / "NW01-CAN-A-V99.bin.d");
    for (const char* name : { "nw01-can-a-v15.bin", "NW01-CAN-A-V12.bin", "NW01-CAN-B-V20.bin", "NW01-CAN-A.txt" })
        std::fclose(std::fopen((dir / name).c_str(), "w"));
    const velka::test::ScopedEnv root("VELKA_ROOT", dir.string());

    // An empty list stands for no match and for a missing folder alike; in both cases
    // FindFirstFileW gives no handle and found stays empty. In the second pattern ? stands for one
    // character, the B of NW01-CAN-B-V20.bin, and .BIN matches .bin.
    struct Case {
        const char16_t* pattern;
        std::vector<std::u16string> found;
    } cases[] = {
        { u"\\NW01-CAN-A-*.bin", { u"NW01-CAN-A-V12.bin", u"nw01-can-a-v15.bin" } },
        { u"\\NW01-CAN-?-V2*.BIN", { u"NW01-CAN-B-V20.bin" } },
        { u"\\*.d", { u"NW01-CAN-A-V99.bin.d" } },
        { u"\\NW01-CAN-C-*.bin", {} },
        { u"\\missing\\*.bin", {} },
    };
    for (const auto& c : cases) {
        WIN32_FIND_DATAW data;
        std::vector<std::u16string> found;
        HANDLE find = FindFirstFileW(c.pattern, &data);
        if (find != INVALID_HANDLE_VALUE) {
            // FindFirstFileW has already put the first match into data, so it is stored before
            // FindNextFileW overwrites it.
            do
                found.emplace_back(data.cFileName);
            while (FindNextFileW(find, &data));
            EXPECT_TRUE(FindClose(find));
            EXPECT_FALSE(FindClose(find)); // closed once
        }
        EXPECT_EQ(found, c.found) << platform::Utf16ToUtf8(c.pattern);
    }
    EXPECT_TRUE(DeleteFileW(u"\\NW01-CAN-A.txt"));
    // The first call removed the file, so a second one has to fail with file not found.
    EXPECT_FALSE(DeleteFileW(u"\\NW01-CAN-A.txt"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    std::filesystem::remove_all(dir);
}

}
