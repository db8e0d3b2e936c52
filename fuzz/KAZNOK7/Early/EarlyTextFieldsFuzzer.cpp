// An assembled 0x3480 record of any bytes through the earlier libraries'
// shared text steps: every field read, stored multibyte and wide, and cut
// into name pieces. The first byte is the name mode. Every slot must end in
// a terminator inside its 512 units.
#include "KAZNOK7/Main/Early/EarlyText.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

using Slots = char16_t[early::kSlotCount][early::kSlotUnits];

void CheckTerminated(const char16_t* slot)
{
    if (std::find(slot, slot + early::kSlotUnits, u'\0') == slot + early::kSlotUnits)
        std::abort();
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const int mode = data[0];
    const int length = static_cast<int>(std::min<std::size_t>(size - 1, 255));
    // The record in a block of exactly its length: the input's later bytes
    // would hide a read past it.
    const auto copy = std::make_unique<BYTE[]>(static_cast<std::size_t>(length));
    std::copy_n(data + 1, length, copy.get());
    const BYTE* record = copy.get();
    static Slots slots {};
    early::CTextRecordReader reader(record, length);
    early::TextField field;
    while (reader.ReadFieldHeader(field)) {
        if (field.text < record || field.length < 0 || field.text + field.length > record + length)
            std::abort();
        early::StoreText(field.text, field.length, early::ETextEncoding::Multibyte, slots[0]);
        early::StoreText(field.text, field.length, early::ETextEncoding::Wide, slots[1]);
        const int count = early::StoreNamePieces(field.text, field.length, mode, early::ETextEncoding::Wide, slots);
        if (count < 0 || count > early::kSlotCount)
            std::abort();
        reader.SkipText(field);
    }
    for (const auto& slot : slots)
        CheckTerminated(slot);
    return 0;
}
