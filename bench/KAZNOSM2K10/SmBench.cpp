// BM_SmDisplayMessage: one 255-byte '%' 'A' display message decoded, beside
// a copy of the record it fills (the decoder clears its 8288 bytes of lines,
// so a record copy is its floor): at most 4 times the copy, per profile.
// BM_SmRx: display messages of 120 bytes (18 CAN frames of 0x3121 each) and
// CAN events, framed, through the link's receive path, the reassembly, the
// decoders and the entries; in bytes per second at least half of k7_rx
// (built into this program from bench/KAZNOK7, with its main) in the same
// run:  sm_bench --benchmark_filter='BM_Sm|k7_rx'. The line
// carries ~886 frames/s, some 48 such messages. Both report allocs_per_frame
// (goal 0).
#include "KAZNOSM2K10/Main/SM2K10Main.h"
#include "bench/support/AllocationCount.h"
#include "tests/support/WireFrame.h"
#include "tools/velka-sim/ModuleTexts.h"
#include "tools/velka-sim/SmDisplayMessage.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;

// Four lines of four fields, 255 bytes in all.
Bytes LongTextMessage()
{
    std::vector<velka::sim::SmDisplayLine> lines;
    for (int line = 0; line < 4; ++line) {
        velka::sim::SmDisplayLine fields;
        for (int field = 0; field < 4; ++field)
            fields.push_back({ u"ABCDEF", { 0xF101 } });
        lines.push_back(fields);
    }
    Bytes message = velka::sim::SmDisplayMessage('%', 'A', Bytes(17, 0), lines);
    message.resize(255, 0x41);
    return message;
}

template <class Profile>
void BM_SmDisplayMessage(benchmark::State& state)
{
    const Bytes message = LongTextMessage();
    auto db = std::make_unique<CSM2K10DisplayDB<Profile>>();
    for (auto _ : state) {
        benchmark::DoNotOptimize(db->ParseDisplayMessage(message.data(), static_cast<int>(message.size())));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SmDisplayMessage<KAZNORSM2013Profile>)->Name("BM_SmDisplayMessage/KAZNORSM2013");
BENCHMARK(BM_SmDisplayMessage<KAZNORSMProfile>)->Name("BM_SmDisplayMessage/KAZNORSM");

template <class Profile>
void BM_SmRecordCopy(benchmark::State& state)
{
    auto from = std::make_unique<typename Profile::DisplayTextInfo>();
    auto to = std::make_unique<typename Profile::DisplayTextInfo>();
    for (auto _ : state) {
        std::memcpy(to.get(), from.get(), sizeof *to);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SmRecordCopy<KAZNORSM2013Profile>)->Name("BM_SmRecordCopy/KAZNORSM2013");
BENCHMARK(BM_SmRecordCopy<KAZNORSMProfile>)->Name("BM_SmRecordCopy/KAZNORSM");

Bytes Traffic()
{
    std::vector<velka::sim::SmDisplayLine> lines;
    for (int line = 0; line < 3; ++line)
        lines.push_back({ { u"TRACK 12", {} }, { u"03:45", { 0xF101 } } });
    Bytes message = velka::sim::SmDisplayMessage('%', 'A', Bytes(17, 0), lines);
    message.resize(120, 0x20);
    Bytes all;
    const auto add = [&all](WORD id, const Bytes& data) {
        const Bytes frame = velka::test::FrameMessage(id, data);
        all.insert(all.end(), frame.begin(), frame.end());
    };
    while (all.size() < 256 * 1024) {
        for (const Bytes& frame : velka::sim::CanTextFrames(message))
            add(0x3121, frame);
        add(0x3558, { static_cast<BYTE>(all.size() & 1), 0, 0, 0, 0, 0, 0, 0 });
        add(0x363D, { 0, 0, 0, 0, 0, 0, 0, 0x21 });
    }
    return all;
}

int Count(void* c) { return ++*static_cast<int*>(c); }

void BM_SmRx(benchmark::State& state)
{
    const Bytes traffic = Traffic();
    auto main = std::make_unique<CSM2K10Main<KAZNORSM2013Profile>>();
    int calls = 0;
    sm::SM2K10CallbackTable table {};
    table.OnDisplayText = [](void* c, const void*) { return Count(c); };
    table.OnCan558 = [](void* c, int, const sm::ModuleStatusInfo*) { return Count(c); };
    table.OnKeyEvent = [](void* c, int, int) { return Count(c); };
    main->RegisterCallbacks(&table, &calls);
    main->DisplayDB().SetListener(main.get());
    main->SerialLink.SetReceiver(&main->DisplayDB());
    constexpr int kReadChunk = 2048; // what one read of the loop takes
    velka::test::FeedInChunks(main->SerialLink, traffic, kReadChunk); // every path once
    const velka::bench::AllocationsPerFrame allocations;
    for (auto _ : state)
        velka::test::FeedInChunks(main->SerialLink, traffic, kReadChunk);
    // A frame ends with its one flag.
    const auto frames = std::count(traffic.begin(), traffic.end(), BYTE { 0x7E });
    allocations.Report(state, static_cast<double>(state.iterations()) * static_cast<double>(frames));
    benchmark::DoNotOptimize(calls);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * traffic.size()));
    main->SerialLink.SetReceiver(nullptr);
}
BENCHMARK(BM_SmRx)->Unit(benchmark::kMillisecond);

}
