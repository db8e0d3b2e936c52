// The settings file: what a load makes of the bytes on disk, and what a save
// writes back.
#include "Tavrin/SettingsFile.h"
#include "platform/Text.h"
#include "tests/Tavrin/TavrinTestSupport.h"
#include "tests/support/TestSupport.h"

#include <climits>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace velka::test;

namespace {

struct Case {
    const char* name;
    std::optional<std::string> file; // nullopt: no file
    BOOL loaded;
    int autoHide, barAtTop, value3, value4;
    std::string saved; // the file after Load (and Save when it loaded)
};

const std::string kLongLine = std::string(70, '7'); // read as a 63-character piece, then the rest

const Case kCases[] = {
    { "missing", std::nullopt, FALSE, 1, 0, 0, 0, "1\r\n0\r\n0\r\n0\r\n" },
    { "all four", "2\r\n1\r\n5\r\n9\r\n", TRUE, 2, 1, 5, 0, "2\r\n1\r\n5\r\n0\r\n" },
    { "bar line 2", "1\r\n2\r\n0\r\n0\r\n", TRUE, 1, 0, 0, 0, "1\r\n0\r\n0\r\n0\r\n" },
    { "line feeds", "3\n1\n-4\n1\n", TRUE, 3, 1, -4, 1, "3\r\n1\r\n-4\r\n1\r\n" },
    { "short", "0\r\n", TRUE, 0, 0, 0, 0, "0\r\n0\r\n0\r\n0\r\n" },
    { "empty", "", TRUE, 1, 0, 0, 0, "1\r\n0\r\n0\r\n0\r\n" },
    { "not numbers", "x\r\nyes\r\n 12abc\r\n-\r\n", TRUE, 0, 0, 12, 0, "0\r\n0\r\n12\r\n0\r\n" },
    // An auto-hide outside 0..3 is the default 5 s, not "never".
    { "past int", "99999999999\r\n0\r\n-99999999999\r\n0\r\n", TRUE, 1, 0, INT_MIN, 0,
        "1\r\n0\r\n" + std::to_string(INT_MIN) + "\r\n0\r\n" },
    { "long line in pieces", kLongLine + "\r\n1\r\n", TRUE, 1, 0, 1, 0, "1\r\n0\r\n1\r\n0\r\n" },
    { "above three", "7\r\n1\r\n0\r\n1\r\n", TRUE, 1, 1, 0, 1, "1\r\n1\r\n0\r\n1\r\n" },
    { "below zero", "-1\r\n1\r\n0\r\n1\r\n", TRUE, 1, 1, 0, 1, "1\r\n1\r\n0\r\n1\r\n" },
};

TEST(TavrinSettingsFileTest, LoadAndSaveCases)
{
    for (const Case& c : kCases) {
        ScratchDir dir;
        const std::string path = dir.file("Tavrin.cfg");
        if (c.file)
            WriteFileBytes(path, *c.file);
        CSettingsFile settings;
        settings.SetPath(platform::Utf8ToUtf16(path));
        EXPECT_EQ(settings.Load(), c.loaded) << c.name;
        EXPECT_EQ(settings.GetAutoHide(), c.autoHide) << c.name;
        EXPECT_EQ(settings.GetBarAtTop(), c.barAtTop) << c.name;
        EXPECT_EQ(settings.GetValue3(), c.value3) << c.name;
        EXPECT_EQ(settings.GetValue4(), c.value4) << c.name;
        if (c.loaded) {
            EXPECT_TRUE(settings.Save()) << c.name;
        }
        EXPECT_EQ(ReadFileBytes(path), c.saved) << c.name;
        EXPECT_FALSE(std::filesystem::exists(path + ".tmp")) << c.name;
    }
}

// Each value out of its range is traced with the default taken for it.
TEST(TavrinSettingsFileTest, OutOfRangeValuesAreTracedOnce)
{
    ScratchDir dir;
    const std::string path = dir.file("Tavrin.cfg");
    WriteFileBytes(path, "2147483647\r\n2\r\n-9\r\n5\r\n");
    TraceRecorder trace;
    CSettingsFile settings;
    settings.SetPath(platform::Utf8ToUtf16(path));
    ASSERT_TRUE(settings.Load());
    EXPECT_EQ(trace.count("line 1 of " + path + " is 2147483647, outside 0..3; 1 is used."), 1);
    EXPECT_EQ(trace.count("line 2 of " + path + " is 2, outside 0..1; 0 is used."), 1);
    EXPECT_EQ(trace.count("line 4 of " + path + " is 5, outside 0..1; 0 is used."), 1);
    EXPECT_EQ(trace.count("line 3"), 0); // carried through, whatever it holds
}

// The long line: 63 digits of 7 saturate; its rest is the second line.
TEST(TavrinSettingsFileTest, LongLineRestIsTheNextLine)
{
    ScratchDir dir;
    const std::string path = dir.file("Tavrin.cfg");
    WriteFileBytes(path, std::string(63, '1') + "1\r\n0\r\n");
    CSettingsFile settings;
    settings.SetPath(platform::Utf8ToUtf16(path));
    ASSERT_TRUE(settings.Load());
    EXPECT_EQ(settings.GetAutoHide(), 1); // out of range: the default
    EXPECT_EQ(settings.GetBarAtTop(), 1); // the piece "1\r\n"
    EXPECT_EQ(settings.GetValue3(), 0);
}

TEST(TavrinSettingsFileTest, SaveIntoAMissingFolderFailsAndLeavesNothing)
{
    ScratchDir dir;
    CSettingsFile settings;
    settings.SetPath(platform::Utf8ToUtf16(dir.file("no/such/folder/Tavrin.cfg")));
    EXPECT_FALSE(settings.Save());
    EXPECT_FALSE(settings.Load());
}

TEST(TavrinSettingsFileTest, SaveReplacesTheFileWhole)
{
    ScratchDir dir;
    const std::string path = dir.file("Tavrin.cfg");
    WriteFileBytes(path, "0\r\n0\r\n0\r\n0\r\n# a long tail that a rewrite must not leave behind\r\n");
    CSettingsFile settings;
    settings.SetPath(platform::Utf8ToUtf16(path));
    settings.SetAutoHide(2);
    settings.SetBarAtTop(5); // anything but 1 is written as 0
    ASSERT_TRUE(settings.Save());
    EXPECT_EQ(ReadFileBytes(path), "2\r\n0\r\n0\r\n0\r\n");
}

// What stands at a path, without following a symlink: kind, owner, mode,
// and the bytes of a regular file or the target of a link.
struct Entry {
    std::filesystem::file_type type;
    uid_t owner;
    mode_t mode;
    std::string content;
    bool operator==(const Entry&) const = default;
};

Entry EntryAt(const std::string& path)
{
    struct stat st { };
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    const auto type = std::filesystem::symlink_status(path).type();
    std::string content;
    if (type == std::filesystem::file_type::symlink)
        content = std::filesystem::read_symlink(path).string();
    else if (type == std::filesystem::file_type::regular && (st.st_mode & 0444) != 0)
        content = ReadFileBytes(path);
    return { type, st.st_uid, static_cast<mode_t>(st.st_mode & 07777), content };
}

// Runs `body` with file access checked as another user, on this thread
// alone: root reads any file, a user other than the owner of a 0600 file
// does not.
template <typename Body>
void AsAnotherUser(Body body)
{
    if (::geteuid() != 0)
        return body(); // the file is this user's with mode 000: unreadable already
    const int before = ::setfsuid(65534);
    body();
    ::setfsuid(before);
}

// A settings file that exists but can't be used: never replaced, neither by
// the load that finds it nor by a later save; the defaults run, traced.
TEST(TavrinSettingsFileTest, AnUnusableFileIsLeftAsItWas)
{
    struct Kind {
        const char* name;
        std::function<void(const std::string&)> make;
        const char* reason;
    };
    const bool root = ::geteuid() == 0;
    const Kind kinds[] = {
        { "unreadable",
            [root](const std::string& path) {
                WriteFileBytes(path, "2\r\n1\r\n0\r\n0\r\n");
                ::chmod(path.c_str(), root ? 0600 : 0000); // root's own, 0600: another user can't read it
            },
            "Permission denied" },
        { "fifo", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0); }, "a FIFO" },
        { "folder", [](const std::string& path) { std::filesystem::create_directory(path); }, "a folder" },
        { "link to a device", [](const std::string& path) { std::filesystem::create_symlink("/dev/zero", path); },
            "a character device" },
    };
    for (const Kind& kind : kinds) {
        ScratchDir dir;
        const std::string path = dir.file("Tavrin.cfg");
        kind.make(path);
        const Entry before = EntryAt(path);
        TraceRecorder trace;
        CSettingsFile settings;
        settings.SetPath(platform::Utf8ToUtf16(path));
        AsAnotherUser([&] {
            EXPECT_FALSE(settings.Load()) << kind.name;
            EXPECT_EQ(settings.GetAutoHide(), 1) << kind.name;
            EXPECT_EQ(settings.GetBarAtTop(), 0) << kind.name;
            settings.SetAutoHide(3); // the timer button
            EXPECT_FALSE(settings.Save()) << kind.name;
            EXPECT_FALSE(settings.Load()) << kind.name; // the next show: no second trace line
        });
        EXPECT_EQ(EntryAt(path), before) << kind.name;
        EXPECT_FALSE(std::filesystem::exists(path + ".tmp")) << kind.name;
        EXPECT_EQ(trace.count(path + " can't be read (" + kind.reason
                      + "); the values in use stay, the file is left as it is."),
            1)
            << kind.name;
        EXPECT_EQ(trace.count(path + " can't be written (" + kind.reason + "); the file is left as it is."), 1)
            << kind.name;
        ::chmod(path.c_str(), 0600); // so the folder can go
    }
}

