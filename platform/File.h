// Files by the unit's paths. '\' separates folders; a path that begins with
// '\' lies under $VELKA_ROOT (else the current directory); a path that begins
// with '/' is already a Linux path (what GetModuleFileNameW reports: its
// "/\opt\velka" reads as "/opt/velka").
#pragma once

#include "platform/Types.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace platform {

std::string NativePath(std::u16string_view path);

// What a file's mode (st_mode) says it is, for a reason in a trace: "a file",
// "a folder", "a FIFO", "a character device", "a block device", "a socket".
const char* FileKindText(std::uint32_t mode);

// fopen that never blocks and opens regular files only: a FIFO, a device, a
// socket or a folder is refused before it is opened (a FIFO would stop the
// caller in open until a writer came). The modes are fopen's ('t' and 'b'
// ignored). On failure errno tells why (ENOENT: no such file) and `why`, when
// given, gets a short reason for the trace.
std::FILE* OpenRegularFile(std::u16string_view path, std::u16string_view mode, std::string* why = nullptr);

// What a file's status says of its contents: writing it or putting another
// in its place gives another stamp.
struct FileStamp {
    std::uint64_t device { 0 };
    std::uint64_t inode { 0 };
    std::int64_t size { 0 };
    std::int64_t modified { 0 }; // ns
    std::int64_t changed { 0 }; // ns
    bool operator==(const FileStamp&) const = default;
};
// The stamp of the regular file at `native` (a path as NativePath gives it,
// so a caller that keeps one allocates nothing); false when there is none.
bool StampOf(const std::string& native, FileStamp* stamp);

// Replaces a file whole: a temporary file beside it, renamed over it, so a
// power cut leaves the old contents or the new, never none. The new file
// keeps the old one's permissions. An existing file that is no regular file,
// or that this process may not both read and write, is left as it is: FALSE,
// with the reason in `why`.
bool ReplaceFile(std::u16string_view path, std::string_view contents, std::string* why = nullptr);

}

// platform::OpenRegularFile without the reason.
FILE* _wfopen(LPCWSTR path, LPCWSTR mode);
int _wremove(LPCWSTR path);
BOOL DeleteFileW(LPCWSTR path);

// File search: '*' and '?' in the last part of the pattern, letters matched
// without case, matches handed out in name order (so "the first" is always
// the same file). Folders are found too, as on the unit.
inline constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
inline constexpr int MAX_PATH = 260;
struct WIN32_FIND_DATAW {
    DWORD dwFileAttributes { 0 };
    DWORD nFileSizeHigh { 0 };
    DWORD nFileSizeLow { 0 };
    char16_t cFileName[MAX_PATH] {};
};
// INVALID_HANDLE_VALUE and ERROR_FILE_NOT_FOUND (2) when nothing matches.
HANDLE FindFirstFileW(LPCWSTR pattern, WIN32_FIND_DATAW* data);
BOOL FindNextFileW(HANDLE find, WIN32_FIND_DATAW* data);
BOOL FindClose(HANDLE find);

// Files behind HANDLE, and read-only views of them.
//
// CreateFileW opens a plain file for any name that is not a serial port
// ("COM<n>:", or a '/' path to a character device; see
// platform/serial/Comm.h). Plain files open for reading only, OPEN_EXISTING,
// regular files only (a folder, or asking to write, gives ERROR_ACCESS_DENIED); sharing and the
// attribute and hint flags are accepted and not enforced: Linux has no
// mandatory share modes.
//
// A view is an mmap of the file. A file cut short while a view is mapped
// makes a read of the lost pages raise SIGBUS (the unit raised an exception
// its callers caught); nothing here catches it.
inline constexpr DWORD GENERIC_READ = 0x80000000u;
inline constexpr DWORD GENERIC_WRITE = 0x40000000u;
inline constexpr DWORD FILE_SHARE_READ = 0x1;
inline constexpr DWORD FILE_SHARE_WRITE = 0x2;
inline constexpr DWORD OPEN_EXISTING = 3;
inline constexpr DWORD FILE_FLAG_OVERLAPPED = 0x40000000u;
inline constexpr DWORD FILE_FLAG_SEQUENTIAL_SCAN = 0x08000000u;
inline constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x1;
inline constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x2;
inline constexpr DWORD FILE_ATTRIBUTE_SYSTEM = 0x4;
inline constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x20;
inline constexpr DWORD INVALID_FILE_SIZE = 0xFFFFFFFFu;
inline constexpr DWORD PAGE_READONLY = 0x02;
inline constexpr DWORD FILE_MAP_READ = 0x04;
inline constexpr LONG NO_ERROR = 0;
inline constexpr LONG ERROR_FILE_INVALID = 1006;
using SIZE_T = std::size_t;

// Overlapped requests are not supported; the type exists for the signatures.
struct OVERLAPPED;
using LPOVERLAPPED = OVERLAPPED*;

HANDLE CreateFileW(
    LPCWSTR name, DWORD access, DWORD shareMode, void* security, DWORD creation, DWORD flags, HANDLE templateFile);
// Synchronous; `overlapped` must be null. TRUE with 0 bytes at the end.
BOOL ReadFile(HANDLE file, void* buffer, DWORD length, DWORD* read, LPOVERLAPPED overlapped);
// The low word of the size; the high word in *high when given. When the
// size cannot be read: INVALID_FILE_SIZE with the last error set (a size
// whose low word is 0xFFFFFFFF leaves the last error at NO_ERROR).
DWORD GetFileSize(HANDLE file, DWORD* high);
// A read-only mapping of the whole file: PAGE_READONLY, maximum size 0 (or
// no more than the file holds), no name. An empty file gives
// ERROR_FILE_INVALID. Null on failure.
HANDLE CreateFileMappingW(
    HANDLE file, void* security, DWORD protect, DWORD maximumHigh, DWORD maximumLow, LPCWSTR name);
// FILE_MAP_READ at a 64-bit offset that is a multiple of the page size;
// `bytes` 0 maps to the end. Null on failure. The view outlives the
// mapping's and the file's handles, as on the unit.
void* MapViewOfFile(HANDLE mapping, DWORD access, DWORD offsetHigh, DWORD offsetLow, SIZE_T bytes);
BOOL UnmapViewOfFile(const void* view);

namespace platform {

// For CreateFileW and ReadFile: which names are plain files, and the plain
// file's side of both.
bool IsPlainFileName(LPCWSTR name);
HANDLE OpenPlainFile(LPCWSTR name, DWORD access, DWORD creation, DWORD flags);
bool IsPlainFile(HANDLE file);
BOOL ReadPlainFile(HANDLE file, void* buffer, DWORD length, DWORD& read);

namespace test {
// After `skip` more calls, the next `count` MapViewOfFile calls fail with
// ERROR_NOT_ENOUGH_MEMORY.
void FailMapViews(int count, int skip = 0);
// After `skip` more calls, the next `count` ReadFile calls on plain files
// fail with an I/O error (ERROR_ERRNO_BASE | EIO).
void FailFileReads(int count, int skip = 0);
// Views mapped now.
std::size_t LiveViewCount();
}

}
