#include "KAZNOK7/Main/K7Main.h"

#include "KAZNOK7/Main/K7Profile.h"
#include "platform/Sync.h"
#include "platform/Text.h"
#include "platform/Trace.h"

#include <cstring>
#include <type_traits>

namespace {

constexpr const char* kTag = "SB_K7_MAIN";

// The climate status frame 0x132 as the state keeps it.
constexpr int kStatusAirIntake = 0; // byte 1
constexpr int kStatusAC = 1; // byte 2
constexpr int kStatusClimate = 2; // byte 3
constexpr int kStatusAirClean = 4; // byte 5

template <std::size_t N>
void CopyModuleText(char16_t (&to)[N], const char16_t (&from)[N])
{
    std::memcpy(to, from, sizeof to);
    to[N - 1] = 0;
}

}

template <class Profile>
CK7Main<Profile>::CK7Main(Library& library)
    : SerialLink(Profile::kTables, library.delivery)
    , DisplayDB(library)
    , m_library(library)
{
    static_assert(std::is_trivially_destructible_v<Library>, "the library's state outlives unloading threads");
}

template <class Profile>
CK7Main<Profile>::~CK7Main()
{
    Deinit();
}

template <class Profile>
BOOL CK7Main<Profile>::Init(int port, int baud, const DeviceConfig* config)
{
    if (!config) {
        Trace("%s : No configuration block.\r\n", kTag);
        return FALSE;
    }
    std::lock_guard lock(m_lifecycle);
    if (SerialLink.IsRunning()) {
        Trace("%s : The link is already running.\r\n", kTag);
        return FALSE;
    }
    if (CSerial::CheckPort(port) != CSerial::EPortAvailable) {
        Trace("%s : Failed to open the port.\r\n", kTag);
        return FALSE;
    }
    DeviceConfig copy;
    std::memcpy(&copy, config, sizeof copy);
    SerialLink.SetDeviceConfig(copy);
    SerialLink.SetPort(port, baud);
    SerialLink.SetReceiver(&DisplayDB);
    DisplayDB.SetListener(this);
    return SerialLink.Start();
}

template <class Profile>
BOOL CK7Main<Profile>::Deinit()
{
    std::lock_guard lock(m_lifecycle);
    SerialLink.Stop();
    SerialLink.SetReceiver(nullptr);
    return TRUE;
}

template <class Profile>
BOOL CK7Main<Profile>::RegisterCallbacks(const K7CallbackTable* table, void* context)
{
    std::lock_guard lock(m_callbackLock);
    Callbacks = table;
    Context = context;
    return TRUE;
}

template <class Profile>
BYTE CK7Main<Profile>::SendKey(int key, int state, BYTE extra)
{
    BYTE frame[kKeyFrameBytes] {};
    frame[0] = static_cast<BYTE>(MSG_HOST_KEY & 0xFF);
    frame[1] = static_cast<BYTE>(MSG_HOST_KEY >> 8);
    frame[kKeyExtraByte] = extra;
    frame[kKeyStateByte] = state == 1 ? 1 : 0;
    frame[kKeyCodeByte] = static_cast<BYTE>(key & 0xFF);
    return static_cast<BYTE>(SerialLink.Send(frame, sizeof frame) & 0xFF);
}

// Operations 1 to 16 are in K7Main.Audio.cpp.

// Operations 17 to 29.

template <class Profile>
int CK7Main<Profile>::OnPictureCleared()
{
    Call(&K7CallbackTable::OnPictureClear, 1);
    return 1;
}

template <class Profile>
int CK7Main<Profile>::OnPictureComplete(const PictureInfo* picture)
{
    DEBUGCHK(picture != nullptr);
    if (!picture)
        return 1;
    PictureInfo& record = m_library.hostPicture;
    record.TickCount = GetTickCount();
    record.PictureKind = picture->PictureKind;
    std::memcpy(record.Pixels, picture->Pixels, sizeof record.Pixels);
    Call(&K7CallbackTable::OnPictureInfo, 1, static_cast<const PictureInfo*>(&record));
    return 1;
}

template <class Profile>
int CK7Main<Profile>::OnAHUSetTempChanged(const ClimateInfo* climate)
{
    AHUSetTempInfo& record = m_library.ahuSetTemp;
    record.LeftSetTemperature = climate->LeftSetTemperature;
    record.RightSetTemperature = climate->RightSetTemperature;
    record.SetTemperatureFlag = climate->OutsideTemperatureFlag != 0 ? 1 : 0;
    Call(&K7CallbackTable::OnAHUSetTempInfo, 1, static_cast<const AHUSetTempInfo*>(&record));
    return 1;
}

template <class Profile>
int CK7Main<Profile>::OnAHUStatusChanged(const ClimateInfo* climate)
{
    AHUStatusInfo& record = m_library.ahuStatus;
    const int flow = climate->AirFlowMode;
    record.AirFlowMode = flow >= 1 && flow <= 6 ? flow : 0;
    record.AirIntake = (climate->StatusBits[kStatusAirIntake] & 4) ? 2 : 1;
    record.ACOn = (climate->StatusBits[kStatusAC] & 0x0F) == 0x0D ? 1 : 0;
    record.ClimateOn = (climate->StatusBits[kStatusClimate] & 0xF0) == 0x10 ? 1 : 0;
    record.DualOn = climate->StatusBits[kStatusClimate] & 1;
    record.FanSpeed = climate->FanSpeed;
    record.AutoOn = climate->StatusBits[kStatusAirIntake] & 1;
    const int clean = climate->StatusBits[kStatusAirClean] & 0x30;
    record.AirClean = clean == 0x10 ? 1 : clean == 0x20 ? 2 : 0;
    record.StatusFlag = climate->Can134Flag;
    Call(&K7CallbackTable::OnAHUStatusInfo, 1, static_cast<const AHUStatusInfo*>(&record));
    return 1;
}

