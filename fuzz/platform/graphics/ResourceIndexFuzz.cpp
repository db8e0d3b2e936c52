// A resource folder's bitmaps.tsv is a file anyone can replace: any text as
// the index beside a 3x2 picture loads it whole or refuses it, and a picture
// that is missing never loads, whatever the index says.
//   the input: the index file
#include "fuzz/support/ScratchFolder.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/Resource.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int kPicture = 7;
constexpr int kMissing = 8;

// A folder of its own with the picture, removed at exit.
struct Folder {
    Folder()
        : scratch("velka-resfuzz")
        , path(scratch.Path())
    {
        const platform::gfx::Surface picture(3, 2, 0x123456);
        if (!platform::gfx::WritePng(path + "/" + std::to_string(kPicture) + ".png", picture))
            std::abort();
    }
    velka::fuzz::ScratchFolder scratch;
    std::string path;
};

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const Folder scratch;
    const std::string& folder = scratch.path;
    if (std::FILE* file = std::fopen((folder + "/bitmaps.tsv").c_str(), "wb")) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    platform::gfx::SetResourceDirectory(folder);
    if (HBITMAP bitmap = platform::gfx::LoadBitmapResource(kPicture)) {
        const auto surface = platform::gfx::SurfaceOfBitmap(bitmap);
        if (!surface || surface->width != 3 || surface->height != 2)
            std::abort();
        DeleteObject(bitmap);
    }
    if (HBITMAP bitmap = platform::gfx::LoadBitmapResource(kMissing)) {
        (void)bitmap;
        std::abort();
    }
    return 0;
}
