// Every K5 library's profile, for the tools, tests and benchmarks that run
// one case per library or pick a library by its name at run time; the
// libraries themselves include K5Profile.h and never ask by name. The list
// is generated from the family's velka_bridge lines.
#pragma once

#include "KAZNOK5/Main/K5Profile.h"
#include "VELKA_K5_PROFILES.h"

#include <string_view>

namespace k5 {

// The profile of a library named at run time.
template <class Visitor>
bool WithProfileNamed(std::string_view library, Visitor&& visit)
{
    bool found = false;
#define VELKA_K5_VISIT(P)                                                                                              \
    if (!found && library == P::kLibraryName) {                                                                        \
        found = true;                                                                                                  \
        visit(P {});                                                                                                   \
    }
    VELKA_K5_PROFILES(VELKA_K5_VISIT)
#undef VELKA_K5_VISIT
    return found;
}

// The signature layout of a library named at run time (none for the
// template builds or an unknown name).
constexpr SignatureLayout SignatureLayoutOf(std::string_view library)
{
#define VELKA_K5_LAYOUT(P)                                                                                             \
    if (library == P::kLibraryName)                                                                                    \
        return P::kSignatureLayout;
    VELKA_K5_PROFILES(VELKA_K5_LAYOUT)
#undef VELKA_K5_LAYOUT
    return {};
}

}
