/*
 * Keeps a registry in the file system: a key is a folder, a value is a file named after the value
 * with its type as the suffix, and the file's bytes are the data. The Reg calls turn a handle into
 * a folder path through one locked table, then list that folder afresh, so what other processes
 * wrote is seen without a cache. Names are escaped for the disk and compared without regard to
 * ASCII case. A value is written to a temporary file and renamed into place, after which files
 * holding the same name under another type or spelling are removed.
 */
#include "platform/registry/Registry.h"

#include "platform/ErrorText.h"
#include "platform/File.h"
#include "platform/Sync.h"
#include "platform/Text.h"
#include "platform/Trace.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace platform::registry {

namespace {

// The offset from the first handle indexes kPredefinedFolders, so the order there must follow the
// numbers: 0x80000002 - 0x80000000 = 2 gives HKEY_LOCAL_MACHINE.
constexpr std::uintptr_t kPredefinedFirst = 0x80000000u;
constexpr std::uintptr_t kPredefinedLast = 0x80000003u;
constexpr const char* kPredefinedFolders[]
    = { "HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE", "HKEY_USERS" };
// Handles we give out start above the small integers a caller might confuse them with.
constexpr std::uintptr_t kFirstHandle = 0x1000;
// Counted in bytes after escaping, where one escaped byte takes three, so a name of 90 dots (270
// bytes) is already too long.
constexpr std::size_t kMaxFileName = 255;
// Our own files in a key folder start with '~', which EscapeName never leaves alone.
constexpr char kPrivatePrefix = '~';

// Counts our private files and foreign entries as well, but not "." and "..", so it measures the
// work of listing rather than the keys and values found.
std::atomic<std::size_t> g_entries_listed { 0 };

struct TypeSuffix {
    DWORD type;
    const char* suffix;
};
// These suffixes are the stored format: with one renamed, values already on disk under the old
// suffix would read as absent. A type not in this table cannot be written.
constexpr TypeSuffix kTypes[] = {
    { REG_NONE, "none" },
    { REG_SZ, "sz" },
    { REG_EXPAND_SZ, "expand_sz" },
    { REG_BINARY, "binary" },
    { REG_DWORD, "dword" },
    { REG_MULTI_SZ, "multi_sz" },
    { REG_QWORD, "qword" },
};

// Maps handle numbers to folder paths. A handle holds only the path, no open descriptor, so it
// does not keep its folder from being deleted. The number only counts up, so a closed handle does
// not come to mean another key.
struct KeyTable {
    std::mutex mutex;
    std::unordered_map<std::uintptr_t, std::string> folders;
    std::uintptr_t next { kFirstHandle };
};

KeyTable& keys()
{
    static KeyTable table;
    return table;
}

std::atomic<unsigned> g_private_counter { 0 };

bool IsKeptByte(unsigned char c)
{
    // The dot is not kept, which leaves the last dot of a value file free to mark the type. Bytes
    // from 0x80 up are parts of UTF-8 characters and stay as they are.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ' || c == '-'
        || c == '_' || c >= 0x80;
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    // Lower-case digits are refused as well, since EscapeName writes only capitals and each name
    // must have one spelling.
    return -1;
}

std::u16string Folded(std::u16string_view name)
{
    // Only a to z are folded: "Path" equals "PATH", while letters outside ASCII must match
    // exactly.
    std::u16string out(name);
    for (auto& c : out) {
        if (c >= u'a' && c <= u'z')
            c = static_cast<char16_t>(c - u'a' + u'A');
    }
    return out;
}

// Folded(a) < Folded(b), without making either.
bool FoldedLess(std::u16string_view a, std::u16string_view b)
{
    const auto fold = [](char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c; };
    return std::lexicographical_compare(
        a.begin(), a.end(), b.begin(), b.end(), [&](char16_t x, char16_t y) { return fold(x) < fold(y); });
}

LONG RegistryError(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        // Callers read this code as "absent": RegCreateKeyExW goes on to create the key only after
        // seeing it.
        return ERROR_FILE_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case ENOTEMPTY:
    case EEXIST:
        return ERROR_ACCESS_DENIED;
    case ENAMETOOLONG:
        return ERROR_INVALID_PARAMETER;
    default:
        // An errno without a registry counterpart is kept in the low bits, so it can still be told
        // from the result.
        return static_cast<LONG>(ERROR_ERRNO_BASE | static_cast<DWORD>(error));
    }
}

