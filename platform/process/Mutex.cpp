/*
 * Makes handles that hold an flock lock on a file, either at the caller's path or at one built
 * from a mutex name in a per-user folder. Both entry points open the file, try an exclusive lock
 * without waiting, and give the descriptor to an object that closes it. When the lock is taken
 * elsewhere, CreateLockFile fails, but CreateMutexW still returns a handle with
 * ERROR_ALREADY_EXISTS, so its callers must read the last error after a success too.
 */
#include "platform/File.h"
#include "platform/KernelObject.h"
#include "platform/Sync.h"
#include "platform/Text.h"
#include "platform/Trace.h"
#include "platform/process/Process.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr mode_t kPrivateFolder = 0700;

// Holds the lock file open; closing the handle (or dying) frees the lock.
class NamedMutexObject final : public KernelObject {
public:
    // Takes over the descriptor; -1 stands for an unnamed mutex, which has no file.
    explicit NamedMutexObject(int fd)
        : m_fd(fd)
    {
    }
    ~NamedMutexObject() override
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    NamedMutexObject(const NamedMutexObject&) = delete;
    NamedMutexObject& operator=(const NamedMutexObject&) = delete;

    int WaitFd() const override { return -1; }
    bool OnPoll(short) override { return false; }
    bool waitable() const override { return false; }

private:
    int m_fd { -1 };
};

bool UsableFolder(const std::string& folder)
{
    if (mkdir(folder.c_str(), kPrivateFolder) != 0 && errno != EEXIST)
        return false;
    // lstat looks at the entry itself, so a symbolic link fails the folder test wherever it leads.
    struct stat st { };
    // Someone else's folder in a shared temp directory is not ours to use.
    return lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid();
}

// Letters and digits stay, every other byte becomes _XX, so a name can
// neither leave the folder nor collide with another name.
std::string EscapeMutexName(std::u16string_view name)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : Utf16ToUtf8(name)) {
        bool kept = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (kept) {
            out += static_cast<char>(c);
        } else {
            // The underscore is escaped too, which keeps the names distinct: "a b" gives a_20b,
            // while "a_20b" gives a_5F20b.
            out += '_';
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        }
    }
    return out;
}

}

// Processes see each other's mutexes only when they arrive at the same folder, which depends on
// XDG_RUNTIME_DIR and then TMPDIR. Empty when neither folder is usable.
std::string MutexFolder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime && UsableFolder(runtime + std::string("/velka")))
        return runtime + std::string("/velka");
    const char* temp = std::getenv("TMPDIR");
    std::string folder = std::string(temp && *temp ? temp : "/tmp") + "/velka-" + std::to_string(getuid());
    return UsableFolder(folder) ? folder : std::string();
}

HANDLE CreateLockFile(LPCWSTR path)
{
    if (!path || !*path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const std::string native = NativePath(path);
    int fd = open(native.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    // A read-only folder may still hold the file from an earlier run; a lock
    // needs no write access.
    if (fd < 0 && (errno == EACCES || errno == EROFS))
        fd = open(native.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        SetLastError(ErrorFromErrno(errno));
        return nullptr;
    }
    int r;
    // flock locks belong to the open file, so a second open in this same process is refused as
    // well.
    while ((r = flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) { }
    if (r != 0) {
        // Kept because close may change errno.
        const int saved = errno;
        close(fd);
        SetLastError(saved == EWOULDBLOCK ? ERROR_SHARING_VIOLATION : ErrorFromErrno(saved));
        return nullptr;
    }
    HANDLE handle = InsertHandle(std::make_shared<NamedMutexObject>(fd));
    SetLastError(ERROR_SUCCESS);
    return handle;
}

}

HANDLE CreateMutexW(void*, BOOL, LPCWSTR name)
{
    if (!name || !*name) {
        SetLastError(ERROR_SUCCESS);
        return platform::InsertHandle(std::make_shared<platform::NamedMutexObject>(-1));
    }
    std::string folder = platform::MutexFolder();
    if (folder.empty()) {
        Trace("PLATFORM : no folder for named mutexes\r\n");
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    std::string escaped = platform::EscapeMutexName(name);
    // File names end at 255 bytes on common Linux file systems, and .lock takes 5. 83 blanks
    // escape to 249 bytes and pass, 84 to 252 and fail.
    if (escaped.size() > 250) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::string path = folder + "/" + escaped + ".lock";
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        SetLastError(platform::ErrorFromErrno(errno));
        return nullptr;
    }
    int r;
    while ((r = flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) { }
    DWORD error = ERROR_SUCCESS;
    if (r != 0) {
        if (errno != EWOULDBLOCK) {
            int saved = errno;
            close(fd);
            SetLastError(platform::ErrorFromErrno(saved));
            return nullptr;
        }
        // This handle keeps the file open without the lock and does not gain it later, even when
        // the holder goes away.
        error = ERROR_ALREADY_EXISTS;
    }
    HANDLE handle = platform::InsertHandle(std::make_shared<platform::NamedMutexObject>(fd));
    SetLastError(error);
    return handle;
}
