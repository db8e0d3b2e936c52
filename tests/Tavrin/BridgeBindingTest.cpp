// Binding the bridge library: the 29 trampolines, starting and stopping the
// bridge with a missing, a partial and the real library, and the real library
// end to end with the module simulator on a pseudo-terminal under a running
// main dialog.
#include "tests/Tavrin/BridgeFixture.h"

#include "CECommonFiles/App/Registry.h"
#include "tests/support/SimProcess.h"
#include "tests/support/TestSupport.h"
#include "tools/velka-sim/Simulator.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <functional>
#include <set>
#include <sstream>
#include <thread>

using namespace velka::test;
using namespace std::chrono_literals;

namespace {

// The module's version as the program publishes it, read as text.
std::u16string PublishedModuleVersion()
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kRegistryModuleKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return {};
    DWORD type = 0;
    char16_t text[64] {};
    DWORD size = sizeof text - sizeof(char16_t);
    const LONG result = RegQueryValueExW(key, u"VER", nullptr, &type, reinterpret_cast<BYTE*>(text), &size);
    RegCloseKey(key);
    return result == ERROR_SUCCESS ? std::u16string(text, size / sizeof(char16_t)) : std::u16string();
}

using TavrinTrampolineTest = BridgeFixture;

TEST_F(TavrinTrampolineTest, TwentyNineEntriesCheckTheirArgumentsAndForward)
{
    std::memset(static_cast<void*>(&g_K7CallbackTable), 0, sizeof g_K7CallbackTable);
    FillCallbackTable(&dialog);
    std::uintptr_t slots[29];
    static_assert(sizeof slots == sizeof g_K7CallbackTable);
    std::memcpy(slots, &g_K7CallbackTable, sizeof slots);
    for (std::size_t i = 0; i < 29; ++i)
        EXPECT_NE(slots[i], 0u) << "entry " << i;

    CImageRenderThread& thread = dialog.ImageRenderThread();
    thread.SetTarget(&g_DrawMain);
    ASSERT_TRUE(thread.Start());
    const K7CallbackTable& t = g_K7CallbackTable;

    // A record entry: null context 0, null record 0, else 1.
    struct Entry {
        const char* name;
        std::function<int(void* context, bool withRecord)> call;
        std::function<bool()> forwarded;
    };
    const auto record = [](auto entry, auto value) {
        return [entry, value](void* context, bool withRecord) { return entry(context, withRecord ? &value : nullptr); };
    };
// A stored field read by name: a member pointer would lose the packing.
#define STORED(global, field, want) [] { return CDisplayData::Snapshot(&global).field == want; }
    AudioNormalInfo normal;
    normal.Volume = 5;
    AudioNormalInfo sound = normal;
    sound.Volume = 6;
    AudioNormalInfo reserved1 = normal, reserved2 = normal, reserved3 = normal;
    reserved1.Volume = 11;
    reserved2.Volume = 12;
    reserved3.Volume = 13;
    AudioSetupValueInfo setup;
    setup.SetupValue1 = 7;
    AudioClockSettingInfo clock;
    clock.ClockYear = 2026;
    AudioBTInfo bluetooth;
    bluetooth.PhoneState = 2;
    AudioIPODPlayInfo ipod;
    ipod.PlayState = 1;
    AudioUSBPlayInfo usb;
    usb.PlayState = 2;
    AudioMyMusicPlayInfo myMusic;
    myMusic.PlayState = 3;
    AudioMediaPlayInfo media;
    media.PlayState = 4;
    AudioDiscInfo disc;
    disc.DiscIcon = 1;
    AudioRadioInfo radio;
    radio.RadioBand = 2;
    AudioStringData can;
    can.CanTextNumber1 = 9;
    AudioStringData text422;
    text422.Text422Attributes[1] = 5;
    PictureInfo picture;
    picture.TickCount = 99;
    AHUSetTempInfo temps;
    temps.LeftSetTemperature = 20.0;
    AHUStatusInfo climate;
    climate.FanSpeed = 3;
    AHUCurrentTime time;
    AHUExternaltempInfo outside;
    outside.OutsideTemperature = 15;
    AHUModeInfo ahuMode;
    ahuMode.AHUDisplayMode = 1;
    ModuleStatusInfo status;
    status.Voltage = 11.5;
    KeyRecordInfo key;
    key.KeyCode = 7;
    ModuleVersionInfo version;
    const ModuleIdInfo identity = ModuleIdentity('A', u"2.0");
    const auto logged = [this](const std::string& call) {
        return [this, call] {
            const auto seen = calls.Calls();
            return std::find(seen.begin(), seen.end(), call) != seen.end();
        };
    };

    const Entry entries[] = {
        { "OnModuleVersion", record(t.OnModuleVersion, version), [] { return true; } },
        { "OnModuleIdInfo", record(t.OnModuleIdInfo, identity), [&] { return dialog.GetModuleVersion() == u"2.0"; } },
        { "OnAudioNormalInfo", record(t.OnAudioNormalInfo, normal), STORED(g_AudioNormalInfo, Volume, 5) },
        { "OnAudioSoundInfo", record(t.OnAudioSoundInfo, sound), STORED(g_AudioNormalInfo, Volume, 6) },
        { "OnAudioSetupValueInfo", record(t.OnAudioSetupValueInfo, setup),
            STORED(g_AudioSetupValueInfo, SetupValue1, 7) },
        { "OnAudioClockSettingInfo", record(t.OnAudioClockSettingInfo, clock),
            STORED(g_AudioClockSettingInfo, ClockYear, 2026) },
        { "OnAudioBTInfo", record(t.OnAudioBTInfo, bluetooth), STORED(g_AudioBTInfo, PhoneState, 2) },
        { "OnAudioIPODPlayInfo", record(t.OnAudioIPODPlayInfo, ipod), STORED(g_AudioIPODPlayInfo, PlayState, 1) },
        { "OnAudioUSBPlayInfo", record(t.OnAudioUSBPlayInfo, usb), STORED(g_AudioUSBPlayInfo, PlayState, 2) },
        { "OnAudioMyMusicPlayInfo", record(t.OnAudioMyMusicPlayInfo, myMusic),
            STORED(g_AudioMyMusicPlayInfo, PlayState, 3) },
        { "OnAudioDiscInfo", record(t.OnAudioDiscInfo, disc), STORED(g_AudioDiscInfo, DiscIcon, 1) },
        { "OnAudioRadioInfo", record(t.OnAudioRadioInfo, radio), STORED(g_AudioRadioInfo, RadioBand, 2) },
        { "OnAudioMediaPlayInfo", record(t.OnAudioMediaPlayInfo, media), STORED(g_AudioMediaPlayInfo, PlayState, 4) },
        { "OnCANStringData", record(t.OnCANStringData, can), STORED(g_AudioStringData, CanTextNumber1, 9) },
        { "On422StringData", record(t.On422StringData, text422),
            [] {
                std::lock_guard lock(CDisplayData::DataLock());
                return g_K7422StringHistory[5].m_nScreenCode == 5;
            } },
        { "OnReserved1", record(t.OnReserved1, reserved1), STORED(g_AudioNormalInfo, Volume, 11) },
        { "OnReserved2", record(t.OnReserved2, reserved2), STORED(g_AudioNormalInfo, Volume, 12) },
        { "OnReserved3", record(t.OnReserved3, reserved3), STORED(g_AudioNormalInfo, Volume, 13) },
        { "OnPictureClear", [&](void* context, bool) { return t.OnPictureClear(context); },
            [] { return g_DrawMain.GetPictureTick() == 0; } },
        { "OnPictureInfo", record(t.OnPictureInfo, picture),
            [] { return WaitUntil([] { return g_DrawMain.GetPictureTick() == 99; }, CaseBudgetLeft()); } },
        { "OnAHUSetTempInfo", record(t.OnAHUSetTempInfo, temps), STORED(g_AHUSetTempInfo, LeftSetTemperature, 20.0) },
        { "OnAHUStatusInfo", record(t.OnAHUStatusInfo, climate), STORED(g_AHUStatusInfo, FanSpeed, 3) },
        { "OnAHUCurrentTime", record(t.OnAHUCurrentTime, time), [] { return true; } },
        { "OnAHUExternaltempInfo", record(t.OnAHUExternaltempInfo, outside),
            STORED(g_AHUExternaltempInfo, OutsideTemperature, 15) },
        { "OnAHUShowRequest", [&](void* context, bool) { return t.OnAHUShowRequest(context); },
            [&] { return dialog.GetDisplayType() == DISPLAY_AHU_BAR; } },
        { "OnAHUModeInfo", record(t.OnAHUModeInfo, ahuMode), STORED(g_AHUModeInfo, AHUDisplayMode, 1) },
        { "OnModuleStatusInfo", record(t.OnModuleStatusInfo, status), STORED(g_ModuleStatusInfo, Voltage, 11.5) },
        { "OnKeyRecord", record(t.OnKeyRecord, key), logged("OnKeyRecord 7") },
        { "OnKeyEvent", [&](void* context, bool) { return t.OnKeyEvent(context, 5, 0); }, logged("OnKeyEvent 5") },
    };
    ASSERT_EQ(std::size(entries), 29u);
    const std::set<std::string> contextOnly { "OnPictureClear", "OnAHUShowRequest", "OnKeyEvent" };
    for (const Entry& entry : entries) {
        EXPECT_EQ(entry.call(nullptr, true), 0) << entry.name;
        if (!contextOnly.count(entry.name)) {
            EXPECT_EQ(entry.call(&dialog, false), 0) << entry.name;
        }
        g_DrawMain.SetPictureTick(1);
        EXPECT_EQ(entry.call(&dialog, true), 1) << entry.name;
        EXPECT_TRUE(entry.forwarded()) << entry.name;
    }
    thread.Stop();
}
#undef STORED