const char* SuffixOf(DWORD type)
{
    for (const auto& t : kTypes) {
        if (t.type == type)
            return t.suffix;
    }
    return nullptr;
}

std::optional<DWORD> TypeOf(std::string_view suffix)
{
    for (const auto& t : kTypes) {
        if (suffix == t.suffix)
            return t.type;
    }
    return std::nullopt;
}

// The spelling on disk is kept beside the decoded name: paths must be built from the first,
// comparisons made with the second.
struct Entry {
    std::string file; // on disk
    std::u16string name;
    bool folder { false };
};

// The entries of a folder whose names we could have written, our own
// temporary files and everything else left out.
std::vector<Entry> ListFolder(const std::string& folder, int* error)
{
    std::vector<Entry> out;
    DIR* dir = opendir(folder.c_str());
    if (!dir) {
        *error = errno;
        return out;
    }
    *error = 0;
    while (dirent* d = readdir(dir)) {
        std::string file = d->d_name;
        if (file == "." || file == "..")
            continue;
        g_entries_listed.fetch_add(1, std::memory_order_relaxed);
        if (file[0] == kPrivatePrefix)
            continue;
        // The listing mostly says what an entry is; asked only when it can't.
        // Links, devices and the like are no keys or values.
        bool isFolder = d->d_type == DT_DIR;
        // Some file systems do not report the type in a listing. Links are not followed here, so
        // they are left out just as when the type is reported.
        if (d->d_type == DT_UNKNOWN) {
            struct stat st { };
            if (fstatat(dirfd(dir), d->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0
                || (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode)))
                continue;
            isFolder = S_ISDIR(st.st_mode);
        } else if (!isFolder && d->d_type != DT_REG) {
            continue;
        }
        Entry e { file, {}, isFolder };
        std::string_view stem = file;
        if (!e.folder) {
            // The name's own dots are escaped, so the last one starts the type: "a%2Eb.sz" is the
            // value "a.b" of type sz. The unnamed value is just ".sz", with an empty stem.
            auto dot = stem.rfind('.');
            if (dot == std::string_view::npos)
                continue;
            stem = stem.substr(0, dot);
        }
        if (UnescapeName(stem, &e.name))
            out.push_back(std::move(e));
    }
    closedir(dir);
    // readdir promises no order, but the enumeration calls pick an entry by index and need the
    // same order from one call to the next.
    std::sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) { return FoldedLess(a.name, b.name); });
    return out;
}

std::vector<Entry> Subkeys(const std::string& folder, int* error)
{
    auto all = ListFolder(folder, error);
    std::erase_if(all, [](const Entry& e) { return !e.folder; });
    return all;
}

struct ValueFile {
    std::string file;
    std::u16string name;
    DWORD type { REG_NONE };
};

// The value a file entry holds; one of an unknown type is traced and skipped.
std::optional<ValueFile> AsValue(const std::string& folder, Entry& e)
{
    // Expects a file entry from ListFolder, which has already dropped files without a dot. The
    // strings are moved out below, so the entry is spent once a value is returned.
    auto type = TypeOf(std::string_view(e.file).substr(e.file.rfind('.') + 1));
    if (!type) {
        Trace("REGISTRY : %s/%s has an unknown type, read as absent\r\n", folder.c_str(), e.file.c_str());
        return std::nullopt;
    }
    return ValueFile { std::move(e.file), std::move(e.name), *type };
}

// Value files in name order.
std::vector<ValueFile> Values(const std::string& folder, int* error)
{
    std::vector<ValueFile> out;
    for (auto& e : ListFolder(folder, error)) {
        if (e.folder)
            continue;
        if (auto value = AsValue(folder, e))
            out.push_back(std::move(*value));
    }
    return out;
}

