// The links of the earlier K7 libraries: the module link with one profile
// each. Unlike 2013 the start-up runs on the serial thread itself and the
// thread keeps its priority; KAZNOK7 and KAZNOYFS say hello before every
// configuration, KAZNOYFS also sizes the driver's queues.
//
//   KAZNOHGGRD  200 ms, config, 3000 ms, 4 x (config, refresh, 100 ms)
//   KAZNOK7     200 ms, burst, 2000 ms, 4 x (burst, refresh, 100 ms)
//   KAZNOYFS           burst, 2000 ms, 4 x (burst, refresh, 100 ms)
//   keep-alive  config (burst: hello, config) every 5000 ms from the opening
#pragma once

#include "CECommonFiles/Serial/ModuleLink.h"
#include "KAZNOK7/Main/Early/EarlyTables.h"

#include <mutex>

namespace early {

inline constexpr BYTE kHelloBytes[] = { MSG_HOST_HELLO & 0xFF, MSG_HOST_HELLO >> 8 };

struct LinkProfile : LinkProfileDefaults {
    static constexpr const char* kStartedTrace = "YF Sonata serial is started.\r\n";
    static constexpr const char* kStoppedTrace = "YF Sonata serial is stopped.\r\n";
};

struct HGGRDLinkProfile : LinkProfile {
    static constexpr DWORD kStartupDelayMs = 200;
    static constexpr auto kStartupScript = BurstThenPairs<4, false, true>(3000, 100);
};

struct K7LinkProfile : LinkProfile {
    static constexpr const char* kBadFrameTrace = "RX_RECEIVED_INVALID_CRC\r\n";
    static constexpr const char* kOverflowTrace = "RX_RECEIVED_INVALID_PACKET\r\n";
    static constexpr std::span<const BYTE> kHello { kHelloBytes };
    static constexpr DWORD kStartupDelayMs = 200;
    static constexpr auto kStartupScript = BurstThenPairs<4, false, true>(2000, 100);
};

struct YFSLinkProfile : LinkProfile {
    static constexpr SerialRevision kPortRevision { EOpenRevision::QueueSize };
    static constexpr std::span<const BYTE> kHello { kHelloBytes };
    static constexpr auto kStartupScript = BurstThenPairs<4, false, true>(2000, 100);
};

}

extern template class CModuleLink<early::HGGRDLinkProfile>;
extern template class CModuleLink<early::K7LinkProfile>;
extern template class CModuleLink<early::YFSLinkProfile>;

namespace early {

// A library's link: its profile and tables; frames are decoded and delivered
// only while holding the library's delivery lock.
template <class Profile, const DeviceTableProfile& Tables>
class CEarlySerial : public CModuleLink<Profile> {
public:
    explicit CEarlySerial(std::mutex& deliveryLock)
        : CModuleLink<Profile>(Tables, &deliveryLock)
    {
    }
};

using CHGGRDSerial = CEarlySerial<HGGRDLinkProfile, kProfileHGGRD>;
using CK7Serial = CEarlySerial<K7LinkProfile, kProfileK7>;
using CYFSonataSerial = CEarlySerial<YFSLinkProfile, kProfileK7>;

}
