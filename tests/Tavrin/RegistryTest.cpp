// The registry tree: exact value bytes, writes once per run with retries,
// and the recursive delete of old trees.
#include "CECommonFiles/App/Registry.h"
#include "Tavrin/TavrinDlg.h"
#include "tests/Tavrin/TavrinTestSupport.h"

#include <gtest/gtest.h>

using namespace velka::test;

namespace {

// Answers whether the key opens for reading under HKEY_LOCAL_MACHINE, so an open that fails for
// another reason also counts as absent.
bool KeyExists(const char16_t* key)
{
    HKEY handle = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key, 0, KEY_READ, &handle) != ERROR_SUCCESS)
        return false;
    RegCloseKey(handle);
    return true;
}

class TavrinRegistryTest : public ::testing::Test {
protected:
    ScratchDir dir;
    // Must stay declared after dir, because its initializer calls dir.file. Members are destroyed
    // in reverse order, so this setting ends before the folder object does.
    ScopedEnv registry { "VELKA_REGISTRY", dir.file("registry") };
};

TEST_F(TavrinRegistryTest, ValuesWithoutTerminatorWrittenOnce)
{
    CTavrinDlg dialog;
    EXPECT_TRUE(dialog.WriteAppName(u"K73"));
    EXPECT_TRUE(dialog.WriteAppVersion(u"V 1.1"));
    // TRUE puts "V " in front of the text, so "1.4" is stored as "V 1.4".
    EXPECT_TRUE(dialog.WriteModuleVersion(u"1.4", TRUE));
    // Compares raw bytes, so a stored terminating null would fail the test: "K73" has to be six
    // bytes, not eight.
    EXPECT_EQ(RegistryValueBytes(u"SOFTWARE\\SORBEL\\APP", u"NAME"), Utf16Le("K73"));
    EXPECT_EQ(RegistryValueBytes(u"SOFTWARE\\SORBEL\\APP", u"VER"), Utf16Le("V 1.1"));
    EXPECT_EQ(RegistryValueBytes(u"SOFTWARE\\SORBEL\\MODULE", u"VER"), Utf16Le("V 1.4"));

    // Written once per run: later texts do not replace them.
    EXPECT_TRUE(dialog.WriteAppName(u"other"));
    // Still reports success although nothing is written; the changed prefix flag is ignored along
    // with the new text.
    EXPECT_TRUE(dialog.WriteModuleVersion(u"9.9", FALSE));
    EXPECT_EQ(RegistryValueBytes(u"SOFTWARE\\SORBEL\\APP", u"NAME"), Utf16Le("K73"));
    EXPECT_EQ(RegistryValueBytes(u"SOFTWARE\\SORBEL\\MODULE", u"VER"), Utf16Le("V 1.4"));
}

TEST_F(TavrinRegistryTest, ModuleVersionWithoutPrefix)
{
    CTavrinDlg dialog;
    EXPECT_TRUE(dialog.WriteModuleVersion(u"1.4", FALSE));
    EXPECT_EQ(RegistryValueBytes(u"SOFTWARE\\SORBEL\\MODULE", u"VER"), Utf16Le("1.4"));
}

TEST_F(TavrinRegistryTest, FailedWriteIsRetried)
{
    CTavrinDlg dialog;
    {
        // A store that is a plain file cannot take keys.
        WriteFileBytes(dir.file("not-a-folder"), "x");
        // Overrides the fixture's store until the block closes, after which the same dialog writes
        // to the good one.
        ScopedEnv broken("VELKA_REGISTRY", dir.file("not-a-folder"));
        EXPECT_FALSE(dialog.WriteAppName(u"K73"));
        // A failure must not count as the one write of the run, or this second call would report
        // success.
        EXPECT_FALSE(dialog.WriteAppName(u"K73"));
    }
    EXPECT_TRUE(dialog.WriteAppName(u"K73"));
    EXPECT_EQ(RegistryValueBytes(u"SOFTWARE\\SORBEL\\APP", u"NAME"), Utf16Le("K73"));
}

TEST_F(TavrinRegistryTest, OldNestedTreeRemoved)
{
    // Mixes depths and siblings: A holds both B and D, so a delete that took only one child or one
    // level would leave keys behind.
    for (const char16_t* key : { u"SOFTWARE\\SORBEL\\APP\\A\\B\\C", u"SOFTWARE\\SORBEL\\APP\\A\\D",
             u"SOFTWARE\\SORBEL\\MODULE", u"SOFTWARE\\SORBEL\\Z\\Y" })
        ASSERT_TRUE(WriteRegistryString(HKEY_LOCAL_MACHINE, key, u"V", u"x"));
    // A neighbour of the deleted root, there to catch a delete that reaches too far.
    ASSERT_TRUE(WriteRegistryString(HKEY_LOCAL_MACHINE, u"SOFTWARE\\OTHER", u"V", u"keep"));
    EXPECT_TRUE(DeleteRegistryRoot());
    EXPECT_FALSE(KeyExists(u"SOFTWARE\\SORBEL"));
    EXPECT_TRUE(KeyExists(u"SOFTWARE\\OTHER"));
    // Deleting what is not there succeeds.
    EXPECT_TRUE(DeleteRegistryRoot());
}

TEST_F(TavrinRegistryTest, TreeDeleteRestoresThePathBuffer)
{
    ASSERT_TRUE(WriteRegistryString(HKEY_LOCAL_MACHINE, u"SOFTWARE\\T\\U\\V", u"V", u"x"));
    // A writable array with room beyond the initial text, as the delete may change the path while
    // it descends to U and V but must hand it back unchanged.
    char16_t path[kRegistryPathLength] = u"SOFTWARE\\T";
    EXPECT_TRUE(DeleteRegistryTree(HKEY_LOCAL_MACHINE, path));
    EXPECT_EQ(std::u16string(path), u"SOFTWARE\\T");
    EXPECT_FALSE(KeyExists(u"SOFTWARE\\T"));
}

}
