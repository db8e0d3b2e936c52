// velka-sim's raw 0xF082 packet parser over any bytes, in chunks with gaps:
// every packet it takes checks (its 03 and CRC-16/KERMIT), and it never
// stores more than the header announced. The first byte picks the chunk
// size, the second the gap between chunks in 10 ms steps.
#include "CECommonFiles/CRC/Crc16Kermit.h"
#include "fuzz/support/ExactChunks.h"
#include "tools/velka-sim/F082Module.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

using velka::sim::F082Module;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2 || size > 1 << 16)
        return 0;
    F082Module module;
    auto now = F082Module::Clock::now();
    module.Begin(now);
    const std::size_t chunk = static_cast<std::size_t>(data[0]) + 1;
    const auto gap = std::chrono::milliseconds((data[1] % 16) * 10);
    velka::fuzz::PutInChunks({ data + 2, size - 2 }, chunk, [&](const std::uint8_t* bytes, std::size_t count) {
        for (const F082Module::Action& action : module.Feed(bytes, count, now)) {
            const auto& p = action.packet;
            if (p.size() < 7 || p.size() > 262 || p[0] != 0x02 || p[p.size() - 3] != 0x03
                || FWCrc16Kermit(0, p.data(), p.size() - 2) != (p[p.size() - 2] | (p[p.size() - 1] << 8)))
                std::abort();
        }
        if (module.Received().size() > module.Announced())
            std::abort();
        now += gap;
        module.Idle(now);
        if (!module.IsActive())
            module.Begin(now);
    });
    return 0;
}
