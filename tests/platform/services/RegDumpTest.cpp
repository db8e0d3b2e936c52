/*
 * Checks the text dump of the registry, both by running the velka-reg program and by calling
 * DumpTree inside the test. Each test builds a store in a temporary folder and names it in
 * VELKA_REGISTRY, which a started program inherits with the environment. The stores are filled by
 * registry calls or straight on disk, and one test uses a file or a FIFO where the store should
 * be.
 */
#include "platform/registry/Registry.h"
#include "tests/support/TestSupport.h"
#include "tools/velka-reg/Dump.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {

// popen hands the command to a shell, which is why callers quote key names and add 2>&1 when they
// want the error text. The status is the exit code, or -1 if the program did not exit by itself;
// when popen fails, the text is empty and the status is left as it was.
std::string Output(const std::string& command, int* status = nullptr)
{
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return out;
    std::array<char, 256> buffer {};
    // A line longer than 255 characters arrives in pieces that are joined again, so the buffer
    // sets no limit on the output.
    while (std::fgets(buffer.data(), buffer.size(), pipe))
        out += buffer.data();
    const int raw = pclose(pipe);
    if (status)
        *status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return out;
}

TEST(VelkaReg, DumpPrintsTheTreeAsText)
{
    std::string pattern = (fs::temp_directory_path() / "velka-regdump-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    // Set before the first registry call, so the keys below go to this store and the program
    // started later reads the same one.
    const velka::test::ScopedEnv registry("VELKA_REGISTRY", pattern);
    HKEY app = nullptr, module = nullptr;
    ASSERT_EQ(RegCreateKeyExW(
                  HKEY_LOCAL_MACHINE, u"SOFTWARE\\SORBEL\\APP", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &app, nullptr),
        ERROR_SUCCESS);
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\SORBEL\\MODULE", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                  &module, nullptr),
        ERROR_SUCCESS);
    std::u16string name = u"K73", ver = u"V 1.4";
    DWORD seven = 7;
    // Sizes are in bytes and leave out the terminator: K73 is 3 units of 2 bytes, so 6, and "V
    // 1.4" is 5 units, so 10.
    RegSetValueExW(app, u"NAME", 0, REG_SZ, reinterpret_cast<const BYTE*>(name.data()), 6);
    RegSetValueExW(module, u"VER", 0, REG_SZ, reinterpret_cast<const BYTE*>(ver.data()), 10);
    RegSetValueExW(module, u"COUNT", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&seven), 4);
    RegCloseKey(app);
    RegCloseKey(module);
    // A key's line comes before its values and subkeys. COUNT was written after VER but is printed
    // first, so the order is by name and not by time of writing.
    EXPECT_EQ(Output(std::string(VELKA_REG) + " dump 'HKEY_LOCAL_MACHINE\\SOFTWARE\\SORBEL'"),
        "HKEY_LOCAL_MACHINE\\SOFTWARE\\SORBEL\n"
        "HKEY_LOCAL_MACHINE\\SOFTWARE\\SORBEL\\APP\n"
        "  NAME = sz \"K73\"\n"
        "HKEY_LOCAL_MACHINE\\SOFTWARE\\SORBEL\\MODULE\n"
        "  COUNT = dword 7\n"
        "  VER = sz \"V 1.4\"\n");
    EXPECT_EQ(Output(std::string(VELKA_REG) + " dump 'SOFTWARE\\NOPE' 2>&1"),
        "velka-reg: SOFTWARE\\NOPE: error 2 (no such file or device)\n");
    std::error_code ignored;
    fs::remove_all(pattern, ignored);
}

// The dump reads each key's folder once: the entries it reads grow with the
// tree, not with its square (a walk by index through RegEnumKeyExW reads the
// key's folder again for each subkey).
TEST(VelkaReg, DumpReadsEachEntryOnce)
{
    std::string pattern = (fs::temp_directory_path() / "velka-regdump-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const velka::test::ScopedEnv registry("VELKA_REGISTRY", pattern);
    constexpr int kKeys = 300;
    // Made straight on disk, without registry calls. The names hold only letters and digits, so
    // each folder name is also the key name.
    const fs::path many = fs::path(pattern) / "HKEY_LOCAL_MACHINE" / "MANY";
    for (int i = 0; i < kKeys; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "KEY%05d", i);
        fs::create_directories(many / name);
    }
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"MANY", 0, KEY_READ, &key), ERROR_SUCCESS);
    char* text = nullptr;
    std::size_t size = 0;
    FILE* out = open_memstream(&text, &size);
    ASSERT_NE(out, nullptr);
    std::string error;
    // Only the difference over DumpTree counts, so entries listed earlier by this process do not
    // matter.
    const std::size_t before = platform::registry::test::EntriesListed();
    EXPECT_TRUE(velka::reg::DumpTree(key, "HKEY_LOCAL_MACHINE\\MANY", out, &error)) << error;
    const std::size_t read = platform::registry::test::EntriesListed() - before;
    // The stream must be closed before text and size are read, as only a flush or close brings
    // them up to date. The buffer then belongs to the test, which frees it.
    std::fclose(out);
    RegCloseKey(key);
    // One line for MANY itself and one for each of its 300 subkeys: 301.
    EXPECT_EQ(velka::test::SplitLines(std::string(text, size)).size(), kKeys + 1u);
    std::free(text);
    // The limit is 600 entries. Listing the folder again for each subkey would come to about 300
    // times 300, or 90000.
    EXPECT_LE(read, 2u * kKeys);
    std::error_code ignored;
    fs::remove_all(pattern, ignored);
}

// A store that is no folder is named, not read as empty roots.
TEST(VelkaReg, AStoreThatIsNoFolderIsNamed)
{
    std::string pattern = (fs::temp_directory_path() / "velka-regdump-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    std::ofstream(pattern + "/file") << "x";
    // A plain open of a FIFO for reading waits for a writer, so a program that opened the store
    // without looking at its kind would hang here.
    ASSERT_EQ(mkfifo((pattern + "/fifo").c_str(), 0600), 0);
    struct Case {
        std::string store;
        const char* args;
        std::string line;
    };
    const Case cases[] = {
        { pattern + "/file", "dump", "the store " + pattern + "/file is a file, not a folder" },
        { pattern + "/file", "dump 'HKEY_LOCAL_MACHINE\\SOFTWARE'",
            "the store " + pattern + "/file is a file, not a folder" },
        { pattern + "/fifo", "dump", "the store " + pattern + "/fifo is a FIFO, not a folder" },
        { pattern + "/file/below", "dump", "the store " + pattern + "/file/below: Not a directory" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.store + " " + c.args);
        // Lives for one pass of the loop, so each run of the program sees the store of its own
        // case.
        const velka::test::ScopedEnv registry("VELKA_REGISTRY", c.store);
        int status = 0;
        EXPECT_EQ(Output(std::string(VELKA_REG) + " " + c.args + " 2>&1", &status), "velka-reg: " + c.line + "\n");
        EXPECT_EQ(status, 1);
    }
    std::error_code ignored;
    fs::remove_all(pattern, ignored);
}

}
