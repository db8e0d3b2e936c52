// The Zaziziv receive side: framed bytes through the link's codec and
// delivery, the display database and a listener that copies the records (as
// the dialog's does). The link carries at most 886 frames a second.
#include "VelkaGUI/Comm/Zaziziv/DezuzuzOdedoduVA.h"
#include "VelkaGUI/Comm/Zaziziv/VuruzerEdodiv.h"
#include "tests/support/CopyingVuvazidListener.h"
#include "tests/support/WireFrame.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using velka::test::Bytes;
using velka::test::FrameMessage;

void BM_ZazizivDecode(benchmark::State& state)
{
    auto listener = std::make_unique<velka::test::CopyingVuvazidListener>();
    auto db = std::make_unique<CDezuzuzOdedoduVA>();
    auto link = std::make_unique<CVuruzerEdodiv>();
    db->SetListener(listener.get());
    link->SetReceiver(db.get());
    // The gate, then one climate, radio, mode and text frame a round.
    Bytes stream = FrameMessage(0x2000, { 15, 'M', 'G', 'S', '1', '2', '3', 0 });
    link->PutReceived(stream.data(), static_cast<int>(stream.size()));
    stream.clear();
    int frames = 0;
    for (const auto& [id, data] : std::initializer_list<std::pair<WORD, Bytes>> {
             { 0x3183, { 0x13, 0x41, 5, 0, 0, 0, 0, 0 } },
             { 0x3182, { 0x41, 0, 0x12, 0x34, 24, 100, 0, 0 } },
             { 0x3180, { 4, 0x30, 0x25, 0, 0, 1, 16, 0 } },
             { 0x3187, { 0x50, 0, 1, 0, 29, 0, 0, 0 } },
         }) {
        const Bytes frame = FrameMessage(id, data);
        stream.insert(stream.end(), frame.begin(), frame.end());
        ++frames;
    }
    for (auto _ : state) {
        link->PutReceived(stream.data(), static_cast<int>(stream.size()));
        benchmark::DoNotOptimize(listener->slots.data());
        listener->slots.clear();
    }
    state.SetItemsProcessed(state.iterations() * frames);
}
BENCHMARK(BM_ZazizivDecode);

}

BENCHMARK_MAIN();
