/*
 * Provides Windows-style file calls on top of Linux ones: open, replace, delete, search, read and
 * map. Paths go through NativePath, and the code that opens a file for its contents accepts
 * regular files only. Searches, plain files and mappings are objects behind HANDLEs, stored with
 * InsertHandle and found again with LookupHandleAs; a mapping shares ownership of its file. Mapped
 * views are not handles: a table under a mutex holds each address and length until the view is
 * unmapped. Failures are told through errno, a reason string or the last error, depending on the
 * call.
 */
#include "platform/File.h"
#include "platform/KernelObject.h"
#include "platform/Sync.h"
#include "platform/Text.h"
#include "platform/serial/Comm.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <memory>
#include <mutex>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <cstdlib>

namespace platform {

// With VELKA_ROOT set to "/srv/velka/", "\logs\a.txt" becomes "/srv/velka/logs/a.txt"; with it
// unset or empty the result is "./logs/a.txt". A path that starts with neither separator only has
// its backslashes turned, so it stays relative to the current directory.
std::string NativePath(std::u16string_view path)
{
    std::string native = Utf16ToUtf8(path);
    // Working on bytes after the conversion cannot split a character: the bytes of a multibyte
    // UTF-8 character are all 0x80 or above, so none equals a backslash.
    for (auto& c : native) {
        if (c == '\\')
            c = '/';
    }
    // The module path's "/\" (a Linux path in the unit's form) is one slash.
    if (path.size() > 1 && path[0] == u'/' && path[1] == u'\\')
        native.erase(0, 1);
    // The test looks at the path as given, because in `native` a leading backslash already looks
    // like '/'. Trailing slashes of the root are dropped since the path brings its own; a root of
    // "/" shrinks to nothing and "\a" becomes "/a".
    if (!path.empty() && path[0] == u'\\') {
        const char* root = std::getenv("VELKA_ROOT");
        std::string prefix = root && *root ? root : ".";
        while (!prefix.empty() && prefix.back() == '/')
            prefix.pop_back();
        native = prefix + native;
    }
    return native;
}

const char* FileKindText(std::uint32_t mode)
{
    if (S_ISREG(mode))
        return "a file";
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

namespace {

void SetWhy(std::string* why, std::string text)
{
    if (why)
        *why = std::move(text);
}

// fopen's mode as open flags; the unit's text modes ("rt", "wt") and the
// binary ones mean the same here.
bool FlagsOf(std::u16string_view mode, int* flags, std::string* clean)
{
    // Drops 't' and 'b' wherever they stand and keeps the rest for fdopen: "wb+" leaves "w+",
    // which gives O_RDWR | O_CREAT | O_TRUNC. The first letter left picks the case, and a mode
    // with nothing left is refused.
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

// Follows symbolic links, so the stamp is that of the target. On failure `*stamp` is left
// untouched.
bool StampOf(const std::string& native, FileStamp* stamp)
{
    struct stat st { };
    if (stamp == nullptr || ::stat(native.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    // Seconds and nanoseconds are joined into one number: 5 s and 7 ns give 5000000007. The change
    // time is included because setting the modification time back by hand still moves it.
    constexpr std::int64_t kNs = 1000000000;
    *stamp = FileStamp { static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
        static_cast<std::int64_t>(st.st_size), st.st_mtim.tv_sec * kNs + st.st_mtim.tv_nsec,
        st.st_ctim.tv_sec * kNs + st.st_ctim.tv_nsec };
    return true;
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
    // A failed stat is not an error here: the file may be missing, and the modes 'w' and 'a' then
    // create it in the open below.
    if (::stat(native.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        SetWhy(why, FileKindText(st.st_mode));
        errno = S_ISDIR(st.st_mode) ? EISDIR : ENXIO;
        return nullptr;
    }
    // Without blocking, should it have turned into a FIFO since.
    const int fd = ::open(native.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) {
        // Saved first, since building the reason string may itself change errno, which the caller
        // reads.
        const int error = errno;
        SetWhy(why, error == ENOENT ? "missing" : std::strerror(error));
        errno = error;
        return nullptr;
    }
    // Asks the opened descriptor rather than the name, so a file swapped between the stat and the
    // open is still caught.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        SetWhy(why, FileKindText(st.st_mode));
        ::close(fd);
        errno = ENXIO;
        return nullptr;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // On success the stream owns the descriptor and fclose closes it; on failure it is still ours
    // and is closed below.
    std::FILE* file = ::fdopen(fd, clean.c_str());
    if (!file) {
        const int error = errno;
        SetWhy(why, std::strerror(error));
        ::close(fd);
        errno = error;
    }
    return file;
}

// Writes everything to a temporary file first and renames it over the target as the last step, so
// each earlier failure leaves the target as it was.
bool ReplaceFile(std::u16string_view path, std::string_view contents, std::string* why)
{
    const std::string native = NativePath(path);
    bool existed = false;
    mode_t keep = 0;
    struct stat st { };
    if (::stat(native.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) {
            SetWhy(why, FileKindText(st.st_mode));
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
        // Saved now because the fstat on the temporary file overwrites `st`. The mask drops the
        // file type and keeps the permission, set-id and sticky bits: 0100640 becomes 0640.
        keep = st.st_mode & 07777;
    }
    // In the same folder and so normally on the same file system, which rename needs. The name is
    // fixed, so a regular file left there earlier is truncated and reused.
    const std::string temporary = native + ".tmp";
    // O_NOFOLLOW makes a symbolic link at the temporary name fail instead of writing through it,
    // and O_NONBLOCK keeps a FIFO there from stalling the open.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) {
        SetWhy(why, std::strerror(errno));
        return false;
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        SetWhy(why, "the temporary file is " + std::string(FileKindText(st.st_mode)));
        ::close(fd);
        return false;
    }
    bool written = true;
    // write may take only part: of 10000 bytes it might accept 4096, and the next round asks for
    // the remaining 5904. An interrupted call is repeated from the same place. Empty contents skip
    // the loop and give an empty file.
    for (std::size_t at = 0; written && at < contents.size();) {
        const ssize_t n = ::write(fd, contents.data() + at, contents.size() - at);
        if (n < 0 && errno == EINTR)
            continue;
        written = n > 0;
        at += written ? static_cast<std::size_t>(n) : 0;
    }
    // Kept before fchmod and close, which can overwrite errno, so the reason names the write that
    // failed.
    const int error = written ? 0 : errno;
    // A new file gets the usual 0666 less the umask, as fopen would give it.
    written = (!existed || ::fchmod(fd, keep) == 0) && written;
    // close stands to the left of && so that it runs even when the write has already failed. Its
    // result counts too, since some file systems report a write error only at close.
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

// remove also takes away an empty folder, unlike the unlink in DeleteFileW.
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
        SetLastError(platform::ErrorFromErrno(errno));
        return FALSE;
    }
    return TRUE;
}

namespace {

char16_t Folded(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

// '*' any run, '?' one character; iterative with one backtrack point.
bool WildcardMatch(std::u16string_view pattern, std::u16string_view name)
{
    // `star` is the last '*' passed and `resume` the place in the name where its run currently
    // ends. On a mismatch the run grows by one character and matching restarts after the star.
    // With "*.bin" and "a.b.bin", the first ".b" matches, 'i' fails against the second '.', and
    // the run grows until ".bin" meets the end of the name.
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
    // The name is used up, so only stars, which can match nothing, may remain in the pattern.
    while (p < pattern.size() && pattern[p] == u'*')
        ++p;
    return p == pattern.size();
}

// One search: the complete list of matches, taken when the search starts, and the index of the
// next to hand out. Files created later do not appear in it.
class FindObject final : public platform::KernelObject {
public:
    int WaitFd() const override { return -1; }
    bool OnPoll(short) override { return false; }

    std::vector<WIN32_FIND_DATAW> matches;
    std::size_t next { 0 };
};

// Returns false for an entry to leave out, such as a name that vanished after the folder was read
// or a link whose target is missing.
bool Fill(WIN32_FIND_DATAW* data, const std::string& folder, const std::string& name)
{
    const std::u16string wide = platform::Utf8ToUtf16(name);
    // At most 259 units are accepted, so the zeroed array always keeps a terminating zero after
    // the name.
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
    // Only the part after the last separator is a pattern; wildcards in the folder part are taken
    // literally. A pattern without a separator searches the current directory.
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
        // readdir gives no particular order. The sort compares UTF-8 bytes, so "B" comes before
        // "a" although matching ignores case.
        std::sort(names.begin(), names.end());
        for (const auto& name : names) {
            WIN32_FIND_DATAW match;
            if (Fill(&match, folder, name))
                found->matches.push_back(match);
        }
    }
    // A folder that cannot be opened ends here too, with the same error as a search without
    // matches.
    if (found->matches.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    *data = found->matches[found->next++];
    return platform::InsertHandle(std::move(found));
}

BOOL FindNextFileW(HANDLE find, WIN32_FIND_DATAW* data)
{
    auto found = platform::LookupHandleAs<FindObject>(find);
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
    // The type is checked before removal, so passing a file's or mapping's handle fails and leaves
    // that handle open.
    if (!platform::LookupHandleAs<FindObject>(find)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return platform::RemoveHandle(find) ? TRUE : FALSE;
}

namespace {

// Owns the descriptor and closes it when the last shared pointer goes. That may be later than the
// removal of the handle, since mappings and calls in progress hold one too.
class PlainFile final : public platform::KernelObject {
public:
    explicit PlainFile(int fd)
        : m_fd(fd)
    {
    }
    ~PlainFile() override { ::close(m_fd); }
    int WaitFd() const override { return -1; }
    bool OnPoll(short) override { return false; }
    int fd() const { return m_fd; }

private:
    int m_fd;
};

// Holds the file alive and remembers the mapping's size, against which MapViewOfFile checks its
// ranges. Nothing is mapped until then.
class FileMapping final : public platform::KernelObject {
public:
    FileMapping(std::shared_ptr<PlainFile> file, std::uint64_t size)
        : m_file(std::move(file))
        , m_size(size)
    {
    }
    int WaitFd() const override { return -1; }
    bool OnPoll(short) override { return false; }
    int fd() const { return m_file->fd(); }
    std::uint64_t size() const { return m_size; }

private:
    std::shared_ptr<PlainFile> m_file;
    std::uint64_t m_size;
};

// Views by address, with their lengths for munmap.
struct ViewTable {
    std::mutex mutex;
    std::map<const void*, std::size_t> views;
};
// One table for the whole process, built on first use; take its mutex before touching `views`.
ViewTable& Views()
{
    static ViewTable table;
    return table;
}

// Calls to let through, then calls to fail.
struct FailureSeam {
    std::mutex mutex;
    int skip { 0 };
    int count { 0 };

    // Replaces whatever is left of an earlier setting. Set(2, 1) lets one call pass, fails the
    // next two and lets later ones pass again.
    void Set(int failures, int passes)
    {
        std::lock_guard lock(mutex);
        count = failures;
        skip = passes;
    }
    bool Take()
    {
        std::lock_guard lock(mutex);
        // Tested before `skip`, so calls made while no failure is pending use nothing up.
        if (count <= 0)
            return false;
        if (skip > 0) {
            --skip;
            return false;
        }
        --count;
        return true;
    }
};
FailureSeam g_fail_map_views;
FailureSeam g_fail_file_reads;

BOOL Fail(DWORD error)
{
    SetLastError(error);
    return FALSE;
}

}

namespace platform {

// Decides by name whether the file side or the serial side handles an open. A '/' path that stat
// cannot find counts as plain, so that OpenPlainFile reports the error.
bool IsPlainFileName(LPCWSTR name)
{
    const std::string device = ComDevicePath(name);
    if (device.empty())
        return name != nullptr;
    if (device.front() != '/' || name[0] != u'/')
        return false; // "COM<n>:"
    // A device path names a port; anything else there is a file (or missing).
    struct stat st { };
    return ::stat(device.c_str(), &st) != 0 || !S_ISCHR(st.st_mode);
}

HANDLE OpenPlainFile(LPCWSTR name, DWORD access, DWORD creation, DWORD flags)
{
    if (creation != OPEN_EXISTING || (flags & FILE_FLAG_OVERLAPPED) || !(access & (GENERIC_READ | GENERIC_WRITE))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    const std::string native = NativePath(name);
    // Without blocking, should the name be a FIFO.
    const int fd = ::open(native.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        SetLastError(ErrorFromErrno(errno == EISDIR ? EACCES : errno));
        return INVALID_HANDLE_VALUE;
    }
    // Files are read here, never written.
    struct stat st { };
    // Write access is refused only after the open, so asking to write a missing file reports the
    // open's error, not denied access.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || (access & GENERIC_WRITE)) {
        ::close(fd);
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    HANDLE handle = InsertHandle(std::make_shared<PlainFile>(fd));
    // Callers of an open test for INVALID_HANDLE_VALUE, so a null from InsertHandle is turned into
    // that.
    return handle ? handle : INVALID_HANDLE_VALUE;
}

bool IsPlainFile(HANDLE file) { return LookupHandleAs<PlainFile>(file) != nullptr; }

// May return fewer bytes than asked; `read` is set only on success. The shared pointer keeps the
// descriptor open for the whole call, even if another thread closes the handle meanwhile.
BOOL ReadPlainFile(HANDLE handle, void* buffer, DWORD length, DWORD& read)
{
    auto file = LookupHandleAs<PlainFile>(handle);
    if (!file)
        return Fail(ERROR_INVALID_HANDLE);
    // Comes after the handle check, so a call with a bad handle does not use up a planned failure.
    if (g_fail_file_reads.Take())
        return Fail(ErrorFromErrno(EIO));
    for (;;) {
        const ssize_t n = ::read(file->fd(), buffer, length);
        if (n >= 0) {
            read = static_cast<DWORD>(n);
            return TRUE;
        }
        if (errno != EINTR)
            return Fail(ErrorFromErrno(errno));
    }
}

namespace test {
void FailMapViews(int count, int skip) { g_fail_map_views.Set(count, skip); }
void FailFileReads(int count, int skip) { g_fail_file_reads.Set(count, skip); }
std::size_t LiveViewCount()
{
    auto& table = Views();
    std::lock_guard lock(table.mutex);
    return table.views.size();
}
}

}

// Splits the 64-bit size into two words: 0x123456789 gives 1 in `*high` and returns 0x23456789.
DWORD GetFileSize(HANDLE handle, DWORD* high)
{
    auto file = platform::LookupHandleAs<PlainFile>(handle);
    struct stat st { };
    if (!file || ::fstat(file->fd(), &st) != 0) {
        SetLastError(file ? platform::ErrorFromErrno(errno) : ERROR_INVALID_HANDLE);
        return INVALID_FILE_SIZE;
    }
    const auto size = static_cast<std::uint64_t>(st.st_size);
    if (high)
        *high = static_cast<DWORD>(size >> 32);
    // Cleared because a valid low word can equal INVALID_FILE_SIZE; the last error is then what
    // tells success from failure.
    SetLastError(NO_ERROR);
    return static_cast<DWORD>(size & 0xFFFFFFFFu);
}

HANDLE CreateFileMappingW(HANDLE handle, void*, DWORD protect, DWORD maximumHigh, DWORD maximumLow, LPCWSTR name)
{
    auto file = platform::LookupHandleAs<PlainFile>(handle);
    if (!file) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (protect != PAGE_READONLY || name != nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    struct stat st { };
    if (::fstat(file->fd(), &st) != 0) {
        SetLastError(platform::ErrorFromErrno(errno));
        return nullptr;
    }
    const auto fileSize = static_cast<std::uint64_t>(st.st_size);
    const std::uint64_t maximum = (static_cast<std::uint64_t>(maximumHigh) << 32) | maximumLow;
    // A zero maximum means the file's current size, which for an empty file would leave nothing to
    // map.
    if (maximum == 0 && fileSize == 0) {
        SetLastError(ERROR_FILE_INVALID);
        return nullptr;
    }
    // A read-only mapping can't grow the file.
    if (maximum > fileSize) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    // The size is fixed here, so growth of the file afterwards does not widen the mapping.
    return platform::InsertHandle(std::make_shared<FileMapping>(file, maximum ? maximum : fileSize));
}

void* MapViewOfFile(HANDLE handle, DWORD access, DWORD offsetHigh, DWORD offsetLow, SIZE_T bytes)
{
    auto mapping = platform::LookupHandleAs<FileMapping>(handle);
    if (!mapping) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    const std::uint64_t offset = (static_cast<std::uint64_t>(offsetHigh) << 32) | offsetLow;
    const auto page = static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
    // The order matters: `offset > size` is tested first, so the unsigned subtraction after it
    // cannot wrap. With a size of 10000 and 4096-byte pages, offset 8192 leaves 1808 bytes: asking
    // for 2000 is refused, and 0 maps all 1808.
    if (access != FILE_MAP_READ || offset % page != 0 || offset > mapping->size() || bytes > mapping->size() - offset) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const std::size_t length = bytes ? bytes : static_cast<std::size_t>(mapping->size() - offset);
    // Reached when the offset equals the mapping's size and `bytes` is 0; mmap does not accept an
    // empty length.
    if (length == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (g_fail_map_views.Take()) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // The kernel keeps its own reference to the file for the mapping, so the view stays valid
    // after both handles are closed.
    void* view = ::mmap(nullptr, length, PROT_READ, MAP_SHARED, mapping->fd(), static_cast<off_t>(offset));
    if (view == MAP_FAILED) {
        SetLastError(platform::ErrorFromErrno(errno));
        return nullptr;
    }
    auto& table = Views();
    std::lock_guard lock(table.mutex);
    // The length must be kept because UnmapViewOfFile receives only the address, while munmap
    // needs both.
    table.views[view] = length;
    return view;
}

BOOL UnmapViewOfFile(const void* view)
{
    auto& table = Views();
    // Held across both munmap and erase. Once unmapped, the address may be given to another
    // thread's new view, whose entry must wait until the old one is gone or it would be erased
    // with it.
    std::lock_guard lock(table.mutex);
    // Only the exact start address of a live view is found; an address inside a view, or one
    // already unmapped, fails.
    const auto found = table.views.find(view);
    if (found == table.views.end())
        return Fail(ERROR_INVALID_PARAMETER);
    ::munmap(const_cast<void*>(found->first), found->second);
    table.views.erase(found);
    return TRUE;
}
