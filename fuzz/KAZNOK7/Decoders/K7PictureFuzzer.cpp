// Sequences of 0x2017 segments: [u16 little-endian length][that many data
// bytes], repeated. No segment may write outside the 10000 pixels: the
// decoder's output also goes to an exact-size buffer, and the library
// fields laid out after the picture must keep their values.
#include "KAZNOK7/Main/K7Main.h"
#include "KAZNOK7/Main/K7Profile.h"
#include "KAZNOK7/Main/K7Reassembly.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using Library = K7Library<HGGRDProfile2013>;
    static auto* main = new CK7Main<HGGRDProfile2013>();
    main->DisplayDB.SetListener(main);
    Library& library = Library::Get();
    library.lastKey051 = -1;
    library.lastKey06B = -1;

    std::size_t at = 0;
    while (at + 2 <= size) {
        const std::size_t length = std::min<std::size_t>(data[at] | (data[at + 1] << 8), size - at - 2);
        const std::vector<BYTE> segment(data + at + 2, data + at + 2 + length);
        at += 2 + length;
        const int n = static_cast<int>(segment.size());
        main->DisplayDB.OnMessage(MSG_PICTURE_SEGMENT, segment.empty() ? nullptr : segment.data(), n);
        if (n > 7) {
            const int l1 = segment[1] | (segment[2] << 8);
            const int room = static_cast<int>(segment[0] % (kRunLengthOutputLimit + 1));
            std::vector<BYTE> out(static_cast<std::size_t>(room));
            const int written = DecodeRunLength(segment.data() + 7, l1, n - 7, out.data(), room);
            if (written < 0 || written > room)
                std::abort();
        }
    }
    if (library.lastKey051 != -1 || library.lastKey06B != -1)
        std::abort();
    return 0;
}
