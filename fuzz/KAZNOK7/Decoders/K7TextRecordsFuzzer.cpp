// Both text record parsers on raw records of any length, and the 0x2016
// message whose length field may claim anything.
//   byte 0: bit 0 picks the parser (CAN text record / 422 record), bit 1
//   also sends the bytes as a 0x2016 message; the rest is the record.
#include "KAZNOK7/Main/K7Main.h"
#include "KAZNOK7/Main/K7Profile.h"
#include "KAZNOK7/Main/K7Reassembly.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1 || size > 4096)
        return 0;
    static auto* state = new K7DisplayState();
    // Exact copies, so a read past the end lands outside the allocation.
    const std::vector<BYTE> record(data + 1, data + size);
    const int length = static_cast<int>(record.size());
    const BYTE* bytes = record.empty() ? nullptr : record.data();
    if (data[0] & 1) {
        Parse422Text(bytes, length, *state);
        if (state->Text422Count < 0 || state->Text422Count > kText422Slots)
            std::abort();
    } else if (length > 0) {
        ParseTextFields(bytes, length, *state);
        if (state->CanTextCount < 0 || state->CanTextCount > 5)
            std::abort();
    }
    if (data[0] & 2) {
        static auto* main = new CK7Main<K7Profile2013>();
        main->DisplayDB.SetListener(main);
        main->DisplayDB.OnMessage(MSG_TEXT_422, bytes, length);
    }
    return 0;
}
