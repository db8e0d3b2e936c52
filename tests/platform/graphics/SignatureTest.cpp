// The generated bitmap resources: sizes, frames, decoding, keyed copies and
// what LoadBitmap does with missing, corrupt or wrongly sized files.
#include "tests/support/Signature.h"
#include "CECommonFiles/UI/DrawHelper.h"
#include "platform/graphics/Resource.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

using platform::gfx::Pixel;
using velka::test::SignatureAt;
using velka::test::TavrinSheet;
using velka::test::TavrinSheets;

namespace {

// Checks the generated bitmaps, whose pixels encode the bitmap id, the cell and an offset within
// the cell, from the table that describes them through the PNG loader to the keyed copy on a DC.
// Tests of the Tavrin set use the fixture, which selects its directory before a bitmap is loaded.
// The table tests parse text directly, and the resource tests build temporary folders to see how
// loading fails and which art folder is chosen. Because a pixel names its own origin, a wrong
// sheet, frame or offset can be told from the colour alone.
class SignatureTest : public ::testing::Test {
protected:
    void SetUp() override { platform::gfx::SetResourceDirectory(velka::test::TavrinResourceDirectory()); }
    void TearDown() override { platform::gfx::SetResourceDirectory(""); }
};

TEST_F(SignatureTest, EveryBitmapLoadsAtItsRowSize)
{
    ASSERT_EQ(TavrinSheets().size(), 166u);
    // A few rows restated from the bitmap set, then every row against its file.
    const struct {
        int id, width, height;
        std::size_t cells;
    } known[] = { { 284, 800, 528, 1 }, { 437, 95, 204, 4 }, { 344, 197, 26, 11 }, { 290, 27, 81, 3 },
        { 456, 65, 96, 2 }, { 302, 1040, 26, 40 }, { 354, 684, 92, 11 }, { 343, 126, 18, 11 } };
    // These sizes are written out by hand, so a mistake in the table is caught here. The loop
    // after it compares files with the table and would miss an error the two share.
    for (const auto& k : known) {
        const auto* sheet = TavrinSheet(k.id);
        ASSERT_NE(sheet, nullptr) << k.id;
        EXPECT_EQ(sheet->width, k.width) << k.id;
        EXPECT_EQ(sheet->height, k.height) << k.id;
        EXPECT_EQ(sheet->cells.size(), k.cells) << k.id;
    }
    for (const auto& sheet : TavrinSheets()) {
        CBitmap bitmap;
        ASSERT_TRUE(bitmap.LoadBitmap(static_cast<UINT>(sheet.id))) << sheet.id;
        EXPECT_EQ(bitmap.GetSize(), (SIZE { sheet.width, sheet.height })) << sheet.id;
    }
}

TEST_F(SignatureTest, FramesTileEachSheetExactly)
{
    for (const auto& sheet : TavrinSheets()) {
        // The total area alone could hide an overlap that makes up for a gap elsewhere. The bounds
        // of each cell and the sampled CellAt lookups below narrow that down.
        long area = 0;
        for (const RECT& cell : sheet.cells) {
            EXPECT_GE(cell.left, 0);
            EXPECT_GE(cell.top, 0);
            EXPECT_LE(cell.right, sheet.width);
            EXPECT_LE(cell.bottom, sheet.height);
            area += static_cast<long>(cell.right - cell.left) * (cell.bottom - cell.top);
        }
        EXPECT_EQ(area, static_cast<long>(sheet.width) * sheet.height) << sheet.id; // no gap, no overlap
        for (int y = 0; y < sheet.height; y += 7)
            for (int x = 0; x < sheet.width; x += 5)
                ASSERT_GE(velka::art::CellAt(sheet, x, y), 0) << sheet.id;
    }
    // Equal frames: the frame size times the count is the sheet.
    const auto* fan = TavrinSheet(274);
    // Nine frames of 106 rows make 954, so the last one starts at 8 * 106 = 848.
    EXPECT_EQ(fan->cells.size() * 106, 954u);
    EXPECT_EQ(fan->cells[8], (RECT { 0, 848, 103, 954 }));
    const auto* digits = TavrinSheet(344); // 344 = 10 x 19 + 7
    // Cell 9 starts at 9 * 19 = 171. The narrower last cell follows at 190 and takes the 7 columns
    // that remain.
    EXPECT_EQ(digits->cells[9], (RECT { 171, 0, 190, 26 }));
    EXPECT_EQ(digits->cells[10], (RECT { 190, 0, 197, 26 }));
}

TEST_F(SignatureTest, NoArtPixelIsKeyBlackOrWhite)
{
    for (const auto& sheet : TavrinSheets())
        for (int y = 0; y < sheet.height; ++y)
            for (int x = 0; x < sheet.width; ++x) {
                const Pixel p = velka::art::SignatureAt(sheet, x, y);
                const int cell = velka::art::CellAt(sheet, x, y);
                const RECT& r = sheet.cells[static_cast<std::size_t>(cell)];
                // The ring is the one-pixel border of a cell. The comparison below works both
                // ways: border pixels are the key, and no pixel inside a cell may be, or a keyed
                // copy would punch a hole in the art.
                const bool ring = x == r.left || y == r.top || x == r.right - 1 || y == r.bottom - 1;
                ASSERT_EQ(p == velka::art::kKey, ring) << sheet.id << " at " << x << "," << y;
                // Black and white are kept out of the art, so tests can use them as backgrounds
                // without mistaking one for a bitmap pixel.
                ASSERT_NE(p, 0u);
                ASSERT_NE(p, 0xFFFFFFu);
            }
}

TEST_F(SignatureTest, RandomPixelsDecodeToTheirBitmapCellAndOffset)
{
    // A fixed seed repeats the same picks on each run. The standard defines the output of mt19937,
    // and taking remainders avoids the library distributions, whose results may differ between
    // implementations.
    std::mt19937 random(20260101);
    const auto& sheets = TavrinSheets();
    for (int i = 0; i < 400; ++i) {
        const auto& sheet = sheets[random() % sheets.size()];
        CBitmap bitmap;
        ASSERT_TRUE(bitmap.LoadBitmap(static_cast<UINT>(sheet.id)));
        auto surface = platform::gfx::SurfaceOfBitmap(bitmap);
        const int x = static_cast<int>(random() % static_cast<unsigned>(sheet.width));
        const int y = static_cast<int>(random() % static_cast<unsigned>(sheet.height));
        const Pixel p = surface->At(x, y);
        ASSERT_EQ(p, SignatureAt(sheet.id, x, y));
        const auto decoded = velka::art::Decode(p);
        // A ring pixel holds just the key colour and carries no id, so there is nothing more to
        // decode once it has matched.
        if (decoded.key)
            continue;
        const int cell = velka::art::CellAt(sheet, x, y);
        const RECT& r = sheet.cells[static_cast<std::size_t>(cell)];
        EXPECT_EQ(decoded.id, sheet.id);
        EXPECT_EQ(decoded.cell, cell);
        // Offsets repeat every 16 pixels from the cell's corner, so a pixel gives its position
        // within such a block and not within the whole cell.
        EXPECT_EQ(decoded.offsetX, (x - r.left) % 16);
        EXPECT_EQ(decoded.offsetY, (y - r.top) % 16);
    }
    // Sheet 437 is 204 rows high with four frames of 51, so row 60 is row 9 of frame 1.
    const auto timer = velka::art::Decode(SignatureAt(437, 10, 60));
    EXPECT_EQ(timer.id, 437);
    EXPECT_EQ(timer.cell, 1);
}

// A table with its own id base (VelkaGUI's bitmaps are 129 to 231): its
// pixels encode id - base and decode back with the base; ids outside the
// base's 254 are refused, and so is a base line after the rows.
TEST(SignatureTableTest, IdBasePerTable)
{
    std::string error;
    const auto sheets = velka::art::ParseTable("base\t128\nid\tsize\tbits\tcells\n129\t10x10\t16\t-\n"
                                               "231\t8x20\t16\t2 x 10 rows\n",
        &error);
    ASSERT_EQ(sheets.size(), 2u) << error;
    EXPECT_EQ(sheets[0].idBase, 128);
    const Pixel first = velka::art::SignatureAt(sheets[0], 3, 4);
    // The top byte holds id minus base, 129 - 128 = 1. Decoding needs the same base again, as the
    // pixel does not carry it.
    EXPECT_EQ(first >> 16, 1u);
    EXPECT_EQ(velka::art::Decode(first, 128).id, 129);
    // The sheet has two cells of 10 rows, so row 13 falls in cell 1.
    const auto last = velka::art::Decode(velka::art::SignatureAt(sheets[1], 2, 13), 128);
    EXPECT_EQ(last.id, 231);
    EXPECT_EQ(last.cell, 1);
    // With base 128 the ids 128 and 383 give 0 and 255, one step outside the valid range at either
    // end. In the overflow rows 9 x 287151106 is 2584359954, above the largest int 2147483647. One
    // bad row rejects the whole table and leaves a reason in the error string.
    for (const char* bad : { "base\t128\n128\t10x10\t16\t-\n", "base\t128\n383\t10x10\t16\t-\n",
             "274\t10x10\t16\t-\nbase\t128\n", "base\tx\n",
             // Extents that would overflow an int when summed.
             "274\t103x954\t16\t9 x 287151106 rows\n", "274\t103x954\t16\t1 x 900 rows + 2010057742 + 287151106\n" }) {
        std::string why;
        EXPECT_TRUE(velka::art::ParseTable(bad, &why).empty()) << bad;
        EXPECT_FALSE(why.empty()) << bad;
    }
    // Tavrin's table has no base line: 256.
    EXPECT_EQ(TavrinSheets().front().idBase, velka::art::kIdBase);
    EXPECT_EQ(velka::test::DecodeSignature("Tavrin", SignatureAt(437, 10, 60)).id, 437);
}

TEST_F(SignatureTest, KeyedCopyShowsTheBackgroundExactlyOnTheRing)
{
    constexpr Pixel kBackground = 0x204060;
    CDC screen;
    screen.CreateCompatibleDC(nullptr);
    CBitmap target, timer;
    ASSERT_TRUE(target.CreateCompatibleBitmap(&screen, 200, 100));
    ASSERT_TRUE(timer.LoadBitmap(437)); // four frames of 95 x 51
    CDC dc;
    dc.CreateCompatibleDC(&screen);
    CBitmap* old = dc.SelectObject(&target);
    dc.FillSolidRect(0, 0, 200, 100, platform::gfx::ColorRefFromPixel(kBackground));
    // Source row 2 * 51 = 102 selects the third frame, drawn at (50, 20).
    DrawSpriteFrame(&dc, &timer, RECT { 50, 20, 145, 71 }, POINT { 0, 2 * 51 });
    auto surface = platform::gfx::SurfaceOfBitmap(target);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x) {
            const bool inside = x >= 50 && x < 145 && y >= 20 && y < 71;
            // Undoes the placement: the destination offset is subtracted and the frame's start row
            // added. Points outside the frame are treated as key, so the one comparison below
            // expects the background there too.
            const Pixel art = inside ? SignatureAt(437, x - 50, y - 20 + 2 * 51) : velka::art::kKey;
            ASSERT_EQ(surface->At(x, y), art == velka::art::kKey ? kBackground : art) << x << "," << y;
        }
    // The opaque copy shows the ring.
    DrawBitmapFrame(&dc, &timer, RECT { 50, 20, 145, 71 }, POINT { 0, 51 });
    EXPECT_EQ(surface->At(50, 20), velka::art::kKey);
    // (60, 30) is (10, 10) inside the frame, away from the ring, so the pixel can be decoded.
    EXPECT_EQ(velka::art::Decode(surface->At(60, 30)).cell, 1);
    dc.SelectObject(old);
}

