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
    static const std::vector<const Profile*> kProfiles = [] {
        std::vector<const Profile*> all { &K72013Profile(), &HGGRD2013Profile(), &VelkaGUIProfile() };
        for (const Profile* k5 : K5Profiles())
            all.push_back(k5);
        all.insert(all.end(), { &RSM2013Profile(), &RSMProfile() });
        for (const Profile* early : K7EarlyProfiles())
            all.push_back(early);
        return all;
    }();
    return kProfiles;
}

const Profile& DefaultProfile() { return *Profiles().front(); }

const Profile* FindProfile(std::string_view name)
{
    for (const Profile* profile : Profiles()) {
        if (profile->Name() == name)
            return profile;
    }
    return nullptr;
}

std::string ProfileNames()
{
    std::string names;
    for (const Profile* profile : Profiles())
        names += (names.empty() ? "" : ", ") + std::string(profile->Name());
    return names;
}

}
