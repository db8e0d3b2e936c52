// The earlier libraries' links as the link test runs them, one typed case
// per library: its link class, its port and the frames it starts with. Written
// out, the reference the family's list test checks the generated list
// against.
#pragma once

#include "VELKA_K7EARLY_PROFILES.h"

#include <vector>

namespace velka::test::earlylinks {

inline constexpr WORD kHello = 0x1000;
inline constexpr WORD kConfig = 0x1009;
inline constexpr WORD kRefresh = 0x1003;

inline std::vector<WORD> Repeat(std::vector<WORD> head, const std::vector<WORD>& pair, int times)
{
    for (int i = 0; i < times; ++i)
        head.insert(head.end(), pair.begin(), pair.end());
    return head;
}

struct HG {
    static constexpr const char* kLibrary = "KAZNOHGGRD";
    using Link = early::CHGGRDSerial;
    static constexpr int kPort = 71;
    static std::vector<WORD> Valid() { return Repeat({ kConfig }, { kConfig, kRefresh }, 4); }
    static std::vector<WORD> Refused() { return Repeat({}, { kRefresh }, 4); }
};
struct K7 {
    static constexpr const char* kLibrary = "KAZNOK7";
    using Link = early::CK7Serial;
    static constexpr int kPort = 72;
    static std::vector<WORD> Valid() { return Repeat({ kHello, kConfig }, { kHello, kConfig, kRefresh }, 4); }
    static std::vector<WORD> Refused() { return Repeat({ kHello }, { kHello, kRefresh }, 4); }
};
struct YFS {
    static constexpr const char* kLibrary = "KAZNOYFS";
    using Link = early::CYFSonataSerial;
    static constexpr int kPort = 73;
    static std::vector<WORD> Valid() { return K7::Valid(); }
    static std::vector<WORD> Refused() { return K7::Refused(); }
};

// The links in a list of types: `EarlyLinks<testing::Types>`.
template <template <class...> class List>
using EarlyLinks = List<HG, K7, YFS>;

}