TEST(ResourceTest, MissingCorruptOrWronglySizedFilesFailWhole)
{
    // The random suffix keeps test runs that happen at the same time out of each other's folder.
    const auto dir = std::filesystem::temp_directory_path() / ("velka-res-" + std::to_string(std::random_device {}()));
    std::filesystem::create_directories(dir);
    platform::gfx::SetResourceDirectory(dir.string());
    {
        // The inner scope closes the stream, so the index is completely on disk before a bitmap is
        // loaded.
        std::ofstream index(dir / "bitmaps.tsv");
        index << "id\tsize\tbits\tcells\n290\t27x81\t16\t3 x 27 rows\n";
    }
    platform::gfx::WritePng((dir / "290.png").string(), platform::gfx::Surface(27, 80)); // one row short
    platform::gfx::WritePng((dir / "291.png").string(), platform::gfx::Surface(3, 3)); // not in the index
    // The PNG signature is right but no image data follows, so the file is found and then fails
    // while decoding.
    std::ofstream(dir / "292.png") << "\x89PNG\r\n\x1a\n not really";
    const std::size_t before = platform::gfx::LiveObjectCount();
    velka::test::TraceRecorder traces;
    CBitmap bitmap;
    EXPECT_FALSE(bitmap.LoadBitmap(290));
    EXPECT_EQ(bitmap.GetSafeHandle(), nullptr);
    EXPECT_EQ(traces.count("not 27 x 81"), 1);
    // With no row in the index there is no size to compare against, and the 3 x 3 picture is
    // accepted as it is.
    EXPECT_TRUE(bitmap.LoadBitmap(291));
    EXPECT_TRUE(bitmap.DeleteObject());
    EXPECT_FALSE(bitmap.LoadBitmap(292));
    EXPECT_FALSE(bitmap.LoadBitmap(293));
    EXPECT_EQ(LoadBitmapW(nullptr, u"NAMED"), nullptr);
    // One trace each for the wrong size, the corrupt file, the absent file and the load by name.
    // The successful load of 291 adds none.
    EXPECT_EQ(traces.count("LoadBitmap"), 4);
    EXPECT_EQ(platform::gfx::LiveObjectCount(), before);
    platform::gfx::SetResourceDirectory("");
    std::filesystem::remove_all(dir);
}

}

