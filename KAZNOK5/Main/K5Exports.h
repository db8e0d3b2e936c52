// What the export sources of one K5 library share: its main object, the
// family's codes and the library's object map. Built once per library, with
// VELKA_BRIDGE_PROFILE naming its profile (K5Profile.h).
#pragma once

#include "CECommonFiles/DLL/DLLExports.h"
#include "CEDLLCommonFiles/KAZNOK5Bridge.h"
#include "KAZNOK5/Main/LCTMain.h"

#define KAZNOK5_API extern "C" __attribute__((visibility("default")))

// Compiled once, in the library's profile code (LCTMain.cpp).
extern template class CLCTMain<VELKA_BRIDGE_PROFILE>;

namespace k5::exports {

using Profile = VELKA_BRIDGE_PROFILE;
using Main = CLCTMain<Profile>;

struct Traits : dll::K5Codes {
    using Object = Main;
    static constexpr const char* kPrefix = VELKA_BRIDGE_EXPORT_PREFIX_TEXT;
};
static_assert(Traits::kInitFailed == k5::kInitFailed && Traits::kRegisterRefused == k5::kRefused);
using Exports = DLLExports<Traits>;

DLLObjectManager<Main>& Objects();

// Runs `action` on the object of `id`: its TRUE is 0, its FALSE 1; 3 for an
// unknown id.
template <class Action>
int WithObject(int id, Action&& action)
{
    return Exports::With(
        Objects(), id, k5::kNoSuchId, [&](Main& main) { return action(main) ? k5::kOk : k5::kRefused; });
}

}
