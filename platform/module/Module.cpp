/*
 * Loads shared libraries with dlopen, hands out its handles as module handles, and looks up
 * symbols in them. A load turns the name into a Linux path, checks the file by hand when that path
 * has a folder in it, and then calls dlopen. Successful loads are counted in one table behind a
 * mutex. Lookups and frees consult that table first, so a handle must come from a load here and
 * still have a load that was not freed.
 */
#include "platform/module/Module.h"

#include "platform/File.h"
#include "platform/Sync.h"
#include "platform/Text.h"
#include "platform/Trace.h"

#include <cerrno>
#include <cstring>
#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

namespace {

#if defined(__x86_64__)
constexpr unsigned kOwnMachine = EM_X86_64;
#elif defined(__aarch64__)
constexpr unsigned kOwnMachine = EM_AARCH64;
#elif defined(__arm__)
constexpr unsigned kOwnMachine = EM_ARM;
#elif defined(__i386__)
constexpr unsigned kOwnMachine = EM_386;
#else
#error "unknown machine: add its ELF code"
#endif
// The machine code alone does not fix the pointer size: x32 libraries carry EM_X86_64 too, but
// with ELFCLASS32.
constexpr unsigned char kOwnClass = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;

// Every library we handed out, with how often it was loaded, so a stale or
// made-up module handle fails instead of reaching dlsym.
struct Loaded {
    std::mutex mutex;
    // No entry stays at zero. dlopen gives the same handle for a library that is already loaded,
    // so two loads make one entry with count 2.
    std::unordered_map<void*, int> counts;
};

Loaded& loaded()
{
    static Loaded l;
    return l;
}

bool IsLoaded(HMODULE module)
{
    std::lock_guard lock(loaded().mutex);
    return loaded().counts.count(module) != 0;
}

// The Linux path of a library given by the unit's name.
std::string LibraryPath(std::u16string_view path)
{
    std::u16string name(path);
    constexpr std::u16string_view kDll = u".dll";
    if (name.size() >= kDll.size()) {
        // Only this copy is lowered, so the rest of the name keeps its case: Foo.DLL becomes
        // Foo.so, and a name without the ending stays as it is.
        auto tail = name.substr(name.size() - kDll.size());
        for (auto& c : tail) {
            if (c >= u'A' && c <= u'Z')
                c = static_cast<char16_t>(c - u'A' + u'a');
        }
        if (tail == kDll)
            name.replace(name.size() - kDll.size(), kDll.size(), u".so");
    }
    return platform::NativePath(name);
}

// dlopen maps the segments without checking the file's size, and touching a
// page past the end of a cut-short file raises SIGBUS: check it first.
template <typename Ehdr, typename Phdr>
bool SegmentsInsideFile(int fd, off_t fileSize)
{
    Ehdr header {};
    if (pread(fd, &header, sizeof header, 0) != static_cast<ssize_t>(sizeof header))
        return false;
    // The loop below steps by sizeof(Phdr), so a file with entries of another size cannot be read
    // with it.
    if (header.e_phentsize != sizeof(Phdr) || header.e_phnum == 0)
        return false;
    auto size = static_cast<std::uint64_t>(fileSize);
    // Subtracting after the first test keeps the sum from wrapping. With 1000 bytes, e_phoff 64
    // and 56-byte entries, 936 bytes remain: 16 entries (896) pass, 17 (952) fail.
    if (header.e_phoff > size || header.e_phnum * sizeof(Phdr) > size - header.e_phoff)
        return false;
    for (unsigned i = 0; i < header.e_phnum; ++i) {
        Phdr segment {};
        if (pread(fd, &segment, sizeof segment, static_cast<off_t>(header.e_phoff + i * sizeof(Phdr)))
            != static_cast<ssize_t>(sizeof segment))
            return false;
        if (segment.p_type == PT_NULL)
            continue;
        // p_filesz counts, not p_memsz: zero-filled data is longer in memory than in the file.
        if (segment.p_offset > size || segment.p_filesz > size - segment.p_offset)
            return false;
    }
    return true;
}

// 0 when the file may be a library of ours, else the code to report and why.
LONG CheckFile(const std::string& path, std::string* why)
{
    struct stat st { };
    if (stat(path.c_str(), &st) != 0) {
        *why = errno == ENOENT ? "missing" : std::strerror(errno);
        return ERROR_MOD_NOT_FOUND;
    }
    // The kind is tested before open, which would block on a FIFO without a writer.
    if (!S_ISREG(st.st_mode) || st.st_size == 0) {
        *why = S_ISREG(st.st_mode) ? "empty" : platform::FileKindText(st.st_mode);
        return ERROR_MOD_NOT_FOUND;
    }
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        *why = std::strerror(errno);
        return ERROR_MOD_NOT_FOUND;
    }
    unsigned char header[EI_NIDENT + 4] {};
    ssize_t n = read(fd, header, sizeof header);
    LONG result = ERROR_SUCCESS;
    // e_type (2 bytes) then e_machine (2 bytes) follow the identification bytes.
    unsigned machine = header[EI_NIDENT + 2] | (header[EI_NIDENT + 3] << 8);
    // Both ways join the bytes in the file's own order: EM_X86_64 is 62, stored low byte first as
    // 3E 00, and gives 0x3E.
    if (header[EI_DATA] != ELFDATA2LSB)
        machine = (header[EI_NIDENT + 2] << 8) | header[EI_NIDENT + 3];
    if (n < static_cast<ssize_t>(sizeof header) || std::memcmp(header, ELFMAG, SELFMAG) != 0) {
        *why = "no ELF file";
        result = ERROR_BAD_EXE_FORMAT;
    } else if (header[EI_CLASS] != kOwnClass || machine != kOwnMachine) {
        *why = "a library of another machine";
        result = ERROR_BAD_EXE_FORMAT;
    } else if (!SegmentsInsideFile<ElfW(Ehdr), ElfW(Phdr)>(fd, st.st_size)) {
        *why = "cut short";
        result = ERROR_MOD_NOT_FOUND;
    }
    close(fd);
    return result;
}

}

