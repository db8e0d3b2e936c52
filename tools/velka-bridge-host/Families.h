// The families the host knows, one entry each (BridgeFamily.h). The K5,
// earlier K7 and SM families join here with their issues.
#pragma once

#include "tools/velka-bridge-host/BridgeFamily.h"

#include <span>
#include <string>
#include <string_view>

namespace velka::bridgehost {

std::span<const BridgeFamily* const> Families();
// The family named `name` ("K7 2013"), or null.
const BridgeFamily* FindFamily(std::string_view name);
// The family that lists library `name` ("KAZNOK72013"), with its entry; null
// when none does.
const BridgeFamily* FamilyOfLibrary(std::string_view name, const LibraryInfo** library = nullptr);
// "K7 2013 (KAZNOK72013, KAZNOHGGRD2013); ...", for messages and --help.
std::string DescribeFamilies();

}
