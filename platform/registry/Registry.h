// The registry: a tree of keys with typed values, kept in files.
//
//   $VELKA_REGISTRY/                    (default ~/.local/state/velka/registry)
//     HKEY_LOCAL_MACHINE/               a predefined root is a folder
//       SOFTWARE/SORBEL/APP/            a key is a folder
//         NAME.sz                       a value is "<name>.<type>", holding
//         VER.sz                        exactly its data bytes (UTF-16 for sz)
//
// Names compare without regard to case and are escaped on disk (letters,
// digits, ' ', '-', '_' and non-ASCII stay, other bytes become %XX), so no
// name can climb out of the store. Values are written to a temporary file that
// is renamed over the old one: a reader sees the old value or the new one.
#pragma once

#include "platform/Types.h"

#include <string>
#include <vector>

struct HKEY__;
using HKEY = HKEY__*;
using REGSAM = DWORD;

inline const HKEY HKEY_CLASSES_ROOT = reinterpret_cast<HKEY>(std::uintptr_t { 0x80000000u });
inline const HKEY HKEY_CURRENT_USER = reinterpret_cast<HKEY>(std::uintptr_t { 0x80000001u });
inline const HKEY HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(std::uintptr_t { 0x80000002u });
inline const HKEY HKEY_USERS = reinterpret_cast<HKEY>(std::uintptr_t { 0x80000003u });

inline constexpr LONG ERROR_MORE_DATA = 234;
inline constexpr LONG ERROR_NO_MORE_ITEMS = 259;

inline constexpr DWORD REG_NONE = 0;
inline constexpr DWORD REG_SZ = 1;
inline constexpr DWORD REG_EXPAND_SZ = 2;
inline constexpr DWORD REG_BINARY = 3;
inline constexpr DWORD REG_DWORD = 4;
inline constexpr DWORD REG_MULTI_SZ = 7;
inline constexpr DWORD REG_QWORD = 11;

inline constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
inline constexpr DWORD REG_CREATED_NEW_KEY = 1;
inline constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

inline constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
inline constexpr REGSAM KEY_SET_VALUE = 0x0002;
inline constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
inline constexpr REGSAM KEY_READ = 0x20019;
inline constexpr REGSAM KEY_WRITE = 0x20006;
inline constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

struct FILETIME {
    DWORD dwLowDateTime { 0 };
    DWORD dwHighDateTime { 0 };
};

// Results are Win32 codes: 0, 2 (no such key or value), 5 (refused: a key
// with subkeys, a read-only store), 6 (bad handle), 87, 234 (buffer too
// small, the size needed is stored), 259 (index past the end). Access masks
// and options are accepted and not enforced.
LONG RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD reserved, LPWSTR keyClass, DWORD options, REGSAM access,
    void* security, HKEY* result, DWORD* disposition);
LONG RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD options, REGSAM access, HKEY* result);
LONG RegCloseKey(HKEY key);
LONG RegSetValueExW(HKEY key, LPCWSTR valueName, DWORD reserved, DWORD type, const BYTE* data, DWORD size);
LONG RegQueryValueExW(HKEY key, LPCWSTR valueName, DWORD* reserved, DWORD* type, BYTE* data, DWORD* size);
LONG RegDeleteValueW(HKEY key, LPCWSTR valueName);
// Refuses (5) a key that still has subkeys, as the unit's callers recurse themselves.
LONG RegDeleteKeyW(HKEY key, LPCWSTR subKey);
// Subkeys and values in name order; `size` counts UTF-16 units without the terminator.
LONG RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, DWORD* size, DWORD* reserved, LPWSTR keyClass, DWORD* classSize,
    FILETIME* lastWrite);
LONG RegEnumValueW(
    HKEY key, DWORD index, LPWSTR name, DWORD* nameSize, DWORD* reserved, DWORD* type, BYTE* data, DWORD* dataSize);
// Makes everything at and below the key durable (fsync of files and folders).
LONG RegFlushKey(HKEY key);

namespace platform::registry {

// The folder that holds the store, from $VELKA_REGISTRY or the default.
std::string StoreRoot();

// One file name of the store: the escaped name, and the name it stands for.
std::string EscapeName(std::u16string_view name);
// False for anything EscapeName cannot have produced.
bool UnescapeName(std::string_view escaped, std::u16string* name);

// What a key holds, from one listing of its folder: its subkeys and values in
// the order RegEnumKeyExW and RegEnumValueW give them. Those read the folder
// again for each index, so a walk of a big key through them is quadratic; a
// whole-tree reader takes this instead. Values read as absent are left out.
struct KeyValue {
    std::u16string name;
    DWORD type { REG_NONE };
    std::vector<BYTE> data;
};
struct KeyContents {
    std::vector<std::u16string> subkeys;
    std::vector<KeyValue> values;
};
LONG ReadKey(HKEY key, KeyContents* contents);

namespace test {
// Entries read from key folders by every listing so far: a reader of the
// whole tree reads each about once.
std::size_t EntriesListed();
}

}
