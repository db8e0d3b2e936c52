// Module acceptance by identity, the module texts, and the firmware notice's
// file search and version parsing.
#include "CEDLLCommonFiles/KAZNOK7DLL.h"
#include "Tavrin/TavrinDlg.h"
#include "platform/Text.h"
#include "tests/Tavrin/TavrinTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/stat.h>

using namespace velka::test;

namespace {

// Narrows the int arguments to the record's field widths without checking them, so a test can also
// build a record with values the dialog must refuse.
ModuleIdInfo Identity(int maker, int product, int moduleType, char variant, int vehicle, const char16_t* version)
{
    ModuleIdInfo info;
    info.MakerIndex = static_cast<BYTE>(maker);
    info.ProductNumber = static_cast<BYTE>(product);
    info.ModuleTypeIndex = static_cast<WORD>(moduleType);
    info.Variant = static_cast<BYTE>(variant);
    info.VehicleIndex = static_cast<WORD>(vehicle);
    platform::CopyText(&info.VersionText, version);
    return info;
}

class TavrinModuleTest : public ::testing::Test {
protected:
    // Calls the handler directly, with no bridge or thread between, so the checks can follow on
    // the next line.
    void Deliver(const ModuleIdInfo& info) { dialog.OnModuleIdInfo(&info); }
    void MakeFile(const std::string& name, const std::string& bytes = "image")
    {
        WriteFileBytes(dir.file(name), bytes);
    }
    // The folder as UTF-16 without a trailing separator; the expected paths add the backslash and
    // the file name themselves.
    std::u16string Directory() const { return platform::Utf8ToUtf16(dir.path().string()); }

