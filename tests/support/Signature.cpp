#include "tests/support/Signature.h"

#include "platform/graphics/Resource.h"

#include <gtest/gtest.h>

#include <map>
#include <mutex>

namespace velka::test {

namespace {
constexpr char kTavrin[] = "Tavrin";
}

const std::vector<velka::art::Sheet>& ProgramSheets(const std::string& program)
{
    static std::mutex mutex;
    static std::map<std::string, std::vector<velka::art::Sheet>> tables;
    std::lock_guard lock(mutex);
    auto found = tables.find(program);
    if (found == tables.end()) {
        std::string error;
        auto table = velka::art::ReadTable(SourceDirectory() + "/" + program + "/res/bitmaps.tsv", &error);
        EXPECT_TRUE(table.has_value()) << error;
        found = tables.emplace(program, table.value_or(std::vector<velka::art::Sheet> {})).first;
    }
    return found->second;
}

const velka::art::Sheet* ProgramSheet(const std::string& program, int id)
{
    for (const auto& sheet : ProgramSheets(program))
        if (sheet.id == id)
            return &sheet;
    return nullptr;
}

platform::gfx::Pixel SignatureAt(const std::string& program, int id, int x, int y)
{
    const velka::art::Sheet* sheet = ProgramSheet(program, id);
    if (!sheet || x < 0 || y < 0 || x >= sheet->width || y >= sheet->height)
        return 0;
    return velka::art::SignatureAt(*sheet, x, y);
}

velka::art::Decoded DecodeSignature(const std::string& program, platform::gfx::Pixel pixel)
{
    const auto& sheets = ProgramSheets(program);
    return velka::art::Decode(pixel, sheets.empty() ? velka::art::kIdBase : sheets.front().idBase);
}

std::string ResourceDirectory(const std::string& program)
{
    return DrawnResourceDirectory(program) + platform::gfx::kSignatureSuffix;
}

std::string DrawnResourceDirectory(const std::string& program)
{
    return std::string(VELKA_BINARY_DIR) + "/bin/res/" + program;
}

const std::vector<velka::art::Sheet>& TavrinSheets() { return ProgramSheets(kTavrin); }

const velka::art::Sheet* TavrinSheet(int id) { return ProgramSheet(kTavrin, id); }

platform::gfx::Pixel SignatureAt(int id, int x, int y) { return SignatureAt(kTavrin, id, x, y); }

std::string TavrinResourceDirectory() { return ResourceDirectory(kTavrin); }

std::string SourceDirectory() { return VELKA_SOURCE_DIR; }

}
