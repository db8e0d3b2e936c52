// Files by the unit's paths. '\' separates folders; a path that begins with
// '\' lies under $VELKA_ROOT (else the current directory); a path that begins
// with '/' is already a Linux path (what GetModuleFileNameW reports).
#pragma once

#include "platform/Types.h"

#include <cstdio>
#include <string>
#include <string_view>

namespace platform {

std::string NativePath(std::u16string_view path);

// fopen that never blocks and opens regular files only: a FIFO, a device, a
// socket or a folder is refused before it is opened (a FIFO would stop the
// caller in open until a writer came). The modes are fopen's ('t' and 'b'
// ignored). On failure errno tells why (ENOENT: no such file) and `why`, when
// given, gets a short reason for the trace.
std::FILE* OpenRegularFile(std::u16string_view path, std::u16string_view mode, std::string* why = nullptr);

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
