// k7_decode: the display database and the listener's conversions, without
// the link. The line carries at most ~840 CAN messages/s at 115200 baud;
// required here: 1,000,000 CAN frames/s with no heap allocation per frame,
// 20,000 pictures/s (five segments each) and 1,000,000 0x2016 parses/s.
#include "KAZNOK7/Main/K7Main.h"
#include "KAZNOK7/Main/K7Profile.h"
#include "bench/KAZNOK7/Decoders/CanTrace.h"
#include "bench/support/AllocationCount.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using Bytes = std::vector<BYTE>;

using velka::bench::Message;

// Each callback reads one field, so the converted record is really used. None touches the context,
// which is why the rig can register null.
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

// The table is declared before main and so outlives it. The database keeps the address of this
// rig's own main as listener, so a rig must not be copied or moved.
template <class Profile>
struct Rig {
    K7CallbackTable table { QuietTable() };
    CK7Main<Profile> main;
    Rig()
    {
        main.DisplayDB.SetListener(&main);
        main.RegisterCallbacks(&table, nullptr);
    }
    // Enters at the database, past unframing and the link.
    void Deliver(const Message& m) { main.DisplayDB.OnMessage(m.id, m.data.data(), static_cast<int>(m.data.size())); }
};

template <class Profile>
void BM_CanFrames(benchmark::State& state)
{
    Rig<Profile> rig;
    velka::bench::DecodeTrace(state, [&](const Message& m) { rig.Deliver(m); });
}
BENCHMARK_TEMPLATE(BM_CanFrames, K7Profile2013);
// Both profiles decode the same trace, so the two figures can be compared directly.
BENCHMARK_TEMPLATE(BM_CanFrames, HGGRDProfile2013);

// A whole 100x100 picture in five plain segments of 2000 bytes.
std::vector<Message> PictureSegments()
{
    std::vector<Message> segments;
    for (int s = 0; s < 5; ++s) {
        // The bytes 0xD0, 0x07 are 2000 with the low byte first, the size of the pixel block
        // below, and the last two are the segment's index and the total of five. A segment is thus
        // 2007 bytes and a picture 10,000 pixels.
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
    // A whole picture is assembled before counting starts.
    for (const Message& m : segments)
        rig.Deliver(m);
    const velka::bench::AllocationsPerFrame allocations;
    for (auto _ : state)
        for (const Message& m : segments)
            rig.Deliver(m);
    // Allocations are divided by segments, while the rate below counts one picture per iteration.
    allocations.Report(state, static_cast<double>(state.iterations() * segments.size()));
    state.counters["pictures_per_s"]
        = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Pictures);

// Lengths in the message must follow its text: the leading 22 equals the bytes after the first
// two, 0x84 precedes four bytes of text and 0x86 six.
void BM_Text422(benchmark::State& state)
{
    Rig<K7Profile2013> rig;
    // A source row and two UTF-16 fields (no code-page conversion).
    const Message text { 0x2016,
        { 22, 0, 0x7F, 1, 2, 3, 4, 5, 0x02, 0x22, 0x45, 0x31, 0x84, 'T', 0, 'i', 0, 0x86, 'S', 0, 'o', 0, 'n', 0 } };
    // The first parse is kept out of the allocation count.
    rig.Deliver(text);
    const velka::bench::AllocationsPerFrame allocations;
    for (auto _ : state)
        rig.Deliver(text);
    allocations.Report(state, static_cast<double>(state.iterations()));
    state.counters["parses_per_s"]
        = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Text422);

}

BENCHMARK_MAIN();
