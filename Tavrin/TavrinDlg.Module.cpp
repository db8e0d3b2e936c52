// Module acceptance and the firmware notice. Runs on the bridge's thread; the
// module texts are shared with the UI thread under the data lock.
#include "Tavrin/TavrinDlg.h"
#include "CECommonFiles/DeviceInfo/DeviceInfo.h"
#include "CECommonFiles/Util/StringTokenizer.h"
#include "Tavrin/DisplayData.h"
#include "Tavrin/FWDownloadForTypeA/FWDownloadSerial.h"
#include "Tavrin/ModulePath.h"
#include "Tavrin/TavrinGlobals.h"
#include "platform/File.h"
#include "platform/Text.h"
#include "platform/Trace.h"

#include <charconv>
#include <cstring>
#include <string>

namespace {

// The part of the record that the module fills: indexes and the version text.
constexpr std::size_t kModuleIdInfoBytes = 75;
static_assert(kModuleIdInfoBytes <= sizeof(ModuleIdInfo));
constexpr std::size_t kVersionUnits = sizeof(ModuleIdInfo::VersionText) / sizeof(char16_t);

const char16_t* MakerCode(int index) { return g_DeviceTable[kMakerCodeRow + index]; }
const char16_t* VehicleCode(int index) { return g_DeviceTable[kVehicleCodeRow + index]; }

std::u16string UpperCase(std::u16string text)
{
    for (auto& c : text)
        if (c >= u'a' && c <= u'z')
            c = static_cast<char16_t>(c - u'a' + u'A');
    return text;
}

// Only a letter or a digit may go into a file pattern.
bool IsPatternSafe(BYTE variant)
{
    return (variant >= '0' && variant <= '9') || (variant >= 'A' && variant <= 'Z')
        || (variant >= 'a' && variant <= 'z');
}

}

// The runtime's string-to-double on the leading number, with '.' as the point
// whatever the locale; a text that is no number reads 0.
double CTavrinDlg::VersionValue(const std::u16string& text)
{
    std::string ascii;
    for (char16_t c : text)
        ascii.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    std::size_t at = ascii.find_first_not_of(" \t\n\v\f\r");
    if (at == std::string::npos)
        return 0.0;
    if (ascii[at] == '+')
        ++at;
    double value = 0.0;
    const auto result = std::from_chars(ascii.data() + at, ascii.data() + ascii.size(), value);
    return result.ec == std::errc {} ? value : 0.0;
}

void CTavrinDlg::OnModuleIdInfo(const ModuleIdInfo* record)
{
    if (!record)
        return;
    ModuleIdInfo info;
    std::memcpy(static_cast<void*>(&info), record, kModuleIdInfoBytes);

    // Laid out as the body of message 0x2009, after two bytes of id.
    const WORD moduleType = info.ModuleTypeIndex;
    const WORD vehicle = info.VehicleIndex;
    const BYTE block[kModuleIdBlockSize] = { 0, 0, info.MakerIndex, info.ProductNumber,
        static_cast<BYTE>(moduleType & 0xFF), static_cast<BYTE>(moduleType >> 8), info.Variant,
        static_cast<BYTE>(vehicle & 0xFF), static_cast<BYTE>(vehicle >> 8), 0 };
    if (!IsValidModuleIdInfo(block))
        return;

    const std::u16string version = platform::ReadText(info.VersionText, kVersionUnits);
    // "%c" of a zero variant ends the text there.
    const std::u16string variant = info.Variant ? std::u16string(1, static_cast<char16_t>(info.Variant)) : u"";
    const std::u16string prefix
        = platform::FormatText(u"%s%02d-%s", MakerCode(info.MakerIndex), info.ProductNumber, VehicleCode(moduleType))
        + u"-" + variant;
    std::u16string model = VehicleCode(vehicle);
    model.erase(0, model.find_first_not_of(u'_'));
    model.erase(model.find_last_not_of(u'_') + 1);
    const std::u16string identity = platform::FormatText(u"%s-%02d-%s-%s", MakerCode(info.MakerIndex),
        info.ProductNumber, VehicleCode(moduleType), VehicleCode(vehicle));
    const bool accepted
        = identity == u"NW-01-CAN-K73" && (info.Variant == 'A' || info.Variant == 'K' || info.Variant == 'B');

    {
        std::lock_guard lock(CDisplayData::DataLock());
        m_strModuleVersion = version;
        m_nMakerIndex = info.MakerIndex;
        m_nProductNumber = info.ProductNumber;
        m_nVehicleIndex = vehicle;
        m_nVariant = info.Variant;
        m_strFirmwarePrefix = prefix;
        m_strModuleModel = model;
    }
    m_nModuleAccepted = accepted ? 1 : 0;
    CheckFirmwareUpdate();
    WriteModuleVersion(version, TRUE);
}