class TavrinBindingTest : public BridgeFixture {
protected:
    void SetUp() override
    {
        BridgeFixture::SetUp();
        dialog.StopBridge();
        g_BridgeDll.Free();
    }
    std::u16string FolderWith(const std::string& library)
    {
        LinkBridgeLibrary(other.path(), library);
        return platform::Utf8ToUtf16(other.path().string());
    }
    ScratchDir other;
};

TEST_F(TavrinBindingTest, NoLibraryTracesEachExportAndMakesNothing)
{
    TraceRecorder traces;
    EXPECT_FALSE(dialog.StartBridgeIn(platform::Utf8ToUtf16(other.path().string())));
    EXPECT_EQ(traces.count("DLL_MOD : Loading DLL error : "), 17);
    EXPECT_FALSE(g_BridgeDll.IsLoaded());
    EXPECT_EQ(traces.count("DLL_MOD"), 17);
    EXPECT_TRUE(dialog.StopBridge());
}

TEST_F(TavrinBindingTest, LibraryShortOfAnExportStaysLoadedWithNothingMade)
{
    TraceRecorder traces;
    EXPECT_FALSE(dialog.StartBridgeIn(FolderWith(std::string(VELKA_TEST_DIR) + "/PartialBridge.so")));
    EXPECT_TRUE(g_BridgeDll.IsLoaded());
    EXPECT_EQ(dialog.GetBridgeId(), 0); // its Create would hand out 1
    EXPECT_EQ(traces.count("DLL_MOD"), 0);
}

