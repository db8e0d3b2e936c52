// velka-reg: the registry as text.
//
//   velka-reg dump                                    every root
//   velka-reg dump HKEY_LOCAL_MACHINE\SOFTWARE\SORBEL  one key and what lies below
//
// Output, one key a line and its values indented below it:
//   HKEY_LOCAL_MACHINE\SOFTWARE\SORBEL\APP
//     NAME = sz "K73"
//     COUNT = dword 7
//     BLOB = binary 0a0b
//
// Exits 0, 1 when the store or a key cannot be read (one line says why), and
// 2 on a usage error.
#include "platform/ErrorText.h"
#include "platform/File.h"
#include "platform/Text.h"
#include "platform/registry/Registry.h"
#include "tools/velka-reg/Dump.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

struct Root {
    const char* name;
    HKEY key;
};
const Root kRoots[] = {
    { "HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT },
    { "HKEY_CURRENT_USER", HKEY_CURRENT_USER },
    { "HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE },
    { "HKEY_USERS", HKEY_USERS },
};

constexpr char kPurpose[] = "velka-reg: prints the programs' registry (the store in $VELKA_REGISTRY) as text\n";
constexpr char kUsage[] = "usage: velka-reg dump [KEY]\nexample: velka-reg dump HKEY_LOCAL_MACHINE\\SOFTWARE\\SORBEL\n";

int Usage()
{
    std::fputs(kUsage, stderr);
    return 2;
}

// One line naming what was wrong: the scripts keep the last as the reason.
int UsageError(const std::string& what)
{
    std::fprintf(stderr, "velka-reg: %s (velka-reg --help gives the usage)\n", what.c_str());
    return 2;
}

// A store that is no folder would read as empty roots: say what it is instead.
bool StoreIsAFolder()
{
    const std::string store = platform::registry::StoreRoot();
    struct stat st { };
    if (stat(store.c_str(), &st) != 0) {
        if (errno == ENOENT)
            return true; // never written to: empty
        std::fprintf(stderr, "velka-reg: the store %s: %s\n", store.c_str(), std::strerror(errno));
        return false;
    }
    if (S_ISDIR(st.st_mode))
        return true;
    std::fprintf(
        stderr, "velka-reg: the store %s is %s, not a folder\n", store.c_str(), platform::FileKindText(st.st_mode));
    return false;
}

bool Dump(HKEY key, const std::string& path)
{
    std::string error;
    if (velka::reg::DumpTree(key, path, stdout, &error))
        return true;
    std::fprintf(stderr, "velka-reg: %s\n", error.c_str());
    return false;
}

int DumpKey(const std::string& text)
{
    std::string rest = text;
    const Root* root = &kRoots[2];
    for (const auto& r : kRoots) {
        std::string prefix = r.name;
        if (rest == prefix || rest.rfind(prefix + "\\", 0) == 0) {
            root = &r;
            rest = rest.size() > prefix.size() ? rest.substr(prefix.size() + 1) : "";
        }
    }
    HKEY key = nullptr;
    LONG r = RegOpenKeyExW(root->key, platform::Utf8ToUtf16(rest).c_str(), 0, KEY_READ, &key);
    if (r != ERROR_SUCCESS) {
        std::fprintf(
            stderr, "velka-reg: %s: error %s\n", text.c_str(), platform::ErrorText(static_cast<DWORD>(r)).c_str());
        return 1;
    }
    const bool dumped = Dump(key, rest.empty() ? root->name : std::string(root->name) + "\\" + rest);
    RegCloseKey(key);
    return dumped ? 0 : 1;
}

}

int main(int argc, char** argv)
{
    if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        if (argc != 2)
            return UsageError(std::string(argv[1]) + " takes no arguments");
        std::fputs(kPurpose, stdout);
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc < 2)
        return Usage();
    const std::string command = argv[1];
    if (command.starts_with('-'))
        return UsageError("unknown option " + command);
    if (command != "dump")
        return UsageError("unknown command " + command);
    for (int i = 2; i < argc; ++i) {
        if (argv[i][0] == '-')
            return UsageError("unknown option " + std::string(argv[i]));
    }
    if (argc > 3)
        return UsageError("dump takes one key");
    if (!StoreIsAFolder())
        return 1;
    if (argc == 3)
        return DumpKey(argv[2]);
    for (const auto& r : kRoots) {
        if (!Dump(r.key, r.name))
            return 1;
    }
    return 0;
}