std::optional<ValueFile> FindValue(const std::string& folder, std::u16string_view name, int* error)
{
    // Matching by folded name needs the whole listing, as the file may carry another spelling. An
    // empty result with error 0 means the folder was read and has no such value; otherwise error
    // says why it could not be read.
    auto want = Folded(name);
    for (auto& v : Values(folder, error)) {
        if (Folded(v.name) == want)
            return v;
    }
    return std::nullopt;
}

bool IsPredefined(HKEY key)
{
    auto v = reinterpret_cast<std::uintptr_t>(key);
    return v >= kPredefinedFirst && v <= kPredefinedLast;
}

// The folder of an open or predefined key, or nullopt for a bad handle.
std::optional<std::string> FolderOf(HKEY key)
{
    auto v = reinterpret_cast<std::uintptr_t>(key);
    // The store root is looked up again each time, and the folder need not exist yet. For other
    // handles a copy of the path is returned, so the table's lock is not held during file work.
    if (IsPredefined(key))
        return StoreRoot() + "/" + kPredefinedFolders[v - kPredefinedFirst];
    auto& t = keys();
    std::lock_guard lock(t.mutex);
    auto it = t.folders.find(v);
    if (it == t.folders.end())
        return std::nullopt;
    return it->second;
}

// A store or key folder that is something else (VELKA_REGISTRY naming a file
// or a FIFO, a key's name taken by a file) takes no value. Said once for each
// such path, since a program writes its values again and again; called after
// a write failed, it finds the part of `path` that is no folder, if any.
void TraceNoFolder(const std::string& path)
{
    constexpr std::size_t kMaxTraced = 16; // a bound for a store that random names fill
    struct stat st { };
    std::string blocking;
    for (std::size_t pos = 0; pos != std::string::npos && blocking.empty();) {
        // Tries ever longer prefixes: "/a/b" is checked as "/a", then, when no further slash is
        // found, as a whole. The loop stops at the first non-folder, so st still describes it for
        // the trace.
        pos = path.find('/', pos + 1);
        const std::string partial = path.substr(0, pos);
        if (stat(partial.c_str(), &st) != 0)
            return; // missing or not ours to look into: another fault
        if (!S_ISDIR(st.st_mode))
            blocking = partial;
    }
    if (blocking.empty())
        return;
    static std::mutex mutex;
    static std::vector<std::string> traced;
    {
        std::lock_guard lock(mutex);
        // Once 16 paths have been traced, later ones stay silent too.
        if (traced.size() >= kMaxTraced || std::find(traced.begin(), traced.end(), blocking) != traced.end())
            return;
        traced.push_back(blocking);
    }
    Trace("REGISTRY : %s is %s, not a folder: no value is written below it\r\n", blocking.c_str(),
        FileKindText(st.st_mode));
}

