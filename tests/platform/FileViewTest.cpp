/*
 * Checks the Win32-style calls for opening, reading, sizing and mapping files against real files
 * on disk. The fixture gives each test a fresh folder and removes it afterwards; a test writes a
 * file there, gets its UTF-16 name back and opens it by that name. Failures are checked in two
 * steps, the return value and then GetLastError(), with no other file call in between. The last
 * test arms failure hooks and uses them up before it ends.
 */
#include "platform/File.h"
#include "platform/Sync.h"
#include "platform/Text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class FileView : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test processes that run at the same time out of each other's
        // folders, which TearDown deletes whole.
        m_dir = fs::temp_directory_path() / ("velka-file-view-" + std::to_string(::getpid()));
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    std::u16string Write(const std::string& name, const std::string& contents)
    {
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the caller opens the file.
        std::ofstream(m_dir / name, std::ios::binary) << contents;
        return platform::Utf8ToUtf16((m_dir / name).string());
    }
    static HANDLE Open(const std::u16string& name, DWORD access = GENERIC_READ)
    {
        return CreateFileW(name.c_str(), access, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    }

    fs::path m_dir;
};

TEST_F(FileView, ReadsAPlainFileToItsEnd)
{
    const HANDLE file = Open(Write("a.bin", "hello"));
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    char buffer[16] {};
    DWORD got = 0;
    EXPECT_TRUE(ReadFile(file, buffer, sizeof buffer, &got, nullptr));
    EXPECT_EQ(std::string(buffer, got), "hello");
    // Reading at the end of the file succeeds with a count of 0; it is not an error.
    EXPECT_TRUE(ReadFile(file, buffer, sizeof buffer, &got, nullptr));
    EXPECT_EQ(got, 0u);
    // Starts at 7 to show that the call writes the high half even when it is 0.
    DWORD high = 7;
    EXPECT_EQ(GetFileSize(file, &high), 5u);
    EXPECT_EQ(high, 0u);
    EXPECT_TRUE(CloseHandle(file));
}

TEST_F(FileView, RefusesWhatAPlainFileCantDo)
{
    const std::u16string name = Write("a.bin", "x");
    struct Case {
        std::u16string name;
        DWORD access;
        DWORD error;
    };
    const std::u16string folder = platform::Utf8ToUtf16(m_dir.string());
    // A missing name, a folder, and write access to a plain file: each must give its own error
    // code, not just an invalid handle.
    for (const Case& c : { Case { name + u".missing", GENERIC_READ, DWORD(ERROR_FILE_NOT_FOUND) },
             Case { folder, GENERIC_READ, DWORD(ERROR_ACCESS_DENIED) },
             Case { name, GENERIC_READ | GENERIC_WRITE, DWORD(ERROR_ACCESS_DENIED) } }) {
        EXPECT_EQ(Open(c.name, c.access), INVALID_HANDLE_VALUE) << platform::Utf16ToUtf8(c.name);
        EXPECT_EQ(GetLastError(), c.error) << platform::Utf16ToUtf8(c.name);
    }
    const HANDLE empty = Open(Write("empty.bin", ""));
    // A maximum size of 0 means the size of the file, and an empty file leaves nothing to map.
    EXPECT_EQ(CreateFileMappingW(empty, nullptr, PAGE_READONLY, 0, 0, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_INVALID));
    CloseHandle(empty);
}

TEST_F(FileView, ViewsAtSixtyFourBitOffsetsOutliveTheirHandles)
{
    // Sparse: 4 GiB of holes, then "abc".
    const std::u16string name = Write("big.bin", "");
    const std::uint64_t far = 0x100000000ull;
    // The append lands right after the hole, at offset 0x100000000. The size is then 0x100000003,
    // which GetFileSize returns as high 1 and low 3.
    fs::resize_file(m_dir / "big.bin", far);
    std::ofstream(m_dir / "big.bin", std::ios::binary | std::ios::app) << "abc";
    const HANDLE file = Open(name);
    DWORD high = 0;
    EXPECT_EQ(GetFileSize(file, &high), 3u);
    EXPECT_EQ(high, 1u);
    const HANDLE mapping = CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    ASSERT_NE(mapping, nullptr);
    // The offset is passed as a high and a low half, so 1 and 0 mean 4 GiB. Three bytes remain
    // from there, which is why a length of 4 is refused.
    EXPECT_EQ(MapViewOfFile(mapping, FILE_MAP_READ, 1, 1, 2), nullptr); // not page-aligned
    EXPECT_EQ(MapViewOfFile(mapping, FILE_MAP_READ, 1, 0, 4), nullptr); // past the end
    // Length 0 maps from the offset to the end of the file, here the three bytes of abc.
    void* view = MapViewOfFile(mapping, FILE_MAP_READ, 1, 0, 0);
    ASSERT_NE(view, nullptr);
    // Both handles are closed before the view is read: the view must stay valid until it is
    // unmapped. A second unmap of the same address fails.
    CloseHandle(mapping);
    CloseHandle(file);
    EXPECT_EQ(std::memcmp(view, "abc", 3), 0);
    EXPECT_EQ(platform::test::LiveViewCount(), 1u);
    EXPECT_TRUE(UnmapViewOfFile(view));
    EXPECT_FALSE(UnmapViewOfFile(view));
    EXPECT_EQ(platform::test::LiveViewCount(), 0u);
}

TEST_F(FileView, SeamsFailAViewAndARead)
{
    const HANDLE file = Open(Write("a.bin", "abc"));
    const HANDLE mapping = CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    // From here one view succeeds and the next one fails.
    platform::test::FailMapViews(1, 1);
    void* first = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_ENOUGH_MEMORY));
    UnmapViewOfFile(first);
    // Only the next read fails. It must set got from 9 to 0 and leave the file position alone,
    // since the read after it still returns all 3 bytes.
    platform::test::FailFileReads(1);
    char buffer[4];
    DWORD got = 9;
    EXPECT_FALSE(ReadFile(file, buffer, sizeof buffer, &got, nullptr));
    EXPECT_EQ(got, 0u);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ERRNO_BASE | EIO));
    EXPECT_TRUE(ReadFile(file, buffer, sizeof buffer, &got, nullptr));
    EXPECT_EQ(got, 3u);
    CloseHandle(mapping);
    CloseHandle(file);
}

}
