// Random trees and value files in a store, then every registry call over it:
// nothing crashes and nothing outside the store is touched.
#include "fuzz/support/ScratchFolder.h"
#include "fuzz/support/SmallQuarantine.h"
#include "platform/registry/Registry.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

struct Store {
    Store()
        : scratch("velka-regfuzz")
        , dir(scratch.Path())
        , root(dir + "/store")
    {
        setenv("VELKA_REGISTRY", root.c_str(), 1);
    }
    velka::fuzz::ScratchFolder scratch;
    std::string dir;
    std::string root;
};

Store& store()
{
    static Store s;
    return s;
}

// A file name from the input: any bytes but '/' and NUL, never "." or "..".
std::string RawName(const std::uint8_t*& data, std::size_t& size)
{
    std::size_t n = size ? std::min<std::size_t>(data[0] % 12, size - 1) : 0;
    std::string out;
    for (std::size_t i = 1; i <= n; ++i)
        out += (data[i] == '/' || data[i] == 0) ? '_' : static_cast<char>(data[i]);
    data += size ? n + 1 : 0;
    size -= size ? n + 1 : 0;
    if (out.empty() || out == "." || out == "..")
        out = "k";
    return out;
}

std::u16string WideName(const std::uint8_t*& data, std::size_t& size)
{
    std::string raw = RawName(data, size);
    std::u16string out;
    for (unsigned char c : raw)
        out += static_cast<char16_t>(c % 4 == 0 ? u'\\' : c);
    return out;
}

// Every value and key down to three levels below the root (T and two more):
// each enumeration by index lists the folder again, so deeper levels cost
// time, not cases.
void Walk(HKEY key, int depth)
{
    char16_t name[300];
    BYTE value[64];
    for (DWORD i = 0; i < 64; ++i) {
        DWORD n = 300, type = 0, size = sizeof value;
        if (RegEnumValueW(key, i, name, &n, nullptr, &type, value, &size) == ERROR_NO_MORE_ITEMS)
            break;
    }
    for (DWORD i = 0; i < 64 && depth < 3; ++i) {
        DWORD n = 300;
        if (RegEnumKeyExW(key, i, name, &n, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        HKEY child = nullptr;
        if (RegOpenKeyExW(key, name, 0, KEY_READ, &child) == ERROR_SUCCESS) {
            Walk(child, depth + 1);
            RegCloseKey(child);
        }
    }
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Store& s = store();
    std::error_code ignored;
    const std::string folder = s.root + "/HKEY_LOCAL_MACHINE";
    // The last run normally left the root's folder empty: then only T is
    // made again, else the whole store.
    if (!fs::is_empty(folder, ignored) || ignored || !fs::create_directory(folder + "/T", ignored)) {
        fs::remove_all(s.root, ignored);
        fs::create_directories(folder + "/T", ignored);
    }
    // A bounded tree: each call lists folders, so more operations cost time,
    // not cases.
    constexpr int kMaxOperations = 3;
    for (int n = 0; size > 1 && n < kMaxOperations; ++n) {
        std::uint8_t op = data[0];
        ++data;
        --size;
        switch (op % 5) {
        case 0: // a folder written by someone else
            fs::create_directories(folder + "/T/" + RawName(data, size), ignored);
            break;
        case 1: // a file written by someone else
            std::ofstream(folder + "/T/" + RawName(data, size), std::ios::binary) << RawName(data, size);
            break;
        case 2: { // a value written through the registry
            HKEY key = nullptr;
            auto sub = u"T\\" + WideName(data, size);
            if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, sub.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr)
                == ERROR_SUCCESS) {
                auto name = WideName(data, size);
                DWORD type = size ? data[0] % 12 : REG_SZ;
                BYTE bytes[8] = { 1, 2, 3, 4, 5, 6, 7, 8 };
                RegSetValueExW(key, name.c_str(), 0, type, bytes, type == REG_QWORD ? 8 : 4);
                RegCloseKey(key);
            }
            break;
        }
        case 3:
            RegDeleteKeyW(HKEY_LOCAL_MACHINE, (u"T\\" + WideName(data, size)).c_str());
            break;
        default: {
            HKEY key = nullptr;
            if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, (u"T\\" + WideName(data, size)).c_str(), 0, KEY_READ, &key)
                == ERROR_SUCCESS) {
                BYTE out[16];
                DWORD n = sizeof out;
                RegQueryValueExW(key, WideName(data, size).c_str(), nullptr, nullptr, out, &n);
                RegCloseKey(key);
            }
            break;
        }
        }
    }
    Walk(HKEY_LOCAL_MACHINE, 0);
    // The tree goes with the folder: deleting it key by key through the
    // registry (the programs' own recursive delete has its tests) cost as much
    // as the rest of a run again.
    fs::remove_all(folder + "/T", ignored);
    // Nothing was made beside the store.
    for (auto& e : fs::directory_iterator(s.dir)) {
        if (e.path().filename() != "store")
            std::abort();
    }
    return 0;
}
