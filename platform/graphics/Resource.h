// Bitmap resources: res/<program>/<id>.png beside the executable.
//
//   build/bin/Tavrin
//   build/bin/res/Tavrin/274.png ... 456.png, bitmaps.tsv    the drawn pictures
//   build/bin/res/Tavrin-signature/...                       the test artwork
//
// VELKA_ART=signature picks the test artwork; unset (or "drawn") the drawn
// pictures, and the test artwork when they are missing. Another value is
// traced and gives the drawn pictures.
//
// bitmaps.tsv (id, size, bits, cells), when present, fixes each bitmap's size:
// a PNG of another size fails like a missing one. Nothing half-loaded is ever
// returned.
#pragma once

#include "platform/Types.h"
#include "platform/graphics/Surface.h"

#include <cstddef>
#include <string>

inline LPCWSTR MAKEINTRESOURCEW(int id)
{
    return reinterpret_cast<LPCWSTR>(static_cast<std::uintptr_t>(static_cast<WORD>(id)));
}

// The instance is ignored: each program has one resource folder.
HBITMAP LoadBitmapW(HINSTANCE instance, LPCWSTR name);

namespace platform::gfx {

HBITMAP LoadBitmapResource(int id);

inline constexpr char kArtSignature[] = "signature";
inline constexpr char kArtDrawn[] = "drawn";
inline constexpr char kSignatureSuffix[] = "-signature";

// The picture set of `program` under `root` (a res folder) that VELKA_ART
// asks for.
std::string ArtSetDirectory(const std::string& root, const std::string& program);

// "" goes back to the set of res/ beside the executable that VELKA_ART asks
// for ($VELKA_RESOURCES, when set, overrides that default).
void SetResourceDirectory(const std::string& directory);
std::string ResourceDirectory();

// PNG files: read as RGB (alpha dropped), written as 8-bit RGB.
bool ReadPng(const std::string& path, Surface& surface);
bool ReadPngMemory(const void* data, std::size_t size, Surface& surface);
bool WritePng(const std::string& path, const Surface& surface);

}
