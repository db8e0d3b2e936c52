// The main dialog as its data handlers find it on the bridge's thread: the
// real bridge library loaded with one object made (its port absent, so no
// data comes by itself), the module accepted, and the drawing object
// invalidating a plain window whose invalidations are recorded.
#pragma once

#include "Tavrin/DisplayData.h"
#include "Tavrin/StringDataStore.h"
#include "Tavrin/TavrinDlg.h"
#include "Tavrin/TavrinGlobals.h"
#include "Tavrin/VelkaGUI/DrawMain.h"
#include "Tavrin/VelkaGUI/Layout.h"
#include "platform/File.h"
#include "platform/Text.h"
#include "platform/process_info/ProcessInfo.h"
#include "tests/Tavrin/PendingCalls.h"
#include "tests/Tavrin/TavrinTestSupport.h"
#include "tests/support/StoredRecords.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define VELKA_TAVRIN_LSAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELKA_TAVRIN_LSAN 1
#endif
#endif

namespace velka::test {

// Under LeakSanitizer the bridge library stays mapped for the whole run: the
// platform's deliberately immortal singletons inside it (trace sink, handle
// table) would turn into leaks once it is unmapped. Elsewhere FreeLibrary
// really unloads it.
inline void KeepBridgeLibraryMapped()
{
#ifdef VELKA_TAVRIN_LSAN
    static void* pinned = dlopen(VELKA_BIN_DIR "/KAZNOK72013.so", RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    (void)pinned;
#endif
}

// Puts a library into `folder` as "KAZNOK72013.so" (a link), for a start
// "beside the executable". A library reached through another path is loaded
// apart, so under LeakSanitizer that path stays mapped too: unloaded, its
// thread-local blocks would be left behind for the leak checker to trip on.
inline void LinkBridgeLibrary(
    const std::filesystem::path& folder, const std::filesystem::path& library = VELKA_BIN_DIR "/KAZNOK72013.so")
{
    const std::filesystem::path link = folder / "KAZNOK72013.so";
    std::filesystem::create_symlink(library, link);
#ifdef VELKA_TAVRIN_LSAN
    dlopen(link.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
#endif
}

using Invalidator = void (CDrawMain::*)();

inline ModuleIdInfo ModuleIdentity(char variant, const char16_t* version = u"1.4")
{
    ModuleIdInfo info;
    info.MakerIndex = 4;
    info.ProductNumber = 1;
    info.ModuleTypeIndex = 17;
    info.Variant = static_cast<BYTE>(variant);
    info.VehicleIndex = 61;
    platform::CopyText(&info.VersionText, version);
    return info;
}

// Every stored record and text slot back to its start-up value.
inline void ResetStoredData()
{
    ResetStoredRecords();
    g_StringDataStore.Clear();
    g_StringDataStore.Init();
}

// The dialog, run for real; `afterInit` runs at the end of its start.
class RunningDialog : public CTavrinDlg {
public:
    std::function<void(RunningDialog&)> afterInit;
    std::atomic<bool> ready { false };

    BOOL OnInitDialog() override
    {
        const BOOL result = CTavrinDlg::OnInitDialog();
        if (afterInit)
            afterInit(*this);
        ready = true;
        return result;
    }
};

class BridgeFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        UseTavrinResources();
        // A settings file, should a show write one, gets a name of its own.
        platform::test::SetApplicationName(
            u"tavrin-bridge-" + platform::Utf8ToUtf16(std::to_string(std::random_device {}())));
        ResetStoredData();
        CDC* windowDC = owner.GetDC();
        ASSERT_TRUE(windowDC);
        ASSERT_TRUE(fullWork.Create(windowDC, kFullWidth, kFullHeight, RGB(0, 0, 0)));
        ASSERT_TRUE(fullBackground.Create(windowDC, kFullWidth, kFullHeight, RGB(255, 255, 255)));
        ASSERT_TRUE(barWork.Create(windowDC, kBarWidth, kBarHeight, RGB(0, 0, 0)));
        ASSERT_TRUE(barBackground.Create(windowDC, kBarWidth, kBarHeight, RGB(255, 255, 255)));
        owner.ReleaseDC(windowDC);
        ASSERT_TRUE(g_DrawMain.Init(
            &owner, &fullWork, &fullBackground, &barWork, &barBackground, &g_DisplayData, &g_StringDataStore));
        g_DrawMain.SetDisplayType(DISPLAY_HIDDEN);
        g_DrawMain.ShowClockScreen();

        LinkBridgeLibrary(libraryDir.path());
        EXPECT_FALSE(dialog.StartBridgeIn(LibraryDirectory())); // made, but its port is missing
        ASSERT_TRUE(g_BridgeDll.IsLoaded());
        Accept('A');
        invalidations.Clear();
        calls.Clear();
    }
    void TearDown() override
    {
        EXPECT_EQ(calls.CallsUnderDataLock(), 0);
        dialog.StopBridge();
        g_BridgeDll.Free();
        g_DrawMain.FreeResources();
        ResetStoredData();
        std::error_code ignored;
        std::filesystem::remove(platform::NativePath(dialog.Settings().Path()), ignored);
        platform::test::SetApplicationName(std::nullopt);
    }

    std::u16string LibraryDirectory() const { return platform::Utf8ToUtf16(libraryDir.path().string()); }
    void Accept(char variant)
    {
        const ModuleIdInfo identity = ModuleIdentity(variant);
        dialog.OnModuleIdInfo(&identity);
    }
    // Puts the overlay into a display type through the display operations,
    // and forgets what that did.
    void Display(int type)
    {
        if (type == DISPLAY_FULL)
            dialog.ShowFull(0);
        else if (type == DISPLAY_AUDIO_BAR)
            dialog.ShowAudioBar(0);
        else if (type == DISPLAY_AHU_BAR)
            dialog.ShowAHUBar(0);
        else
            dialog.HideDisplay();
        invalidations.Clear();
        calls.Clear();
    }

    std::vector<RECT> Invalidated() const { return invalidations.RectsOf(owner.m_hWnd); }
    // The rectangles these invalidators mark, in order (they may switch the
    // drawing object's screen, so this runs after what it is compared with).
    std::vector<RECT> RectsOf(const std::vector<Invalidator>& invalidators)
    {
        invalidations.Clear();
        for (Invalidator invalidate : invalidators)
            (g_DrawMain.*invalidate)();
        std::vector<RECT> rects = Invalidated();
        invalidations.Clear();
        return rects;
    }

    ScratchDir dir;
    ScopedEnv registry { "VELKA_REGISTRY", dir.file("registry") };
    ScopedEnv port { "VELKA_COM4", dir.file("no-such-port") };
    ScratchDir libraryDir;
    InvalidationRecorder invalidations;
    DisplayCallLog calls;
    OwnerWindow owner;
    CDrawingMemoryBuffer fullWork, fullBackground, barWork, barBackground;
    CTavrinDlg dialog;
};

}
