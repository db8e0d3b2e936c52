/*
 * Deletes a registry key with its subkeys, depth first, and writes single string values. The
 * recursion shares one path buffer: each level appends a child's name, and cuts the path back to
 * its own length before deleting its own key.
 */
#include "CECommonFiles/App/Registry.h"

#include "platform/Text.h"

#include <algorithm>

BOOL DeleteRegistryRoot()
{
    char16_t path[kRegistryPathLength] {};
    // Copied because the recursion writes into the path and needs the full buffer length, not a
    // constant.
    platform::CopyText(path, kRegistryPathLength, kRegistryRoot);
    return DeleteRegistryTree(HKEY_LOCAL_MACHINE, path);
}

BOOL DeleteRegistryTree(HKEY root, char16_t* path)
{
    // Enough for a key without subkeys; one that has them is refused and gets emptied below.
    if (RegDeleteKeyW(root, path) == ERROR_SUCCESS)
        return TRUE;
    HKEY key = nullptr;
    const LONG opened = RegOpenKeyExW(root, path, 0, KEY_READ, &key);
    if (opened != ERROR_SUCCESS)
        return opened == ERROR_FILE_NOT_FOUND ? TRUE : FALSE;

    const std::size_t ownLength = platform::WideLength(path);
    std::size_t end = ownLength;
    // "SOFTWARE\SORBEL" becomes "SOFTWARE\SORBEL\", and each child's name is then written at
    // `end`, over the one before.
    if ((end == 0 || path[end - 1] != u'\\') && end + 1 < kRegistryPathLength) {
        path[end++] = u'\\';
        path[end] = 0;
    }
    for (;;) {
        char16_t name[kRegistryPathLength] {};
        DWORD size = kRegistryPathLength;
        // Index 0 every time: the child found last is gone and the others have moved up, so a
        // rising index would skip keys.
        if (RegEnumKeyExW(key, 0, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        // A name that does not fit the path buffer cannot be deleted by path.
        if (end + size + 1 > kRegistryPathLength)
            break;
        std::copy(name, name + size + 1, path + end);
        if (!DeleteRegistryTree(root, path))
            break;
    }
    path[ownLength] = 0;
    RegCloseKey(key);
    // Fails if the loop stopped early and left a subkey behind, which passes the failure up
    // through every level.
    return RegDeleteKeyW(root, path) == ERROR_SUCCESS ? TRUE : FALSE;
}

BOOL WriteRegistryString(HKEY root, const char16_t* keyPath, const char16_t* name, const std::u16string& text)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, keyPath, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) {
        DWORD disposition = 0;
        if (RegCreateKeyExW(
                root, keyPath, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key, &disposition)
            != ERROR_SUCCESS)
            return FALSE;
    }
    // The size is in bytes without the terminator: "K73" is stored as 6.
    const auto bytes = static_cast<DWORD>(text.size() * sizeof(char16_t));
    const LONG set = RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.data()), bytes);
    RegFlushKey(root);
    RegCloseKey(key);
    return set == ERROR_SUCCESS ? TRUE : FALSE;
}
