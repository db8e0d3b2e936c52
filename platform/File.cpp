#include "platform/File.h"
#include "platform/Text.h"

#include <cstdlib>

namespace platform {

std::string NativePath(std::u16string_view path)
{
    std::string native = Utf16ToUtf8(path);
    for (auto& c : native) {
        if (c == '\\')
            c = '/';
    }
    if (!path.empty() && path[0] == u'\\') {
        const char* root = std::getenv("VELKA_ROOT");
        std::string prefix = root && *root ? root : ".";
        while (!prefix.empty() && prefix.back() == '/')
            prefix.pop_back();
        native = prefix + native;
    }
    return native;
}

}

FILE* _wfopen(LPCWSTR path, LPCWSTR mode)
{
    if (path == nullptr || mode == nullptr)
        return nullptr;
    auto native_mode = platform::Utf16ToUtf8(mode);
    // The unit's text modes ("rt", "wt") and binary modes mean the same here.
    std::string clean;
    for (char c : native_mode) {
        if (c != 't')
            clean += c;
    }
    return std::fopen(platform::NativePath(path).c_str(), clean.c_str());
}

int _wremove(LPCWSTR path)
{
    if (path == nullptr)
        return -1;
    return std::remove(platform::NativePath(path).c_str());
}
