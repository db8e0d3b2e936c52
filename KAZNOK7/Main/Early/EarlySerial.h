// The links of the earlier K7 libraries: the module link with one link
// profile each (their start-ups are tabled in EarlyProfile.h). Unlike 2013
// the start-up runs on the serial thread itself and the thread keeps its
// priority. Each library's link is compiled once, with its main object.
#pragma once

#include "CECommonFiles/Serial/ModuleLink.h"
#include "KAZNOK7/Main/Early/EarlyTables.h"

#include <mutex>

namespace early {

inline constexpr BYTE kHelloBytes[] = { MSG_HOST_HELLO & 0xFF, MSG_HOST_HELLO >> 8 };

// What every earlier link has.
struct LinkProfile : LinkProfileDefaults {
    static constexpr const char* kStartedTrace = "YF Sonata serial is started.\r\n";
    static constexpr const char* kStoppedTrace = "YF Sonata serial is stopped.\r\n";
};

// A library's link: its profile and tables; frames are decoded and delivered
// only while holding the library's delivery lock.
template <class Profile, const DeviceTableProfile& Tables>
class CEarlySerial : public CModuleLink<Profile> {
public:
    explicit CEarlySerial(CStoppableLock& deliveryLock)
        : CModuleLink<Profile>(Tables, &deliveryLock)
    {
    }
};

}