bool MakeFolders(const std::string& path)
{
    std::string partial;
    std::size_t pos = 0;
    while (pos != std::string::npos) {
        pos = path.find('/', pos + 1);
        partial = path.substr(0, pos);
        // A part that exists passes whatever it is; if it is a file, the mkdir below it fails with
        // ENOTDIR. On failure errno is left for the caller to read.
        if (!partial.empty() && mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

// Finds (or makes) the folder of one component of a key path.
LONG Child(const std::string& folder, std::u16string_view name, bool create, std::string* child)
{
    std::string escaped = EscapeName(name);
    if (escaped.size() > kMaxFileName)
        return ERROR_INVALID_PARAMETER;
    struct stat st { };
    // The exact spelling is tried first, which saves listing the folder in the usual case.
    if (lstat((folder + "/" + escaped).c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        *child = folder + "/" + escaped;
        return ERROR_SUCCESS;
    }
    int error = 0;
    // Now another spelling is looked for, so "SOFTWARE" opens an existing "Software" instead of
    // making a second folder for the same key.
    auto want = Folded(name);
    for (auto& e : Subkeys(folder, &error)) {
        if (Folded(e.name) == want) {
            *child = folder + "/" + e.file;
            return ERROR_SUCCESS;
        }
    }
    if (error != 0 && error != ENOENT) {
        if (create)
            TraceNoFolder(folder);
        return RegistryError(error);
    }
    if (!create)
        return ERROR_FILE_NOT_FOUND;
    const std::string path = folder + "/" + escaped;
    if (mkdir(path.c_str(), 0755) != 0) {
        // Saved at once, because the stat and the trace below may change errno. EEXIST can also
        // mean that another process made the folder since the listing, which is as good as making
        // it here.
        const int made = errno;
        // There already: a link to a folder serves, a file or the like does not.
        if (made != EEXIST || stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
            TraceNoFolder(path);
            return RegistryError(made);
        }
    }
    *child = path;
    return ERROR_SUCCESS;
}

LONG Resolve(HKEY key, LPCWSTR subKey, bool create, std::string* out)
{
    // Walks subKey one component at a time from the key's folder, and sets out only on success.
    // With create, missing components are made on the way; those already made remain if a later
    // one fails.
    auto base = FolderOf(key);
    if (!base)
        return ERROR_INVALID_HANDLE;
    std::string folder = *base;
    struct stat st { };
    if (lstat(folder.c_str(), &st) != 0) {
        // A root that was never written to reads as empty.
        bool emptyRoot = IsPredefined(key) && (!subKey || !*subKey);
        // Lets a predefined key be opened before anything is stored. Its folder is still missing,
        // so the calls that enumerate must take ENOENT as "no entries".
        if (!create && emptyRoot) {
            *out = folder;
            return ERROR_SUCCESS;
        }
        // Only a predefined root is made anew. An opened key whose folder was deleted since gives
        // an error and does not come back to life through a write.
        if (!create || !IsPredefined(key))
            return RegistryError(errno);
        // errno is copied before the trace, which makes system calls of its own.
        if (!MakeFolders(folder)) {
            const int error = errno;
            TraceNoFolder(folder);
            return RegistryError(error);
        }
    }
    std::u16string_view rest = subKey ? subKey : u"";
    while (!rest.empty()) {
        auto cut = rest.find(u'\\');
        auto part = rest.substr(0, cut);
        rest = cut == std::u16string_view::npos ? std::u16string_view {} : rest.substr(cut + 1);
        // Leading, trailing and doubled backslashes count for nothing: "\Velka\\Main\" walks
        // Velka, then Main.
        if (part.empty())
            continue;
        std::string child;
        if (LONG r = Child(folder, part, create, &child); r != ERROR_SUCCESS)
            return r;
        folder = std::move(child);
    }
    *out = std::move(folder);
    return ERROR_SUCCESS;
}

HKEY InsertKey(std::string folder)
{
    auto& t = keys();
    std::lock_guard lock(t.mutex);
    // Opening the same folder twice gives two handles, each to be closed on its own.
    auto id = t.next++;
    t.folders.emplace(id, std::move(folder));
    return reinterpret_cast<HKEY>(id);
}

std::string PrivateName(const char* kind)
{
    // Process, thread and counter together keep writers at work in one folder apart. The leading
    // '~' hides the file from ListFolder, so a half-written value is not taken for a real one.
    return std::string(1, kPrivatePrefix) + kind + "." + std::to_string(getpid()) + "."
        + std::to_string(GetCurrentThreadId()) + "." + std::to_string(g_private_counter.fetch_add(1));
}

bool ReadFile(const std::string& path, std::string* data)
{
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    data->clear();
    char buffer[4096];
    for (;;) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        // Zero is the end of the file and the only success; after an error data may hold a part of
        // it.
        if (n <= 0) {
            close(fd);
            return n == 0;
        }
        data->append(buffer, static_cast<std::size_t>(n));
    }
}

LONG WriteWhole(const std::string& path, const BYTE* data, DWORD size)
{
    // O_EXCL insists on a new file, so nothing that exists is overwritten. Size 0 leaves an empty
    // file, which is a valid value for types without a fixed size.
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return RegistryError(errno);
    DWORD done = 0;
    while (done < size) {
        ssize_t n = write(fd, data + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            int error = errno;
            close(fd);
            unlink(path.c_str());
            return RegistryError(error);
        }
        done += static_cast<DWORD>(n);
    }
    // Some file systems report a failed write only at close, so this counts as a write error and
    // the file is removed before it can be renamed into place.
    if (close(fd) != 0) {
        int error = errno;
        unlink(path.c_str());
        return RegistryError(error);
    }
    return ERROR_SUCCESS;
}

// A dword or qword of another size was not written by us: treat it as absent.
bool SizeFits(DWORD type, std::size_t size)
{
    // Applied both before writing and after reading, so a caller asking for a dword does not get 3
    // or 5 bytes.
    if (type == REG_DWORD)
        return size == 4;
    if (type == REG_QWORD)
        return size == 8;
    return size <= MAXDWORD;
}

// A value's bytes; a dword or qword of another size reads as absent.
LONG ReadValue(const std::string& folder, const ValueFile& value, std::string* bytes)
{
    if (!ReadFile(folder + "/" + value.file, bytes))
        return RegistryError(errno);
    // Absent rather than broken: the caller gets the same code as for a value that was never set.
    if (!SizeFits(value.type, bytes->size())) {
        Trace("REGISTRY : %s/%s has %zu bytes, read as absent\r\n", folder.c_str(), value.file.c_str(), bytes->size());
        return ERROR_FILE_NOT_FOUND;
    }
    return ERROR_SUCCESS;
}

void SyncTree(const std::string& folder)
{
    int error = 0;
    for (auto& e : ListFolder(folder, &error)) {
        std::string path = folder + "/" + e.file;
        if (e.folder) {
            SyncTree(path);
            continue;
        }
        int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            fsync(fd);
            close(fd);
        }
    }
    // The folder comes after its entries: syncing a file secures its bytes, while its name is
    // secured by syncing the folder that lists it.
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

// Writers of one key take turns between the rename and the removal of the
// old spellings, also across processes; readers never wait.
class FolderLock {
public:
    explicit FolderLock(const std::string& folder)
        : m_fd(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        if (m_fd >= 0) {
            // The lock belongs to this one opening of the folder, so two threads of one process
            // exclude each other just as two processes do. A signal may interrupt the wait, hence
            // the loop. Closing the descriptor releases the lock.
            while (flock(m_fd, LOCK_EX) != 0 && errno == EINTR) { }
        }
    }
    ~FolderLock()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    // A copy would close the same descriptor a second time.
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int m_fd { -1 };
};

// Removes a folder renamed away for deletion, files first.
void RemoveDetached(const std::string& folder)
{
    DIR* dir = opendir(folder.c_str());
    if (dir) {
        // The names are gathered first, since removing entries during a readdir pass leaves open
        // what it returns next. The raw listing is used because ListFolder would hide leftover
        // temporary files, and rmdir fails while any remain.
        std::vector<std::string> files;
        while (dirent* d = readdir(dir)) {
            if (std::strcmp(d->d_name, ".") != 0 && std::strcmp(d->d_name, "..") != 0)
                files.emplace_back(d->d_name);
        }
        closedir(dir);
        for (auto& f : files)
            unlink((folder + "/" + f).c_str());
    }
    if (rmdir(folder.c_str()) != 0)
        Trace("REGISTRY : could not remove %s (%s)\r\n", folder.c_str(), ErrnoText(errno).c_str());
}

}

std::string StoreRoot()
{
    const char* setting = std::getenv("VELKA_REGISTRY");
    // A variable set to nothing counts as unset, here and for HOME; without a home the store lies
    // below the current folder.
    if (setting && *setting)
        return setting;
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.local/state/velka/registry";
}

std::string EscapeName(std::u16string_view name)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : Utf16ToUtf8(name)) {
        if (IsKeptByte(c)) {
            out += static_cast<char>(c);
        } else {
            // A dot (0x2E) becomes %2E, so "a.b" is stored as "a%2Eb" and ".." as "%2E%2E". A
            // slash becomes %2F and therefore cannot split a name into two folders.
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        }
    }
    return out;
}

