// The bridge library's binding: load by name, create, initialise, register
// the callback table, and remove. The trampolines run on the library's
// serial thread and only check their arguments before calling the handler.
#include "Tavrin/TavrinDlg.h"
#include "CECommonFiles/DeviceInfo/DeviceInfo.h"
#include "CECommonFiles/Serial/Serial.h"
#include "Tavrin/ModulePath.h"
#include "Tavrin/TavrinGlobals.h"
#include "platform/Trace.h"

namespace {

constexpr const char16_t* kBridgeLibraryName = u"\\KAZNOK72013.dll";
constexpr int kBridgePort = 4;
constexpr int kBridgeBaud = 115200;

// This car: maker "NW", unit 1, vehicle "K73", then the two parameters.
DeviceConfig OwnDeviceConfig()
{
    DeviceConfig config;
    config.MakerIndex = 4;
    config.ProductNumber = 1;
    config.VehicleIndex = 61;
    config.ParamA = 4;
    config.ParamB = 150;
    return config;
}

CTavrinDlg* Dialog(void* context) { return static_cast<CTavrinDlg*>(context); }

// 0 when it refused the call, 1 once the handler ran, whatever it did.
template <auto Handler>
struct RecordTrampoline;

template <typename Record, void (CTavrinDlg::*Handler)(const Record*)>
struct RecordTrampoline<Handler> {
    static int Call(void* context, const Record* record)
    {
        if (!context || !record)
            return 0;
        (Dialog(context)->*Handler)(record);
        return 1;
    }
};

template <void (CTavrinDlg::*Handler)()>
int ContextTrampoline(void* context)
{
    if (!context)
        return 0;
    (Dialog(context)->*Handler)();
    return 1;
}

// The reserved entries carry the main record, though the library never calls them.
template <void (CTavrinDlg::*Handler)(const AudioNormalInfo*)>
int ReservedTrampoline(void* context, const void* record)
{
    if (!context || !record)
        return 0;
    (Dialog(context)->*Handler)(static_cast<const AudioNormalInfo*>(record));
    return 1;
}

int OnModuleVersionTrampoline(void* context, const ModuleVersionInfo* record) { return context && record ? 1 : 0; }

int OnKeyEventTrampoline(void* context, int type, int flag)
{
    if (!context)
        return 0;
    Dialog(context)->OnKeyEvent(type, flag);
    return 1;
}

}

void FillCallbackTable(CTavrinDlg*)
{
    K7CallbackTable& table = g_K7CallbackTable;
    table.OnModuleVersion = &OnModuleVersionTrampoline;
    table.OnModuleIdInfo = &RecordTrampoline<&CTavrinDlg::OnModuleIdInfo>::Call;
    table.OnAudioNormalInfo = &RecordTrampoline<&CTavrinDlg::OnAudioNormalInfo>::Call;
    table.OnAudioSoundInfo = &RecordTrampoline<&CTavrinDlg::OnAudioSoundInfo>::Call;
    table.OnAudioSetupValueInfo = &RecordTrampoline<&CTavrinDlg::OnAudioSetupValueInfo>::Call;
    table.OnAudioClockSettingInfo = &RecordTrampoline<&CTavrinDlg::OnAudioClockSettingInfo>::Call;
    table.OnAudioBTInfo = &RecordTrampoline<&CTavrinDlg::OnAudioBTInfo>::Call;
    table.OnAudioIPODPlayInfo = &RecordTrampoline<&CTavrinDlg::OnAudioIPODPlayInfo>::Call;
    table.OnAudioUSBPlayInfo = &RecordTrampoline<&CTavrinDlg::OnAudioUSBPlayInfo>::Call;
    table.OnAudioMyMusicPlayInfo = &RecordTrampoline<&CTavrinDlg::OnAudioMyMusicPlayInfo>::Call;
    table.OnAudioDiscInfo = &RecordTrampoline<&CTavrinDlg::OnAudioDiscInfo>::Call;
    table.OnAudioRadioInfo = &RecordTrampoline<&CTavrinDlg::OnAudioRadioInfo>::Call;
    table.OnAudioMediaPlayInfo = &RecordTrampoline<&CTavrinDlg::OnAudioMediaPlayInfo>::Call;
    table.OnCANStringData = &RecordTrampoline<&CTavrinDlg::OnCANStringData>::Call;
    table.On422StringData = &RecordTrampoline<&CTavrinDlg::On422StringData>::Call;
    table.OnReserved1 = &ReservedTrampoline<&CTavrinDlg::OnReserved1>;
    table.OnReserved2 = &ReservedTrampoline<&CTavrinDlg::OnReserved2>;
    table.OnReserved3 = &ReservedTrampoline<&CTavrinDlg::OnReserved3>;
    table.OnPictureClear = &ContextTrampoline<&CTavrinDlg::OnPictureClear>;
    table.OnPictureInfo = &RecordTrampoline<&CTavrinDlg::OnPictureInfo>::Call;
    table.OnAHUSetTempInfo = &RecordTrampoline<&CTavrinDlg::OnAHUSetTempInfo>::Call;
    table.OnAHUStatusInfo = &RecordTrampoline<&CTavrinDlg::OnAHUStatusInfo>::Call;
    table.OnAHUCurrentTime = &RecordTrampoline<&CTavrinDlg::OnAHUCurrentTime>::Call;
    table.OnAHUExternaltempInfo = &RecordTrampoline<&CTavrinDlg::OnAHUExternaltempInfo>::Call;
    table.OnAHUShowRequest = &ContextTrampoline<&CTavrinDlg::OnAHUShowRequest>;
    table.OnAHUModeInfo = &RecordTrampoline<&CTavrinDlg::OnAHUModeInfo>::Call;
    table.OnModuleStatusInfo = &RecordTrampoline<&CTavrinDlg::OnModuleStatusInfo>::Call;
    table.OnKeyRecord = &RecordTrampoline<&CTavrinDlg::OnKeyRecord>::Call;
    table.OnKeyEvent = &OnKeyEventTrampoline;
}

