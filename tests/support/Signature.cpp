#include "tests/support/Signature.h"

#include <gtest/gtest.h>

namespace velka::test {

const std::vector<velka::art::Sheet>& TavrinSheets()
{
    static const std::vector<velka::art::Sheet> sheets = [] {
        std::string error;
        auto table = velka::art::ReadTable(SourceDirectory() + "/Tavrin/res/bitmaps.tsv", &error);
        EXPECT_TRUE(table.has_value()) << error;
        return table.value_or(std::vector<velka::art::Sheet> {});
    }();
    return sheets;
}

const velka::art::Sheet* TavrinSheet(int id)
{
    for (const auto& sheet : TavrinSheets())
        if (sheet.id == id)
            return &sheet;
    return nullptr;
}

platform::gfx::Pixel SignatureAt(int id, int x, int y)
{
    const velka::art::Sheet* sheet = TavrinSheet(id);
    if (!sheet || x < 0 || y < 0 || x >= sheet->width || y >= sheet->height)
        return 0;
    return velka::art::SignatureAt(*sheet, x, y);
}

std::string TavrinResourceDirectory() { return std::string(VELKA_BINARY_DIR) + "/bin/res/Tavrin"; }

std::string SourceDirectory() { return VELKA_SOURCE_DIR; }

}
