#include "platform/File.h"
#include "platform/KernelObject.h"
#include "platform/Sync.h"
#include "platform/Text.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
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

namespace {

const char* KindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISCHR(mode))
        return "a character device";
    if (S_ISBLK(mode))
        return "a block device";
    if (S_ISSOCK(mode))
        return "a socket";
    return "not a regular file";
}

void SetWhy(std::string* why, std::string text)
{
    if (why)
        *why = std::move(text);
}

// fopen's mode as open flags; the unit's text modes ("rt", "wt") and the
// binary ones mean the same here.
bool FlagsOf(std::u16string_view mode, int* flags, std::string* clean)
{
    for (char16_t c : mode) {
        if (c != u't' && c != u'b')
            clean->push_back(static_cast<char>(c));
    }
    const bool plus = clean->find('+') != std::string::npos;
    switch (clean->empty() ? '\0' : (*clean)[0]) {
    case 'r':
        *flags = plus ? O_RDWR : O_RDONLY;
        return true;
    case 'w':
        *flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC;
        return true;
    case 'a':
        *flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
        return true;
    default:
        return false;
    }
}

}

std::FILE* OpenRegularFile(std::u16string_view path, std::u16string_view mode, std::string* why)
{
    int flags = 0;
    std::string clean;
    if (!FlagsOf(mode, &flags, &clean)) {
        SetWhy(why, "bad mode");
        errno = EINVAL;
        return nullptr;
    }
    const std::string native = NativePath(path);
    // Looked at before it is opened: opening a device may already act on it.
    struct stat st { };
    if (::stat(native.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        SetWhy(why, KindOf(st.st_mode));
        errno = S_ISDIR(st.st_mode) ? EISDIR : ENXIO;
        return nullptr;
    }
    // Without blocking, should it have turned into a FIFO since.
    const int fd = ::open(native.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) {
        const int error = errno;
        SetWhy(why, error == ENOENT ? "missing" : std::strerror(error));
        errno = error;
        return nullptr;
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        SetWhy(why, KindOf(st.st_mode));
        ::close(fd);
        errno = ENXIO;
        return nullptr;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::FILE* file = ::fdopen(fd, clean.c_str());
    if (!file) {
        const int error = errno;
        SetWhy(why, std::strerror(error));
        ::close(fd);
        errno = error;
    }
    return file;
}

bool ReplaceFile(std::u16string_view path, std::string_view contents, std::string* why)
{
    const std::string native = NativePath(path);
    bool existed = false;
    mode_t keep = 0;
    struct stat st { };
    if (::stat(native.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) {
            SetWhy(why, KindOf(st.st_mode));
            return false;
        }
        // Another user's file, or one made read-only, is not ours to replace:
        // tried as an open for reading and writing (access() would ask for
        // the real user, not the one the files are checked as).
        const int probe = ::open(native.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (probe < 0) {
            SetWhy(why, std::strerror(errno));
            return false;
        }
        ::close(probe);
        existed = true;
        keep = st.st_mode & 07777;
    }
    const std::string temporary = native + ".tmp";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) {
        SetWhy(why, std::strerror(errno));
        return false;
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        SetWhy(why, "the temporary file is " + std::string(KindOf(st.st_mode)));
        ::close(fd);
        return false;
    }
    bool written = true;
    for (std::size_t at = 0; written && at < contents.size();) {
        const ssize_t n = ::write(fd, contents.data() + at, contents.size() - at);
        if (n < 0 && errno == EINTR)
            continue;
        written = n > 0;
        at += written ? static_cast<std::size_t>(n) : 0;
    }
    const int error = written ? 0 : errno;
    // A new file gets the usual 0666 less the umask, as fopen would give it.
    written = (!existed || ::fchmod(fd, keep) == 0) && written;
    written = ::close(fd) == 0 && written;
    if (!written || ::rename(temporary.c_str(), native.c_str()) != 0) {
        SetWhy(why, std::strerror(error ? error : errno));
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

}

FILE* _wfopen(LPCWSTR path, LPCWSTR mode)
{
    if (path == nullptr || mode == nullptr) {
        errno = EINVAL;
        return nullptr;
    }
    return platform::OpenRegularFile(path, mode);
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
