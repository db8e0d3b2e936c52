// The simulator's profiles: a family adds its file and its lines here.
#include "tools/velka-sim/Profile.h"
#include "tools/velka-sim/ProfileK5.h"
#include "tools/velka-sim/ProfileK72013.h"
#include "tools/velka-sim/ProfileK7Early.h"
#include "tools/velka-sim/ProfileSM.h"
#include "tools/velka-sim/ProfileVelkaGUI.h"

#include <vector>

namespace velka::sim {

std::span<const Profile* const> Profiles()
{
    // Filled once, on the first call. The order matters: the first entry is the default profile,
    // and ProfileNames lists them in this order.
    static const std::vector<const Profile*> kProfiles = [] {
        std::vector<const Profile*> all;
        const auto add
            = [&](std::span<const Profile* const> family) { all.insert(all.end(), family.begin(), family.end()); };
        add(K72013Profiles());
        all.push_back(&VelkaGUIProfile());
        add(K5Profiles());
        add(SMProfiles());
        add(K7EarlyProfiles());
        return all;
    }();
    return kProfiles;
}

// The first library of the K7 2013 family, as long as that family is added first.
const Profile& DefaultProfile() { return *Profiles().front(); }

// The name must match exactly, including case. The first match wins, and an unknown name gives
// nullptr, which the caller has to check.
const Profile* FindProfile(std::string_view name)
{
    for (const Profile* profile : Profiles()) {
        if (profile->Name() == name)
            return profile;
    }
    return nullptr;
}

std::string ProfileNames() { return ProfileNames(Profiles()); }

std::string ProfileNames(std::span<const Profile* const> profiles)
{
    std::string names;
    // The separator goes in front of every name but the first, so an empty span gives an empty
    // string.
    for (const Profile* profile : profiles)
        names += (names.empty() ? "" : ", ") + std::string(profile->Name());
    return names;
}

}
