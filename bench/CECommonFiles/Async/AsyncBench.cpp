// Frame decoding against the bare cost of the check it must compute.
// The link carries 11,520 bytes/s; these figures are for the closing notes.
#include "CECommonFiles/Async/Async.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <random>
#include <vector>

namespace {

// Wire bytes of many frames whose payload bytes are escapes with the given odds.
std::vector<BYTE> MakeStream(double escape_odds, std::size_t frame_payload, std::size_t total)
{
    std::mt19937 rng(1234);
    std::uniform_real_distribution<double> coin(0.0, 1.0);
    CAsync codec(1);
    std::vector<BYTE> wire;
    std::vector<BYTE> payload(frame_payload);
    while (wire.size() < total) {
        for (auto& b : payload) {
            if (coin(rng) < escape_odds)
                b = (rng() & 1) ? 0x7D : 0x7E;
            else
                do
                    b = static_cast<BYTE>(rng());
                while (b == 0x7D || b == 0x7E);
        }
        codec.Encode(payload.data(), static_cast<int>(payload.size()));
        int length = 0;
        const BYTE* frame = codec.GetTxFrame(&length);
        wire.insert(wire.end(), frame, frame + length);
    }
    return wire;
}

int DecodeAll(CAsync& codec, const std::vector<BYTE>& wire)
{
    int frames = 0;
    for (BYTE b : wire) {
        int r = codec.PutByte(b);
        if (r == CAsyncCore::kFrameGood || r == CAsyncCore::kFrameBad) {
            frames += r == CAsyncCore::kFrameGood;
            codec.ClearRx();
        }
    }
    return frames;
}

int DecodeAllBulk(CAsync& codec, const std::vector<BYTE>& wire)
{
    int frames = 0;
    codec.PutBytes(wire.data(), static_cast<int>(wire.size()), [&](int r) {
        if (r == CAsyncCore::kFrameGood || r == CAsyncCore::kFrameBad) {
            frames += r == CAsyncCore::kFrameGood;
            codec.ClearRx();
        }
    });
    return frames;
}

WORD CrcAll(const std::vector<BYTE>& wire)
{
    WORD fcs = 0xFFFF;
    for (BYTE b : wire)
        fcs = static_cast<WORD>((fcs >> 8) ^ CAsyncCore::s_fcsTable[(fcs ^ b) & 0xFF]);
    return fcs;
}

const std::vector<BYTE>& stream(int kind)
{
    static const std::vector<BYTE> onePercent = MakeStream(0.01, 64, 1 << 20);
    static const std::vector<BYTE> allEscapes = MakeStream(1.0, 64, 1 << 20);
    return kind == 0 ? onePercent : allEscapes;
}

void BM_DecodePerByte(benchmark::State& state)
{
    const auto& wire = stream(static_cast<int>(state.range(0)));
    auto codec = std::make_unique<CAsync>(1);
    for (auto _ : state)
        benchmark::DoNotOptimize(DecodeAll(*codec, wire));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * wire.size()));
}
BENCHMARK(BM_DecodePerByte)->Arg(0)->Arg(1)->ArgNames({ "all_escapes" });

void BM_Decode(benchmark::State& state)
{
    const auto& wire = stream(static_cast<int>(state.range(0)));
    auto codec = std::make_unique<CAsync>(1);
    for (auto _ : state)
        benchmark::DoNotOptimize(DecodeAllBulk(*codec, wire));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * wire.size()));
}
BENCHMARK(BM_Decode)->Arg(0)->Arg(1)->ArgNames({ "all_escapes" });

void BM_Crc16Bare(benchmark::State& state)
{
    const auto& wire = stream(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(CrcAll(wire));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * wire.size()));
}
BENCHMARK(BM_Crc16Bare)->Arg(0)->Arg(1)->ArgNames({ "all_escapes" });

// Both loops timed back to back over the same bytes: ratio = decode speed / CRC speed.
void BM_DecodeToCrcRatio(benchmark::State& state)
{
    const auto& wire = stream(static_cast<int>(state.range(0)));
    auto codec = std::make_unique<CAsync>(1);
    using clock = std::chrono::steady_clock;
    clock::duration decode_time {}, crc_time {};
    for (auto _ : state) {
        auto t0 = clock::now();
        benchmark::DoNotOptimize(DecodeAllBulk(*codec, wire));
        auto t1 = clock::now();
        benchmark::DoNotOptimize(CrcAll(wire));
        auto t2 = clock::now();
        decode_time += t1 - t0;
        crc_time += t2 - t1;
    }
    state.counters["ratio"]
        = std::chrono::duration<double>(crc_time).count() / std::chrono::duration<double>(decode_time).count();
}
BENCHMARK(BM_DecodeToCrcRatio)->Arg(0)->Arg(1)->ArgNames({ "all_escapes" });

void BM_Encode(benchmark::State& state)
{
    std::vector<BYTE> payload(64);
    for (std::size_t i = 0; i < payload.size(); ++i)
        payload[i] = static_cast<BYTE>(i * 37);
    auto codec = std::make_unique<CAsync>(1);
    for (auto _ : state) {
        codec->Encode(payload.data(), static_cast<int>(payload.size()));
        int length = 0;
        benchmark::DoNotOptimize(codec->GetTxFrame(&length));
        codec->ClearTx();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * payload.size()));
}
BENCHMARK(BM_Encode);

}

BENCHMARK_MAIN();
