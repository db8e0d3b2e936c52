// Any text as a bitmaps.tsv table: rows, cells and base lines parse or are
// refused with a reason; every parsed sheet's cells tile it, its frame texts
// are one per cell or none, and the signatures of a sample of its pixels
// decode back to its sheet with the table's base.
#include "tools/velka-art/Sheet.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto sheets = velka::art::ParseTable(text, &error);
    if (sheets.empty())
        return 0;
    // A sample of each sheet's pixels, its last included: checking every
    // pixel would cost far more than the parse it checks.
    const std::size_t samples = std::max<std::size_t>(4, 256 / sheets.size());
    for (const auto& sheet : sheets) {
        if (!sheet.frames.empty() && sheet.frames.size() != sheet.cells.size())
            std::abort();
        if (velka::art::Described(sheet) && velka::art::FrameText(sheet, sheet.cells.size()).empty())
            std::abort();
        const int pixels = sheet.width * sheet.height;
        const int step = 1 + pixels / static_cast<int>(samples);
        auto check = [&](int i) {
            const int x = i % sheet.width;
            const int y = i / sheet.width;
            if (velka::art::CellAt(sheet, x, y) < 0)
                std::abort();
            const auto decoded = velka::art::Decode(velka::art::SignatureAt(sheet, x, y), sheet.idBase);
            if (!decoded.key && decoded.id != sheet.id)
                std::abort();
        };
        for (int i = 0; i < pixels; i += step)
            check(i);
        if (pixels > 0)
            check(pixels - 1);
    }
    return 0;
}
