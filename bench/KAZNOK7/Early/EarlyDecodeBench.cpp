// The earlier libraries against the 2013 figures on the same traffic:
//   BM_EarlyCanFrames<HG|K7|YFS>  the 2013 CAN trace (bench/KAZNOK7/Decoders,
//                                 BM_CanFrames) through a library's database
//                                 and listener: no allocation per frame
//   BM_EarlyDisplayText<...>      one two-field 0x3480 display text, frame by
//                                 frame
//   BM_EarlyRx<...>               k7_rx's module traffic through the link's
//                                 receive path (bench/KAZNOK7/Bridge)
// Each reports allocs_per_frame (goal 0).
// The line carries about 886 frames/s.
#include "KAZNOK7/Main/Early/EarlyMain.h"
#include "VELKA_K7EARLY_PROFILES.h"
#include "bench/KAZNOK7/Bridge/ModuleTraffic.h"
#include "bench/KAZNOK7/Decoders/CanTrace.h"
#include "bench/support/AllocationCount.h"

#include <benchmark/benchmark.h>

#include <algorithm>

#include <memory>
#include <type_traits>
#include <vector>

namespace {

using velka::bench::Message;

template <class Profile>
struct Rig {
    std::unique_ptr<early::CEarlyMain<Profile>> main { std::make_unique<early::CEarlyMain<Profile>>() };
    Rig()
    {
        main->DisplayDB.SetListener(main.get());
        main->SerialLink.SetReceiver(&main->DisplayDB);
    }
    ~Rig() { main->SerialLink.SetReceiver(nullptr); }
    void Deliver(const Message& m) { main->DisplayDB.OnMessage(m.id, m.data.data(), static_cast<int>(m.data.size())); }
};

using early::HGGRDProfile;
using early::K7Profile;
using early::YFSProfile;

template <class Profile>
void BM_EarlyCanFrames(benchmark::State& state)
{
    Rig<Profile> rig;
    velka::bench::DecodeTrace(state, [&](const Message& m) { rig.Deliver(m); });
}
BENCHMARK_TEMPLATE(BM_EarlyCanFrames, HGGRDProfile);
BENCHMARK_TEMPLATE(BM_EarlyCanFrames, K7Profile);
BENCHMARK_TEMPLATE(BM_EarlyCanFrames, YFSProfile);

// "VELKA" and "K7" behind a media number: one first and two consecutive
// frames.
template <class Profile>
void BM_EarlyDisplayText(benchmark::State& state)
{
    Rig<Profile> rig;
    // KAZNOYFS's display texts carry their number at bytes 4-5.
    const std::vector<Message> frames = std::is_same_v<Profile, YFSProfile>
        ? std::vector<Message> {
              { 0x3480, { 0x10, 17, 0x23, 0x83, 0x00, 0x00, 0x00, 0x07 } },
              { 0x3480, { 0x21, 0x00, 0x05, 'V', 'E', 'L', 'K', 'A' } },
              { 0x3480, { 0x22, 0x40, 0x02, 'K', '7', 0, 0, 0 } },
          }
        : std::vector<Message> {
              { 0x3480, { 0x10, 15, 0x23, 0x83, 0x00, 0x07, 0x00, 0x05 } },
              { 0x3480, { 0x21, 'V', 'E', 'L', 'K', 'A', 0x40, 0x02 } },
              { 0x3480, { 0x22, 'K', '7', 0, 0, 0, 0, 0 } },
          };
    for (const Message& m : frames)
        rig.Deliver(m);
    const velka::bench::AllocationsPerFrame allocations;
    std::size_t at = 0;
    for (auto _ : state) {
        rig.Deliver(frames[at]);
        at = at + 1 == frames.size() ? 0 : at + 1;
    }
    allocations.Report(state, static_cast<double>(state.iterations()));
    state.counters["frames_per_s"]
        = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK_TEMPLATE(BM_EarlyDisplayText, K7Profile);
BENCHMARK_TEMPLATE(BM_EarlyDisplayText, HGGRDProfile);
BENCHMARK_TEMPLATE(BM_EarlyDisplayText, YFSProfile);

template <class Profile>
void BM_EarlyRx(benchmark::State& state)
{
    const std::vector<BYTE> traffic = velka::bench::ModuleTraffic();
    Rig<Profile> rig;
    constexpr int kReadChunk = 2048; // what one read of the loop takes
    velka::test::FeedInChunks(rig.main->SerialLink, traffic, kReadChunk); // every path once
    const velka::bench::AllocationsPerFrame allocations;
    for (auto _ : state)
        velka::test::FeedInChunks(rig.main->SerialLink, traffic, kReadChunk);
    // A frame ends with its one flag.
    const auto frames = std::count(traffic.begin(), traffic.end(), BYTE { 0x7E });
    allocations.Report(state, static_cast<double>(state.iterations()) * static_cast<double>(frames));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * traffic.size()));
}
BENCHMARK_TEMPLATE(BM_EarlyRx, K7Profile)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_EarlyRx, HGGRDProfile)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_EarlyRx, YFSProfile)->Unit(benchmark::kMillisecond);

}

BENCHMARK_MAIN();