bool UnescapeName(std::string_view escaped, std::u16string* name)
{
    std::string bytes;
    for (std::size_t i = 0; i < escaped.size(); ++i) {
        auto c = static_cast<unsigned char>(escaped[i]);
        if (IsKeptByte(c)) {
            bytes += static_cast<char>(c);
            continue;
        }
        // Both digits must be there: "%2E" at i = 0 has size 3 and passes, "%2" is refused.
        if (c != '%' || i + 2 >= escaped.size())
            return false;
        int hi = HexValue(escaped[i + 1]), lo = HexValue(escaped[i + 2]);
        if (hi < 0 || lo < 0)
            return false;
        auto decoded = static_cast<unsigned char>(hi * 16 + lo);
        // "%41" is refused because A is always written plainly.
        if (IsKeptByte(decoded))
            return false; // one spelling per name, or two files could hold one value
        bytes += static_cast<char>(decoded);
        i += 2;
    }
    *name = Utf8ToUtf16(bytes);
    // Escaping the result again must give the same text. This catches bytes that do not survive
    // the way to UTF-16 and back, such as broken UTF-8. The name has been overwritten by then even
    // when the answer is false.
    return EscapeName(*name) == escaped;
}

}

using namespace platform::registry;

LONG RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD, LPWSTR, DWORD, REGSAM, void*, HKEY* result, DWORD* disposition)
{
    if (!result)
        return ERROR_INVALID_PARAMETER;
    std::string folder;
    // Tried first without creating, as this is how the call learns which disposition to report. A
    // predefined key without a subKey opens here even when its folder is missing; the first value
    // written makes it.
    LONG r = Resolve(key, subKey, false, &folder);
    DWORD how = REG_OPENED_EXISTING_KEY;
    if (r == ERROR_FILE_NOT_FOUND) {
        r = Resolve(key, subKey, true, &folder);
        how = REG_CREATED_NEW_KEY;
    }
    if (r != ERROR_SUCCESS)
        return r;
    *result = InsertKey(std::move(folder));
    if (disposition)
        *disposition = how;
    return ERROR_SUCCESS;
}

