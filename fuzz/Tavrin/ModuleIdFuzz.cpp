// 75-byte module identities into acceptance, texts and firmware prefix; the
// bytes after them, as a file name, into the firmware version parser.
//
// Acceptance only for the one identity with variant A, K or B; an invalid
// record changes nothing; the version text stays within its field; a name
// without "-V" reads 0.0 and every version is three characters around a point.
#include "CEDLLCommonFiles/KAZNOK7DLL.h"
#include "Tavrin/TavrinDlg.h"
#include "Tavrin/TavrinGlobals.h"
#include "fuzz/support/ScratchFolder.h"
#include "fuzz/support/ThreadTimers.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr std::size_t kRecordBytes = 75;

// The module version goes to the registry once a run: a private one, in a
// folder of its own, removed at exit.
struct Registry {
    Registry()
    {
        if (setenv("VELKA_REGISTRY", (scratch.Path() + "/registry").c_str(), 1) != 0)
            std::abort();
    }
    velka::fuzz::ScratchFolder scratch { "velka-module-id-fuzz" };
};

CTavrinDlg& Dialog()
{
    static const Registry registry;
    static CTavrinDlg* dialog = new CTavrinDlg;
    return *dialog;
}

// The dialog has no window: an accepted module shows the overlay, whose
// timers go after each input.
velka::fuzz::ThreadTimers& Timers()
{
    static velka::fuzz::ThreadTimers timers;
    return timers;
}

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CTavrinDlg& dialog = Dialog();
    Timers();
    if (size >= kRecordBytes) {
        ModuleIdInfo info;
        std::memcpy(static_cast<void*>(&info), data, kRecordBytes);
        const BOOL before = dialog.IsModuleAccepted();
        const std::u16string versionBefore = dialog.GetModuleVersion();
        dialog.OnModuleIdInfo(&info);
        const bool valid = info.MakerIndex < 28 && info.ModuleTypeIndex < 62 && info.VehicleIndex < 62;
        if (!valid) {
            Check(dialog.IsModuleAccepted() == before);
            Check(dialog.GetModuleVersion() == versionBefore);
        } else {
            const bool identity = info.MakerIndex == 4 && info.ProductNumber == 1 && info.ModuleTypeIndex == 17
                && info.VehicleIndex == 61;
            const BYTE v = info.Variant;
            Check(dialog.IsModuleAccepted() == (identity && (v == 'A' || v == 'K' || v == 'B')));
            Check(dialog.GetModuleVersion().size() <= kModuleTextLength);
        }
        data += kRecordBytes;
        size -= kRecordBytes;
    }

    std::u16string name;
    for (std::size_t i = 0; i + 1 < size; i += 2)
        name.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
    std::u16string version = u"unset";
    Check(CTavrinDlg::ParseFirmwareVersion(name, &version) == TRUE);
    Check(version.size() == 3 && version[1] == u'.');
    const std::size_t cut = name.find_last_of(u"\\/");
    const std::u16string file = cut == std::u16string::npos ? name : name.substr(cut + 1);
    if (file.find(u"-V") == std::u16string::npos)
        Check(version == u"0.0");
    (void)CTavrinDlg::VersionValue(version);
    Timers().Drop();
    return 0;
}
