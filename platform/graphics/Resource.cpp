/*
 * Finds the folder that holds a program's pictures, decodes PNG files into surfaces and registers
 * them as bitmap objects in the GDI table. LoadBitmapW passes a numeric id to LoadBitmapResource,
 * which asks ResourceDirectory for the folder, reads the picture, checks it against the folder's
 * index and adds it to the table. The folder setting and the list of messages already traced are
 * shared under g_mutex, while the table is reached under the drawing lock. WritePng goes the other
 * way and saves a surface to a file.
 */
#include "platform/graphics/Resource.h"

#include "platform/Trace.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/GdiTable.h"

#include <png.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>

namespace platform::gfx {

namespace {

constexpr char kIndexFile[] = "bitmaps.tsv";
// Far above the largest resource (1040 x 26, 800 x 528); a header asking for
// more is refused before anything is allocated.
constexpr long long kMaxPngPixels = 4096LL * 4096;

std::mutex g_mutex;
std::string g_directory; // set by tests
std::set<std::string> g_traced; // what ArtSetDirectory has said, once each

// Under g_mutex.
void TraceOnce(const std::string& text)
{
    // The folder is worked out anew for each bitmap loaded, so without this set the same message
    // would be traced every time.
    if (g_traced.insert(text).second)
        Trace("%s", text.c_str());
}

// Picks between two folders under root: the drawn one, named after the program, and the signature
// one, which adds a suffix. Signature is used when asked for, or when the drawn folder has no
// index file. An unknown setting is traced and then treated as drawn. The caller must hold
// g_mutex, which TraceOnce relies on.
std::string ArtSet(const std::filesystem::path& root, const std::string& program)
{
    const char* art = std::getenv("VELKA_ART");
    const std::string value = art ? art : "";
    const std::string signature = (root / (program + kSignatureSuffix)).string();
    if (value == kArtSignature)
        return signature;
    const std::filesystem::path drawn = root / program;
    if (!value.empty() && value != kArtDrawn)
        TraceOnce("GDI : VELKA_ART=" + value + " is neither drawn nor signature : " + drawn.string() + "\r\n");
    std::error_code error;
    // The overload with an error code does not throw for file system errors; a folder that cannot
    // be examined counts as having no pictures.
    if (!std::filesystem::exists(drawn / kIndexFile, error)) {
        TraceOnce("GDI : no drawn pictures in " + drawn.string() + " : " + signature + "\r\n");
        return signature;
    }
    return drawn.string();
}

std::string DefaultDirectory()
{
    // A folder named here is used exactly as given, with no choice between art sets. An empty
    // value counts as unset.
    if (const char* override = std::getenv("VELKA_RESOURCES"); override && *override)
        return override;
    std::error_code error;
    // The link leads to the running program, so /opt/x/game looks in /opt/x/res for a set named
    // game, whatever the working directory is. If it cannot be read, a res folder relative to the
    // working directory is used.
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return ArtSet("res", "Tavrin");
    return ArtSet(exe.parent_path() / "res", exe.filename().string());
}

// Decodes into `surface` only when the whole image was read.
bool Finish(png_image& image, Surface& surface, bool begun)
{
    if (!begun) {
        png_image_free(&image);
        return false;
    }
    // The sides come from the file's header, so they are checked before memory is allocated for
    // them. The product is taken in 64 bits: 4096 x 4096 just meets the pixel limit, and one more
    // row would exceed it.
    if (image.width == 0 || image.height == 0 || image.width > kMaxSurfaceSide || image.height > kMaxSurfaceSide
        || static_cast<long long>(image.width) * image.height > kMaxPngPixels) {
        png_image_free(&image);
        return false;
    }
    image.format = PNG_FORMAT_BGRA; // little-endian words of 0xAARRGGBB
    Surface decoded(static_cast<int>(image.width), static_cast<int>(image.height));
    // A row stride of 0 has libpng write the rows back to back, so the surface's pixels must have
    // no gaps between rows. On success libpng releases the image's own data, which is why only the
    // failure paths free it.
    int ok = png_image_finish_read(&image, nullptr, decoded.pixels.data(), 0, nullptr);
    if (!ok) {
        png_image_free(&image);
        return false;
    }
    // Alpha is dropped, not blended: 0xFF102030 becomes 0x00102030.
    for (Pixel& p : decoded.pixels)
        p &= 0xFFFFFF;
    surface = std::move(decoded);
    return true;
}

// Expected size of each id from the folder's index.
std::map<int, SIZE> ReadIndex(const std::string& directory)
{
    // A line holds an id and a size without spaces, such as 12 and 800x528; further fields are
    // ignored. Lines that do not parse are skipped, the last entry for a repeated id wins, and a
    // missing file gives an empty map.
    std::map<int, SIZE> sizes;
    std::ifstream in(directory + "/" + kIndexFile);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        int id = 0;
        std::string size;
        if (!(fields >> id >> size))
            continue;
        int w = 0, h = 0;
        char x = 0;
        std::istringstream wh(size);
        if (wh >> w >> x >> h && x == 'x')
            sizes[id] = SIZE { w, h };
    }
    return sizes;
}

}

