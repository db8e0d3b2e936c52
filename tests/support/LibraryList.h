// For each family's list test: the libraries of the family's generated list
// (VELKA_<family>_PROFILES) that a hand-written table of the tests leaves
// out. The tables stay written out, the independent reference; this only
// finds a library the tests do not know, which would ship untested.
//
//   const std::vector<std::string> libraries { VELKA_K5_PROFILES(VELKA_LIBRARY_NAME) };
//   EXPECT_EQ(LeftOut(libraries, kBuilds, [](const Build& b) { return b.name; }), kNone) << "...";
#pragma once

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#define VELKA_LIBRARY_NAME(P) std::string(P::kLibraryName),

namespace velka::test {

inline const std::vector<std::string> kNone;

template <class Table, class NameOf>
std::vector<std::string> LeftOut(const std::vector<std::string>& libraries, const Table& table, NameOf nameOf)
{
    std::vector<std::string> missing;
    for (const std::string& library : libraries) {
        if (std::none_of(std::begin(table), std::end(table), [&](const auto& row) { return library == nameOf(row); }))
            missing.push_back(library);
    }
    return missing;
}

}
