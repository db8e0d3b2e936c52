#include "tools/velka-bridge-host/Families.h"
#include "tools/velka-bridge-host/FamilyK5.h"
#include "tools/velka-bridge-host/FamilyK72013.h"
#include "tools/velka-bridge-host/FamilyK7Early.h"
#include "tools/velka-bridge-host/FamilySM.h"

#include <vector>

namespace velka::bridgehost {

std::span<const BridgeFamily* const> Families()
{
    static const std::vector<const BridgeFamily*> kFamilies = [] {
        std::vector<const BridgeFamily*> all { &kFamilyK72013 };
        for (const BridgeFamily* k5 : K5Families())
            all.push_back(k5);
        all.insert(all.end(), { &kFamilyHGGRDEarly, &kFamilyK7Early, &kFamilyYFS, &kFamilySM });
        return all;
    }();
    return kFamilies;
}

const BridgeFamily* FindFamily(std::string_view name)
{
    for (const BridgeFamily* family : Families()) {
        if (family->name == name)
            return family;
    }
    return nullptr;
}

const BridgeFamily* FamilyOfLibrary(std::string_view name, const LibraryInfo** library)
{
    for (const BridgeFamily* family : Families()) {
        for (const LibraryInfo& info : family->libraries) {
            if (info.name != name)
                continue;
            if (library != nullptr)
                *library = &info;
            return family;
        }
    }
    return nullptr;
}

std::string DescribeFamilies()
{
    std::string text;
    for (const BridgeFamily* family : Families()) {
        std::string libraries;
        for (const LibraryInfo& info : family->libraries)
            libraries += (libraries.empty() ? "" : ", ") + std::string(info.name);
        text += (text.empty() ? "" : "; ") + std::string(family->name) + " (" + libraries + ")";
    }
    return text;
}

}
