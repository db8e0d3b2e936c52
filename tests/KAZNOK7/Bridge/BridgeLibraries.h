// The K7 2013 family's libraries as the bridge tests run them, each suite
// once per library: written out, the reference the family's list test
// checks the generated list against.
#pragma once

namespace velka::test {

inline constexpr const char* kBridgeLibraries[] = { "KAZNOK72013", "KAZNOHGGRD2013" };

}
