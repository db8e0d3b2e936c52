// The families the host knows, one entry each (BridgeFamily.h). The K5,
// earlier K7 and SM families join here with their issues.
#pragma once

#include "tools/velka-bridge-host/BridgeFamily.h"

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velka::bridgehost {

std::span<const BridgeFamily* const> Families();
// The family named `name` ("K7 2013"), or null.
const BridgeFamily* FindFamily(std::string_view name);
// The family that lists library `name` (its file's name), with its entry; null
// when none does.
const BridgeFamily* FamilyOfLibrary(std::string_view name, const LibraryInfo** library = nullptr);
// "K7 2013 (LIBRARY, LIBRARY); K5 LIBRARY (LIBRARY); ...", for messages and
// --help.
std::string DescribeFamilies();
// "LIBRARY, LIBRARY, ...": the libraries whose family has (or,
// with `has` false, lacks) the export `suffix` ("SendKey").
std::string LibrariesWithExport(std::string_view suffix, bool has = true);
// The families whose exports are exactly those that `has` finds among every
// export name of every family: a library's family by its export set. Empty
// for a library of no family; more than one where families share a set.
std::vector<const BridgeFamily*> FamiliesWithExports(const std::function<bool(const char* name)>& has);
// "K7 2013, SM or YF Sonata".
std::string FamilyNames(std::span<const BridgeFamily* const> families);

}
