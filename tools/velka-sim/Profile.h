// What sets one family of modules apart, as the simulator plays it: the
// vehicle tables that check the host's configuration, the messages the module
// announces itself with, what each host message means, and the scenario steps
// that only this family's messages have. One profile object each; a family
// is one file (ProfileK72013.cpp) and one line in Profiles.cpp.
#pragma once

#include "tools/velka-sim/ModuleIdentity.h"
#include "tools/velka-sim/ScenarioSyntax.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velka::sim {

// What the simulator does with a host message besides logging it.
enum class HostRole {
    Other,
    Configuration, // a valid configuration: the module is configured
    FirmwareRequest, // the firmware download's request (Firmware.h)
    RawDownload, // raw firmware packets follow (F082Module.h)
};

struct HostMeaning {
    HostRole role { HostRole::Other };
    std::string text; // after the id and bytes in the log: " key: ...", " refresh"
};

class Profile {
public:
    virtual ~Profile() = default;

    // The name --profile takes, and one line for --help.
    virtual std::string_view Name() const = 0;
    virtual std::string_view Summary() const = 0;

    // The messages (id then data) the module announces itself with, in order.
    virtual std::vector<Bytes> Announcement(const ModuleIdentity& identity) const = 0;
    // The meaning of host message `id` with `data` (the bytes after the id).
    virtual HostMeaning Interpret(WORD id, const Bytes& data) const = 0;
    // Whether its firmware download is the raw 0xF082 one (F082Module.h).
    virtual bool RawDownload() const { return false; }
    // What the module answers to that message at once (id then data each).
    virtual std::vector<Bytes> Replies(WORD, const Bytes&, const ModuleIdentity&) const { return {}; }

    // A scenario step of this family's own (`tokens[0]` is its verb): false
    // when the verb is not one of them; else `parsed` tells whether the line
    // was good (its steps appended) or `error` says why not.
    virtual bool ParseOwnStep(
        const Tokens& tokens, std::vector<ScenarioStep>& steps, bool& parsed, std::string& error) const = 0;
};

// Every profile, the default (the main program's library) first.
std::span<const Profile* const> Profiles();
const Profile& DefaultProfile();
// Null for a name no profile has.
const Profile* FindProfile(std::string_view name);
// "LIBRARY, LIBRARY, ...": every profile's name (or those of `profiles`), for
// messages and --help.
std::string ProfileNames();
std::string ProfileNames(std::span<const Profile* const> profiles);

}
