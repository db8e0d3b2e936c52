// Messages straight into the Zaziziv display database: u16 id (little
// endian), then the data, with its length as it came. The first byte opens
// the link-valid gate or not.
#include "VelkaGUI/Comm/Zaziziv/DezuzuzOdedoduVA.h"
#include "tests/support/CopyingVuvazidListener.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 3 || size > 1 << 16)
        return 0;
    static auto* listener = new velka::test::CopyingVuvazidListener();
    static auto* db = [] {
        auto* made = new CDezuzuzOdedoduVA();
        made->SetListener(listener);
        return made;
    }();
    listener->slots.clear();
    if (data[0] & 1) {
        const BYTE mark[] = { 15, 'M' };
        db->OnMessage(0x2000, mark, sizeof mark);
    }
    const WORD id = static_cast<WORD>(data[1] | (data[2] << 8));
    // A copy of exactly the message's size, so a read past it is seen.
    const std::vector<BYTE> message(data + 3, data + size);
    db->OnMessage(id, message.data(), static_cast<int>(message.size()));
    return 0;
}
