// Records as the bridge library hands them to Tavrin: through the callback
// table's trampolines into the main dialog's data handlers, which copy and
// compare them under the data lock, invalidate, show, hide and broadcast.
// The library is a separately built one, so every field may hold anything.
// The dialog has no window; the drawing object is set up as the dialog sets
// it up, on a window of its own.
//   byte 0: the module's variant ('A', 'K', 'B' are accepted; else the
//           gates stay shut) and bit 7: the overlay shown full first
//   then per call: the entry (mod 29), then as many bytes as its record
//           has (missing bytes read as 0); the key event takes two bytes
#include "Tavrin/BridgeDll.h"
#include "Tavrin/DisplayData.h"
#include "Tavrin/StringDataStore.h"
#include "Tavrin/TavrinDlg.h"
#include "Tavrin/TavrinGlobals.h"
#include "Tavrin/VelkaGUI/DrawMain.h"
#include "Tavrin/VelkaGUI/Layout.h"
#include "fuzz/support/ScratchFolder.h"
#include "fuzz/support/SmallQuarantine.h"
#include "fuzz/support/ThreadTimers.h"
#include "platform/Text.h"
#include "platform/afx/CWnd.h"
#include "platform/graphics/Resource.h"
#include "platform/process_info/ProcessInfo.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

class OwnerWindow : public CWnd {
public:
    OwnerWindow() { CreateEx(0, nullptr, u"fuzz", WS_POPUP, 0, -48, kFullWidth, kFullHeight, nullptr, 0); }
};

class Input {
public:
    Input(const std::uint8_t* data, std::size_t size)
        : m_data(data)
        , m_size(size)
    {
    }
    bool More() const { return m_at < m_size; }
    std::uint8_t Byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    void Fill(void* target, std::size_t length)
    {
        auto* out = static_cast<std::uint8_t*>(target);
        for (std::size_t i = 0; i < length; ++i)
            out[i] = Byte();
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_at { 0 };
};

struct Scene {
    Scene()
        : scratch("velka-tavfuzz")
        , folder(scratch.Path())
    {
        setenv("VELKA_REGISTRY", (folder + "/registry").c_str(), 1);
        platform::test::SetApplicationName(u"tavrin-fuzz-" + platform::Utf8ToUtf16(folder.substr(folder.size() - 6)));
        if (const char* dir = std::getenv("VELKA_RESOURCES"); !dir || !*dir)
            platform::gfx::SetResourceDirectory(VELKA_RESOURCE_DIR);
        g_StringDataStore.Clear();
        g_StringDataStore.Init();
        CDC* windowDC = owner.GetDC();
        const bool made = windowDC && fullWork.Create(windowDC, kFullWidth, kFullHeight, RGB(0, 0, 0))
            && fullBackground.Create(windowDC, kFullWidth, kFullHeight, RGB(255, 255, 255))
            && barWork.Create(windowDC, kBarWidth, kBarHeight, RGB(0, 0, 0))
            && barBackground.Create(windowDC, kBarWidth, kBarHeight, RGB(255, 255, 255));
        if (windowDC)
            owner.ReleaseDC(windowDC);
        if (!made
            || !g_DrawMain.Init(
                &owner, &fullWork, &fullBackground, &barWork, &barBackground, &g_DisplayData, &g_StringDataStore))
            std::abort();
        g_DrawMain.SetDisplayType(DISPLAY_HIDDEN);
        g_DrawMain.ShowClockScreen();
        // The gates ask only that a library is loaded; this one has none of
        // the exports, so nothing calls into it.
        g_BridgeDll.Load(u"libc.so.6");
        if (!g_BridgeDll.IsLoaded())
            std::abort();
        FillCallbackTable(&dialog);
        // As the dialog's start does: the settings file's path is worked out
        // once (each show reads it again when it changed), here in the
        // scratch folder rather than beside the program.
        dialog.Settings().SetPath(platform::Utf8ToUtf16(folder + "/tavrin.cfg"));
    }
    // The drawing object and the library are globals: they let go of their
    // bitmaps and handle here, while the tables those live in still exist.
    ~Scene()
    {
        g_BridgeDll.Free();
        g_DrawMain.FreeResources();
    }