TEST_F(TavrinBindingTest, InitFailureTracesAndLeavesTheObjectToStop)
{
    TraceRecorder traces;
    EXPECT_FALSE(dialog.StartBridgeIn(FolderWith(std::string(VELKA_BIN_DIR) + "/KAZNOK72013.so")));
    EXPECT_EQ(traces.count("Failed to intialize the object."), 1);
    const int id = dialog.GetBridgeId();
    EXPECT_NE(g_BridgeDll.GetAudioStringData(id), nullptr); // the object is there
    EXPECT_TRUE(dialog.StopBridge());
    EXPECT_EQ(g_BridgeDll.GetAudioStringData(id), nullptr);
    EXPECT_EQ(dialog.GetBridgeId(), 0);
    EXPECT_TRUE(g_BridgeDll.IsLoaded()); // stopping keeps the library
}

// The main dialog as the program runs it, with the simulator as the module.
class TavrinEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UseTavrinResources();
        platform::test::SetApplicationName(
            u"tavrin-e2e-" + platform::Utf8ToUtf16(std::to_string(std::random_device {}())));
        ResetStoredData();
        LinkBridgeLibrary(libraryDir.path());
    }
    void TearDown() override
    {
        g_BridgeDll.Free();
        ResetStoredData();
        platform::test::SetApplicationName(std::nullopt);
    }
    std::u16string LibraryDirectory() const { return platform::Utf8ToUtf16(libraryDir.path().string()); }

    ScratchDir dir;
    ScopedEnv registry { "VELKA_REGISTRY", dir.file("registry") };
    ScratchDir libraryDir;
    DisplayCallLog calls;
};

