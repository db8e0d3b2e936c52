// Sequences of 0x3480 frames (8 bytes each, any first byte, with or without
// a first frame), then popups that copy the CAN texts. The buffer's u8
// counters keep every append inside its 1024 bytes.
#include "KAZNOK7/Main/K7Main.h"
#include "KAZNOK7/Main/K7Profile.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static auto* main = new CK7Main<K7Profile2013>();
    main->DisplayDB.SetListener(main);
    constexpr std::size_t kFrame = 8;
    for (std::size_t at = 0; at + kFrame <= size; at += kFrame) {
        const std::vector<BYTE> frame(data + at, data + at + kFrame);
        main->DisplayDB.OnMessage(0x3480, frame.data(), static_cast<int>(frame.size()));
    }
    for (BYTE code : { 0xCE, 0xE0 }) {
        const std::vector<BYTE> popup { 0, code, 0, 0, 0, 0, 0, 0 };
        main->DisplayDB.OnMessage(0x3006, popup.data(), static_cast<int>(popup.size()));
    }
    const K7DisplayState& state = K7Library<K7Profile2013>::Get().display;
    if (state.CanTextCount < 0 || state.CanTextCount > 5)
        std::abort();
    return 0;
}