bool ReadPng(const std::string& path, Surface& surface)
{
    png_image image {};
    // libpng checks this field when reading begins, so it must be set first.
    image.version = PNG_IMAGE_VERSION;
    bool begun = png_image_begin_read_from_file(&image, path.c_str()) != 0;
    return Finish(image, surface, begun);
}

bool ReadPngMemory(const void* data, std::size_t size, Surface& surface)
{
    if (!data || size == 0)
        return false;
    png_image image {};
    image.version = PNG_IMAGE_VERSION;
    bool begun = png_image_begin_read_from_memory(&image, data, size) != 0;
    return Finish(image, surface, begun);
}

bool WritePng(const std::string& path, const Surface& surface)
{
    if (surface.Empty())
        return false;
    std::vector<png_byte> rgb;
    rgb.reserve(static_cast<std::size_t>(surface.width) * surface.height * 3);
    for (int y = 0; y < surface.height; ++y)
        for (int x = 0; x < surface.width; ++x) {
            Pixel p = surface.At(x, y);
            // The bytes go out as red, green, blue, so 0x102030 is written as 10, 20, 30 and the
            // top byte is left out.
            rgb.push_back(static_cast<png_byte>(p >> 16));
            rgb.push_back(static_cast<png_byte>(p >> 8));
            rgb.push_back(static_cast<png_byte>(p));
        }
    png_image image {};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(surface.width);
    image.height = static_cast<png_uint_32>(surface.height);
    image.format = PNG_FORMAT_RGB;
    return png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr) != 0;
}

std::string ArtSetDirectory(const std::string& root, const std::string& program)
{
    // ArtSet may add to the traced messages, so it needs the lock although it does not touch
    // g_directory.
    std::lock_guard lock(g_mutex);
    return ArtSet(root, program);
}

void SetResourceDirectory(const std::string& directory)
{
    std::lock_guard lock(g_mutex);
    g_directory = directory;
}

std::string ResourceDirectory()
{
    std::lock_guard lock(g_mutex);
    // The default is not stored, so a change to the environment takes effect at the next call.
    return g_directory.empty() ? DefaultDirectory() : g_directory;
}

HBITMAP LoadBitmapResource(int id)
{
    const std::string directory = ResourceDirectory();
    const std::string path = directory + "/" + std::to_string(id) + ".png";
    auto surface = std::make_shared<Surface>();
    if (!ReadPng(path, *surface)) {
        Trace("GDI : LoadBitmap : %d : cannot read %s\r\n", id, path.c_str());
        return nullptr;
    }
    const std::map<int, SIZE> sizes = ReadIndex(directory);
    // The index is a check and not a list of what may be loaded: an id it does not name is
    // accepted at any size, while one whose size differs is refused.
    if (auto it = sizes.find(id);
        it != sizes.end() && (it->second.cx != surface->width || it->second.cy != surface->height)) {
        Trace("GDI : LoadBitmap : %d : %s is %d x %d, not %d x %d\r\n", id, path.c_str(), surface->width,
            surface->height, static_cast<int>(it->second.cx), static_cast<int>(it->second.cy));
        return nullptr;
    }
    // Taken only once the file is read and checked, so drawing on other threads does not wait for
    // the disk.
    auto lock = LockDrawing();
    detail::Object object;
    object.kind = detail::Kind::Bitmap;
    object.surface = std::move(surface);
    return detail::Table::Get().Add(std::move(object));
}

}

HBITMAP LoadBitmapW(HINSTANCE, LPCWSTR name)
{
    const auto value = reinterpret_cast<std::uintptr_t>(name);
    // The id travels in the pointer itself, so valid values run from 1 to 0xFFFF. Anything higher
    // would be a pointer to a name and is refused without being read.
    if (value == 0 || value > 0xFFFF) {
        Trace("GDI : LoadBitmap : only numeric resource ids exist\r\n");
        return nullptr;
    }
    return platform::gfx::LoadBitmapResource(static_cast<int>(value));
}
