// Tavrin's handlers of the bridge's records, called as the library's serial
// thread calls them: through the callback table, on the running dialog (its
// window up as the full screen, the real library loaded, its port absent so
// nothing else arrives). Each case delivers two records in turn, so every
// call is a change that invalidates, shows or broadcasts, and the next comes
// once the dialog has handled what the last one posted (as the link's frames
// come, not faster than the dialog's thread): allocations per record on the
// calling thread once each record was seen (the dialog's own handling and
// paints run on its thread and are not counted). Goal: 0.
#include "Tavrin/BridgeDll.h"
#include "Tavrin/DisplayData.h"
#include "Tavrin/TavrinDlg.h"
#include "Tavrin/TavrinGlobals.h"
#include "bench/Tavrin/RunningTavrin.h"
#include "bench/support/AllocationCount.h"
#include "platform/File.h"
#include "platform/Text.h"
#include "platform/window/WindowHooks.h"

#include <atomic>
#include <benchmark/benchmark.h>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;

// The dialog running modal on a thread of its own, the module accepted and
// the full screen up with no auto-hide.
class Scene {
public:
    Scene()
    {
        platform::window::Observers observers;
        observers.on_message = [this](const platform::window::MessageRecord& r) {
            if (r.message == kMarker)
                m_handled = r.lParam;
        };
        platform::window::SetObservers(std::move(observers));
        // Made, but its port is missing, so the bridge is not bound.
        m_tavrin.emplace(m_scratch, (m_scratch.path / "no-such-port").string());
        m_ready = m_tavrin->Ready() && g_BridgeDll.IsLoaded();
        if (!m_ready)
            return;
        velka::bench::BenchDialog& dialog = m_tavrin->Dialog();
        FillCallbackTable(&dialog);
        ModuleIdInfo identity;
        identity.MakerIndex = 4;
        identity.ProductNumber = 1;
        identity.ModuleTypeIndex = 17;
        identity.Variant = 'A';
        identity.VehicleIndex = 61;
        platform::CopyText(&identity.VersionText, u"1.4");
        dialog.OnModuleIdInfo(&identity);
        std::ofstream(platform::NativePath(dialog.Settings().Path()), std::ios::binary) << "3\r\n0\r\n0\r\n0\r\n";
        AudioNormalInfo radio;
        radio.AudioMode = AUDIO_MODE_RADIO;
        g_K7CallbackTable.OnAudioNormalInfo(&dialog, &radio);
        dialog.ShowFull(0);
        m_ready = dialog.IsModuleAccepted();
    }
    ~Scene()
    {
        platform::window::SetObservers({});
        m_tavrin.reset();
    }
    bool Ready() const { return m_ready; }
    void* Context() { return &m_tavrin->Dialog(); }
    // Returns once the dialog has handled everything posted to it so far.
    void Settle()
    {
        const LPARAM token = ++m_posted;
        if (!PostMessageW(m_tavrin->Dialog().m_hWnd, kMarker, 0, token))
            return; // the dialog is gone: nothing will handle it
        while (m_handled.load() < token)
            std::this_thread::yield();
    }

private:
    velka::bench::TavrinScratch m_scratch { "handler-bench" };
    std::optional<velka::bench::RunningTavrin> m_tavrin;
    bool m_ready { false };
    static constexpr UINT kMarker = WM_APP + 0x35;
    LPARAM m_posted { 0 };
    std::atomic<LPARAM> m_handled { 0 };
};

std::unique_ptr<Scene> g_scene;

// Records before the count: each seen, and the window's update list as long
// as it gets between two paints.
constexpr int kWarmRecords = 64;

Scene& TheScene()
{
    if (!g_scene)
        g_scene = std::make_unique<Scene>();
    return *g_scene;
}

// Two records of one kind, set up by `edit` with 0 and 1, delivered in turn
// through the table's entry `entry`.
template <typename Record>
void BM_Handler(
    benchmark::State& state, int (*K7CallbackTable::*entry)(void*, const Record*), void (*edit)(Record&, int))
{
    Scene& scene = TheScene();
    if (!scene.Ready()) {
        state.SkipWithError("the dialog did not start");
        return;
    }
    auto records = std::make_unique<Record[]>(2);
    edit(records[0], 0);
    edit(records[1], 1);
    const auto call = g_K7CallbackTable.*entry;
    for (int i = 0; i < kWarmRecords; ++i) {
        call(scene.Context(), &records[i % 2]);
        scene.Settle();
    }
    const long before = velka::bench::ThreadAllocationCount();
    int at = 0;
    for (auto _ : state) {
        call(scene.Context(), &records[at]);
        scene.Settle();
        at ^= 1;
    }
    const long allocations = velka::bench::ThreadAllocationCount() - before;
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
    if (allocations != 0)
        state.SkipWithError("a record allocated");
    state.SetItemsProcessed(state.iterations());
}

void BM_ShowRequest(benchmark::State& state)
{
    Scene& scene = TheScene();
    if (!scene.Ready()) {
        state.SkipWithError("the dialog did not start");
        return;
    }
    const auto call = g_K7CallbackTable.OnAHUShowRequest;
    for (int i = 0; i < kWarmRecords; ++i) {
        call(scene.Context());
        scene.Settle();
    }
    const long before = velka::bench::ThreadAllocationCount();
    for (auto _ : state) {
        call(scene.Context());
        scene.Settle();
    }
    const long allocations = velka::bench::ThreadAllocationCount() - before;
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
    if (allocations != 0)
        state.SkipWithError("a record allocated");
}
BENCHMARK(BM_ShowRequest);