TEST_F(TavrinEndToEndTest, SimulatorReachesTheStoredRecordsAcrossARestart)
{
    velka::sim::PtyLink link;
    ASSERT_TRUE(link.IsOpen());
    ScopedEnv port("VELKA_COM4", link.Path());
    velka::sim::ModuleIdentity identity;
    identity.version = 14;
    identity.voltage = 123;
    velka::sim::SimulatorOptions options;
    options.announceMs = 300;
    velka::sim::Scenario scenario;
    std::vector<std::string> errors;
    // Air flow 2 and a show request, a few times: the first may come before
    // the identity has been taken, and is then dropped.
    std::string steps;
    for (int i = 0; i < 6; ++i)
        steps += "wait 500\ncan 132#02110D1100200004\n";
    steps += "picture 50 5 gradient\n"; // a USB picture (raw mode 50) in run-length coded segments
    ASSERT_TRUE(velka::sim::ParseScenario(steps + "wait 60000\n", "e2e", scenario, errors));
    std::ostringstream log, errorLog;
    velka::sim::Simulator simulator(link, identity, options, log, errorLog);
    simulator.Start();
    std::atomic<bool> stop { false };
    std::thread module([&] { simulator.Run(&scenario, stop); });

    TraceRecorder traces;
    RunningDialog dialog;
    BOOL started = FALSE;
    dialog.afterInit = [&](RunningDialog& d) { started = d.StartBridgeIn(LibraryDirectory()); };
    bool accepted = false, status = false, climate = false, again = false;
    bool picture = false, renderRunning = false;
    std::u16string published;
    int firstId = 0, secondId = 0;
    std::thread driver([&] {
        if (WaitUntil([&] { return dialog.ready.load(); }, CaseBudgetLeft())) {
            accepted = WaitUntil(
                [&] { return dialog.IsModuleAccepted() && dialog.GetModuleVersion() == u"1.4"; }, CaseBudgetLeft());
            // The registry is written last in the handler.
            WaitUntil([&] { return PublishedModuleVersion() == u"V 1.4"; }, CaseBudgetLeft());
            published = PublishedModuleVersion();
            status = WaitUntil(
                [&] { return CDisplayData::Snapshot(&g_ModuleStatusInfo).Voltage == 12.3; }, CaseBudgetLeft());
            climate = WaitUntil(
                [&] {
                    return CDisplayData::Snapshot(&g_AHUStatusInfo).AirFlowMode == 2
                        && dialog.GetDisplayType() == DISPLAY_AHU_BAR;
                },
                CaseBudgetLeft());
            picture = WaitUntil(
                [] { return g_DrawMain.GetPictureKind() == AUDIO_MODE_USB_PLAY && g_DrawMain.GetPictureTick() != 0; },
                CaseBudgetLeft());
            renderRunning = dialog.ImageRenderThread().IsRunning();
            // As around a firmware download: the object goes, the library is
            // loaded again and a new object hears the module again.
            firstId = dialog.GetBridgeId();
            dialog.StopBridge();
            CDisplayData::Store(&g_ModuleStatusInfo, ModuleStatusInfo {});
            dialog.StartBridgeIn(LibraryDirectory());
            secondId = dialog.GetBridgeId();
            again = WaitUntil(
                [&] { return CDisplayData::Snapshot(&g_ModuleStatusInfo).Voltage == 12.3; }, CaseBudgetLeft());
        }
        PostMessageW(dialog.m_hWnd, WM_CLOSE, 0, 0);
    });
    dialog.DoModal();
    driver.join();
    stop = true;
    module.join();
    simulator.Stop();
    g_DrawMain.FreeResources();
    std::error_code ignored;
    std::filesystem::remove(platform::NativePath(dialog.Settings().Path()), ignored);

    // The program's own start found no library beside the test program.
    EXPECT_EQ(traces.count("DLL_MOD : Loading DLL error : "), 17);
    EXPECT_TRUE(started);
    EXPECT_TRUE(accepted) << log.str() << errorLog.str();
    EXPECT_EQ(published, u"V 1.4");
    EXPECT_TRUE(status);
    EXPECT_TRUE(climate);
    EXPECT_TRUE(again);
    EXPECT_TRUE(picture);
    EXPECT_TRUE(renderRunning);
    EXPECT_FALSE(dialog.ImageRenderThread().IsRunning()); // stopped with the dialog
    EXPECT_NE(firstId, secondId);
    EXPECT_NE(log.str().find("1009 [04 01 3D 00 04 96 00]"), std::string::npos) << log.str();
    EXPECT_GE(simulator.Stats().configurations, 2);
    EXPECT_EQ(calls.CallsUnderDataLock(), 0);
}