template <class Profile>
int CK7Main<Profile>::OnAHUCurrentTimeChanged(const ClimateInfo* climate)
{
    AHUCurrentTime& record = m_library.ahuTime;
    record.ClockByte2 = climate->ClockByte2;
    record.ClockByte3 = climate->ClockByte3;
    record.ClockByte4 = climate->ClockByte4;
    record.ClockHour = climate->ClockHour;
    record.ClockMinute = climate->ClockMinute;
    record.ClockPeriod = climate->ClockPeriod;
    record.ClockNibble5 = climate->ClockNibble5;
    Call(&K7CallbackTable::OnAHUCurrentTime, 1, GetAHUCurrentTime());
    return 1;
}

template <class Profile>
int CK7Main<Profile>::OnAHUExternaltempChanged(const ClimateInfo* climate)
{
    AHUExternaltempInfo& record = m_library.ahuExternalTemp;
    record.OutsideTemperature = climate->OutsideTemperature;
    record.OutsideTemperatureValid = climate->OutsideTemperatureFlag != 0 ? 1 : 0;
    Call(&K7CallbackTable::OnAHUExternaltempInfo, 1, GetAHUExternaltempInfo());
    return 1;
}

template <class Profile>
int CK7Main<Profile>::OnAHUShowRequested()
{
    Call(&K7CallbackTable::OnAHUShowRequest, 1);
    return 1;
}

template <class Profile>
int CK7Main<Profile>::OnAHUModeChanged(const ClimateInfo* climate)
{
    AHUModeInfo& record = m_library.ahuMode;
    switch (climate->DisplayMode) {
    case 2:
        record.AHUDisplayMode = 1;
        break;
    case 3:
        record.AHUDisplayMode = 2;
        break;
    case 4:
        record.AHUDisplayMode = 3;
        break;
    default:
        record.AHUDisplayMode = 0;
        break;
    }
    record.AHUDisplayModeFlag = climate->DisplayModeFlag == 1 ? 0 : 1;
    Call(&K7CallbackTable::OnAHUModeInfo, 1, static_cast<const AHUModeInfo*>(&record));
    return 1;
}

template <class Profile>
int CK7Main<Profile>::OnModuleStatusChanged(const K7ModuleInfo* module)
{
    ModuleStatusInfo& record = m_library.moduleStatus;
    record.Voltage = module->StatusValue;
    record.IlluminationOn = module->IlluminationOn;
    record.IlluminationLevel = module->IlluminationLevel;
    Call(&K7CallbackTable::OnModuleStatusInfo, 1, static_cast<const ModuleStatusInfo*>(&record));
    return 1;
}

template <class Profile>
int CK7Main<Profile>::OnKeyRecordReceived(const K7ModuleInfo* module)
{
    KeyRecordInfo& record = m_library.keyRecord;
    record.KeyType = module->KeyType;
    record.KeyCode = module->KeyCode;
    record.KeyKind = module->KeyKind;
    record.KeyValue = module->KeyValue;
    record.KeyExtra = module->KeyExtra;
    Call(&K7CallbackTable::OnKeyRecord, 1, static_cast<const KeyRecordInfo*>(&record));
    return 1;
}

template <class Profile>
int CK7Main<Profile>::OnModuleVersionReceived(const K7ModuleInfo* module)
{
    ModuleVersionInfo& record = m_library.moduleVersion;
    record.ModuleInfoByte = module->MakerIndex;
    // Records are packed: copy the texts bytewise.
    char16_t name[kModuleTextLength];
    char16_t version[kModuleTextLength];
    CopyModuleText(name, module->ModuleName);
    CopyModuleText(version, module->VersionText);
    std::memcpy(&record.ModuleName, name, sizeof name);
    std::memcpy(&record.ModuleVersionText, version, sizeof version);
    Call(&K7CallbackTable::OnModuleVersion, 1, static_cast<const ModuleVersionInfo*>(&record));
    return 1;
}

template <class Profile>
int CK7Main<Profile>::OnKeyEventReceived(int type, int flag)
{
    return Call(&K7CallbackTable::OnKeyEvent, 1, type, flag);
}

template <class Profile>
int CK7Main<Profile>::OnModuleIdReceived(const K7ModuleInfo* module)
{
    ModuleIdInfo& record = m_library.moduleId;
    record.MakerIndex = module->MakerIndex;
    record.ProductNumber = module->ProductNumber;
    record.ModuleTypeIndex = module->ModuleTypeIndex;
    record.Variant = module->Variant;
    record.VehicleIndex = module->VehicleIndex;
    char16_t version[kModuleTextLength];
    CopyModuleText(version, module->VersionText);
    std::memcpy(&record.VersionText, version, sizeof version);
    return Call(&K7CallbackTable::OnModuleIdInfo, 1, static_cast<const ModuleIdInfo*>(&record));
}

template class CK7Main<K7Profile2013>;
template class CK7Main<HGGRDProfile2013>;