    velka::fuzz::ThreadTimers timers;
    velka::fuzz::ScratchFolder scratch;
    std::string folder;
    OwnerWindow owner;
    CDrawingMemoryBuffer fullWork, fullBackground, barWork, barBackground;
    CTavrinDlg dialog;
};

// The record in a heap block of exactly its size, so a read past it is seen.
template <class Record>
void Call(int (*entry)(void*, const Record*), void* context, Input& in)
{
    const auto record = std::make_unique<Record>();
    in.Fill(static_cast<void*>(record.get()), sizeof(Record));
    entry(context, record.get());
}

void Call(int (*entry)(void*, const void*), void* context, Input& in)
{
    const auto record = std::make_unique<AudioNormalInfo>();
    in.Fill(static_cast<void*>(record.get()), sizeof(AudioNormalInfo));
    entry(context, record.get());
}

void Call(int (*entry)(void*), void* context, Input&) { entry(context); }

void Call(int (*entry)(void*, int, int), void* context, Input& in)
{
    const int type = in.Byte();
    entry(context, type, in.Byte());
}

void Accept(CTavrinDlg& dialog, char variant)
{
    ModuleIdInfo info;
    info.MakerIndex = 4;
    info.ProductNumber = 1;
    info.ModuleTypeIndex = 17;
    info.Variant = static_cast<BYTE>(variant);
    info.VehicleIndex = 61;
    platform::CopyText(&info.VersionText, u"1.4");
    dialog.OnModuleIdInfo(&info);
}

}

// The key pause (half a second on the caller's thread, counted by the
// dialog) is not waited out: a run tests the dialog's code, not the clock.
// The target links with --wrap for Sleep(DWORD); other sleeps still sleep.
extern "C" void __real__Z5Sleepj(DWORD milliseconds);
extern "C" void __wrap__Z5Sleepj(DWORD milliseconds)
{
    if (milliseconds != kKeyHidePause)
        __real__Z5Sleepj(milliseconds);
}

namespace {

// Made before the first input where libFuzzer runs the initialiser, so the
// bitmaps' loading counts against no input's time limit.
Scene& TheScene()
{
    static Scene scene;
    return scene;
}

}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    TheScene();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1 || size > 1 << 16)
        return 0;
    Scene& scene = TheScene();
    CTavrinDlg& dialog = scene.dialog;
    Accept(dialog, "AKBX"[data[0] & 3]);
    if (data[0] & 0x80)
        dialog.ShowFull(0);
    else
        dialog.HideDisplay();
    const K7CallbackTable& t = g_K7CallbackTable;
    Input in(data + 1, size - 1);
    while (in.More()) {
        switch (in.Byte() % 29) {
#define VELKA_ENTRY(n, name)                                                                                           \
    case n:                                                                                                            \
        Call(t.name, &dialog, in);                                                                                     \
        break;
            VELKA_ENTRY(0, OnModuleVersion)
            VELKA_ENTRY(1, OnModuleIdInfo)
            VELKA_ENTRY(2, OnAudioNormalInfo)
            VELKA_ENTRY(3, OnAudioSoundInfo)
            VELKA_ENTRY(4, OnAudioSetupValueInfo)
            VELKA_ENTRY(5, OnAudioClockSettingInfo)
            VELKA_ENTRY(6, OnAudioBTInfo)
            VELKA_ENTRY(7, OnAudioIPODPlayInfo)
            VELKA_ENTRY(8, OnAudioUSBPlayInfo)
            VELKA_ENTRY(9, OnAudioMyMusicPlayInfo)
            VELKA_ENTRY(10, OnAudioDiscInfo)
            VELKA_ENTRY(11, OnAudioRadioInfo)
            VELKA_ENTRY(12, OnAudioMediaPlayInfo)
            VELKA_ENTRY(13, OnCANStringData)
            VELKA_ENTRY(14, On422StringData)
            VELKA_ENTRY(15, OnReserved1)
            VELKA_ENTRY(16, OnReserved2)
            VELKA_ENTRY(17, OnReserved3)
            VELKA_ENTRY(18, OnPictureClear)
            VELKA_ENTRY(19, OnPictureInfo)
            VELKA_ENTRY(20, OnAHUSetTempInfo)
            VELKA_ENTRY(21, OnAHUStatusInfo)
            VELKA_ENTRY(22, OnAHUCurrentTime)
            VELKA_ENTRY(23, OnAHUExternaltempInfo)
            VELKA_ENTRY(24, OnAHUShowRequest)
            VELKA_ENTRY(25, OnAHUModeInfo)
            VELKA_ENTRY(26, OnModuleStatusInfo)
            VELKA_ENTRY(27, OnKeyRecord)
        default:
            Call(t.OnKeyEvent, &dialog, in);
            break;
#undef VELKA_ENTRY
        }
        // A show or hide sets a timer: an input of many would scan ever more.
        scene.timers.DropRecent();
    }
    scene.timers.Drop();
    return 0;
}
