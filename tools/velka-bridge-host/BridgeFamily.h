// One family of bridge libraries as the host drives it: one entry of the
// table in Families.cpp. Every family has the frame Create, Init,
// RegisterCallbacks and Remove under its export prefix (with the types below),
// SendKey where it takes keys; what differs is data:
//
//   prefix     KAZNOK7_            the exports' names
//   exports    all that must bind  (a library missing one is refused)
//   libraries  names and tables    (the file's name picks the family and the
//                                   vehicle table a DeviceConfig is checked on)
//   entries    the callback table  names and argument names, in table order
//   table      the family's own table struct, every entry an EntryThunk, and
//              the call of RegisterCallbacks that hands it over
#pragma once

#include "CECommonFiles/DeviceInfo/DeviceInfo.h"
#include "CEDLLCommonFiles/KAZNOK5Bridge.h"
#include "platform/module/Module.h"
#include "tools/velka-bridge-host/EntrySink.h"

#include <span>
#include <string_view>

namespace velka::bridgehost {

// The frame's exports, the same in every family.
using CreateFn = int (*)(int* id);
using InitFn = int (*)(int id, int port, int baud, const DeviceConfig* config);
using RemoveFn = int (*)(int id);
using SendKeyFn = int (*)(int id, int key, int state, unsigned char extra);
// Exports some K5 libraries add, bound where present: the audio variation
// (0A 10 v), a new DeviceConfig. Called through exactly the library's types.
using UpdateAudioVariationFn = k5::UpdateAudioVariationFn;
using UpdateParamsFn = int (*)(int id, const DeviceConfig* config);

// The frame's result codes: 0 done; Create 2 nothing made; 3 no such id;
// Init 4 refused (the port not free, or the object's Init failed).
inline constexpr int kBridgeOk = 0;

struct LibraryInfo {
    std::string_view name; // the file's name without folder and ".so"
    DeviceTableProfile tables;
};

// A profile's entry in its family's list of libraries:
// `constexpr LibraryInfo kLibraries[] = { VELKA_K72013_PROFILES(VELKA_LIBRARY_INFO) };`
#define VELKA_LIBRARY_INFO(Profile) LibraryInfo { Profile::kLibraryName, Profile::kTables },

struct EntryInfo {
    std::string_view name;
    // Names of the arguments that are numbers or texts, blank-separated, in
    // order ("type flag"); records print their changed fields instead.
    std::string_view arguments;
};

struct BridgeFamily {
    std::string_view name; // "K7 2013", for --family and messages
    std::string_view exportPrefix; // "KAZNOK7_"
    std::span<const char* const> exports; // full names
    std::span<const LibraryInfo> libraries;
    std::span<const EntryInfo> entries;
    bool takesKeys { false }; // has <prefix>SendKey
    // Calls RegisterCallbacks (bound as `function`) for `id` with the
    // family's table and `sink` as its context; the export's result.
    int (*registerCallbacks)(FARPROC function, int id, IEntrySink* sink) { nullptr };
};

}
