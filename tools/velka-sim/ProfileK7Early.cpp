// The earlier K7 family's module:
//
//   announce   0x2000 version, 0x2009 identity (made valid for the library's
//              tables; byte 8 the subversion), 0x2001 with the light flag at
//              byte 5
//   host       0x1000 hello, 0x1009 configuration (checked against the
//              library's tables), 0x1003 refresh; no keys
//   steps      cantext (as the 2013 family's)
#include "tools/velka-sim/ProfileK7Early.h"

#include "VELKA_K7EARLY_PROFILES.h"
#include "tools/velka-sim/HostMessages.h"
#include "tools/velka-sim/ProfileK72013.h"
#include "tools/velka-sim/TabledProfile.h"

#include <vector>

namespace velka::sim {

namespace {

constexpr WORD kMsgHostHello = MSG_HOST_HELLO;
constexpr std::size_t kStatusFlagAt = 2 + 4; // id, then the 2013 flag byte
constexpr std::size_t kEarlyStatusFlagAt = 2 + 5;

class K7EarlyFamily final : public TabledProfile {
public:
    using TabledProfile::TabledProfile;

    std::vector<Bytes> Announcement(const ModuleIdentity& identity) const override
    {
        Bytes status = identity.StatusMessage();
        status[kEarlyStatusFlagAt] = status[kStatusFlagAt];
        status[kStatusFlagAt] = 0;
        return { identity.VersionMessage(), identity.InsideTables(Tables()).IdentityMessage(), status };
    }

    HostMeaning Interpret(WORD id, const Bytes& data) const override
    {
        switch (id) {
        case kMsgHostHello:
            return { HostRole::Other, " hello" };
        case kMsgHostConfig:
            return InterpretConfiguration(data, Tables());
        case kMsgHostRefresh:
            return { HostRole::Other, " refresh" };
        default:
            return { HostRole::Other, " unknown message" };
        }
    }

    bool ParseOwnStep(
        const Tokens& tokens, std::vector<ScenarioStep>& steps, bool& parsed, std::string& error) const override
    {
        // The CAN text records are framed as in 2013; the 422 texts and
        // pictures are not this family's.
        if (tokens[0] != "cantext")
            return false;
        return K72013Profiles().front()->ParseOwnStep(tokens, steps, parsed, error);
    }
};

template <class Library>
const Profile* ProfileOf()
{
    static const K7EarlyFamily kProfile { Library::kLibraryName, Library::kSummary, Library::kTables };
    return &kProfile;
}

}

std::span<const Profile* const> K7EarlyProfiles()
{
#define VELKA_K7EARLY_SIM_PROFILE(Library) ProfileOf<Library>(),
    static const std::vector<const Profile*> kProfiles { VELKA_K7EARLY_PROFILES(VELKA_K7EARLY_SIM_PROFILE) };
#undef VELKA_K7EARLY_SIM_PROFILE
    return kProfiles;
}

}
