#include "CECommonFiles/Async/Async.h"
#include "tests/support/CECommonFilesTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <random>
#include <vector>

namespace {

using velka::test::Bytes;

template <typename Codec>
Bytes encode(Codec& codec, const Bytes& payload)
{
    EXPECT_TRUE(codec.Encode(payload.data(), static_cast<int>(payload.size())));
    int length = 0;
    const BYTE* frame = codec.GetTxFrame(&length);
    Bytes out(frame, frame + length);
    codec.ClearTx();
    return out;
}

struct Decoded {
    std::vector<int> results;
    std::vector<Bytes> frames; // payloads of result-1 frames
};

template <typename Codec>
Decoded decode(Codec& codec, const Bytes& wire)
{
    Decoded out;
    for (BYTE b : wire) {
        int r = codec.PutByte(b);
        out.results.push_back(r);
        if (r == CAsyncCore::kFrameGood) {
            int length = 0;
            const BYTE* p = codec.GetRxFrame(&length);
            out.frames.emplace_back(p, p + length);
            codec.ClearRx();
        } else if (r == CAsyncCore::kFrameBad) {
            codec.ClearRx();
        }
    }
    return out;
}

TEST(AsyncEncode, KnownFrames)
{
    struct Case {
        const char* name;
        Bytes payload;
        Bytes wire;
    };
    const Case cases[] = {
        { "escapes in payload", { 0x7E, 0x01, 0x7D }, { 0x7D, 0x5E, 0x01, 0x7D, 0x5D, 0xB5, 0xE7, 0x7E } },
        { "escapes in both FCS bytes", { 0x1B, 0x00 }, { 0x1B, 0x00, 0x7D, 0x5E, 0x7D, 0x5E, 0x7E } },
        { "check string", { '1', '2', '3', '4', '5', '6', '7', '8', '9' },
            { '1', '2', '3', '4', '5', '6', '7', '8', '9', 0x6E, 0x90, 0x7E } },
        { "config message", { 0x09, 0x10, 0x04, 0x01, 0x3D, 0x00, 0x04, 0x96, 0x00 },
            { 0x09, 0x10, 0x04, 0x01, 0x3D, 0x00, 0x04, 0x96, 0x00, 0xBC, 0x35, 0x7E } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CAsync codec(1);
        EXPECT_EQ(encode(codec, c.payload), c.wire);
    }
    CAsync codec(1);
    auto wire = encode(codec, { 0x7F });
    EXPECT_EQ(wire[0], 0x7F); // 0x7F passes both ways unchanged
    EXPECT_EQ(decode(codec, wire).frames, std::vector<Bytes> { { 0x7F } });
    EXPECT_EQ(CAsyncCore::Fcs16(reinterpret_cast<const BYTE*>("123456789"), 9) ^ 0xFFFF, 0x906E);
}

TEST(AsyncEncode, RefusesWhatDoesNotFitAndGuardsTheBuffers)
{
    velka::test::TraceRecorder trace;
    constexpr int kCap = 4096;
    // Guard bytes around the whole codec object: nothing may write past it.
    constexpr std::size_t kGuard = 64;
    alignas(CAsync4096) unsigned char storage[sizeof(CAsync4096) + 2 * kGuard];
    std::memset(storage, 0xA5, sizeof storage);
    auto* codec = new (storage + kGuard) CAsync4096(1);
    // Worst case: every byte escaped. 2n payload + at most 4 FCS + flag.
    int largest = 0;
    for (int n = (kCap - 1) / 2; n > 0; --n) {
        Bytes payload(static_cast<std::size_t>(n), 0x7E);
        if (codec->Encode(payload.data(), n)) {
            largest = n;
            break;
        }
    }
    ASSERT_GT(largest, (kCap - 5) / 2 - 1);
    trace.clear();
    int length = 0;
    codec->GetTxFrame(&length);
    EXPECT_LE(length, kCap);
    Bytes one_more(static_cast<std::size_t>(largest + 1), 0x7E);
    EXPECT_FALSE(codec->Encode(one_more.data(), largest + 1));
    codec->GetTxFrame(&length);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(trace.count("ASYNC : Frame of"), 1);
    // A length the 16-bit count can't carry must not wrap into a short frame.
    Bytes huge(40000, 0x11);
    EXPECT_FALSE(codec->Encode(huge.data(), 40000));
    codec->~CAsync4096();
    for (std::size_t i = 0; i < kGuard; ++i) {
        ASSERT_EQ(storage[i], 0xA5);
        ASSERT_EQ(storage[sizeof storage - 1 - i], 0xA5);
    }
}

TEST(AsyncDecode, AwkwardFrames)
{
    struct Case {
        const char* name;
        Bytes wire;
        std::vector<int> results;
        std::vector<Bytes> frames;
    };
    CAsync helper(1);
    auto frame_of = [&](Bytes payload) { return encode(helper, payload); };
    auto cat = [](Bytes a, const Bytes& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    Bytes ab = frame_of({ 0x61, 0x7E }); // 61 7D 5E fcs.. 7E
    const Case cases[] = {
        { "7D 5E is 7E", frame_of({ 0x7E }), {}, { { 0x7E } } },
        { "any byte after 7D is XORed", cat({ 0x7D, 0x41 }, Bytes(ab.begin() + 1, ab.end())), {}, { { 0x61, 0x7E } } },
        { "a second 7D only sets the flag again", cat({ 0x7D, 0x7D, 0x41 }, Bytes(ab.begin() + 1, ab.end())), {},
            { { 0x61, 0x7E } } },
        { "empty frame fails", { 0x7E }, { 4 }, {} },
        { "two flags: both fail", { 0x7E, 0x7E }, { 4, 4 }, {} },
        { "FCS only fails", { 0xFF, 0xFF, 0x7E }, { 3, 3, 4 }, {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CAsync codec(1);
        auto d = decode(codec, c.wire);
        EXPECT_EQ(d.frames, c.frames);
        if (!c.results.empty()) {
            EXPECT_EQ(d.results, c.results);
        }
    }
}

TEST(AsyncDecode, EscapeBeforeFlagEndsWithItsFrame)
{
    // A corrupt "7D 7E" fails its own frame; the good frame after it, byte by
    // byte and as one block, arrives intact.
    CAsync helper(1);
    const Bytes next = encode(helper, { 0x41, 0x42 });
    Bytes wire { 0x10, 0x7D, 0x7E };
    wire.insert(wire.end(), next.begin(), next.end());
    CAsync codec(1);
    auto d = decode(codec, wire);
    ASSERT_EQ(d.frames.size(), 1u);
    EXPECT_EQ(d.frames[0], (Bytes { 0x41, 0x42 }));

    CAsync block(1);
    std::vector<Bytes> frames;
    block.PutBytes(wire.data(), static_cast<int>(wire.size()), [&](int result) {
        int length = 0;
        const BYTE* frame = block.GetRxFrame(&length);
        if (result == CAsyncCore::kFrameGood)
            frames.emplace_back(frame, frame + length);
        block.ClearRx();
    });
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0], (Bytes { 0x41, 0x42 }));
}

TEST(AsyncDecode, CheckOffReportsPositionMinusTwo)
{
    CAsync codec(0);
    for (BYTE b : { 1, 2, 3, 4, 5 })
        EXPECT_EQ(codec.PutByte(b), 3);
    EXPECT_EQ(codec.PutByte(0x7E), 1);
    int length = 0;
    codec.GetRxFrame(&length);
    EXPECT_EQ(length, 3);
}

template <typename Codec>
void CheckOverflowAtCapacityMinusOne()
{
    velka::test::TraceRecorder trace;
    Codec codec(1);
    for (int i = 0; i < Codec::kCapacity - 1; ++i)
        ASSERT_EQ(codec.PutByte(0x11), 3) << i;
    EXPECT_EQ(codec.PutByte(0x11), 2);
    EXPECT_EQ(trace.count("ASYNC : Receive Buffer is full !"), 1);
    // The buffer restarted: a good frame now decodes.
    CAsync helper(1);
    auto d = decode(codec, encode(helper, { 0x55 }));
    EXPECT_EQ(d.frames, std::vector<Bytes> { { 0x55 } });
}

TEST(AsyncDecode, OverflowAtCapacityMinusOne)
{
    CheckOverflowAtCapacityMinusOne<CAsync4096>();
    CheckOverflowAtCapacityMinusOne<CAsync6144>();
    CheckOverflowAtCapacityMinusOne<CAsync>();
}

DWORD Crc30Bitwise(const BYTE* data, unsigned bits)
{
    DWORD reg = 0x3FFFFFFF;
    for (unsigned i = 0; i < bits; ++i) {
        DWORD bit = (data[i / 8] >> (7 - i % 8)) & 1;
        reg = ((bit ^ (reg >> 29)) & 1) ? ((reg << 1) ^ 0x2030B9C7) : (reg << 1);
        reg &= 0x3FFFFFFF;
    }
    return ~reg & 0x3FFFFFFF;
}

TEST(AsyncCrc30, CheckValueAndPartialBytes)
{
    const auto* digits = reinterpret_cast<const BYTE*>("123456789");
    EXPECT_EQ(CAsyncCore::Crc30(digits, 72), 0x04C34ABFu);
    for (unsigned bits : { 1u, 3u, 7u, 9u, 69u, 71u })
        EXPECT_EQ(CAsyncCore::Crc30(digits, static_cast<WORD>(bits)), Crc30Bitwise(digits, bits)) << bits;
}

TEST(AsyncCrc30, ModeChecksFramesAndRefusesLongOnes)
{
    velka::test::TraceRecorder trace;
    CAsync codec(1);
    codec.SetCheckMode(2);
    Bytes frame { 1, 2, 3 };
    DWORD crc = CAsyncCore::Crc30(frame.data(), 24);
    for (int shift : { 24, 16, 8, 0 })
        frame.push_back(static_cast<BYTE>(crc >> shift));
    for (BYTE b : frame) {
        if (b == 0x7D || b == 0x7E) {
            codec.PutByte(0x7D);
            codec.PutByte(b ^ 0x20);
        } else {
            codec.PutByte(b);
        }
    }
    EXPECT_EQ(codec.PutByte(0x7E), 1);
    codec.ClearRx();
    EXPECT_EQ(codec.CheckFrame(frame.data(), 3), 0);
    EXPECT_EQ(trace.count("Never happen"), 1);
    // 8192 payload bytes need 65536 bits: the unit would check only part.
    Bytes big(8192 + 4, 0x33);
    EXPECT_EQ(codec.CheckFrame(big.data(), static_cast<int>(big.size())), 0);
}

TEST(AsyncRoundTrip, SeededRandomStreams)
{
    const unsigned seed = std::random_device {}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::printf("AsyncRoundTrip seed %u\n", seed);
    std::mt19937 rng(seed);
    auto random_byte = [&]() -> BYTE {
        switch (rng() % 8) {
        case 0:
            return 0x7D;
        case 1:
            return 0x7E;
        case 2:
            return 0x7F;
        default:
            return static_cast<BYTE>(rng());
        }
    };
    CAsync tx(1);
    for (int round = 0; round < 50; ++round) {
        std::vector<Bytes> payloads;
        std::vector<std::size_t> ends;
        Bytes wire;
        for (int f = 0; f < 20; ++f) {
            Bytes p(1 + rng() % 300);
            for (auto& b : p)
                b = random_byte();
            payloads.push_back(p);
            auto frame = encode(tx, p);
            wire.insert(wire.end(), frame.begin(), frame.end());
            ends.push_back(wire.size());
        }
        // Corrupt one byte inside one frame (not its flag).
        std::size_t victim = rng() % payloads.size();
        std::size_t begin = victim == 0 ? 0 : ends[victim - 1];
        std::size_t at = begin + rng() % (ends[victim] - 1 - begin);
        Bytes bad = wire;
        bad[at] ^= static_cast<BYTE>(1 + rng() % 255);
        if (bad[at] == 0x7E)
            bad[at] = 0x7C;

        // Random chunk borders, alternating the per-byte and the chunk decoder.
        CAsync rx(1);
        std::vector<Bytes> clean;
        std::size_t pos = 0;
        for (bool bulk = false; pos < wire.size(); bulk = !bulk) {
            std::size_t n = std::min<std::size_t>(wire.size() - pos, 1 + rng() % 64);
            Bytes chunk(wire.begin() + pos, wire.begin() + pos + n);
            if (bulk) {
                rx.PutBytes(chunk.data(), static_cast<int>(n), [&](int r) {
                    if (r == CAsyncCore::kFrameGood) {
                        int length = 0;
                        const BYTE* p = rx.GetRxFrame(&length);
                        clean.emplace_back(p, p + length);
                    }
                    if (r != CAsyncCore::kOverflow)
                        rx.ClearRx();
                });
            } else {
                auto part = decode(rx, chunk);
                clean.insert(clean.end(), part.frames.begin(), part.frames.end());
            }
            pos += n;
        }
        ASSERT_EQ(clean, payloads);

        CAsync rx2(1);
        auto damaged = decode(rx2, bad);
        std::vector<Bytes> expected = payloads;
        expected.erase(expected.begin() + static_cast<long>(victim));
        // A changed escape may also hit the next frame's first byte.
        if (damaged.frames != expected) {
            ASSERT_LT(victim + 1, payloads.size());
            expected.erase(expected.begin() + static_cast<long>(victim));
            ASSERT_EQ(damaged.frames, expected);
            ASSERT_EQ(bad[ends[victim] - 2], 0x7D);
        }
    }
}

}
