#include "platform/File.h"
#include "platform/KernelObject.h"
#include "platform/Sync.h"
#include "platform/Text.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <dirent.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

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

BOOL DeleteFileW(LPCWSTR path)
{
    if (path == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (::unlink(platform::NativePath(path).c_str()) != 0) {
        SetLastError(platform::error_from_errno(errno));
        return FALSE;
    }
    return TRUE;
}

namespace {

char16_t Folded(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

// '*' any run, '?' one character; iterative with one backtrack point.
bool WildcardMatch(std::u16string_view pattern, std::u16string_view name)
{
    std::size_t p = 0, n = 0, star = std::u16string_view::npos, resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == u'?' || Folded(pattern[p]) == Folded(name[n]))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == u'*') {
            star = p++;
            resume = n;
        } else if (star != std::u16string_view::npos) {
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'*')
        ++p;
    return p == pattern.size();
}

class FindObject final : public platform::KernelObject {
public:
    int wait_fd() const override { return -1; }
    bool on_poll(short) override { return false; }

    std::vector<WIN32_FIND_DATAW> matches;
    std::size_t next { 0 };
};

bool Fill(WIN32_FIND_DATAW* data, const std::string& folder, const std::string& name)
{
    const std::u16string wide = platform::Utf8ToUtf16(name);
    if (wide.size() >= static_cast<std::size_t>(MAX_PATH))
        return false; // no room: the unit's search would not report it either
    struct stat st { };
    if (::stat((folder + "/" + name).c_str(), &st) != 0)
        return false;
    *data = WIN32_FIND_DATAW {};
    data->dwFileAttributes = S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
    const auto size = static_cast<std::uint64_t>(st.st_size);
    data->nFileSizeHigh = static_cast<DWORD>(size >> 32);
    data->nFileSizeLow = static_cast<DWORD>(size & 0xFFFFFFFFu);
    std::copy(wide.begin(), wide.end(), data->cFileName);
    return true;
}

}

HANDLE FindFirstFileW(LPCWSTR pattern, WIN32_FIND_DATAW* data)
{
    if (pattern == nullptr || data == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    const std::u16string_view text(pattern);
    const std::size_t cut = text.find_last_of(u"\\/");
    const std::u16string_view namePattern = cut == std::u16string_view::npos ? text : text.substr(cut + 1);
    // A separator in front stays: "\\x.bin" lies in $VELKA_ROOT, "/x.bin" in /.
    const std::string folder = cut == std::u16string_view::npos
        ? std::string(".")
        : platform::NativePath(text.substr(0, cut == 0 ? 1 : cut));

    auto found = std::make_shared<FindObject>();
    if (DIR* dir = ::opendir(folder.c_str())) {
        std::vector<std::string> names;
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != ".." && WildcardMatch(namePattern, platform::Utf8ToUtf16(name)))
                names.push_back(name);
        }
        ::closedir(dir);
        std::sort(names.begin(), names.end());
        for (const auto& name : names) {
            WIN32_FIND_DATAW match;
            if (Fill(&match, folder, name))
                found->matches.push_back(match);
        }
    }
    if (found->matches.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    *data = found->matches[found->next++];
    return platform::insert_handle(std::move(found));
}

BOOL FindNextFileW(HANDLE find, WIN32_FIND_DATAW* data)
{
    auto found = platform::lookup_handle_as<FindObject>(find);
    if (!found || data == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (found->next >= found->matches.size()) {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    *data = found->matches[found->next++];
    return TRUE;
}

BOOL FindClose(HANDLE find)
{
    if (!platform::lookup_handle_as<FindObject>(find)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return platform::remove_handle(find) ? TRUE : FALSE;
}