void CTavrinDlg::CheckFirmwareUpdate() { g_DrawMain.SetFirmwareNotice(IsFirmwareNewer(GetModuleVersion()) ? 1 : 0); }

BOOL CTavrinDlg::IsFirmwareNewer(const std::u16string& moduleVersion)
{
    std::u16string directory;
    if (!GetModuleDirectory(&directory))
        return FALSE;
    return IsFirmwareNewerIn(directory, moduleVersion);
}

BOOL CTavrinDlg::IsFirmwareNewerIn(const std::u16string& directory, const std::u16string& moduleVersion)
{
    std::u16string path;
    std::u16string folder;
    if (!FindFirmwareFile(directory, &path, &folder) || path.empty()) {
        if (!folder.empty())
            TraceImageProblem(platform::Utf16ToUtf8(folder) + " is no image to offer (a folder)");
        return FALSE;
    }
    // Only an image the download will take raises the notice: another would
    // bring it back with every identity, and the download refuse it each time.
    long long size = 0;
    std::string why;
    std::FILE* image = FWOpenImage(path, &size, &why);
    if (!image) {
        TraceImageProblem(platform::Utf16ToUtf8(path) + " is no image to offer (" + why + ")");
        return FALSE;
    }
    std::fclose(image);
    TraceImageProblem({});
    std::u16string fileVersion;
    ParseFirmwareVersion(UpperCase(path), &fileVersion);
    return VersionValue(moduleVersion) < VersionValue(fileVersion) ? TRUE : FALSE;
}

void CTavrinDlg::TraceImageProblem(const std::string& problem)
{
    // Checked with every identity, every 5 s: each problem is traced once.
    {
        std::lock_guard lock(CDisplayData::DataLock());
        if (problem == m_strImageProblem)
            return;
        m_strImageProblem = problem;
    }
    if (!problem.empty())
        Trace("FW : %s.\r\n", problem.c_str());
}

BOOL CTavrinDlg::FindFirmwareFile(const std::u16string& directory, std::u16string* path, std::u16string* folder)
{
    path->clear();
    if (folder)
        folder->clear();
    BYTE variant = 0;
    std::u16string prefix;
    {
        std::lock_guard lock(CDisplayData::DataLock());
        variant = m_nVariant;
        prefix = m_strFirmwarePrefix;
    }
    if (!IsPatternSafe(variant))
        return FALSE; // "N/A" before any identity, or a variant that is no letter
    const std::u16string pattern = directory + u"\\" + prefix + u"-*.bin";
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(pattern.c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return FALSE;
    // A folder of that name is no image.
    BOOL found = TRUE;
    while ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        if (folder && folder->empty())
            *folder = directory + u"\\" + data.cFileName;
        if (!(found = FindNextFileW(find, &data)))
            break;
    }
    FindClose(find);
    if (!found)
        return FALSE;
    *path = directory + u"\\" + data.cFileName;
    return TRUE;
}

BOOL CTavrinDlg::ParseFirmwareVersion(const std::u16string& fileName, std::u16string* version)
{
    *version = u"0.0";
    // The name only: a folder such as "SD-Velka" must not give a version.
    const std::size_t cut = fileName.find_last_of(u"\\/");
    CStringTokenizer tokens(cut == std::u16string::npos ? fileName : fileName.substr(cut + 1), u"-V");
    tokens.GetNextToken(); // what precedes the first "-V" carries no version
    while (tokens.HasMoreTokens()) {
        const std::u16string token = UpperCase(tokens.GetNextToken());
        if (token.size() >= 3 && token[0] == u'V') {
            *version = std::u16string { token[1], u'.', token[2] };
            break;
        }
    }
    return TRUE;
}

std::u16string CTavrinDlg::GetFirmwarePrefix() const
{
    std::lock_guard lock(CDisplayData::DataLock());
    return m_strFirmwarePrefix;
}

std::u16string CTavrinDlg::GetModuleVersion() const
{
    std::lock_guard lock(CDisplayData::DataLock());
    return m_strModuleVersion;
}

std::u16string CTavrinDlg::GetModuleModel() const
{
    std::lock_guard lock(CDisplayData::DataLock());
    return m_strModuleModel;
}

int CTavrinDlg::GetModuleMakerIndex() const
{
    std::lock_guard lock(CDisplayData::DataLock());
    return m_nMakerIndex;
}

int CTavrinDlg::GetModuleProductNumber() const
{
    std::lock_guard lock(CDisplayData::DataLock());
    return m_nProductNumber;
}

int CTavrinDlg::GetModuleVehicleIndex() const
{
    std::lock_guard lock(CDisplayData::DataLock());
    return m_nVehicleIndex;
}