LONG RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD, REGSAM, HKEY* result)
{
    if (!result)
        return ERROR_INVALID_PARAMETER;
    std::string folder;
    LONG r = Resolve(key, subKey, false, &folder);
    // On failure no handle is made and result keeps what it held.
    if (r != ERROR_SUCCESS)
        return r;
    *result = InsertKey(std::move(folder));
    return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY key)
{
    // Predefined keys are not in the table, so closing them does nothing and they stay usable.
    // Closing an opened key twice gives ERROR_INVALID_HANDLE.
    if (IsPredefined(key))
        return ERROR_SUCCESS;
    auto& t = keys();
    std::lock_guard lock(t.mutex);
    return t.folders.erase(reinterpret_cast<std::uintptr_t>(key)) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LONG RegSetValueExW(HKEY key, LPCWSTR valueName, DWORD, DWORD type, const BYTE* data, DWORD size)
{
    const char* suffix = SuffixOf(type);
    if (!suffix || (size > 0 && !data) || !SizeFits(type, size))
        return ERROR_INVALID_PARAMETER;
    std::string folder;
    // Only a predefined root may still need its folder made, hence create for those alone.
    if (LONG r = Resolve(key, nullptr, IsPredefined(key), &folder); r != ERROR_SUCCESS)
        return r;
    std::u16string name = valueName ? valueName : u"";
    std::string file = EscapeName(name) + "." + suffix;
    if (file.size() > kMaxFileName)
        return ERROR_INVALID_PARAMETER;
    // Placed in the key's own folder because a rename is atomic only within one file system: a
    // reader finds the old bytes or the new ones, not a mixture. It is written before the lock is
    // taken, so other writers do not wait for the data.
    std::string temporary = folder + "/" + PrivateName("tmp");
    if (LONG r = WriteWhole(temporary, data, size); r != ERROR_SUCCESS) {
        TraceNoFolder(folder);
        return r;
    }
    FolderLock lock(folder);
    int error = 0;
    auto want = Folded(name);
    // Listed only under the lock, so it includes what the writer before us left behind.
    auto values = Values(folder, &error);
    for (auto& v : values) {
        // With "Path.sz" on disk, setting "PATH" as REG_SZ renames onto "Path.sz" and replaces it
        // in one step.
        if (v.type == type && Folded(v.name) == want)
            file = v.file; // keep the spelling it was first written with
    }
    if (rename(temporary.c_str(), (folder + "/" + file).c_str()) != 0) {
        LONG r = RegistryError(errno);
        unlink(temporary.c_str());
        return r;
    }
    // The same name under another type or spelling is the old value.
    for (auto& v : values) {
        // Done after the rename, so the value is never missing in between: "Path.dword" goes only
        // once "Path.sz" is in place.
        if (v.file != file && Folded(v.name) == want)
            unlink((folder + "/" + v.file).c_str());
    }
    return ERROR_SUCCESS;
}

LONG RegQueryValueExW(HKEY key, LPCWSTR valueName, DWORD*, DWORD* type, BYTE* data, DWORD* size)
{
    if (data && !size)
        return ERROR_INVALID_PARAMETER;
    auto folder = FolderOf(key);
    if (!folder)
        return ERROR_INVALID_HANDLE;
    int error = 0;
    auto value = FindValue(*folder, valueName ? valueName : u"", &error);
    // Error 0 means the folder was read without a match; a folder that has gone gives ENOENT,
    // which maps to the same "not found".
    if (!value)
        return error != 0 ? RegistryError(error) : ERROR_FILE_NOT_FOUND;
    std::string bytes;
    if (LONG r = ReadValue(*folder, *value, &bytes); r != ERROR_SUCCESS)
        return r;
    if (type)
        *type = value->type;
    // Without size the call only tells whether the value exists and what type it has.
    if (!size)
        return ERROR_SUCCESS;
    auto needed = static_cast<DWORD>(bytes.size());
    // Nothing is copied into a buffer that is too small: a dword asked for with size 2 sets size
    // to 4 and returns ERROR_MORE_DATA. With no buffer the size is reported as a success, so a
    // caller can ask first and allocate then.
    if (data && *size < needed) {
        *size = needed;
        return ERROR_MORE_DATA;
    }
    if (data)
        std::memcpy(data, bytes.data(), needed);
    *size = needed;
    return ERROR_SUCCESS;
}

LONG RegDeleteValueW(HKEY key, LPCWSTR valueName)
{
    auto folder = FolderOf(key);
    if (!folder)
        return ERROR_INVALID_HANDLE;
    int error = 0;
    auto value = FindValue(*folder, valueName ? valueName : u"", &error);
    if (!value)
        return error != 0 ? RegistryError(error) : ERROR_FILE_NOT_FOUND;
    return unlink((*folder + "/" + value->file).c_str()) == 0 ? ERROR_SUCCESS : RegistryError(errno);
}

LONG RegDeleteKeyW(HKEY key, LPCWSTR subKey)
{
    // An empty path would name the key itself, whereas this call deletes below it.
    if (!subKey || !*subKey)
        return ERROR_INVALID_PARAMETER;
    std::string folder;
    if (LONG r = Resolve(key, subKey, false, &folder); r != ERROR_SUCCESS)
        return r;
    int error = 0;
    // A key that still has subkeys is refused; its values do not stand in the way and go with it.
    if (!Subkeys(folder, &error).empty())
        return ERROR_ACCESS_DENIED;
    if (error != 0)
        return RegistryError(error);
    // Renamed away first, so no reader ever sees a half-emptied key.
    std::string parent = folder.substr(0, folder.rfind('/'));
    // Beside the key, so the rename stays within one file system, and with the '~' prefix, so the
    // parent's listing no longer shows it.
    std::string detached = parent + "/" + PrivateName("del");
    if (rename(folder.c_str(), detached.c_str()) != 0)
        return RegistryError(errno);
    RemoveDetached(detached);
    return ERROR_SUCCESS;
}

LONG RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, DWORD* size, DWORD*, LPWSTR, DWORD*, FILETIME*)
{
    if (!name || !size)
        return ERROR_INVALID_PARAMETER;
    auto folder = FolderOf(key);
    if (!folder)
        return ERROR_INVALID_HANDLE;
    int error = 0;
    // The list is built anew for each index, so adding or deleting a key during an enumeration
    // shifts the indexes after it.
    auto subkeys = Subkeys(*folder, &error);
    if (error != 0 && error != ENOENT)
        return RegistryError(error);
    if (index >= subkeys.size())
        return ERROR_NO_MORE_ITEMS;
    const auto& found = subkeys[index].name;
    // On entry size counts the closing zero, on return it does not: "Main" needs 5 and reports 4.
    // After ERROR_MORE_DATA the caller must therefore allow one more than reported.
    if (found.size() + 1 > *size) {
        *size = static_cast<DWORD>(found.size());
        return ERROR_MORE_DATA;
    }
    std::copy(found.begin(), found.end(), name);
    name[found.size()] = 0;
    *size = static_cast<DWORD>(found.size());
    return ERROR_SUCCESS;
}