TEST(TavrinDecimalValueTest, RuntimeConversion)
{
    const std::pair<const char*, int> cases[]
        = { { "42", 42 }, { "  -17x", -17 }, { "+5", 5 }, { "", 0 }, { "abc", 0 }, { "2147483647", INT_MAX },
              { "2147483648", INT_MAX }, { "-2147483648", INT_MIN }, { "-2147483649", INT_MIN }, { "\t9\r\n", 9 } };
    for (const auto& [text, value] : cases)
        EXPECT_EQ(DecimalValue(text), value) << text;
}

}

// Every show loads the file, and an unchanged file is not read again; what
// changed since the last load (the file, even to as many bytes, or a value
// set without a save) is loaded as before.
TEST(TavrinSettingsFileTest, EachLoadSeesWhatChangedSinceTheLast)
{
    ScratchDir dir;
    const std::string path = dir.file("Tavrin.cfg");
    WriteFileBytes(path, "2\r\n1\r\n5\r\n0\r\n");
    CSettingsFile settings;
    settings.SetPath(platform::Utf8ToUtf16(path));
    ASSERT_TRUE(settings.Load());
    ASSERT_TRUE(settings.Load());
    EXPECT_EQ(settings.GetAutoHide(), 2);

    WriteFileBytes(path, "3\r\n0\r\n6\r\n1\r\n"); // the same size, at once
    EXPECT_TRUE(settings.Load());
    EXPECT_EQ(settings.GetAutoHide(), 3);
    EXPECT_EQ(settings.GetBarAtTop(), 0);
    EXPECT_EQ(settings.GetValue3(), 6);
    EXPECT_EQ(settings.GetValue4(), 1);

    settings.SetAutoHide(0);
    settings.SetBarAtTop(1);
    EXPECT_TRUE(settings.Load());
    EXPECT_EQ(settings.GetAutoHide(), 3);
    EXPECT_EQ(settings.GetBarAtTop(), 0);

    std::filesystem::remove(path);
    EXPECT_FALSE(settings.Load()); // made again with the values in use
    EXPECT_EQ(ReadFileBytes(path), "3\r\n0\r\n6\r\n1\r\n");
    WriteFileBytes(path, "0\r\n1\r\n6\r\n1\r\n");
    EXPECT_TRUE(settings.Load());
    EXPECT_EQ(settings.GetAutoHide(), 0);
    EXPECT_EQ(settings.GetBarAtTop(), 1);
}
