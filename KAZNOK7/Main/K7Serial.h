// The link of the K7 2013 libraries: the module link with this family's
// profile. The two libraries differ only in the tables the configuration
// block is checked against.
//
//   after the port opens:  200 ms, then on the start-up thread: config,
//                          1000 ms, then 4 x (config, refresh) 100 ms apart
//   keep-alive:            config every 5000 ms from the opening
#pragma once

#include "CECommonFiles/Serial/ModuleLink.h"

struct K7LinkProfile2013 : LinkProfileDefaults {
    static constexpr const char* kStartedTrace = "YF Sonata serial is started.\r\n";
    static constexpr const char* kStoppedTrace = "YF Sonata serial is stopped.\r\n";
    static constexpr const char* kInvalidConfigTrace
        = "K7Serial : Invalid configuration: no configuration frame is sent.\r\n";
    static constexpr int kPriority = 251;
    static constexpr DWORD kStartupDelayMs = 200;
    static constexpr bool kStartupOnThread = true;
    static constexpr auto kStartupScript = BurstThenPairs<4>(1000, 100);
};

extern template class CModuleLink<K7LinkProfile2013>;

class CK7Serial : public CModuleLink<K7LinkProfile2013> {
public:
    // `deliveryLock` is the library's: frames are decoded and delivered only
    // while holding it.
    CK7Serial(DeviceTableProfile tables, CStoppableLock& deliveryLock)
        : CModuleLink(tables, &deliveryLock)
    {
    }
};