    ScratchDir dir;
    // Declared after dir, whose path it needs, and before dialog, so that the variable is set when
    // the dialog is built. Destruction runs the other way: the dialog goes first, the folder last.
    ScopedEnv registry { "VELKA_REGISTRY", dir.file("registry") };
    CTavrinDlg dialog;
};

TEST_F(TavrinModuleTest, AcceptanceByIdentityAndVariant)
{
    // A null prefix or model means that the row makes no claim about that text.
    struct Case {
        int maker, product, moduleType;
        char variant;
        int vehicle;
        bool accepted;
        const char16_t* prefix;
        const char16_t* model;
    } cases[] = {
        { 4, 1, 17, 'A', 61, true, u"NW01-CAN-A", u"K73" }, { 4, 1, 17, 'K', 61, true, u"NW01-CAN-K", u"K73" },
        { 4, 1, 17, 'B', 61, true, u"NW01-CAN-B", u"K73" },
        { 4, 1, 17, 'C', 61, false, u"NW01-CAN-C", u"K73" }, // texts still change
        { 4, 2, 17, 'A', 61, false, u"NW02-CAN-A", u"K73" },
        { 4, 1, 17, 'A', 57, false, nullptr, nullptr }, // another vehicle withdraws
    };
    // One dialog takes all rows in turn, so the state carries over: variant C comes after an
    // accepted B and must take the acceptance back, while the prefix still moves on to NW01-CAN-C.
    for (const auto& c : cases) {
        Deliver(Identity(c.maker, c.product, c.moduleType, c.variant, c.vehicle, u"1.4"));
        EXPECT_EQ(dialog.IsModuleAccepted(), c.accepted ? TRUE : FALSE) << c.variant << " " << c.vehicle;
        if (c.prefix) {
            EXPECT_EQ(dialog.GetFirmwarePrefix(), c.prefix);
        }
        if (c.model) {
            EXPECT_EQ(dialog.GetModuleModel(), c.model);
        }
    }
    EXPECT_EQ(dialog.GetModuleVersion(), u"1.4");
}

TEST_F(TavrinModuleTest, InvalidRecordsChangeNothing)
{
    // A valid record comes first, so that there is an acceptance and a text to lose; the bad ones
    // carry version 9.9, which would show if any of it were taken over.
    Deliver(Identity(4, 1, 17, 'A', 61, u"1.4"));
    ASSERT_TRUE(dialog.IsModuleAccepted());
    // The first three differ from the accepted record in one field each: maker 28, module type 62,
    // vehicle 62. The last holds the highest values its fields can carry. Unlike vehicle 57 above,
    // which withdraws the acceptance, these must be ignored altogether.
    for (const auto& bad : { Identity(28, 1, 17, 'A', 61, u"9.9"), Identity(4, 1, 62, 'A', 61, u"9.9"),
             Identity(4, 1, 17, 'A', 62, u"9.9"), Identity(255, 1, 0xFFFF, 'A', 0xFFFF, u"9.9") })
        Deliver(bad);
    dialog.OnModuleIdInfo(nullptr);
    EXPECT_TRUE(dialog.IsModuleAccepted());
    EXPECT_EQ(dialog.GetModuleVersion(), u"1.4");
    EXPECT_EQ(dialog.GetFirmwarePrefix(), u"NW01-CAN-A");
}

TEST_F(TavrinModuleTest, VersionTextStaysInsideItsField)
{
    ModuleIdInfo info = Identity(4, 1, 17, 'A', 61, u"");
    // No terminator; written bytewise, as the field lies on an odd offset.
    const std::u16string sevens(kModuleTextLength, u'7');
    std::memcpy(reinterpret_cast<BYTE*>(&info) + offsetof(ModuleIdInfo, VersionText), sevens.data(),
        sevens.size() * sizeof(char16_t));
    Deliver(info);
    // Exactly kModuleTextLength sevens: a reader looking for a terminator would run past the field
    // and return more.
    EXPECT_EQ(dialog.GetModuleVersion(), sevens);
}

TEST_F(TavrinModuleTest, ParseFirmwareVersionFromTheNameOnly)
{
    // The two characters after "-V" become the version with a dot between them, digits or not: V15
    // gives 1.5, and V1.BIN gives "1.." because the extension's dot is the second character. With
    // fewer than two characters left, the result is 0.0.
    struct Case {
        const char16_t* name;
        const char16_t* version;
    } cases[] = {
        { u"\\dir\\NW01-CAN-A-V15.BIN", u"1.5" },
        { u"\\SD-VELKA\\NW01-CAN-A-V15.BIN", u"1.5" },
        { u"\\SD-VELKA\\NW01-CAN-A.BIN", u"0.0" }, // the folder gives no version
        { u"NW01-CAN-A-V1.BIN", u"1.." },
        { u"NW01-CAN-A-V", u"0.0" },
        { u"NW01-CAN-A-VX", u"0.0" },
        { u"NW01-CAN-A-VAB.BIN", u"A.B" },
        { u"", u"0.0" },
    };
    for (const auto& c : cases) {
        std::u16string version;
        // TRUE even for the 0.0 fallback, so the return value does not tell whether the name held
        // a version.
        EXPECT_TRUE(CTavrinDlg::ParseFirmwareVersion(c.name, &version));
        EXPECT_EQ(version, c.version) << platform::Utf16ToUtf8(c.name);
    }
}

TEST_F(TavrinModuleTest, VersionValuesReadTheLeadingNumber)
{
    EXPECT_DOUBLE_EQ(CTavrinDlg::VersionValue(u"1.5"), 1.5);
    // The text parsed from NW01-CAN-A-V1.BIN; reading stops at the second dot.
    EXPECT_DOUBLE_EQ(CTavrinDlg::VersionValue(u"1.."), 1.0);
    EXPECT_DOUBLE_EQ(CTavrinDlg::VersionValue(u" 2.0x"), 2.0);
    // Text without a leading number counts as 0, so such an image is not newer than a module at
    // 1.4.
    EXPECT_DOUBLE_EQ(CTavrinDlg::VersionValue(u"A.B"), 0.0);
    EXPECT_DOUBLE_EQ(CTavrinDlg::VersionValue(u""), 0.0);
    EXPECT_DOUBLE_EQ(CTavrinDlg::VersionValue(u"-1.0"), -1.0);
}

TEST_F(TavrinModuleTest, NoticeOnlyForANewerReadableImage)
{
    // The search takes its file prefix, NW01-CAN-A, from this identity, so it has to come before
    // any look into the folder.
    Deliver(Identity(4, 1, 17, 'A', 61, u"1.4"));
    EXPECT_FALSE(dialog.IsFirmwareNewerIn(Directory(), u"1.4")); // no image
    MakeFile("nw01-can-a-v15.bin"); // lower case matches
    EXPECT_TRUE(dialog.IsFirmwareNewerIn(Directory(), u"1.4"));
    EXPECT_FALSE(dialog.IsFirmwareNewerIn(Directory(), u"1.5")); // equal is not newer
    EXPECT_FALSE(dialog.IsFirmwareNewerIn(Directory(), u"2.0"));

    // Only the first match in name order counts.
    MakeFile("NW01-CAN-A-V12.bin");
    std::u16string path;
    ASSERT_TRUE(dialog.FindFirmwareFile(Directory(), &path));
    EXPECT_EQ(path, Directory() + u"\\NW01-CAN-A-V12.bin");
    // V12 sorts ahead of v15, and 1.2 is below 1.4: no notice, although the 1.5 image is still
    // there.
    EXPECT_FALSE(dialog.IsFirmwareNewerIn(Directory(), u"1.4"));
}

// An image the download would refuse raises no notice (it would come back
// with every identity), and says why once; none of them blocks.
TEST_F(TavrinModuleTest, ImagesTheDownloadRefusesRaiseNoNotice)
{
    struct Case {
        const char* name;
        std::function<void(const std::string&)> make;
        const char* reason;
    };
    const Case cases[] = {
        { "empty", [](const std::string& path) { WriteFileBytes(path, ""); }, "empty" },
        { "beyond the size field",
            [](const std::string& path) {
                WriteFileBytes(path, "");
                std::filesystem::resize_file(path, 0x100000000ull); // sparse: 4 GiB, one byte too many
            },
            "larger than the size field" },
        { "fifo", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0); }, "a FIFO" },
        { "folder", [](const std::string& path) { std::filesystem::create_directories(path); }, "a folder" },
        { "link to a device", [](const std::string& path) { std::filesystem::create_symlink("/dev/zero", path); },
            "a character device" },
    };
    Deliver(Identity(4, 1, 17, 'A', 61, u"1.4"));
    for (const Case& c : cases) {
        // Every row uses the name of version 1.5, which is newer than 1.4, so only what lies at
        // the path can hold the notice back.
        const std::string path = dir.file("NW01-CAN-A-V15.bin");
        // Clears the previous row's entry; for a link this removes the link, not its target.
        std::filesystem::remove(path);
        c.make(path);
        TraceRecorder trace;
        EXPECT_FALSE(dialog.IsFirmwareNewerIn(Directory(), u"1.4")) << c.name;
        EXPECT_FALSE(dialog.IsFirmwareNewerIn(Directory(), u"1.4")) << c.name; // the next identity
        const std::string native = platform::Utf16ToUtf8(Directory() + u"\\NW01-CAN-A-V15.bin");
        // One line for two looks: the second refusal for the same reason stays silent.
        EXPECT_EQ(trace.count("FW : " + native + " is no image to offer (" + c.reason + ")."), 1) << c.name;
    }
    // The last row left a link to /dev/zero, and writing to the name would follow it to the
    // device.
    std::filesystem::remove(dir.file("NW01-CAN-A-V15.bin"));
    MakeFile("NW01-CAN-A-V15.bin"); // a good one again: the notice is back
    EXPECT_TRUE(dialog.IsFirmwareNewerIn(Directory(), u"1.4"));
}

