// A test host that loads one bridge library by path and binds its exports.
#pragma once

#include "CEDLLCommonFiles/KAZNOK7Bridge.h"
#include "tests/support/LeakCheck.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

// Under LeakSanitizer a library stays mapped (LeakCheck.h); the unload test
// runs in the other builds.
namespace velka::test {

inline std::string BridgePath(const std::string& name) { return std::string(VELKA_BIN_DIR) + "/" + name + ".so"; }

struct BridgeApi {
    void* handle { nullptr };
    KAZNOK7_CreateFn Create { nullptr };
    KAZNOK7_InitFn Init { nullptr };
    KAZNOK7_RegisterCallbacksFn RegisterCallbacks { nullptr };
    KAZNOK7_SendKeyFn SendKey { nullptr };
    KAZNOK7_RemoveFn Remove { nullptr };
    KAZNOK7_GetAudioNormalInfoFn GetAudioNormalInfo { nullptr };
    KAZNOK7_GetAudioStringDataFn GetAudioStringData { nullptr };
    KAZNOK7_GetAHUExternaltempInfoFn GetAHUExternaltempInfo { nullptr };
    KAZNOK7_GetAudioRadioInfoFn GetAudioRadioInfo { nullptr };

    BridgeApi() = default;
    BridgeApi(const BridgeApi&) = delete;
    BridgeApi& operator=(const BridgeApi&) = delete;
    ~BridgeApi() { Unload(); }

    // True when the library loaded and every one of the seventeen names bound.
    bool Load(const std::string& name, bool unloadable = false)
    {
        int flags = RTLD_NOW | RTLD_LOCAL;
#ifdef VELKA_TEST_LSAN
        if (!unloadable)
            flags |= RTLD_NODELETE;
#else
        (void)unloadable;
#endif
        handle = dlopen(BridgePath(name).c_str(), flags);
        if (!handle)
            return false;
        for (const char* export_name : kKAZNOK7ExportNames) {
            if (!dlsym(handle, export_name))
                return false;
        }
        Bind(Create, "KAZNOK7_Create");
        Bind(Init, "KAZNOK7_Init");
        Bind(RegisterCallbacks, "KAZNOK7_RegisterCallbacks");
        Bind(SendKey, "KAZNOK7_SendKey");
        Bind(Remove, "KAZNOK7_Remove");
        Bind(GetAudioNormalInfo, "KAZNOK7_GetAudioNormalInfo");
        Bind(GetAudioStringData, "KAZNOK7_GetAudioStringData");
        Bind(GetAHUExternaltempInfo, "KAZNOK7_GetAHUExternaltempInfo");
        Bind(GetAudioRadioInfo, "KAZNOK7_GetAudioRadioInfo");
        return true;
    }
    void Unload()
    {
        if (handle)
            dlclose(handle);
        handle = nullptr;
    }
    template <class Fn>
    void Bind(Fn& fn, const char* name)
    {
        fn = reinterpret_cast<Fn>(dlsym(handle, name));
    }
};

// A host of one library per parameter, for suites run on both libraries.
class LibraryFixture : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override { ASSERT_TRUE(api.Load(GetParam())) << dlerror(); }
    int Create()
    {
        int id = -1;
        EXPECT_EQ(api.Create(&id), KAZNOK7_OK);
        return id;
    }

    BridgeApi api;
};

}
