// The link of the SM libraries: the module link with the 4096-byte codec.
//
//   opening   the keep-alive counts from here; 200 ms; hello, config; refresh
//   every 5 s hello (00 10), then config (09 10 ...) when its tables take it
//
// One start-up per opening, on the serial thread; the driver's queues are
// sized to 4096 bytes. Frames are decoded and delivered only while holding
// the library's delivery lock (the records are library-wide).
#pragma once

#include "CECommonFiles/Serial/ModuleLink.h"
#include "CEDLLCommonFiles/KAZNOSM2K10DLL.h"

#include <mutex>

namespace sm {

inline constexpr BYTE kHelloBytes[] = { MSG_HOST_HELLO & 0xFF, MSG_HOST_HELLO >> 8 };

struct LinkProfile : LinkProfileDefaults {
    static constexpr const char* kStartedTrace = "SM2K10 Serial is started.\r\n";
    static constexpr SerialRevision kPortRevision { EOpenRevision::QueueSize };
    static constexpr int kCodecCapacity = 4096;
    static constexpr std::span<const BYTE> kHello { kHelloBytes };
    static constexpr DWORD kStartupDelayMs = 200;
    static constexpr std::array<LinkStep, 2> kStartupScript { { { ELinkStep::Config }, { ELinkStep::Poll } } };
};

}

extern template class CModuleLink<sm::LinkProfile>;

class CSM2K10Serial : public CModuleLink<sm::LinkProfile> {
public:
    explicit CSM2K10Serial(CStoppableLock& deliveryLock)
        : CModuleLink<sm::LinkProfile>(sm::kTables, &deliveryLock)
    {
    }
};
