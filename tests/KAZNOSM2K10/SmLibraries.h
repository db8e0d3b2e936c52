// The SM family's libraries whose export sets the library test checks:
// written out, the reference the family's list test checks the generated
// list against.
#pragma once

namespace velka::test {

inline constexpr const char* kSmLibraries[] = { "KAZNORSM2013", "KAZNORSM" };

}
