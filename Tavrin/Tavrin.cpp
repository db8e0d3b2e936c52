// The application object, the single-instance check and every global of the
// program, in the order in which they must be built (see TavrinGlobals.h).
// Within one file C++ builds globals in the order written and destroys them
// in reverse, which is the order this program relies on.
#include "Tavrin/TavrinGlobals.h"

#include "CECommonFiles/App/SingleInstance.h"
#include "Tavrin/ModulePath.h"
#include "Tavrin/TavrinDlg.h"
#include "platform/process_info/ProcessInfo.h"

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

// Notes when the global just before it was built and just after it is
// destroyed. Constant-initialised storage only, so it works before main.
constexpr int kMaxMarks = 16;
std::array<const char*, kMaxMarks> g_built {};
std::atomic<int> g_builtCount { 0 };

class CLifetimeMark {
public:
    explicit CLifetimeMark(const char* name)
        : m_name(name)
    {
        const int index = g_builtCount.fetch_add(1);
        if (index < kMaxMarks)
            g_built[static_cast<std::size_t>(index)] = name;
    }
    ~CLifetimeMark()
    {
        if (std::getenv("VELKA_TAVRIN_LIFETIME"))
            std::fprintf(stderr, "exit %s\n", m_name);
    }
    CLifetimeMark(const CLifetimeMark&) = delete;
    CLifetimeMark& operator=(const CLifetimeMark&) = delete;

private:
    const char* m_name;
};

UINT Register(const char16_t* name) { return RegisterWindowMessageW(name); }

}

// 1
// Made by main() (MakeInstanceMutex), so test programs that link the
// globals hold no lock.
CNamedMutex g_InstanceMutex(kInstanceMutexName, CNamedMutex::EWhen::kLater);
CLifetimeMark g_markInstanceMutex("g_InstanceMutex");
// 2
CTavrinApp theApp;
CLifetimeMark g_markApp("theApp");
// 3
CDisplayData g_DisplayData;
CLifetimeMark g_markDisplayData("g_DisplayData");
// 4
CDrawMain g_DrawMain;
CLifetimeMark g_markDrawMain("g_DrawMain");
// 5
CKAZNOK7DLL g_BridgeDll;
CLifetimeMark g_markBridgeDll("g_BridgeDll");
// 6
K7CallbackTable g_K7CallbackTable {};
// 7
CStringDataStore g_StringDataStore;
CLifetimeMark g_markStringDataStore("g_StringDataStore");
// 8: the registered messages of CECommonFiles/Ipc, shared with VelkaGUI.
// 9
std::deque<CK7422StringData> g_K7422StringHistory;
CLifetimeMark g_mark422History("g_K7422StringHistory");
std::deque<CK7CANStringData> g_K7CANStringHistory;
CLifetimeMark g_markCANHistory("g_K7CANStringHistory");
// 10: the dialog rectangles are constants of Layout.h.
// 11
UINT WM_FW_DNLD_PROGRESS = Register(u"WM_FW_DNLD_PROGRESS");
UINT WM_FW_DNLD_MESSAGE = Register(u"WM_FW_DNLD_MESSAGE");
// 12
AudioNormalInfo g_AudioNormalInfo;
AudioSetupValueInfo g_AudioSetupValueInfo;
AudioClockSettingInfo g_AudioClockSettingInfo;
AudioBTInfo g_AudioBTInfo;
AudioIPODPlayInfo g_AudioIPODPlayInfo;
AudioUSBPlayInfo g_AudioUSBPlayInfo;
AudioMyMusicPlayInfo g_AudioMyMusicPlayInfo;
AudioDiscInfo g_AudioDiscInfo;
AudioRadioInfo g_AudioRadioInfo;
AudioMediaPlayInfo g_AudioMediaPlayInfo;
AudioStringData g_AudioStringData;
AHUSetTempInfo g_AHUSetTempInfo;
AHUStatusInfo g_AHUStatusInfo;
AHUCurrentTime g_AHUCurrentTime;
AHUExternaltempInfo g_AHUExternaltempInfo;
AHUModeInfo g_AHUModeInfo;
ModuleStatusInfo g_ModuleStatusInfo;
// 13: the layout rectangles are constants of Layout.h.

std::vector<std::string> GlobalConstructionOrder()
{
    std::vector<std::string> names;
    const int count = std::min(g_builtCount.load(), kMaxMarks);
    for (int i = 0; i < count; ++i)
        names.emplace_back(g_built[static_cast<std::size_t>(i)]);
    return names;
}

void MakeInstanceMutex() { g_InstanceMutex.Create(); }

BOOL CheckSingleInstance(std::string* unreached)
{
    std::u16string directory;
    const bool known = GetModuleDirectory(&directory) != FALSE;
    return CheckSingleInstance(
        g_InstanceMutex, known ? std::optional(directory) : std::nullopt, platform::GetApplicationName(), unreached);
}

BOOL CTavrinApp::InitInstance()
{
    std::string unreached;
    if (!CheckSingleInstance(&unreached)) {
        m_nExitCode = unreached.empty() ? 0 : kUnreachedInstanceStatus;
        return FALSE;
    }
    SetRegistryKey(u"Local AppWizard-Generated Applications");
    {
        CTavrinDlg dialog;
        m_pMainWnd = &dialog;
        dialog.DoModal();
        m_pMainWnd = nullptr;
    }
    g_DrawMain.FreeResources();
    return FALSE;
}
