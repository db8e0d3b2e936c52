// The families' codes: a refused registration answers 1 in the K5 and SM
// families and 4 in the K7 family; a failed Init answers 4 in all of them.
#include "CECommonFiles/DLL/DLLExports.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Stands in for a device object whose replies the test chooses. The flag is static because the
// manager creates the object and the test holds just its id; one assignment therefore changes the
// reply of every instance.
struct Object : IDLLObject {
    static inline bool answer { true };
    BOOL Init(int, int, const DeviceConfig*) override { return answer ? TRUE : FALSE; }
    BOOL Deinit() override { return TRUE; }
    BOOL RegisterCallbacks(const int*, void*) { return answer ? TRUE : FALSE; }
};

struct K5Traits : dll::K5Codes {
    using Object = ::Object;
    static constexpr const char* kPrefix = "KAZNOK5";
};
struct SMTraits : dll::SMCodes {
    using Object = ::Object;
    static constexpr const char* kPrefix = "KAZNOSM2K10";
};
struct K7Traits : dll::K7Codes {
    using Object = ::Object;
    static constexpr const char* kPrefix = "KAZNOK7";
};

// The codes one family gave for three failures. The Traits parameter is not used by the fields; it
// makes each family's result a type of its own.
template <class Traits>
struct Codes {
    int registerRefused;
    int initFailed;
    int missing;
};

// Runs one family's exports through a success and then through the failures, on a fresh manager. A
// success comes first, so a later refusal is due to the flag and not to the setup.
template <class Traits>
Codes<Traits> Observe()
{
    using Exports = DLLExports<Traits>;
    DLLObjectManager<Object> manager;
    int id = -1;
    EXPECT_EQ(Exports::Create(manager, &id), dll::kOk);
    const int table = 0;
    DeviceConfig config;
    Object::answer = true;
    EXPECT_EQ(Exports::RegisterCallbacks(manager, id, &table, nullptr), dll::kOk);
    Object::answer = false;
    // Braced initialisers are evaluated left to right, so the registration is refused before Init
    // fails. The manager holds one object, so id + 1 names none.
    Codes<Traits> codes { Exports::RegisterCallbacks(manager, id, &table, nullptr),
        Exports::Init(manager, id, 3, 115200, &config), Exports::RegisterCallbacks(manager, id + 1, &table, nullptr) };
    // The flag outlives this call, so it is set back before the object is removed.
    Object::answer = true;
    EXPECT_EQ(Exports::Remove(manager, id), dll::kOk);
    return codes;
}

TEST(ExportCodes, RefusedRegistrationAndFailedInitPerFamily)
{
    velka::test::TraceRecorder traces;
    const auto k5 = Observe<K5Traits>();
    const auto sm = Observe<SMTraits>();
    const auto k7 = Observe<K7Traits>();
    EXPECT_EQ(k5.registerRefused, 1);
    EXPECT_EQ(sm.registerRefused, 1);
    EXPECT_EQ(k7.registerRefused, 4);
    for (int code : { k5.initFailed, sm.initFailed, k7.initFailed })
        EXPECT_EQ(code, 4);
    for (int code : { k5.missing, sm.missing, k7.missing })
        EXPECT_EQ(code, dll::kNoSuchId);
}

}