// The radio on: the volume, the LCD flag and the mute change in turn.
void Volume(AudioNormalInfo& r, int v)
{
    r.AudioMode = AUDIO_MODE_RADIO;
    r.Volume = 10 + v;
}
void LcdFlag(AudioNormalInfo& r, int v)
{
    r.AudioMode = AUDIO_MODE_RADIO;
    r.SourceFlagClear = v;
    r.Mute = v;
}
void Frequency(AudioRadioInfo& r, int v)
{
    r.RadioBand = 2;
    r.RadioPreset = 1 + v;
    platform::CopyText(&r.RadioTexts[0], v ? u"107.70" : u"98.10");
}
void PlayTime(AudioUSBPlayInfo& r, int v)
{
    platform::CopyText(&r.PlayTime, v ? u"01:02" : u"01:03");
    r.PlayState = v;
    r.NumberB = 3 + v;
}
void Disc(AudioDiscInfo& r, int v)
{
    r.DiscIcon = v;
    r.BTIcon = v;
    r.DiscWord0 = static_cast<WORD>(v);
}
void SetupValues(AudioSetupValueInfo& r, int v)
{
    r.SetupValue1 = 5 + v;
    r.SetupValue2 = v;
}
void Clock(AudioClockSettingInfo& r, int v) { r.ClockMinute = 10 + v; }
void Bluetooth(AudioBTInfo& r, int v) { r.PhoneState = v; }
void CanTexts(AudioStringData& r, int v)
{
    r.CanTextCount = 2;
    r.CanTextNumber1 = 4 + v;
    platform::CopyText(&r.CanTexts[0], v ? u"A longer title of a track" : u"Another title, as long");
    platform::CopyText(&r.CanTexts[1], v ? u"An artist" : u"Another artist");
}
void Texts422(AudioStringData& r, int v)
{
    r.Text422Count = 2;
    r.Text422Attributes[1] = 3;
    platform::CopyText(&r.Text422Texts[0], v ? u"A longer title of a track" : u"Another title, as long");
    platform::CopyText(&r.Text422Texts[1], v ? u"An artist" : u"Another artist");
}
void ClimateStatus(AHUStatusInfo& r, int v)
{
    r.FanSpeed = 2 + v;
    r.ACOn = v;
}
void ClimateTemps(AHUSetTempInfo& r, int v)
{
    r.LeftSetTemperature = 22.0 + v / 2.0;
    r.RightSetTemperature = 23.0 - v / 2.0;
}
void OutsideTemp(AHUExternaltempInfo& r, int v) { r.OutsideTemperature = 15 + v; }
void ClimateMode(AHUModeInfo& r, int v) { r.AHUDisplayMode = v; }
void ModuleStatus(ModuleStatusInfo& r, int v)
{
    r.Voltage = 12.4 + v / 10.0;
    r.IlluminationLevel = 3 + v;
}

BENCHMARK_CAPTURE(BM_Handler, normal_volume, &K7CallbackTable::OnAudioNormalInfo, &Volume);
BENCHMARK_CAPTURE(BM_Handler, normal_lcd_mute, &K7CallbackTable::OnAudioNormalInfo, &LcdFlag);
BENCHMARK_CAPTURE(BM_Handler, radio_frequency, &K7CallbackTable::OnAudioRadioInfo, &Frequency);
BENCHMARK_CAPTURE(BM_Handler, usb_play, &K7CallbackTable::OnAudioUSBPlayInfo, &PlayTime);
BENCHMARK_CAPTURE(BM_Handler, disc_icons, &K7CallbackTable::OnAudioDiscInfo, &Disc);
BENCHMARK_CAPTURE(BM_Handler, setup_values, &K7CallbackTable::OnAudioSetupValueInfo, &SetupValues);
BENCHMARK_CAPTURE(BM_Handler, clock_setting, &K7CallbackTable::OnAudioClockSettingInfo, &Clock);
BENCHMARK_CAPTURE(BM_Handler, bluetooth, &K7CallbackTable::OnAudioBTInfo, &Bluetooth);
BENCHMARK_CAPTURE(BM_Handler, can_texts, &K7CallbackTable::OnCANStringData, &CanTexts);
BENCHMARK_CAPTURE(BM_Handler, texts_422, &K7CallbackTable::On422StringData, &Texts422);
BENCHMARK_CAPTURE(BM_Handler, climate_status, &K7CallbackTable::OnAHUStatusInfo, &ClimateStatus);
BENCHMARK_CAPTURE(BM_Handler, climate_temps, &K7CallbackTable::OnAHUSetTempInfo, &ClimateTemps);
BENCHMARK_CAPTURE(BM_Handler, outside_temp, &K7CallbackTable::OnAHUExternaltempInfo, &OutsideTemp);
BENCHMARK_CAPTURE(BM_Handler, climate_mode, &K7CallbackTable::OnAHUModeInfo, &ClimateMode);
BENCHMARK_CAPTURE(BM_Handler, module_status, &K7CallbackTable::OnModuleStatusInfo, &ModuleStatus);

}

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    g_scene.reset();
    benchmark::Shutdown();
    return 0;
}
