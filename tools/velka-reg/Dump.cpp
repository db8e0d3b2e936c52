/*
 * Writes a registry key and its subtree as indented text, depth first. DumpTree reads a key's
 * values and subkey names in one call, prints the path, has Shown format each value, then opens
 * each child and calls itself on it. A key that fails to read ends the whole walk: false and the
 * error text pass up through every level, while the lines already written stay in the output.
 */
#include "tools/velka-reg/Dump.h"

#include "platform/ErrorText.h"
#include "platform/Text.h"
#include "platform/registry/Registry.h"

#include <cstring>
#include <vector>

namespace velka::reg {

namespace {

// The type picks the form only when the size fits it; other data falls through to hex, so a
// REG_DWORD of three bytes 01 02 03 shows as "binary 010203".
std::string Shown(DWORD type, const std::vector<BYTE>& data)
{
    if ((type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ) && data.size() % 2 == 0) {
        std::u16string text(data.size() / 2, u'\0');
        std::memcpy(text.data(), data.data(), data.size());
        // Terminators go before the separators are put in: "a", 0, "b", 0, 0 becomes "a|b", not
        // "a|b||".
        while (!text.empty() && text.back() == 0)
            text.pop_back();
        for (auto& c : text) {
            if (c == 0)
                c = u'|'; // between the strings of a multi_sz
        }
        return (type == REG_SZ                 ? "sz \""
                       : type == REG_EXPAND_SZ ? "expand_sz \""
                                               : "multi_sz \"")
            + platform::Utf16ToUtf8(text) + "\"";
    }
    if (type == REG_DWORD && data.size() == 4) {
        DWORD v = 0;
        std::memcpy(&v, data.data(), 4);
        return "dword " + std::to_string(v);
    }
    if (type == REG_QWORD && data.size() == 8) {
        unsigned long long v = 0;
        std::memcpy(&v, data.data(), 8);
        return "qword " + std::to_string(v);
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out = "binary ";
    for (BYTE b : data) {
        out += kHex[b >> 4];
        out += kHex[b & 0xF];
    }
    return out;
}

}

// One listing a key: the tree is read in time linear in its keys and values.
bool DumpTree(HKEY key, const std::string& path, std::FILE* out, std::string* error)
{
    platform::registry::KeyContents contents;
    if (LONG r = platform::registry::ReadKey(key, &contents); r != ERROR_SUCCESS) {
        *error = path + ": error " + platform::ErrorText(static_cast<DWORD>(r));
        return false;
    }
    // Printed only after the read succeeded, so an unreadable key leaves no line of its own.
    std::fprintf(out, "%s\n", path.c_str());
    for (const auto& value : contents.values)
        std::fprintf(
            out, "  %s = %s\n", platform::Utf16ToUtf8(value.name).c_str(), Shown(value.type, value.data).c_str());
    for (const auto& name : contents.subkeys) {
        HKEY child = nullptr;
        if (RegOpenKeyExW(key, name.c_str(), 0, KEY_READ, &child) != ERROR_SUCCESS)
            continue; // gone since the listing
        const bool dumped = DumpTree(child, path + "\\" + platform::Utf16ToUtf8(name), out, error);
        // Closed before the result is looked at, so a failed walk releases its handles too; the
        // key passed in stays the caller's to close.
        RegCloseKey(child);
        if (!dumped)
            return false;
    }
    return true;
}

}
