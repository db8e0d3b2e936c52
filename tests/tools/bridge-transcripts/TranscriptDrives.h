// The drives of the transcript test, one per bridge library: what the
// simulator plays, what the host types and which configuration it takes. A
// hand-written table: each family's list test finds every library of the
// family's generated list in it.
#pragma once

#include <ostream>

namespace velka::test::transcripts {

// A line for the host's input and the frame the simulator waits for once it
// is written (an `expect` step: id and data prefix).
struct Input {
    const char* line;
    const char* frame;
};

inline constexpr Input kKeys[] = { { "0x15 1 7", "1001" }, { "0x15 0 7", "1001" }, { "0x02 1 0", "1001" } };
inline constexpr Input kVariation { "variation 5", "100A 05" };
// KAZNOI40 takes the variation but its burst has none: the configuration
// goes at once all the same.
inline constexpr Input kVariationUnsent { "variation 5", "1009" };
inline constexpr Input kParams { "params vehicle=21", "1009 04 01 15" };

// The K5 family's drive (it has no scenario file): the start-up's four
// refreshes, the library's own steps (a screen it recognises), a status whose
// first flag goes 1, then another, then 1 (the resend: burst, 500 ms,
// refresh), screens (each fault followed by a whole screen) and a module key.
inline constexpr const char* kK5Start = "expect 1003 within 20000\n"
                                        "expect 1003 within 20000\n"
                                        "expect 1003 within 20000\n"
                                        "expect 1003 within 20000\n";
inline constexpr const char* kK5Drive
    = "send 2001 78 00 00 00 00 00 00 00\n"
      "send 2001 78 01 00 00 00 00 00 00\n"
      "send 2001 78 00 00 00 00 00 00 00\n"
      "expect 1003 within 20000\n"
      "screen gradient\n"
      "screen solid 3C plain\n"
      "screen gradient fault short\n"
      "screen solid 55\n"
      "screen gradient fault order\n"
      "screen solid 66\n"
      "screen gradient fault total\n"
      "screen solid 77\n"
      "screen gradient fault over\n"
      "screen solid 88\n"
      "send 6000 00 02 00 04 00 00 01 02\n" // a screen cut off after its first segment
      "screen solid 99\n"
      "send 2003 00 05 02\n";

// The K7 2013 family's records its scenario has none of, then the end of the
// start-up (its four refreshes) before anything is typed.
inline constexpr const char* kK7Extra = "picture 50 5 gradient\n"
                                        "picture 44 10 solid 3C plain\n"
                                        "text422 7F 00 00 00 00 00 02 04 02 6F 6B\n"
                                        "cantext 23 03 4B 49 4D 03 30 31 30\n"
                                        "expect 1003 within 20000\n"
                                        "expect 1003 within 20000\n"
                                        "expect 1003 within 20000\n"
                                        "expect 1003 within 20000\n";
// The SM start-up's one refresh.
inline constexpr const char* kSmExtra = "expect 1003 within 20000\n";

// The drive's last module frame: a status the host prints as "...=9.9".
inline constexpr const char* kLastStatus = "send 2001 63 00 00 00 00 00 00 00\n";

struct Drive {
    const char* library;
    const char* scenario; // in tools/velka-sim; null: the K5 drive
    const char* extra; // what the library has and the scenario lacks: after it, or after the K5 start-up
    const char* config; // the host's --config
    int refreshes; // the start-up's: it ends with the last (every drive waits for it)
    bool keys;
    const Input* variation;
    bool params;
};

inline void PrintTo(const Drive& drive, std::ostream* out) { *out << drive.library; }

inline constexpr Drive kDrives[] = {
    { "KAZNOK72013", "demo.scn", kK7Extra, "maker=4,vehicle=61", 4, true, nullptr, false },
    { "KAZNOHGGRD2013", "demo.scn", kK7Extra, "maker=4,vehicle=57", 4, true, nullptr, false },
    { "KAZNOALP", nullptr, "", "maker=4,vehicle=20", 4, false, nullptr, false },
    { "KAZNOLCT", nullptr, "", "maker=4,vehicle=20", 4, false, nullptr, false },
    { "KAZNOK7L", nullptr, "screen row 1\n", "maker=4,vehicle=20", 4, true, &kVariation, false },
    { "KAZNOI40", nullptr, "", "maker=4,vehicle=20", 4, true, &kVariationUnsent, false },
    { "KAZNOYFL", nullptr, "", "maker=4,vehicle=20", 4, true, nullptr, false },
    { "KAZNOK5", nullptr, "", "maker=4,vehicle=20", 4, true, nullptr, false },
    { "KAZNORAYC", nullptr, "", "maker=4,vehicle=20", 4, true, nullptr, false },
    { "KAZNOMDAVT", nullptr, "", "maker=4,vehicle=20", 4, true, nullptr, false },
    { "KAZNOMOR", nullptr, "", "maker=4,vehicle=20", 4, true, nullptr, false },
    { "KAZNOTUS", nullptr, "", "maker=4,vehicle=20", 4, true, nullptr, false },
    { "KAZNOSPT", nullptr, "", "maker=4,vehicle=20", 4, true, nullptr, false },
    { "KAZNOACT", nullptr, "", "maker=4,vehicle=20", 4, true, nullptr, false },
    { "KAZNOSOR", nullptr, "", "maker=4,vehicle=20", 4, true, nullptr, true },
    { "KAZNOCNV", nullptr, "", "maker=4,vehicle=20", 4, true, nullptr, false },
    { "KAZNOYFBNOB", nullptr, "", "maker=4,vehicle=20", 4, true, nullptr, false },
    { "KAZNOHGGRD", "hggrd.scn", "", "maker=4,vehicle=20", 4, false, nullptr, false },
    { "KAZNOK7", "k7.scn", "", "maker=4,vehicle=20", 4, false, nullptr, false },
    { "KAZNOYFS", "yfs.scn", "", "maker=4,vehicle=20", 4, false, nullptr, false },
    { "KAZNORSM2013", "rsm2013.scn", kSmExtra, "maker=4,vehicle=13", 1, false, nullptr, false },
    { "KAZNORSM", "rsm.scn", kSmExtra, "maker=4,vehicle=13", 1, false, nullptr, false },
};

}