LONG RegEnumValueW(
    HKEY key, DWORD index, LPWSTR name, DWORD* nameSize, DWORD*, DWORD* type, BYTE* data, DWORD* dataSize)
{
    if (!name || !nameSize)
        return ERROR_INVALID_PARAMETER;
    auto folder = FolderOf(key);
    if (!folder)
        return ERROR_INVALID_HANDLE;
    int error = 0;
    auto values = Values(*folder, &error);
    // ENOENT is a root nothing was written to, so index 0 ends the enumeration instead of failing.
    if (error != 0 && error != ENOENT)
        return RegistryError(error);
    if (index >= values.size())
        return ERROR_NO_MORE_ITEMS;
    const auto& v = values[index];
    if (v.name.size() + 1 > *nameSize) {
        *nameSize = static_cast<DWORD>(v.name.size());
        return ERROR_MORE_DATA;
    }
    std::copy(v.name.begin(), v.name.end(), name);
    name[v.name.size()] = 0;
    *nameSize = static_cast<DWORD>(v.name.size());
    if (!type && !data && !dataSize)
        return ERROR_SUCCESS;
    HKEY self = key;
    // The data is fetched by name, which lists the folder a second time. The name and its size are
    // already filled in, even when this returns ERROR_MORE_DATA for the data.
    return RegQueryValueExW(self, v.name.c_str(), nullptr, type, data, dataSize);
}