HMODULE LoadLibraryW(LPCWSTR path) { return platform::LoadLibraryWithReason(path, nullptr); }

HMODULE platform::LoadLibraryWithReason(LPCWSTR path, std::string* why)
{
    std::string reason;
    if (!why)
        why = &reason;
    why->clear();
    if (!path || !*path) {
        *why = "no path";
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    std::string native = LibraryPath(path);
    // A bare name is left to dlopen's own search, so there is no known file to check.
    bool searched = native.find('/') == std::string::npos;
    if (!searched) {
        if (LONG r = CheckFile(native, why); r != ERROR_SUCCESS) {
            Trace(
                "MODULE : %s is no loadable library (%ld: %s)\r\n", native.c_str(), static_cast<long>(r), why->c_str());
            SetLastError(static_cast<DWORD>(r));
            return nullptr;
        }
    }
    // Drops an older error, so the text fetched below belongs to this dlopen.
    dlerror();
    void* handle = dlopen(native.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* text = dlerror();
        *why = text ? text : "dlopen failed";
        Trace("MODULE : %s\r\n", why->c_str());
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    std::lock_guard lock(loaded().mutex);
    ++loaded().counts[handle];
    return handle;
}

namespace {

FARPROC LookUpExport(HMODULE module, const char* name, bool traced)
{
    if (!name || !IsLoaded(module)) {
        SetLastError(name ? ERROR_INVALID_HANDLE : ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    dlerror();
    void* symbol = dlsym(module, name);
    // A symbol whose value is null also counts as not found; dlerror may then have no text, and
    // the trace shows the name.
    if (!symbol) {
        const char* why = dlerror();
        if (traced)
            Trace("MODULE : %s\r\n", why ? why : name);
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    // Copying the bytes avoids a cast from object to function pointer, which standard C++ does not
    // guarantee.
    FARPROC proc = nullptr;
    static_assert(sizeof proc == sizeof symbol);
    std::memcpy(&proc, &symbol, sizeof proc);
    return proc;
}

}

FARPROC GetProcAddress(HMODULE module, const char* name) { return LookUpExport(module, name, true); }

FARPROC platform::FindExport(HMODULE module, const char* name) { return LookUpExport(module, name, false); }

FARPROC GetProcAddress(HMODULE module, LPCWSTR name)
{
    if (!name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return GetProcAddress(module, platform::Utf16ToUtf8(name).c_str());
}

FARPROC GetProcAddressW(HMODULE module, LPCWSTR name) { return GetProcAddress(module, name); }

BOOL FreeLibrary(HMODULE module)
{
    {
        // The lock ends with this block: dlclose can run the library's destructors, and one that
        // calls back into this module would deadlock on the mutex if it were still held.
        std::lock_guard lock(loaded().mutex);
        auto it = loaded().counts.find(module);
        if (it == loaded().counts.end()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        if (--it->second == 0)
            loaded().counts.erase(it);
    }
    if (dlclose(module) != 0) {
        const char* why = dlerror();
        Trace("MODULE : %s\r\n", why ? why : "dlclose failed");
        return FALSE;
    }
    return TRUE;
}