TEST_F(TavrinModuleTest, NoSearchWithoutASafeVariant)
{
    // Bait for a search that uses an unchecked variant: this name fits an empty one, the next fits
    // '_', and a '*' taken as a wildcard would match both.
    MakeFile("NW01-CAN--V99.bin");
    MakeFile("NW01-CAN-_-V99.bin");
    // Filled beforehand to show that a failed search clears the output.
    std::u16string path = u"stale";
    EXPECT_FALSE(dialog.FindFirmwareFile(Directory(), &path)); // no identity yet: prefix "N/A"
    EXPECT_TRUE(path.empty());
    for (char variant : { '\0', '*', '?', '/', '_' }) {
        Deliver(Identity(4, 1, 17, variant, 61, u"1.0"));
        // Printed as a number, since '\0' would be invisible in the message.
        EXPECT_FALSE(dialog.FindFirmwareFile(Directory(), &path)) << int(variant);
    }
}

TEST_F(TavrinModuleTest, FolderOfTheImageNameIsSkipped)
{
    Deliver(Identity(4, 1, 17, 'A', 61, u"1.0"));
    std::filesystem::create_directories(dir.path() / "NW01-CAN-A-V10.bin");
    std::u16string path;
    EXPECT_FALSE(dialog.FindFirmwareFile(Directory(), &path));
    // V20 sorts after the folder's V10, so the search has to pass over the folder and go on, not
    // stop at the first matching name.
    MakeFile("NW01-CAN-A-V20.bin");
    ASSERT_TRUE(dialog.FindFirmwareFile(Directory(), &path));
    EXPECT_EQ(path, Directory() + u"\\NW01-CAN-A-V20.bin");
}

}
