// The two picture sets velka-art writes for a program: the drawn pictures
// a person sees and the signature artwork the other tests decode.
#include "platform/graphics/Resource.h"
#include "tests/support/Signature.h"
#include "tests/support/TestSupport.h"
#include "tools/velka-art/Drawn.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <set>
#include <vector>

// Cairo's toy fonts keep fontconfig patterns until exit; this program alone
// draws through Cairo.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig"; }

using platform::gfx::Pixel;
using platform::gfx::Surface;

namespace {

// A program's table: its rows, the sprite frames its labels and digits
// give at least, and the key colours its painters copy with besides the
// table's own (none of its pictures may hold one).
struct Program {
    const char* name;
    std::size_t rows;
    int spriteFrames;
    std::vector<Pixel> paintersKeys;
};

const Program kPrograms[] = {
    { "Tavrin", 166, 100, {} },
    { "VelkaGUI", 78, 30, { 0x28190C, 0x00FF00 } },
};

class DrawnSetTest : public testing::TestWithParam<Program> { };

Surface Read(const std::string& directory, int id)
{
    Surface surface;
    EXPECT_TRUE(platform::gfx::ReadPng(directory + "/" + std::to_string(id) + ".png", surface)) << id;
    return surface;
}

// The part of `picture` inside `r`, the key shown as the screen colour.
Surface Cut(const Surface& picture, const RECT& r)
{
    Surface cut(r.right - r.left, r.bottom - r.top);
    for (int y = 0; y < cut.height; ++y)
        for (int x = 0; x < cut.width; ++x) {
            const Pixel p = picture.At(r.left + x, r.top + y);
            cut.Row(y)[x] = p == velka::art::kKey ? velka::art::kScreen : p;
        }
    return cut;
}

long long Distance(const Surface& a, const Surface& b)
{
    long long sum = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            for (int shift : { 0, 8, 16 })
                sum += std::abs(
                    static_cast<int>((a.At(x, y) >> shift) & 0xFF) - static_cast<int>((b.At(x, y) >> shift) & 0xFF));
    return sum;
}

// Both sets hold every row of the table at its size, with the table beside
// them (which gives the frames); the drawn one says what each row shows.
TEST_P(DrawnSetTest, BothSetsHoldEveryRowAtItsSize)
{
    const std::string program = GetParam().name;
    const auto& sheets = velka::test::ProgramSheets(program);
    ASSERT_EQ(sheets.size(), GetParam().rows);
    for (const std::string& directory :
        { velka::test::DrawnResourceDirectory(program), velka::test::ResourceDirectory(program) }) {
        std::string error;
        const auto copied = velka::art::ReadTable(directory + "/bitmaps.tsv", &error);
        ASSERT_TRUE(copied) << error;
        ASSERT_EQ(copied->size(), sheets.size()) << directory;
        for (std::size_t i = 0; i < sheets.size(); ++i) {
            const velka::art::Sheet& sheet = sheets[i];
            EXPECT_TRUE(velka::art::Described(sheet, &error)) << error;
            EXPECT_EQ((*copied)[i].cells.size(), sheet.cells.size()) << sheet.id;
            const Surface picture = Read(directory, sheet.id);
            EXPECT_EQ(picture.width, sheet.width) << directory << " " << sheet.id;
            EXPECT_EQ(picture.height, sheet.height) << directory << " " << sheet.id;
        }
    }
}

// Drawn pictures: the key only in keyed ones (and there around what they
// show), no colour another painter keys with, never one flat colour, and
// colours their bit depth can hold.
TEST_P(DrawnSetTest, KeysDepthsAndNoFlatPicture)
{
    const std::string program = GetParam().name;
    const std::string directory = velka::test::DrawnResourceDirectory(program);
    for (const velka::art::Sheet& sheet : velka::test::ProgramSheets(program)) {
        const Surface picture = Read(directory, sheet.id);
        std::set<Pixel> colours;
        int keys = 0;
        bool depthHolds = true;
        for (const Pixel p : picture.pixels) {
            if (p == velka::art::kKey) {
                ++keys;
                continue;
            }
            colours.insert(p);
            for (const Pixel key : GetParam().paintersKeys)
                ASSERT_NE(p, key) << sheet.id << " holds a painter's key colour";
            if (sheet.bits == 16)
                for (int shift : { 0, 8, 16 }) {
                    const Pixel c = (p >> shift) & 0xFF;
                    depthHolds = depthHolds && c == (((c >> 3) << 3) | (c >> 5));
                }
        }
        if (sheet.keyed)
            EXPECT_GT(keys, 0) << sheet.id << " is keyed but shows no key";
        else
            EXPECT_EQ(keys, 0) << sheet.id << " is opaque but holds the key";
        EXPECT_GE(colours.size(), 2u) << sheet.id << " is one flat colour";
        EXPECT_TRUE(depthHolds) << sheet.id << " has colours beyond 16 bits";
        if (sheet.bits == 8) {
            EXPECT_LE(colours.size() + (keys > 0), 256u) << sheet.id;
        }
    }
}

// Each frame of a digit or label sprite is nearer to its own text, drawn
// alone, than to any other frame's text: right glyphs, right order.
TEST_P(DrawnSetTest, SpriteFramesShowTheirTexts)
{
    const std::string program = GetParam().name;
    const std::string directory = velka::test::DrawnResourceDirectory(program);
    int checked = 0;
    for (const velka::art::Sheet& sheet : velka::test::ProgramSheets(program)) {
        if ((sheet.kind != "digits" && sheet.kind != "labels") || sheet.cells.size() < 2
            || sheet.frames.front().rfind("TIMER", 0) == 0)
            continue;
        const Surface picture = Read(directory, sheet.id);
        for (std::size_t c = 0; c < sheet.cells.size(); ++c) {
            const RECT& r = sheet.cells[c];
            if (r.right - r.left < 4 || r.bottom - r.top < 4)
                continue; // a strip past the frames, too thin to show a glyph
            const Surface frame = Cut(picture, r);
            std::size_t best = 0;
            long long nearest = std::numeric_limits<long long>::max();
            for (std::size_t t = 0; t < sheet.frames.size(); ++t) {
                const long long d = Distance(frame, velka::art::DrawGlyphs(sheet.frames[t], frame.width, frame.height));
                if (d < nearest) {
                    nearest = d;
                    best = t;
                }
            }
            EXPECT_EQ(best, c) << sheet.id << " frame " << c << " (\"" << sheet.frames[c] << "\") looks like \""
                               << sheet.frames[best] << "\"";
            ++checked;
        }
    }
    EXPECT_GT(checked, GetParam().spriteFrames);
}

INSTANTIATE_TEST_SUITE_P(Programs, DrawnSetTest, testing::ValuesIn(kPrograms), velka::test::ParamName());

// Runs the tool with `arguments`; what it printed goes to `out`, its errors to `log`.
int RunTool(const std::string& arguments, const std::filesystem::path& out, const std::filesystem::path& log)
{
    return std::system(
        (std::string(VELKA_ART_TOOL) + " " + arguments + " > " + out.string() + " 2> " + log.string()).c_str());
}

std::string ReadText(const std::filesystem::path& path)
{
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A row that does not say what it shows stops the drawn style with its id,
// before any picture is written; the signature style does not need it.
TEST(DrawnArtTest, RowWithoutDescriptionFailsNamingIt)
{
    std::string error;
    const auto sheets = velka::art::ParseTable("274\t10x10\t16\t-\tlamp\t-\tA/C lamp\tA/C\n"
                                               "275\t10x20\t16\t2 x 10 rows\n",
        &error);
    ASSERT_EQ(sheets.size(), 2u) << error;
    EXPECT_TRUE(velka::art::Described(sheets[0]));
    EXPECT_FALSE(velka::art::Described(sheets[1], &error));
    EXPECT_NE(error.find("275"), std::string::npos) << error;
    for (const char* bad : { "274\t10x20\t16\t2 x 10 rows\tlamp\t-\tx\tone\n", "274\t10x10\t16\t-\tlamp\tyes\tx\t-\n" })
        EXPECT_TRUE(velka::art::ParseTable(bad, &error).empty()) << bad;

    const auto dir
        = std::filesystem::temp_directory_path() / ("velka-drawn-" + std::to_string(std::random_device {}()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "bitmaps.tsv") << "274\t10x10\t16\t-\tlamp\t-\tA/C lamp\tA/C\n275\t10x20\t16\t2 x 10 rows\n";
    auto run = [&](const std::string& style) {
        return RunTool(
            "generate --style " + style + " " + (dir / "bitmaps.tsv").string() + " " + (dir / style).string(),
            "/dev/null", dir / "log");
    };
    EXPECT_NE(run("drawn"), 0);
    const std::string said = ReadText(dir / "log");
    EXPECT_NE(said.find("bitmap 275"), std::string::npos) << said;
    EXPECT_FALSE(std::filesystem::exists(dir / "drawn" / "274.png"));
    EXPECT_EQ(run("signature"), 0);
    EXPECT_TRUE(std::filesystem::exists(dir / "signature" / "275.png"));
    std::filesystem::remove_all(dir);
}

// A picture away from its table (a snapshot) decodes with the table named;
// without one the default base gives another id, and a missing table is said.
TEST(DrawnArtTest, DecodeTakesTheIdBaseFromTheTableNamed)
{
    const std::string program = "VelkaGUI";
    const velka::art::Sheet& sheet = velka::test::ProgramSheets(program).front();
    const std::string table = velka::test::ResourceDirectory(program) + "/bitmaps.tsv";
    const auto dir
        = std::filesystem::temp_directory_path() / ("velka-decode-" + std::to_string(std::random_device {}()));
    std::filesystem::create_directories(dir);
    const auto shot = dir / "shot.png";
    std::filesystem::copy_file(velka::test::ResourceDirectory(program) + "/" + std::to_string(sheet.id) + ".png", shot);
    const std::string at = " " + shot.string() + " 2 3";
    const std::string id = "id " + std::to_string(sheet.id) + ",";

    ASSERT_EQ(RunTool("decode --table " + table + at, dir / "out", dir / "log"), 0) << ReadText(dir / "log");
    EXPECT_NE(ReadText(dir / "out").find(id), std::string::npos) << ReadText(dir / "out");
    ASSERT_EQ(RunTool("decode" + at, dir / "out", dir / "log"), 0);
    EXPECT_EQ(ReadText(dir / "out").find(id), std::string::npos) << ReadText(dir / "out");
    EXPECT_NE(RunTool("decode --table " + (dir / "none.tsv").string() + at, dir / "out", dir / "log"), 0);
    EXPECT_NE(ReadText(dir / "log").find("none.tsv"), std::string::npos) << ReadText(dir / "log");
    std::filesystem::remove_all(dir);
}

}
