/*
 * Checks the checksum functions against known values and against each other. The buffer and text
 * cases stand alone, while the file cases share a fixture that writes files into a scratch
 * directory and hands back UTF-16 names. Expected file checksums come from BufferCrc32 over the
 * same bytes in memory, complemented, so the reading and the mapping function are both held to
 * that one result. Forced read and mapping failures then show which partial checksum each function
 * leaves.
 */
#include "CECommonFiles/CRC/Crc32Static.h"

#include "platform/File.h"
#include "platform/Text.h"
#include "platform/Trace.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

TEST(Crc32Static, BuffersAndTexts)
{
    const BYTE digits[] = { '1', '2', '3', '4', '5', '6', '7', '8', '9' };
    // BufferCrc32 returns the running register without the final inversion: the standard CRC-32 of
    // these nine digits is 0xCBF43926, whose complement is 0x340BC6D9.
    EXPECT_EQ(CCrc32Static::BufferCrc32(digits, 9), 0x340BC6D9u);
    // With no bytes to take in, the register keeps its start value; a negative length counts as
    // empty.
    EXPECT_EQ(CCrc32Static::BufferCrc32(digits, 0), 0xFFFFFFFFu);
    EXPECT_EQ(CCrc32Static::BufferCrc32(digits, -5), 0xFFFFFFFFu);
    // The second text has the low bytes 0x61, 0x62 and 0x63, so it gives the CRC of "abc": the
    // high byte of each unit does not count.
    for (const char16_t* text : { u"abc", u"\u0161\u4162\uFF63" }) {
        DWORD crc = 0;
        EXPECT_EQ(CCrc32Static::TextCrc32(text, crc), 0u);
        EXPECT_EQ(crc, 0x352441C2u);
    }
    // The preset value shows that this call returns its code without writing the output.
    DWORD untouched = 1234;
    EXPECT_EQ(CCrc32Static::StreamFileCrc32(u"x", untouched), 50u);
    EXPECT_EQ(untouched, 1234u);
}

class Crc32File : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test processes that run at the same time out of each other's
        // directory.
        m_dir = fs::temp_directory_path() / ("velka-crc32-" + std::to_string(::getpid()));
        fs::create_directories(m_dir);
        platform::SetTraceCapture([](std::string_view) {}); // the failed name checks
    }
    void TearDown() override
    {
        platform::SetTraceCapture({});
        fs::remove_all(m_dir);
    }
    std::u16string Write(const std::string& name, const std::vector<BYTE>& bytes)
    {
        // The stream is a temporary, so the file is flushed and closed before its name is
        // returned.
        std::ofstream(m_dir / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return platform::Utf8ToUtf16((m_dir / name).string());
    }
    static std::vector<BYTE> Random(std::size_t size)
    {
        std::vector<BYTE> bytes(size);
        // The fixed seed gives the same bytes on every run, so a mismatch can be reproduced.
        std::mt19937 random(21);
        for (auto& b : bytes)
            b = static_cast<BYTE>(random());
        return bytes;
    }
    fs::path m_dir;
};

using FileCrc = DWORD (*)(LPCWSTR, DWORD&);
constexpr FileCrc kFileCrcs[] = { &CCrc32Static::ReadFileCrc32, &CCrc32Static::MapFileCrc32 };

TEST_F(Crc32File, EmptyMissingAndBadNames)
{
    const std::u16string empty = Write("empty.bin", {});
    const std::u16string missing = empty + u".missing";
    struct Case {
        const char16_t* name;
        DWORD error;
        DWORD crc;
    };
    for (FileCrc crcOf : kFileCrcs) {
        // An empty file is a success with CRC 0, the complement of the untouched register
        // 0xFFFFFFFF.
        for (const Case& c : { Case { empty.c_str(), 0, 0 }, Case { missing.c_str(), DWORD(ERROR_FILE_NOT_FOUND), 0 },
                 Case { nullptr, DWORD(ERROR_INVALID_PARAMETER), 0 },
                 Case { u"", DWORD(ERROR_INVALID_PARAMETER), 0 } }) {
            // Starting from 77 proves that each of these cases writes 0 to the output, the failing
            // ones included.
            DWORD crc = 77;
            EXPECT_EQ(crcOf(c.name, crc), c.error);
            EXPECT_EQ(crc, c.crc);
        }
    }
}

TEST_F(Crc32File, OverTenMiBBothWaysAgree)
{
    // One whole view and a remainder, so the mapping function has to carry its register across a
    // view boundary.
    const auto bytes = Random(CCrc32Static::kViewBytes + 12345);
    const std::u16string name = Write("big.bin", bytes);
    const DWORD expected = ~CCrc32Static::BufferCrc32(bytes.data(), static_cast<int>(bytes.size()));
    for (FileCrc crcOf : kFileCrcs) {
        DWORD crc = 0;
        EXPECT_EQ(crcOf(name.c_str(), crc), 0u);
        EXPECT_EQ(crc, expected);
    }
    EXPECT_EQ(platform::test::LiveViewCount(), 0u);
}

// A view or a read that fails ends the run with the platform's error and the
// CRC of what came before; nothing is read through a missing view.
TEST_F(Crc32File, FailuresEndWithTheirError)
{
    const auto bytes = Random(CCrc32Static::kViewBytes + 5000);
    const std::u16string name = Write("big.bin", bytes);
    // The CRC expected when the first view succeeds and the second fails; firstBlock is the same
    // for reads.
    const DWORD firstView = ~CCrc32Static::BufferCrc32(bytes.data(), static_cast<int>(CCrc32Static::kViewBytes));
    const DWORD firstBlock = ~CCrc32Static::BufferCrc32(bytes.data(), CCrc32Static::kReadBytes);
    struct Case {
        FileCrc crcOf;
        void (*fail)(int, int);
        int skip;
        DWORD error;
        DWORD crc;
    };
    for (const Case& c : {
             Case { &CCrc32Static::MapFileCrc32, &platform::test::FailMapViews, 0, DWORD(ERROR_NOT_ENOUGH_MEMORY), 0 },
             Case { &CCrc32Static::MapFileCrc32, &platform::test::FailMapViews, 1, DWORD(ERROR_NOT_ENOUGH_MEMORY),
                 firstView },
             Case { &CCrc32Static::ReadFileCrc32, &platform::test::FailFileReads, 0, DWORD(ERROR_ERRNO_BASE | EIO), 0 },
             Case { &CCrc32Static::ReadFileCrc32, &platform::test::FailFileReads, 1, DWORD(ERROR_ERRNO_BASE | EIO),
                 firstBlock },
         }) {
        // One failure is armed after c.skip successes: skip 0 hits the first view or read, skip 1
        // the second.
        c.fail(1, c.skip);
        DWORD crc = 0;
        EXPECT_EQ(c.crcOf(name.c_str(), crc), c.error) << c.skip;
        EXPECT_EQ(crc, c.crc) << c.skip;
        EXPECT_EQ(platform::test::LiveViewCount(), 0u);
    }
}

}