// Tavrin started before the module: the binding is tried again until the
// port is there, and the module is heard at a retry after it (2 s apart;
// 5 s leaves a loaded machine time to start the module too).
TEST_F(TavrinEndToEndTest, AModuleThatComesLaterIsBoundAtTheNextRetry)
{
    const std::string link = dir.file("com4");
    ScopedEnv port("VELKA_COM4", link);
    TraceRecorder traces;
    RunningDialog dialog;
    BOOL started = TRUE;
    dialog.afterInit = [&](RunningDialog& d) { started = d.StartBridgeIn(LibraryDirectory()); };
    bool heard = false;
    std::string simLog;
    std::thread driver([&] {
        if (WaitUntil([&] { return dialog.ready.load(); }, CaseBudgetLeft())) {
            std::this_thread::sleep_for(2500ms); // a retry or two find nothing
            SimProcess sim(VELKA_SIM_BINARY, link, dir.file("sim.log"), { "--announce", "0", "--set", "voltage=127" });
            heard = WaitUntil(
                [] { return CDisplayData::Snapshot(&g_ModuleStatusInfo).Voltage == 12.7; }, CaseBudgetLeft());
            simLog = sim.Log();
        }
        PostMessageW(dialog.m_hWnd, WM_CLOSE, 0, 0);
    });
    dialog.DoModal();
    driver.join();
    g_DrawMain.FreeResources();
    std::error_code ignored;
    std::filesystem::remove(platform::NativePath(dialog.Settings().Path()), ignored);

    EXPECT_FALSE(started);
    EXPECT_TRUE(heard) << simLog;
    EXPECT_EQ(traces.count("Failed to intialize the object."), 1);
    EXPECT_EQ(traces.count("binding again once it is there"), 1);
    EXPECT_EQ(dialog.GetBridgeRetryTimer(), 0u); // ended with the bridge
}

}
