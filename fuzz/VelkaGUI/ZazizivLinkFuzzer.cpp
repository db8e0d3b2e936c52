// Bytes from the module into the Zaziziv link's receive side: the 4096-byte
// codec, delivery with the version texts, the display database and a
// listener that copies the records, in chunks as reads hand them over.
//   byte 0: raw or framed (fuzz/support/PortInput.h); byte 1: the chunk
//   size; then the port bytes
#include "VelkaGUI/Comm/Zaziziv/DezuzuzOdedoduVA.h"
#include "VelkaGUI/Comm/Zaziziv/VuruzerEdodiv.h"
#include "fuzz/support/ExactChunks.h"
#include "fuzz/support/PortInput.h"
#include "tests/support/CopyingVuvazidListener.h"

#include <algorithm>
#include <cstdint>

namespace {

struct Receiver {
    Receiver()
    {
        db.SetListener(&listener);
        link.SetReceiver(&db);
    }
    velka::test::CopyingVuvazidListener listener;
    CDezuzuzOdedoduVA db;
    CVuruzerEdodiv link;
};

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2 || size > 1 << 20)
        return 0;
    static auto* receiver = new Receiver(); // kept: the codec and database state carry over
    receiver->listener.slots.clear();
    const std::size_t chunk = 1 + (data[1] & 0x7F) * 16;
    const auto port = velka::fuzz::PortBytes(receiver->link, data[0], data + 2, size - 2);
    velka::fuzz::PutInChunks(port, chunk,
        [&](const BYTE* bytes, std::size_t count) { receiver->link.PutReceived(bytes, static_cast<int>(count)); });
    const BYTE flag = 0x7E;
    receiver->link.PutReceived(&flag, 1);
    (void)receiver->link.GetVersionText();
    return 0;
}
