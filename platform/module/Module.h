// Libraries loaded at run time by the unit's names.
//
// LoadLibraryW("\opt\velka\KAZNOK72013.dll") loads /opt/velka/KAZNOK72013.so
// (through the file layer's path rule: '\' separates folders, a leading '\'
// lies under $VELKA_ROOT, a leading '/' is a Linux path). Symbols stay local
// to each library and are bound at load, so a missing one fails the load.
#pragma once

#include "platform/Types.h"

#include <string>

using HMODULE = HINSTANCE;
using FARPROC = void (*)();

inline constexpr LONG ERROR_MOD_NOT_FOUND = 126;
inline constexpr LONG ERROR_PROC_NOT_FOUND = 127;
inline constexpr LONG ERROR_BAD_EXE_FORMAT = 193;

// Null and 126 for a missing or unloadable file (empty, a folder, cut
// short), 193 for a file that is no library of this machine; dlerror is traced.
HMODULE LoadLibraryW(LPCWSTR path);
// Null and 127 when the library has no such export.
FARPROC GetProcAddress(HMODULE module, const char* name);
FARPROC GetProcAddress(HMODULE module, LPCWSTR name);
FARPROC GetProcAddressW(HMODULE module, LPCWSTR name);
BOOL FreeLibrary(HMODULE module);

namespace platform {

// The export `name`, or null without a trace: for probing an export that a
// library may or may not have.
FARPROC FindExport(HMODULE module, const char* name);

// LoadLibraryW that also says why a load failed: what is wrong with the file
// ("missing", "a folder", "empty", "cut short", "no ELF file", "a library of
// another machine") or the dynamic loader's own text (a missing symbol, a
// dependency not found).
HMODULE LoadLibraryWithReason(LPCWSTR path, std::string* why);

}
