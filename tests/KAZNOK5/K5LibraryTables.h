// The K5 tests' hand-written tables, one row per library: what each build
// is (the end-to-end cases), its export set and its device tables' bounds.
// They are the reference the libraries are checked against, so each is
// written out: the family's list test finds every library of the generated
// list in each of them.
#pragma once

#include "KAZNOK5/Main/K5Profile.h"

#include <cstddef>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace velka::test::k5libraries {

// What the case needs to know of a build, from its profile.
struct Build {
    const char* name;
    bool layoutA;
    bool hello;
    bool sendKey;
    bool audioVariation;
    bool params;
    bool flags; // four-argument OnScreenState (K5CallbackTableFlags)
    bool exclusive; // the port held exclusively while it runs
    std::size_t statusSize;
    std::size_t statusFirstFlag = 8;
};

inline void PrintTo(const Build& build, std::ostream* out) { *out << build.name; }

template <class Profile>
constexpr Build BuildOf(bool audioVariation = false, bool params = false)
{
    constexpr bool layoutA = Profile::kLayoutA;
    return Build { Profile::kLibraryName, layoutA, !Profile::Link::kHello.empty(), !layoutA, audioVariation, params,
        Profile::kHasDisplayCode, Profile::Link::kPortRevision.open == EOpenRevision::Exclusive,
        sizeof(typename Profile::Status) };
}

inline constexpr Build kBuilds[] = {
    BuildOf<KAZNOALPProfile>(),
    BuildOf<KAZNOLCTProfile>(),
    BuildOf<KAZNOK7LProfile>(true),
    BuildOf<KAZNOI40Profile>(true),
    BuildOf<KAZNOYFLProfile>(),
    BuildOf<KAZNOK5Profile>(),
    BuildOf<KAZNORAYCProfile>(),
    BuildOf<KAZNOMDAVTProfile>(),
    BuildOf<KAZNOMORProfile>(),
    BuildOf<KAZNOTUSProfile>(),
    BuildOf<KAZNOSPTProfile>(),
    BuildOf<KAZNOACTProfile>(),
    BuildOf<KAZNOSORProfile>(false, true),
    BuildOf<KAZNOCNVProfile>(),
    BuildOf<KAZNOYFBNOBProfile>(),
};

// Each library's exports beyond the four every one has.
inline const std::pair<const char*, std::vector<std::string>> kExportSets[] = {
    { "KAZNOALP", {} },
    { "KAZNOLCT", {} },
    { "KAZNOK7L", { "SendKey", "UpdateAudioVariation" } },
    { "KAZNOI40", { "SendKey", "UpdateAudioVariation" } },
    { "KAZNOYFL", { "SendKey" } },
    { "KAZNOK5", { "SendKey" } },
    { "KAZNORAYC", { "SendKey" } },
    { "KAZNOMDAVT", { "SendKey" } },
    { "KAZNOMOR", { "SendKey" } },
    { "KAZNOTUS", { "SendKey" } },
    { "KAZNOSPT", { "SendKey" } },
    { "KAZNOACT", { "SendKey" } },
    { "KAZNOSOR", { "SendKey", "UpdateParams" } },
    { "KAZNOCNV", { "SendKey" } },
    { "KAZNOYFBNOB", { "SendKey" } },
};

// The makers and vehicles of each library's tables.
struct TableBounds {
    const char* library;
    DeviceTableProfile profile;
    int makers;
    int vehicles;
};

inline constexpr TableBounds kTableBounds[] = {
    { "KAZNOALP", KAZNOALPProfile::kTables, 9, 21 },
    { "KAZNOLCT", KAZNOLCTProfile::kTables, 21, 34 },
    { "KAZNOK7L", KAZNOK7LProfile::kTables, 21, 39 },
    { "KAZNOI40", KAZNOI40Profile::kTables, 21, 39 },
    { "KAZNOYFL", KAZNOYFLProfile::kTables, 14, 29 },
    { "KAZNOK5", KAZNOK5Profile::kTables, 19, 32 },
    { "KAZNOSPT", KAZNOSPTProfile::kTables, 19, 32 },
    { "KAZNORAYC", KAZNORAYCProfile::kTables, 22, 45 },
    { "KAZNOMDAVT", KAZNOMDAVTProfile::kTables, 19, 30 },
    { "KAZNOMOR", KAZNOMORProfile::kTables, 14, 27 },
    { "KAZNOTUS", KAZNOTUSProfile::kTables, 11, 22 },
    { "KAZNOACT", KAZNOACTProfile::kTables, 12, 24 },
    { "KAZNOSOR", KAZNOSORProfile::kTables, 21, 33 },
    { "KAZNOCNV", KAZNOCNVProfile::kTables, 28, 63 },
    { "KAZNOYFBNOB", KAZNOYFBNOBProfile::kTables, 28, 64 },
};

}
