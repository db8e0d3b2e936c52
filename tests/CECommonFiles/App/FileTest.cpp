// The firmware image's helpers: its CRC and the length of an open file.
#include "CECommonFiles/App/FileLength.h"
#include "CECommonFiles/CRC/Crc16Kermit.h"
#include "tests/support/CECommonFilesTestSupport.h"
#include "tests/support/KermitByBits.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using velka::test::KermitByBits;

namespace {

using velka::test::Bytes;

Bytes Image(std::size_t size)
{
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<BYTE>(i * 7 + 3);
    return bytes;
}

TEST(FWCrc, KermitOfTheDigitsComesFromTheFcsTable)
{
    const std::string digits = "123456789";
    EXPECT_EQ(FWCrc16Kermit(0, reinterpret_cast<const BYTE*>(digits.data()), digits.size()), 0x2189);
    const Bytes image = Image(1000);
    EXPECT_EQ(FWCrc16Kermit(0, image.data(), image.size()), KermitByBits(image));
    // In pieces: each carries the last one's result.
    EXPECT_EQ(FWCrc16Kermit(FWCrc16Kermit(0, image.data(), 333), image.data() + 333, 667), KermitByBits(image));
    // The little-endian CRC after the data leaves 0: such an image is valid.
    Bytes withCrc(digits.begin(), digits.end());
    withCrc.push_back(0x89);
    withCrc.push_back(0x21);
    EXPECT_EQ(FWCrc16Kermit(0, withCrc.data(), withCrc.size()), 0);
}

TEST(FileLength, LengthWithThePositionKept)
{
    std::FILE* file = std::tmpfile();
    ASSERT_TRUE(file);
    EXPECT_EQ(GetFileLength(file), 0);
    const Bytes image = Image(1000);
    ASSERT_EQ(std::fwrite(image.data(), 1, image.size(), file), image.size());
    ASSERT_EQ(std::fseek(file, 123, SEEK_SET), 0);
    EXPECT_EQ(GetFileLength(file), 1000);
    EXPECT_EQ(std::ftell(file), 123);
    std::fclose(file);
}

}
