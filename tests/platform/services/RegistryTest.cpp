/*
 * Tests the registry calls together with the store behind them, in which keys are folders and
 * values are files. The fixture makes an empty store in a temporary folder and names it in
 * VELKA_REGISTRY. Many tests write through the calls and look at the disk, or plant files on the
 * disk and look through the calls. The helpers open and close their own key handle on each call,
 * so they keep no handle between steps and can be used from several threads at once.
 */
#include "platform/registry/Registry.h"
#include "platform/Text.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "velka-reg-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
        // Set only once the folder exists, since each registry call in the tests depends on this
        // name.
        m_registry.emplace("VELKA_REGISTRY", m_root);
    }
    void TearDown() override
    {
        std::error_code ignored;
        // Reopens the top folder only. A test that takes rights away from a folder further down
        // has to give them back itself, or the removal cannot empty it.
        fs::permissions(m_root, fs::perms::owner_all, ignored);
        fs::remove_all(m_root, ignored);
        m_registry.reset();
    }

    // Creates the key and its missing parents, then stores the text without a terminator. The size
    // is in bytes, so K73 is written as 6. Gives back the first failure from creating the key or
    // setting the value.
    LONG WriteString(LPCWSTR key, LPCWSTR name, std::u16string_view text)
    {
        HKEY h = nullptr;
        LONG r = RegCreateKeyExW(HKEY_LOCAL_MACHINE, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr);
        if (r != ERROR_SUCCESS)
            return r;
        r = RegSetValueExW(
            h, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.data()), static_cast<DWORD>(text.size() * 2));
        // The results of the flush and the close are dropped, so r remains the result of the value
        // write, which the callers check.
        RegFlushKey(HKEY_LOCAL_MACHINE);
        RegCloseKey(h);
        return r;
    }

    // The text counts only if *result is ERROR_SUCCESS. The buffer takes 64 units, and the longest
    // value in these tests has 40.
    std::u16string ReadString(LPCWSTR key, LPCWSTR name, LONG* result)
    {
        HKEY h = nullptr;
        *result = RegOpenKeyExW(HKEY_LOCAL_MACHINE, key, 0, KEY_READ, &h);
        if (*result != ERROR_SUCCESS)
            return {};
        char16_t buffer[64] {};
        DWORD size = sizeof buffer, type = 0;
        *result = RegQueryValueExW(h, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
        RegCloseKey(h);
        // The size comes back in bytes: 6 gives the 3 units of K73.
        return std::u16string(buffer, size / 2);
    }

    // The recursive delete the unit's programs run on top of the registry.
    static BOOL DeleteTree(HKEY root, std::u16string& path)
    {
        // A key without subkeys goes at once. One with subkeys is refused here, and the rest of
        // the function empties it first.
        if (RegDeleteKeyW(root, path.c_str()) == ERROR_SUCCESS)
            return TRUE;
        HKEY key = nullptr;
        LONG r = RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key);
        // A key that is already gone counts as deleted, so another program removing it meanwhile
        // does not stop the recursion.
        if (r != ERROR_SUCCESS)
            return r == ERROR_FILE_NOT_FOUND ? TRUE : FALSE;
        if (path.back() != u'\\')
            path += u'\\';
        // The path is one buffer for the whole recursion, and cut marks where a child's name
        // starts. "SOFTWARE\SORBEL" has 15 units, so cut is 16 and APP is added from there.
        std::size_t cut = path.size();
        for (;;) {
            char16_t name[260];
            DWORD size = 260;
            // The index stays 0 because each pass deletes the first subkey and the next one moves
            // up. Counting up would skip every second key.
            if (RegEnumKeyExW(key, 0, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
                break;
            path.resize(cut);
            path += name;
            // A subkey that cannot be deleted would come back at index 0 for ever, so the loop
            // ends, and the delete at the end reports the failure.
            if (!DeleteTree(root, path))
                break;
        }
        // Takes off the child's name and the backslash, 16 back to 15, so the caller finds its own
        // path again and can add the next name to it.
        path.resize(cut - 1);
        RegCloseKey(key);
        // The second try, with the subkeys gone. Its result alone decides, however the loop ended.
        return RegDeleteKeyW(root, path.c_str()) == ERROR_SUCCESS;
    }

    // A key's subkey names through RegEnumKeyExW, index by index.
    static std::vector<std::u16string> SubkeysByIndex(HKEY key)
    {
        std::vector<std::u16string> found;
        char16_t name[64];
        for (DWORD i = 0;; ++i) {
            // Set anew on each pass: the call takes the room in the buffer and gives back the
            // length of the name, so a short name would otherwise leave too little room for the
            // next.
            DWORD size = 64;
            if (RegEnumKeyExW(key, i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
                return found;
            found.emplace_back(name, size);
        }
    }

    std::string m_root;
    std::optional<velka::test::ScopedEnv> m_registry;
};

TEST_F(RegistryTest, ValueOfTheVehicleCodeIsItsUtf16BytesInANamedFile)
{
    ASSERT_EQ(WriteString(u"SOFTWARE\\SORBEL\\APP", u"NAME", u"K73"), ERROR_SUCCESS);
    // The key path is the folder path and the value's type is the file's extension, here .sz for
    // REG_SZ.
    std::ifstream file(m_root + "/HKEY_LOCAL_MACHINE/SOFTWARE/SORBEL/APP/NAME.sz", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The length 6 has to be given, since the bytes hold zeros at which a plain string would end.
    // Each letter is stored low byte first, and no terminator follows.
    EXPECT_EQ(bytes,
        std::string("K\0"
                    "7\0"
                    "3\0",
            6));
    LONG r = 0;
    EXPECT_EQ(ReadString(u"software\\sorbel\\app", u"name", &r), u"K73"); // any case
    EXPECT_EQ(r, ERROR_SUCCESS);
}

TEST_F(RegistryTest, ResultCodes)
{
    ASSERT_EQ(WriteString(u"SOFTWARE\\SORBEL\\APP", u"VER", u"V 1.1"), ERROR_SUCCESS);
    HKEY app = nullptr, missing = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\SORBEL\\APP", 0, KEY_READ, &app), ERROR_SUCCESS);
    // Two units are 4 bytes, too few for the 10 of "V 1.1".
    char16_t small[2];
    DWORD size = sizeof small, type = 0;
    char16_t name[8];
    DWORD nameSize = 8;
    struct Case {
        const char* what;
        LONG result;
        LONG expected;
    };
    // The calls run here, in the order of the rows, while the table is being built. The loop below
    // only compares, so a new row must not disturb a key that a later row needs.
    const Case cases[] = {
        { "open a missing key", RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\NOPE", 0, KEY_READ, &missing),
            ERROR_FILE_NOT_FOUND },
        { "query a missing value", RegQueryValueExW(app, u"NOPE", nullptr, &type, nullptr, nullptr),
            ERROR_FILE_NOT_FOUND },
        { "buffer too small", RegQueryValueExW(app, u"VER", nullptr, &type, reinterpret_cast<BYTE*>(small), &size),
            ERROR_MORE_DATA },
        { "delete a key with subkeys", RegDeleteKeyW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\SORBEL"), ERROR_ACCESS_DENIED },
        { "delete a missing key", RegDeleteKeyW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\NOPE"), ERROR_FILE_NOT_FOUND },
        { "enumerate past the end", RegEnumKeyExW(app, 0, name, &nameSize, nullptr, nullptr, nullptr, nullptr),
            ERROR_NO_MORE_ITEMS },
        { "closed handle", RegCloseKey(reinterpret_cast<HKEY>(std::uintptr_t { 0x7777 })), ERROR_INVALID_HANDLE },
        { "dword of five bytes", RegSetValueExW(app, u"D", 0, REG_DWORD, reinterpret_cast<const BYTE*>("12345"), 5),
            ERROR_INVALID_PARAMETER },
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.result, c.expected) << c.what;
    // Left by the row with the small buffer: 5 units of 2 bytes, although only 4 bytes were
    // offered.
    EXPECT_EQ(size, 10u) << "the size needed is reported";
    EXPECT_EQ(type, REG_SZ);
    RegCloseKey(app);
}

TEST_F(RegistryTest, RecursiveDeleteRemovesANestedTree)
{
    // Two plain subkeys and a chain of three, so the recursion has to go down to C and come back
    // through B and A before SORBEL can go.
    for (auto key : { u"SOFTWARE\\SORBEL\\APP", u"SOFTWARE\\SORBEL\\MODULE", u"SOFTWARE\\SORBEL\\A\\B\\C" })
        ASSERT_EQ(WriteString(key, u"VER", u"x"), ERROR_SUCCESS);
    ASSERT_EQ(WriteString(u"SOFTWARE\\OTHER", u"KEEP", u"y"), ERROR_SUCCESS);
    std::u16string path = u"SOFTWARE\\SORBEL";
    EXPECT_TRUE(DeleteTree(HKEY_LOCAL_MACHINE, path));
    // The buffer was lengthened and cut on the way and must end as it began, as the second delete
    // below uses it again.
    EXPECT_EQ(path, u"SOFTWARE\\SORBEL");
    HKEY h = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\SORBEL", 0, KEY_READ, &h), ERROR_FILE_NOT_FOUND);
    LONG r = 0;
    EXPECT_EQ(ReadString(u"SOFTWARE\\OTHER", u"KEEP", &r), u"y");
    // Deleting what is gone is no failure for the recursion.
    EXPECT_TRUE(DeleteTree(HKEY_LOCAL_MACHINE, path));
    // Nothing of ours is left behind in the parent.
    for (auto& e : fs::directory_iterator(m_root + "/HKEY_LOCAL_MACHINE/SOFTWARE"))
        EXPECT_EQ(e.path().filename().string(), "OTHER");
}

TEST_F(RegistryTest, NamesAreEscapedAndNeverLeaveTheStore)
{
    // Names that would mean something else on disk: the parent and the current folder, a path
    // separator, the escape sign itself, the mark of a temporary file, a letter outside ASCII, and
    // a key that looks like a value file. Each serves as key and as value name.
    const char16_t* names[] = { u"..", u"a/b", u"%41", u".", u"~tmp", u"키", u"x.sz" };
    for (auto name : names) {
        std::u16string key = std::u16string(u"T\\") + name;
        ASSERT_EQ(WriteString(key.c_str(), name, u"v"), ERROR_SUCCESS) << platform::Utf16ToUtf8(name);
        LONG r = 0;
        EXPECT_EQ(ReadString(key.c_str(), name, &r), u"v");
    }
    // Everything stayed under T, and no temporary was left.
    for (auto& e : fs::directory_iterator(m_root))
        EXPECT_EQ(e.path().filename().string(), "HKEY_LOCAL_MACHINE");
    for (auto& e : fs::directory_iterator(m_root + "/HKEY_LOCAL_MACHINE"))
        EXPECT_EQ(e.path().filename().string(), "T");
    // Holds for the key and value named ~tmp as well: their first character must be escaped, or
    // they could not be told from a leftover temporary.
    for (auto& e : fs::recursive_directory_iterator(m_root))
        EXPECT_NE(e.path().filename().string()[0], '~') << e.path();
    HKEY t = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"T", 0, KEY_READ, &t), ERROR_SUCCESS);
    // Seven names must give seven subkeys: none is lost, and no two fall together in one folder.
    EXPECT_EQ(SubkeysByIndex(t).size(), std::size(names));
    RegCloseKey(t);
    // An escape counts only where it is needed. %41 is refused because A can stand for itself, %2
    // is cut short, and the bare dot in a.b is refused because a dot in a key's or value's name
    // must be escaped.
    for (auto [escaped, ok] : { std::pair { "%2E%2E", true }, { "%41", false }, { "%2", false }, { "a.b", false } }) {
        std::u16string out;
        EXPECT_EQ(platform::registry::UnescapeName(escaped, &out), ok) << escaped;
    }
}

TEST_F(RegistryTest, StrayFilesReadAsAbsent)
{
    ASSERT_EQ(WriteString(u"K", u"GOOD", u"g"), ERROR_SUCCESS);
    std::string folder = m_root + "/HKEY_LOCAL_MACHINE/K/";
    // Three kinds of stray file: an extension that is no type, a dword of 2 bytes where 4 are
    // needed, and a half-written temporary.
    std::ofstream(folder + "ODD.weird") << "x";
    std::ofstream(folder + "SHORT.dword") << "12";
    std::ofstream(folder + "~tmp.1.2.3") << "half";
    velka::test::TraceRecorder traces;
    HKEY k = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"K", 0, KEY_READ, &k), ERROR_SUCCESS);
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExW(k, u"ODD", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegQueryValueExW(k, u"SHORT", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
    EXPECT_GE(traces.count("unknown type"), 1);
    // How often the odd file is traced is left open, but the short dword must add exactly one
    // line: two lines for ODD make three in all.
    EXPECT_EQ(traces.count("read as absent"), traces.count("unknown type") + 1);
    std::vector<std::u16string> values;
    for (DWORD i = 0;; ++i) {
        char16_t name[32];
        DWORD n = 32;
        if (RegEnumValueW(k, i, name, &n, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        values.emplace_back(name, n);
    }
    // The listing goes by file names and asks for no data, so SHORT appears although a query for
    // it fails. ODD has no known type and the temporary is no value, so both are missing.
    EXPECT_EQ(values, (std::vector<std::u16string> { u"GOOD", u"SHORT" }));
    RegCloseKey(k);
}

// The whole-tree reader's one listing gives what the enumerations give one
// index at a time, values read as absent left out.
TEST_F(RegistryTest, AKeyReadWholeIsWhatItsEnumerationsGive)
{
    // Written out of order, b before A and sub2 before Sub1, so the sorted lists expected below
    // cannot come from the order of writing.
    ASSERT_EQ(WriteString(u"K", u"b", u"2"), ERROR_SUCCESS);
    ASSERT_EQ(WriteString(u"K", u"A", u"1"), ERROR_SUCCESS);
    for (auto key : { u"K\\sub2", u"K\\Sub1", u"K\\x.sz" })
        ASSERT_EQ(WriteString(key, u"V", u"v"), ERROR_SUCCESS);
    std::ofstream(m_root + "/HKEY_LOCAL_MACHINE/K/SHORT.dword") << "12";
    std::ofstream(m_root + "/HKEY_LOCAL_MACHINE/K/ODD.weird") << "x";
    HKEY k = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"K", 0, KEY_READ, &k), ERROR_SUCCESS);
    const std::vector<std::u16string> subkeys = SubkeysByIndex(k);
    std::vector<std::u16string> values;
    std::vector<std::vector<BYTE>> data;
    char16_t name[64];
    for (DWORD i = 0;; ++i) {
        DWORD n = 64, size = 0;
        if (RegEnumValueW(k, i, name, &n, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        // 16 bytes are enough, as the values are one unit each, 2 bytes.
        std::vector<BYTE> bytes(16);
        size = static_cast<DWORD>(bytes.size());
        // The enumeration also names SHORT, whose data cannot be read. Passing over it here
        // matches the whole reader, which leaves such values out.
        if (RegQueryValueExW(k, name, nullptr, nullptr, bytes.data(), &size) != ERROR_SUCCESS)
            continue;
        bytes.resize(size);
        values.emplace_back(name, n);
        data.push_back(bytes);
    }
    platform::registry::KeyContents whole;
    ASSERT_EQ(platform::registry::ReadKey(k, &whole), ERROR_SUCCESS);
    RegCloseKey(k);
    // First the two ways of reading are compared, then the names themselves, so both being wrong
    // in the same way would still show. x.sz must come out as a subkey, since it is a folder and
    // not a value file.
    EXPECT_EQ(whole.subkeys, subkeys);
    EXPECT_EQ(subkeys, (std::vector<std::u16string> { u"Sub1", u"sub2", u"x.sz" }));
    ASSERT_EQ(whole.values.size(), values.size());
    EXPECT_EQ(values, (std::vector<std::u16string> { u"A", u"b" }));
    for (std::size_t i = 0; i < values.size(); ++i) {
        EXPECT_EQ(whole.values[i].name, values[i]);
        EXPECT_EQ(whole.values[i].type, REG_SZ);
        EXPECT_EQ(whole.values[i].data, data[i]);
    }
    // A root never written to reads as empty; a handle that is none is refused.
    ASSERT_EQ(platform::registry::ReadKey(HKEY_USERS, &whole), ERROR_SUCCESS);
    // The structure still held K from the read above, so empty lists also show that ReadKey clears
    // what it is given.
    EXPECT_TRUE(whole.subkeys.empty() && whole.values.empty());
    EXPECT_EQ(
        platform::registry::ReadKey(reinterpret_cast<HKEY>(std::uintptr_t { 0x7777 }), &whole), ERROR_INVALID_HANDLE);
}

TEST_F(RegistryTest, ReadOnlyStoreRefusesWrites)
{
    // Permission bits do not hold root back, so the refusals below would not happen.
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes anywhere";
    ASSERT_EQ(WriteString(u"K", u"A", u"1"), ERROR_SUCCESS);
    // Closes the folder, not the value file in it. Replacing A must fail all the same, as must
    // making a new subkey, while reading still works.
    chmod((m_root + "/HKEY_LOCAL_MACHINE/K").c_str(), 0555);
    EXPECT_EQ(WriteString(u"K", u"A", u"2"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(WriteString(u"K\\SUB", u"A", u"2"), ERROR_ACCESS_DENIED);
    LONG r = 0;
    EXPECT_EQ(ReadString(u"K", u"A", &r), u"1");
    // Needed for the clean-up, since TearDown gives rights back to the top folder only.
    chmod((m_root + "/HKEY_LOCAL_MACHINE/K").c_str(), 0755);
}

// A store that is a file or a FIFO, or a key whose name a file holds, takes
// no value: one trace line says why, however often the program writes.
TEST_F(RegistryTest, AFolderThatIsNoFolderIsTracedOnce)
{
    const std::string keyFolder = m_root + "/HKEY_LOCAL_MACHINE/SOFTWARE/SORBEL";
    struct Case {
        const char* name;
        std::string store; // VELKA_REGISTRY
        std::string blocking; // what is there instead of a folder
        const char* kind;
    };
    // The obstacle is put in turn at the store, at a key and at the root key's folder. Each row
    // has a path of its own, so a line already traced for one row cannot silence another.
    const Case cases[] = {
        { "store a file", m_root + "/store-file", m_root + "/store-file", "a file" },
        { "store a FIFO", m_root + "/store-fifo", m_root + "/store-fifo", "a FIFO" },
        { "key a file", m_root, keyFolder, "a file" },
        { "root a file", m_root + "/root-file", m_root + "/root-file/HKEY_LOCAL_MACHINE", "a file" },
    };
    fs::create_directories(m_root + "/HKEY_LOCAL_MACHINE/SOFTWARE");
    std::ofstream(keyFolder) << "x";
    std::ofstream(m_root + "/store-file") << "x";
    ASSERT_EQ(mkfifo((m_root + "/store-fifo").c_str(), 0600), 0);
    fs::create_directories(m_root + "/root-file");
    std::ofstream(m_root + "/root-file/HKEY_LOCAL_MACHINE") << "x";
    for (const Case& c : cases) {
        // Replaces the fixture's value for this case; the last line of the test puts the fixture's
        // store back.
        setenv("VELKA_REGISTRY", c.store.c_str(), 1);
        velka::test::TraceRecorder traces;
        for (int write = 0; write < 3; ++write)
            EXPECT_NE(WriteString(u"SOFTWARE\\SORBEL\\APP", u"NAME", u"K73"), ERROR_SUCCESS) << c.name;
        // Three failed writes, one line in all. Together with the next check this means the line
        // that names the obstacle is the only one.
        EXPECT_EQ(traces.lines().size(), 1u) << c.name;
        EXPECT_EQ(traces.count("REGISTRY : " + c.blocking + " is " + c.kind + ", not a folder: no value is written"), 1)
            << c.name;
        // The obstacle must still be what it was: a write may not remove it or put a folder in its
        // place.
        EXPECT_EQ(fs::status(c.blocking).type(),
            c.kind == std::string("a FIFO") ? fs::file_type::fifo : fs::file_type::regular);
    }
    setenv("VELKA_REGISTRY", m_root.c_str(), 1);
}

// A key folder that cannot be removed says why in words beside the number.
TEST_F(RegistryTest, AnErrorReadsAsItsTextBesideItsNumber)
{
    ASSERT_EQ(WriteString(u"K", u"A", u"1"), ERROR_SUCCESS);
    // The folder keeps K from being removed, but its unescaped dots make it no key name, so K is
    // not refused as a key with subkeys.
    fs::create_directories(m_root + "/HKEY_LOCAL_MACHINE/K/not.a.key"); // no name of ours: not a subkey
    velka::test::TraceRecorder traces;
    // The call succeeds although the folder itself stays on disk. Only the trace tells of it, with
    // the system's error 39 for a folder that is not empty.
    EXPECT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, u"K"), ERROR_SUCCESS);
    EXPECT_EQ(traces.count("REGISTRY : could not remove "), 1);
    EXPECT_EQ(traces.count(" (39: Directory not empty)"), 1);
}

TEST_F(RegistryTest, TwoWritersNeverLeaveAHalfValue)
{
    // Two values of equal length that differ in every unit, so a mixture or a cut value equals
    // neither.
    const std::u16string a(40, u'a'), b(40, u'b');
    std::atomic<bool> stop { false };
    std::atomic<int> bad { 0 };
    // The value must exist before the reader starts, as a failed read counts as bad.
    ASSERT_EQ(WriteString(u"W", u"V", a), ERROR_SUCCESS);
    std::thread reader([&] {
        while (!stop) {
            LONG r = 0;
            auto v = ReadString(u"W", u"V", &r);
            // A read that finds no value is as bad as a mixed one, so an overwrite may not leave a
            // moment in which the value is missing.
            if (r != ERROR_SUCCESS || (v != a && v != b))
                ++bad;
        }
    });
    std::thread writer_a([&] {
        for (int i = 0; i < 200; ++i)
            WriteString(u"W", u"V", a);
    });
    std::thread writer_b([&] {
        // The other spelling of the same key and value, so both threads write one file and the
        // disregard for case is tested under load.
        for (int i = 0; i < 200; ++i)
            WriteString(u"w", u"v", b);
    });
    writer_a.join();
    writer_b.join();
    // Set only after both writers have ended, so the reader goes on reading through all 400
    // writes.
    stop = true;
    reader.join();
    EXPECT_EQ(bad, 0);
}

}