namespace {

// This test program has no drawn pictures: its set is the signature one
// whatever VELKA_ART says.
TEST(ResourceTest, DefaultFolderIsResAndTheProgramNameBesideTheExecutable)
{
    // The variable takes precedence over the default folder, so with it set there is nothing to
    // check here.
    if (std::getenv("VELKA_RESOURCES"))
        GTEST_SKIP() << "VELKA_RESOURCES overrides the default";
    platform::gfx::SetResourceDirectory("");
    const std::filesystem::path folder = platform::gfx::ResourceDirectory();
    EXPECT_EQ(folder.filename(), "platform_unit_test-signature");
    EXPECT_EQ(folder.parent_path().filename(), "res");
    // Two levels up from the art folder is the directory that holds the executable itself.
    EXPECT_TRUE(std::filesystem::exists(folder.parent_path().parent_path() / "platform_unit_test"));
}

// VELKA_ART picks the set: the drawn pictures unless "signature"; the
// signature set when the drawn one is missing; another value traced.
TEST(ResourceTest, ArtSetFollowsVelkaArt)
{
    const auto root = std::filesystem::temp_directory_path() / ("velka-art-" + std::to_string(std::random_device {}()));
    // Only the drawn set of "prog" exists on disk. "prog-signature" is never created, so the cases
    // also show that an explicit "signature" is returned without a trace even when its folder is
    // absent.
    std::filesystem::create_directories(root / "prog");
    std::ofstream(root / "prog" / "bitmaps.tsv") << "id\tsize\tbits\tcells\n";
    const char* old = std::getenv("VELKA_ART");
    // Copied at once, because setenv and unsetenv may invalidate the pointer that getenv returned.
    // Afterwards old serves only to tell whether the variable was set.
    const std::string saved = old ? old : "";
    const struct {
        const char* art;
        const char* program;
        const char* set;
        int traces;
    } cases[] = { { nullptr, "prog", "prog", 0 }, { "drawn", "prog", "prog", 0 },
        { "signature", "prog", "prog-signature", 0 }, { "sepia", "prog", "prog", 1 },
        { nullptr, "none", "none-signature", 1 }, { "signature", "none", "none-signature", 0 } };
    for (const auto& c : cases) {
        if (c.art)
            setenv("VELKA_ART", c.art, 1);
        else
            unsetenv("VELKA_ART");
        // A new recorder for each case, so the trace counts do not add up across cases.
        velka::test::TraceRecorder traces;
        EXPECT_EQ(platform::gfx::ArtSetDirectory(root.string(), c.program), (root / c.set).string())
            << (c.art ? c.art : "unset");
        EXPECT_EQ(traces.count("GDI : "), c.traces) << (c.art ? c.art : "unset");
    }
    // The environment is shared by the whole process. A variable that was unset at the start is
    // removed again and not left as an empty string.
    if (old)
        setenv("VELKA_ART", saved.c_str(), 1);
    else
        unsetenv("VELKA_ART");
    std::filesystem::remove_all(root);
}

}
