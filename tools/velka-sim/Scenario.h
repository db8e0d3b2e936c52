// Scenario files: what the simulated module does once the host configured
// it, one step a line. '#' at the start of a line or after a blank starts a
// comment (so "can 531#7F..." keeps its '#'). Numbers are decimal; ids and
// bytes are hex.
//
//   send 2001 78 00 00 00 01 00 F4 01    # module message: hex id, data
//   can 531#7F00000000000000             # CAN frame -> message 0x3531
//   wait 200                             # ms
//   expect 1001 00 00 00 00 00 00 01 within 1000  # host message, data prefix
//   corrupt send 2009 04 01 11 00 41 3D 00 0C     # bad FCS
//   truncate 4 send 2001 78              # first 4 frame bytes, then 7E
//   garbage 7E 7D 00 FF                  # raw bytes
//   silence 6000                         # send nothing at all
//   replay drive.log                     # "(1436509052.249713) can0 123#DEADBEEF"
//   identity variant=K vehicle=57        # change what the module announces
//   announce                             # send version, identity and status now
//   fault data 5 nak                     # firmware answers from now on (Firmware.h)
//
// A profile adds steps of its family's own (Profile.h); the K7 2013 family's:
//
//   cantext 23 03 4B 49 4D 03 30 31 30   # CAN text record -> 0x3480 frames
//   text422 7F 00 00 00 00 00 02 04 02 6F 6B   # 422 record -> 0x2016 (length added)
//   picture 50 5 gradient                # 100x100 picture -> five 0x2017 segments
//   picture 44 10 solid 3C plain         # ... without runs (plain bytes)
//
// `expect` waits for a host message with that id whose data starts with the
// given bytes (none: any data), arrived since the previous expect matched;
// `within` defaults to 1000 ms. A replay file is relative to the scenario's
// folder. The whole file is parsed before anything is sent. A profile's step
// may become several Send steps, each with the line's number.
#pragma once

#include "tools/velka-sim/Candump.h"
#include "tools/velka-sim/Firmware.h"
#include "tools/velka-sim/Wire.h"

#include <string>
#include <string_view>
#include <vector>

namespace velka::sim {

class Profile;
const Profile& DefaultProfile(); // Profile.h

enum class StepKind {
    Send, // message `id` + `data`, with `fault`
    Wait, // `ms`
    Expect, // host message `id` starting with `data`, within `ms`
    Garbage, // raw `data`
    Silence, // nothing at all for `ms`
    Replay, // candump file `path`, frames in `frames` once loaded
    Identity, // `assignments` ("key=value")
    Announce,
    Fault, // `downloadFault` applies to firmware requests from now on
};

struct ScenarioStep {
    int line { 0 };
    StepKind kind { StepKind::Wait };
    WORD id { 0 };
    Bytes data;
    FrameFault fault { FrameFault::None };
    int truncateAt { 0 };
    int ms { 0 };
    std::string path;
    std::vector<std::string> assignments;
    std::vector<CandumpFrame> frames;
    DownloadFault downloadFault;
    std::string text; // the line as written, for messages
};

struct Scenario {
    std::string name; // the file name that prefixes messages
    std::vector<ScenarioStep> steps;
};

inline constexpr int kDefaultExpectMs = 1000;
inline constexpr int kMaxStepMs = 24 * 60 * 60 * 1000;

// Parses every line, with the steps of `profile`'s family; each bad one adds
// "name:line: reason" to `errors`. True when there were none. Replay files
// are not read here.
bool ParseScenario(std::string_view text, const std::string& name, Scenario& scenario, std::vector<std::string>& errors,
    const Profile& profile = DefaultProfile());

}
