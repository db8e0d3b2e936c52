// The `signature` artwork of the Tavrin bitmaps, for tests that check painted
// pixels: which bitmap, cell and offset a screen pixel must come from.
#pragma once

#include "platform/graphics/Surface.h"
#include "tools/velka-art/Sheet.h"

#include <string>
#include <vector>

namespace velka::test {

// Every row of Tavrin/res/bitmaps.tsv (fails the test when unreadable).
const std::vector<velka::art::Sheet>& TavrinSheets();
// The row of `id`, or null.
const velka::art::Sheet* TavrinSheet(int id);
// The pixel bitmap `id` holds at (x, y); 0 for an unknown id or a point outside it.
platform::gfx::Pixel SignatureAt(int id, int x, int y);
// Where velka-art wrote the PNGs in this build (build/bin/res/Tavrin).
std::string TavrinResourceDirectory();
// The source tree's root.
std::string SourceDirectory();

}
