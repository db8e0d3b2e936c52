/*
 * Holds the list of bridge families and answers questions about it: by family name, by library
 * name and by the exports a library has. Families() builds the list once, and each lookup walks it
 * in the same order. The answers are pointers from this list, which BridgeSession::Load compares
 * by address, so a session's family has to be one of these objects.
 */
#include "tools/velka-bridge-host/Families.h"
#include "tools/velka-bridge-host/FamilyK5.h"
#include "tools/velka-bridge-host/FamilyK72013.h"
#include "tools/velka-bridge-host/FamilyK7Early.h"
#include "tools/velka-bridge-host/FamilySM.h"

#include <algorithm>
#include <vector>

namespace velka::bridgehost {

std::span<const BridgeFamily* const> Families()
{
    // Filled on the first call and not changed after, so the returned span stays valid.
    static const std::vector<const BridgeFamily*> kFamilies = [] {
        std::vector<const BridgeFamily*> all { &kFamilyK72013 };
        for (const BridgeFamily* k5 : K5Families())
            all.push_back(k5);
        for (const BridgeFamily* early : K7EarlyFamilies())
            all.push_back(early);
        all.push_back(&kFamilySM);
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
    // The first match in list order wins; on a miss *library is left untouched.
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

namespace {

bool HasExport(const BridgeFamily& family, std::string_view name)
{
    for (const char* own : family.exports) {
        if (own == name)
            return true;
    }
    return false;
}

bool HasSuffix(const BridgeFamily& family, std::string_view suffix)
{
    return HasExport(family, std::string(family.exportPrefix) + std::string(suffix));
}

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

std::string LibrariesWithExport(std::string_view suffix, bool has)
{
    std::string text;
    for (const BridgeFamily* family : Families()) {
        // Judged by the family's export list, without opening a library; has = false gives the
        // libraries of families that lack the export.
        if (HasSuffix(*family, suffix) != has)
            continue;
        for (const LibraryInfo& info : family->libraries)
            text += (text.empty() ? "" : ", ") + std::string(info.name);
    }
    return text;
}

std::vector<const BridgeFamily*> FamiliesWithExports(const std::function<bool(const char* name)>& has)
{
    std::vector<std::string_view> found;
    for (const BridgeFamily* family : Families()) {
        for (const char* name : family->exports) {
            // A name listed by several families is stored once, which the size comparison below
            // relies on.
            if (std::find(found.begin(), found.end(), name) == found.end() && has(name))
                found.push_back(name);
        }
    }
    std::vector<const BridgeFamily*> matching;
    for (const BridgeFamily* family : Families()) {
        // Equal sizes plus every found name in the family's list mean equal sets. A library with
        // only four of a family's five exports fails on size, and exports that no family lists do
        // not count.
        const bool same = family->exports.size() == found.size()
            && std::all_of(found.begin(), found.end(), [&](std::string_view name) { return HasExport(*family, name); });
        if (same)
            matching.push_back(family);
    }
    return matching;
}

std::string FamilyNames(std::span<const BridgeFamily* const> families)
{
    std::string text;
    // Three names give "A, B or C", two give "A or B".
    for (std::size_t i = 0; i < families.size(); ++i)
        text += (i == 0 ? "" : i + 1 == families.size() ? " or " : ", ") + std::string(families[i]->name);
    return text;
}

}