BOOL CTavrinDlg::StartBridge()
{
    std::u16string directory;
    GetModuleDirectory(&directory);
    return StartBridgeIn(directory);
}

BOOL CTavrinDlg::StartBridgeIn(const std::u16string& directory)
{
    // Loading frees the library first: an object still running in it must go
    // before its code does.
    StopBridge();
    const std::u16string path = directory + kBridgeLibraryName;
    if (!g_BridgeDll.Load(path.c_str()))
        return FALSE;
    int id = 0;
    if (g_BridgeDll.Create(&id) != KAZNOK7_OK)
        return FALSE;
    m_nBridgeId = id;
    if (!BindBridge()) {
        // The object stays until StopBridge.
        Trace("Failed to intialize the object.\r\n");
        // A module that is not there yet, or restarting, is waited for: the
        // program may start before it.
        if (m_hWnd && CSerial::CheckPort(kBridgePort) != CSerial::EPortAvailable) {
            Trace("TAVRIN : the module's port is missing; binding again once it is there.\r\n");
            m_nBridgeRetryTimer = SetTimer(TIMER_BRIDGE_RETRY, kBridgeRetryPeriod);
        }
        return FALSE;
    }
    return TRUE;
}

BOOL CTavrinDlg::BindBridge()
{
    const DeviceConfig config = OwnDeviceConfig();
    if (g_BridgeDll.Init(m_nBridgeId, kBridgePort, kBridgeBaud, &config) != KAZNOK7_OK)
        return FALSE;
    FillCallbackTable(this);
    g_BridgeDll.RegisterCallbacks(m_nBridgeId, &g_K7CallbackTable, this);
    return TRUE;
}

void CTavrinDlg::RetryBridge()
{
    // Checked here first, so the library's own refusal is not traced anew
    // every time.
    if (m_nBridgeRetryTimer == 0 || CSerial::CheckPort(kBridgePort) != CSerial::EPortAvailable)
        return;
    if (BindBridge())
        StopTimer(&m_nBridgeRetryTimer, TIMER_BRIDGE_RETRY);
}

BOOL CTavrinDlg::StopBridge()
{
    StopTimer(&m_nBridgeRetryTimer, TIMER_BRIDGE_RETRY);
    if (g_BridgeDll.IsLoaded() && g_BridgeDll.Remove) {
        g_BridgeDll.Remove(m_nBridgeId);
        m_nBridgeId = 0;
    }
    return TRUE;
}