LONG RegFlushKey(HKEY key)
{
    auto folder = FolderOf(key);
    if (!folder)
        return ERROR_INVALID_HANDLE;
    // Writes leave their bytes in the system's cache; only this call pushes them to the disk, for
    // the key and everything below it.
    SyncTree(*folder);
    return ERROR_SUCCESS;
}

LONG platform::registry::ReadKey(HKEY key, KeyContents* contents)
{
    if (!contents)
        return ERROR_INVALID_PARAMETER;
    auto folder = FolderOf(key);
    if (!folder)
        return ERROR_INVALID_HANDLE;
    *contents = {};
    int error = 0;
    // One listing serves the whole key, whereas enumerating lists the folder for each index.
    // Subkeys and values both come out in folded name order.
    auto entries = ListFolder(*folder, &error);
    if (error != 0 && error != ENOENT)
        return RegistryError(error);
    for (auto& e : entries) {
        if (e.folder) {
            contents->subkeys.push_back(std::move(e.name));
            continue;
        }
        auto value = AsValue(*folder, e);
        std::string bytes;
        // A value that cannot be read, has an unknown type or the wrong size is left out, and the
        // rest of the key is still returned with success.
        if (!value || ReadValue(*folder, *value, &bytes) != ERROR_SUCCESS)
            continue;
        contents->values.push_back(KeyValue { std::move(value->name), value->type, { bytes.begin(), bytes.end() } });
    }
    return ERROR_SUCCESS;
}

std::size_t platform::registry::test::EntriesListed() { return g_entries_listed.load(std::memory_order_relaxed); }
