// k7_decode: the display database and the listener's conversions, without
// the link. The line carries at most ~840 CAN messages/s at 115200 baud;
// required here: 1,000,000 CAN frames/s with no heap allocation per frame,
// 20,000 pictures/s (five segments each) and 1,000,000 0x2016 parses/s.
#include "KAZNOK7/Main/K7Main.h"
#include "KAZNOK7/Main/K7Profile.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

namespace {

std::atomic<long> g_allocations { 0 };

}

// Every allocation of the process is counted, so a decoder that allocates
// shows up in the per-frame counter. GCC cannot see that these replace the
// global pair and takes malloc/free here for a mismatch.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new(std::size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using Bytes = std::vector<BYTE>;

struct Message {
    WORD id;
    Bytes data;
};

// A drive as the module forwards it: status and climate frames often,
// station, play and key frames now and then. No CAN text records (their
// code-page fields convert through an allocating helper).
std::vector<Message> CanTrace()
{
    const std::vector<Message> drive = {
        { 0x3006, { 0x50, 0x00, 0x15, 0x14, 0x20, 0x08, 0, 0x0C } },
        { 0x3006, { 0x50, 0xCE, 0x15, 0x14, 0x20, 0x08, 0, 0x0D } },
        { 0x3131, { 10, 0, 0, 0, 12, 0, 0, 0 } },
        { 0x3132, { 0x02, 0x11, 0x0D, 0x11, 0, 0x10, 0, 4 } },
        { 0x3111, { 0x4C, 0x30, 0x21, 0x10, 0, 0, 0, 12 } },
        { 0x3104, { 0x50, 0x20, 0x41, 0x20, 0, 0, 1, 2 } },
        { 0x3107, { 0x21, 205, 0x08, 1, 0, 0, 0, 0 } },
        { 0x3106, { 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0 } },
        { 0x3028, { 10, 12, 14, 16, 18, 20, 0, 0x12 } },
        { 0x3029, { 0x26, 0x58, 0x1F, 0x5C, 13, 0, 0, 0 } },
        { 0x3502, { 0x26, 0x58, 1, 2, 3, 4, 0, 0 } },
        { 0x3531, { 131, 0, 0, 0, 0, 0, 0, 0 } },
        { 0x3051, { 0, 0x10, 0, 0, 0, 0, 0, 0 } },
        { 0x3051, { 0, 0, 0, 0, 0, 0, 0, 0 } },
        { 0x3101, { 0x10, 0, 0, 0, 0, 0, 0, 0 } },
        { 0x3101, { 0x00, 0, 0, 0, 0, 0, 0, 0 } },
        { 0x3016, { 0x21, 0x13, 0, 0, 0, 0, 0, 0 } },
        { 0x303A, { 0x11, 0, 0x10, 0x22, 0x07, 0x02, 0x01, 0x30 } },
        { 0x3019, { 0x12, 0x34, 0x56, 0x78, 0, 0xFF, 0x55, 0x1A } },
        { 0x3102, { 0, 0x12, 0x35, 0x00, 0x0C, 0x1D, 0, 0x02 } },
        { 0x316A, { 1, 0x20, 0, 0, 0, 0, 0, 0 } },
        { 0x363D, { 0, 0, 0, 0, 0, 0, 0, 0x21 } },
    };
    return drive;
}

K7CallbackTable QuietTable()
{
    K7CallbackTable t {};
    t.OnAudioNormalInfo = [](void*, const AudioNormalInfo* r) { return r->Volume; };
    t.OnAudioSoundInfo = [](void*, const AudioNormalInfo* r) { return r->SoundVolume; };
    t.OnAHUStatusInfo = [](void*, const AHUStatusInfo* r) { return r->FanSpeed; };
    t.OnAudioRadioInfo = [](void*, const AudioRadioInfo* r) { return r->RadioBand; };
    t.OnPictureInfo = [](void*, const PictureInfo* r) { return static_cast<int>(r->Pixels[0]); };
    t.On422StringData = [](void*, const AudioStringData* r) { return r->Text422Count; };
    return t;
}

template <class Profile>
struct Rig {
    K7CallbackTable table { QuietTable() };
    CK7Main<Profile> main;
    Rig()
    {
        main.DisplayDB.SetListener(&main);
        main.RegisterCallbacks(&table, nullptr);
    }
    void Deliver(const Message& m) { main.DisplayDB.OnMessage(m.id, m.data.data(), static_cast<int>(m.data.size())); }
};

template <class Profile>
void BM_CanFrames(benchmark::State& state)
{
    Rig<Profile> rig;
    const std::vector<Message> trace = CanTrace();
    for (const Message& m : trace) // first use of every path
        rig.Deliver(m);
    const long before = g_allocations.load();
    std::size_t at = 0;
    for (auto _ : state) {
        rig.Deliver(trace[at]);
        at = at + 1 == trace.size() ? 0 : at + 1;
    }
    const long allocations = g_allocations.load() - before;
    state.counters["frames_per_s"]
        = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
    if (allocations != 0)
        state.SkipWithError("a CAN frame allocated");
}
BENCHMARK_TEMPLATE(BM_CanFrames, K7Profile2013);
BENCHMARK_TEMPLATE(BM_CanFrames, HGGRDProfile2013);

// A whole 100x100 picture in five plain segments of 2000 bytes.
std::vector<Message> PictureSegments()
{
    std::vector<Message> segments;
    for (int s = 0; s < 5; ++s) {
        Bytes data { 0x50, 0xD0, 0x07, 0xD0, 0x07, static_cast<BYTE>(s), 5 };
        for (int i = 0; i < 2000; ++i)
            data.push_back(static_cast<BYTE>((i * 13 + s) % 0x7E));
        segments.push_back({ 0x2017, data });
    }
    return segments;
}

void BM_Pictures(benchmark::State& state)
{
    Rig<K7Profile2013> rig;
    const std::vector<Message> segments = PictureSegments();
    for (auto _ : state)
        for (const Message& m : segments)
            rig.Deliver(m);
    state.counters["pictures_per_s"]
        = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Pictures);

void BM_Text422(benchmark::State& state)
{
    Rig<K7Profile2013> rig;
    // A source row and two UTF-16 fields (no code-page conversion).
    const Message text { 0x2016,
        { 22, 0, 0x7F, 1, 2, 3, 4, 5, 0x02, 0x22, 0x45, 0x31, 0x84, 'T', 0, 'i', 0, 0x86, 'S', 0, 'o', 0, 'n', 0 } };
    for (auto _ : state)
        rig.Deliver(text);
    state.counters["parses_per_s"]
        = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Text422);

}

BENCHMARK_MAIN();
