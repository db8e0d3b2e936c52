// Sequences of 0x3480 frames (8 bytes each, any first byte, with or without
// a first frame) through the shared assembly into an earlier library's
// parse, picked by the input's first byte (0 KAZNOK7, 1 KAZNOYFS, 2
// KAZNOHGGRD, modulo 3). The
// state sits between two guard blocks that must stay untouched, and every
// slot must end in a terminator.
#include "CECommonFiles/Decode/MultiFrameAssembly.h"
#include "KAZNOK7/Main/Early/HGGRDTextParse.h"
#include "KAZNOK7/Main/Early/K7TextParse.h"
#include "KAZNOYFS/Main/YFSTextParse.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>

namespace {

constexpr BYTE kGuard = 0xA5;

struct Guarded {
    BYTE before[64];
    early::TextState state;
    BYTE after[64];
};

bool Untouched(const BYTE (&guard)[64])
{
    return std::all_of(std::begin(guard), std::end(guard), [](BYTE b) { return b == kGuard; });
}

bool Terminated(const char16_t (&slots)[early::kSlotCount][early::kSlotUnits])
{
    return std::all_of(std::begin(slots), std::end(slots),
        [](const auto& slot) { return std::find(std::begin(slot), std::end(slot), u'\0') != std::end(slot); });
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static auto* guarded = new Guarded {};
    std::memset(guarded->before, kGuard, sizeof guarded->before);
    std::memset(guarded->after, kGuard, sizeof guarded->after);
    early::TextState& state = guarded->state;
    if (size < 1)
        return 0;
    using Parse = void (*)(const BYTE*, int, early::TextState&);
    constexpr Parse kParses[] = { &early::ParseK7Text, &early::ParseYFSText, &early::ParseHGGRDText };
    const Parse parse = kParses[data[0] % std::size(kParses)];
    ++data;
    --size;
    MultiFrameBuffer buffer;
    // Each frame in a block of exactly its bytes: the next frame would hide a
    // read past it.
    const auto frame = std::make_unique<BYTE[]>(kMultiFrameBytes);
    for (std::size_t at = 0; at + kMultiFrameBytes <= size; at += kMultiFrameBytes) {
        std::copy_n(data + at, kMultiFrameBytes, frame.get());
        AssembleMultiFrame(
            buffer, frame.get(),
            [&state] {
                state.displayTextCount = 0;
                state.phoneTextCount = 0;
            },
            [&state, parse](const BYTE* record, int length) {
                parse(record, length, state);
                return EMultiFrameRecord::Taken;
            });
        if (buffer.Open && buffer.Count > buffer.ExpectedLength)
            std::abort();
    }
    if (!Untouched(guarded->before) || !Untouched(guarded->after) || !Terminated(state.displayTexts)
        || !Terminated(state.phoneTexts) || state.phoneTextCount < 0 || state.phoneTextCount > early::kSlotCount)
        std::abort();
    return 0;
}
