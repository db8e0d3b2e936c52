// The `signature` artwork of a program's bitmaps, for tests that check
// painted pixels: which bitmap, cell and offset a screen pixel must come
// from. Each program has its table (<program>/res/bitmaps.tsv) and with it
// the id base its pixels decode with; the Tavrin forms name Tavrin's.
#pragma once

#include "platform/graphics/Surface.h"
#include "tools/velka-art/Sheet.h"

#include <string>
#include <vector>

namespace velka::test {

// Every row of `program`'s table (fails the test when unreadable).
const std::vector<velka::art::Sheet>& ProgramSheets(const std::string& program);
// The row of `id` in `program`'s table, or null.
const velka::art::Sheet* ProgramSheet(const std::string& program, int id);
// The pixel bitmap `id` of `program` holds at (x, y); 0 for an unknown id or
// a point outside it.
platform::gfx::Pixel SignatureAt(const std::string& program, int id, int x, int y);
// A pixel of `program`'s artwork decoded with its table's id base.
velka::art::Decoded DecodeSignature(const std::string& program, platform::gfx::Pixel pixel);
// Where velka-art wrote `program`'s signature PNGs in this build
// (build/bin/res/<program>-signature).
std::string ResourceDirectory(const std::string& program);
// Its drawn pictures (build/bin/res/<program>).
std::string DrawnResourceDirectory(const std::string& program);

const std::vector<velka::art::Sheet>& TavrinSheets();
const velka::art::Sheet* TavrinSheet(int id);
platform::gfx::Pixel SignatureAt(int id, int x, int y);
std::string TavrinResourceDirectory();
// The source tree's root.
std::string SourceDirectory();

}
