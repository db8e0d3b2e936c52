// What differs between the fifteen K5 libraries, fixed at compile time: one
// struct per library, its link profile, record layouts and limits. Code asks
// `if constexpr (Profile::kHasSubVersion)`; no #ifdef.
//
//   library      link  burst        wait  bad CRC  reopen  open/setup   status key  screen S/B/D
//   KAZNOALP     K5    hello        1000  traced   -       queue/fixed  S1     K1   3456/27648/4608
//   KAZNOLCT     K5    hello        1000  traced   -       shared       S2     K1   3456/27648/4608
//   KAZNOK7L     K5    config+var   thr.  -        -       shared       S3     K2   2593/10372/3458
//   KAZNOI40     K5    config       thr.  -        -       shared       S3     K2   2593/10372/3458
//   KAZNOYFL     K5    hello        3000  -        -       shared       S4     K2   2415/9660/3220
//   KAZNOK5      K5    hello        3000  -        -       shared       S4     K2   2973/11892/3965
//   KAZNORAYC    VZE   config       3000  -        -       shared       S3     K2   873/3492/1164
//   KAZNOMDAVT   K5    hello        3000  traced   -       shared       S4     K2   2593/10372/3458
//   KAZNOMOR     VZE   config       3000  -        -       queue/fixed  S3     K2   2593/10372/3458
//   KAZNOTUS     VZE   hello        3000  -        -       queue/fixed  S4     K2   2973/11892/3965
//   KAZNOSPT     K5    hello        3000  -        -       shared       S4     K2   2973/11892/3965
//   KAZNOACT     VZE   hello        3000  -        -       queue/fixed  S4     K2   2593/10372/3458
//   KAZNOSOR     K5    config       2000  -        -       shared       S3     K2   2593/10372/3458
//   KAZNOCNV     VZE   config       3000  -        4th     excl./args   S3     K2   2593/10372/3458
//   KAZNOYFBNOB  VZE   config       3000  -        -       excl./args   S3     K2   2593/10372/3458
//
// (VZE: the "Vezidu ZE" trace texts; thr.: 200 ms, then the start-up thread.)
#pragma once

#include "CECommonFiles/DeviceInfo/K5DeviceTables.h"
#include "CECommonFiles/Serial/LinkProfile.h"
#include "CEDLLCommonFiles/KAZNOK5Bridge.h"

#include <array>
#include <span>

namespace k5 {

enum class ETraceFamily { K5, VeziduZE };
enum class EBurst { Hello, Config, ConfigVariation };
enum class EStartup { ZeroFramesThenPairs, StartupThread };

inline constexpr BYTE kHelloMessage[] = { 0x00, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04, 0x96, 0x00 };

// The start-up thread's script: four bursts each followed by the refresh,
// 100 ms apart.
inline constexpr std::array<LinkStep, 11> kThreadScript { {
    { ELinkStep::Config },
    { ELinkStep::Poll },
    { ELinkStep::At, 100 },
    { ELinkStep::Config },
    { ELinkStep::Poll },
    { ELinkStep::At, 200 },
    { ELinkStep::Config },
    { ELinkStep::Poll },
    { ELinkStep::At, 300 },
    { ELinkStep::Config },
    { ELinkStep::Poll },
} };

template <ETraceFamily Traces, EBurst Burst, EStartup Startup, DWORD WaitMs, bool BadFrameTrace, int Reopen,
    EOpenRevision Open, ESetupRevision Setup>
struct LinkProfile : LinkProfileDefaults {
    static constexpr bool kVezidu = Traces == ETraceFamily::VeziduZE;
    static constexpr const char* kStartedTrace
        = kVezidu ? "Vezidu ZE Serial is started.\r\n" : "K5 Serial is started.\r\n";
    static constexpr const char* kStoppedTrace
        = kVezidu ? "Vezidu ZE Serial is stopped.\r\n" : "K5 Serial is stopped.\r\n";
    static constexpr const char* kBadFrameTrace = BadFrameTrace ? "Invalid CRC. [%d, %d (%f %%)]\r\n" : nullptr;
    static constexpr bool kCountFrames = BadFrameTrace;
    static constexpr const char* kOverflowTrace = "Invalid packet.\r\n";
    static constexpr int kPriority = Startup == EStartup::StartupThread ? 248 : -1;
    static constexpr SerialRevision kPortRevision { Open, Setup };
    static constexpr DWORD kQueueSize = 16384;
    static constexpr int kCodecCapacity = 6144;
    static constexpr int kReadChunk = 1024;
    static constexpr DWORD kKeepAliveMs = 3000;
    static constexpr int kReopenAfterSilentKeepAlives = Reopen;
    static constexpr std::span<const BYTE> kHello
        = Burst == EBurst::Hello ? std::span<const BYTE>(kHelloMessage) : std::span<const BYTE>();
    static constexpr bool kAudioVariation = Burst == EBurst::ConfigVariation;
    static constexpr DWORD kStartupDelayMs = Startup == EStartup::StartupThread ? 200 : 0;
    static constexpr bool kStartupOnThread = Startup == EStartup::StartupThread;
    static constexpr auto kStartupScript = [] {
        if constexpr (Startup == EStartup::StartupThread)
            return kThreadScript;
        else
            return BurstThenPairs<4, true, true>(WaitMs, 100);
    }();
};

using EO = EOpenRevision;
using ES = ESetupRevision;
constexpr auto kK5 = ETraceFamily::K5;
constexpr auto kVZE = ETraceFamily::VeziduZE;
constexpr auto kPairs = EStartup::ZeroFramesThenPairs;
constexpr auto kThread = EStartup::StartupThread;

template <int S, int B, int D>
struct ScreenLimits {
    static constexpr int kSegmentMax = S;
    static constexpr int kBufferSize = B;
    static constexpr int kDecodedMax = D;
};

using LimitsALP = ScreenLimits<3456, 27648, 4608>;
using LimitsK7L = ScreenLimits<2593, 10372, 3458>;
using LimitsYFL = ScreenLimits<2415, 9660, 3220>;
using LimitsK5 = ScreenLimits<2973, 11892, 3965>;
using LimitsRAYC = ScreenLimits<873, 3492, 1164>;

// What the layout-A builds (KAZNOALP, KAZNOLCT) share.
struct LayoutA {
    static constexpr bool kLayoutA = true;
    static constexpr bool kHasSubVersion = false;
    static constexpr bool kHasDisplayCode = false;
    static constexpr bool kSharedDecoder = false;
    static constexpr bool kLibraryWideFlag = true;
    static constexpr int kKeyQueueCapacity = 0;
    static constexpr int kInitPriority = 248;
    static constexpr bool kVeziduTx = false;
    // KAZNOLCT: the status reset only from a state not 0, and a resend
    // request sets the state to 0.
    static constexpr bool kResetFromOtherStateOnly = false;
    using Table = K5CallbackTableA;
    using Version = ModuleVersionInfoA;
    using Key = KeyRecordK1;
    using Screen = ScreenDataALP;
    using Limits = LimitsALP;
};

template <class StatusRecord = ModuleStatusS3, class ScreenLimits = LimitsK7L>
struct LayoutB {
    static constexpr bool kLayoutA = false;
    static constexpr bool kHasSubVersion = true;
    static constexpr bool kHasDisplayCode = false;
    static constexpr bool kSharedDecoder = true;
    static constexpr bool kLibraryWideFlag = false;
    static constexpr int kKeyQueueCapacity = 2;
    static constexpr int kInitPriority = 248;
    static constexpr bool kVeziduTx = false;
    static constexpr bool kResetFromOtherStateOnly = false;
    using Table = K5CallbackTable;
    using Version = ModuleVersionInfo;
    using Key = KeyRecordK2;
    using Status = StatusRecord;
    using Limits = ScreenLimits;
    using Screen = ScreenDataInfo<Limits::kDecodedMax, 2 * Limits::kDecodedMax>;
};

}

struct KAZNOALPProfile : k5::LayoutA {
    static constexpr const char* kLibraryName = "KAZNOALP";
    static constexpr DeviceTableProfile kTables = kProfileKAZNOALP;
    using Link
        = k5::LinkProfile<k5::kK5, k5::EBurst::Hello, k5::kPairs, 1000, true, 0, k5::EO::QueueSize, k5::ES::FixedLine>;
    using Status = k5::ModuleStatusS1;
};

struct KAZNOLCTProfile : k5::LayoutA {
    static constexpr const char* kLibraryName = "KAZNOLCT";
    static constexpr DeviceTableProfile kTables = kProfileKAZNOLCT;
    using Link
        = k5::LinkProfile<k5::kK5, k5::EBurst::Hello, k5::kPairs, 1000, true, 0, k5::EO::Shared, k5::ES::FixedLine>;
    using Status = k5::ModuleStatusS2;
    static constexpr bool kResetFromOtherStateOnly = true;
};

struct KAZNOK7LProfile : k5::LayoutB<> {
    static constexpr const char* kLibraryName = "KAZNOK7L";
    static constexpr DeviceTableProfile kTables = kProfileKAZNOK7L;
    static constexpr int kInitPriority = -1; // the serial thread's
    using Link = k5::LinkProfile<k5::kK5, k5::EBurst::ConfigVariation, k5::kThread, 0, false, 0, k5::EO::Shared,
        k5::ES::FixedLine>;
};

struct KAZNOI40Profile : k5::LayoutB<> {
    static constexpr const char* kLibraryName = "KAZNOI40";
    static constexpr DeviceTableProfile kTables = kProfileKAZNOI40;
    static constexpr int kInitPriority = -1;
    using Link
        = k5::LinkProfile<k5::kK5, k5::EBurst::Config, k5::kThread, 0, false, 0, k5::EO::Shared, k5::ES::FixedLine>;
};

struct KAZNOYFLProfile : k5::LayoutB<k5::ModuleStatusS4, k5::LimitsYFL> {
    static constexpr const char* kLibraryName = "KAZNOYFL";
    static constexpr DeviceTableProfile kTables = kProfileKAZNOYFL;
    static constexpr bool kSharedDecoder = false;
    using Link
        = k5::LinkProfile<k5::kK5, k5::EBurst::Hello, k5::kPairs, 3000, false, 0, k5::EO::Shared, k5::ES::FixedLine>;
};

struct KAZNOK5Profile : k5::LayoutB<k5::ModuleStatusS4, k5::LimitsK5> {
    static constexpr const char* kLibraryName = "KAZNOK5";
    static constexpr DeviceTableProfile kTables = kProfileKAZNOK5;
    static constexpr bool kSharedDecoder = false;
    using Link
        = k5::LinkProfile<k5::kK5, k5::EBurst::Hello, k5::kPairs, 3000, false, 0, k5::EO::Shared, k5::ES::FixedLine>;
};

struct KAZNORAYCProfile : k5::LayoutB<k5::ModuleStatusS3, k5::LimitsRAYC> {
    static constexpr const char* kLibraryName = "KAZNORAYC";
    static constexpr DeviceTableProfile kTables = kProfileKAZNORAYC;
    static constexpr bool kHasDisplayCode = true;
    using Table = k5::K5CallbackTableFlags;
    static constexpr int kKeyQueueCapacity = 4;
    static constexpr int kInitPriority = -1;
    static constexpr bool kVeziduTx = true;
    using Link
        = k5::LinkProfile<k5::kVZE, k5::EBurst::Config, k5::kPairs, 3000, false, 0, k5::EO::Shared, k5::ES::FixedLine>;
};

struct KAZNOMDAVTProfile : k5::LayoutB<k5::ModuleStatusS4> {
    static constexpr const char* kLibraryName = "KAZNOMDAVT";
    static constexpr DeviceTableProfile kTables = kProfileKAZNOMDAVT;
    static constexpr bool kSharedDecoder = false;
    using Link
        = k5::LinkProfile<k5::kK5, k5::EBurst::Hello, k5::kPairs, 3000, true, 0, k5::EO::Shared, k5::ES::FixedLine>;
};

struct KAZNOMORProfile : k5::LayoutB<> {
    static constexpr const char* kLibraryName = "KAZNOMOR";
    static constexpr DeviceTableProfile kTables = kProfileKAZNOMOR;
    static constexpr bool kVeziduTx = true;
    using Link = k5::LinkProfile<k5::kVZE, k5::EBurst::Config, k5::kPairs, 3000, false, 0, k5::EO::QueueSize,
        k5::ES::FixedLine>;
};

struct KAZNOTUSProfile : k5::LayoutB<k5::ModuleStatusS4, k5::LimitsK5> {
    static constexpr const char* kLibraryName = "KAZNOTUS";
    static constexpr DeviceTableProfile kTables = kProfileKAZNOTUS;
    static constexpr bool kVeziduTx = true;
    using Link = k5::LinkProfile<k5::kVZE, k5::EBurst::Hello, k5::kPairs, 3000, false, 0, k5::EO::QueueSize,
        k5::ES::FixedLine>;
};

// KAZNOK5's twin but for its name and (equal) tables.
struct KAZNOSPTProfile : KAZNOK5Profile {
    static constexpr const char* kLibraryName = "KAZNOSPT";
    static constexpr DeviceTableProfile kTables = kProfileKAZNOSPT;
};

struct KAZNOACTProfile : k5::LayoutB<k5::ModuleStatusS4> {
    static constexpr const char* kLibraryName = "KAZNOACT";
    static constexpr DeviceTableProfile kTables = kProfileKAZNOACT;
    static constexpr bool kVeziduTx = true;
    using Link = k5::LinkProfile<k5::kVZE, k5::EBurst::Hello, k5::kPairs, 3000, false, 0, k5::EO::QueueSize,
        k5::ES::FixedLine>;
};

struct KAZNOSORProfile : k5::LayoutB<> {
    static constexpr const char* kLibraryName = "KAZNOSOR";
    static constexpr DeviceTableProfile kTables = kProfileKAZNOSOR;
    static constexpr bool kLibraryWideFlag = true;
    static constexpr int kKeyQueueCapacity = 4;
    static constexpr int kInitPriority = -1;
    using Link
        = k5::LinkProfile<k5::kK5, k5::EBurst::Config, k5::kPairs, 2000, false, 0, k5::EO::Shared, k5::ES::FixedLine>;
};

struct KAZNOCNVProfile : k5::LayoutB<> {
    static constexpr const char* kLibraryName = "KAZNOCNV";
    static constexpr DeviceTableProfile kTables = kProfileKAZNOCNV;
    static constexpr int kKeyQueueCapacity = 4;
    static constexpr bool kVeziduTx = true;
    using Link = k5::LinkProfile<k5::kVZE, k5::EBurst::Config, k5::kPairs, 3000, false, 3, k5::EO::Exclusive,
        k5::ES::Arguments>;
};

struct KAZNOYFBNOBProfile : k5::LayoutB<> {
    static constexpr const char* kLibraryName = "KAZNOYFBNOB";
    static constexpr DeviceTableProfile kTables = kProfileKAZNOYFBNOB;
    static constexpr bool kHasDisplayCode = true;
    using Table = k5::K5CallbackTableFlags;
    static constexpr int kKeyQueueCapacity = 4;
    static constexpr int kInitPriority = -1;
    static constexpr bool kVeziduTx = true;
    using Link = k5::LinkProfile<k5::kVZE, k5::EBurst::Config, k5::kPairs, 3000, false, 0, k5::EO::Exclusive,
        k5::ES::Arguments>;
};

// Every profile, for tests that run a case per library.
#define VELKA_K5_PROFILES(X)                                                                                           \
    X(KAZNOALPProfile)                                                                                                 \
    X(KAZNOLCTProfile)                                                                                                 \
    X(KAZNOK7LProfile)                                                                                                 \
    X(KAZNOI40Profile)                                                                                                 \
    X(KAZNOYFLProfile)                                                                                                 \
    X(KAZNOK5Profile)                                                                                                  \
    X(KAZNORAYCProfile)                                                                                                \
    X(KAZNOMDAVTProfile)                                                                                               \
    X(KAZNOMORProfile)                                                                                                 \
    X(KAZNOTUSProfile)                                                                                                 \
    X(KAZNOSPTProfile)                                                                                                 \
    X(KAZNOACTProfile)                                                                                                 \
    X(KAZNOSORProfile)                                                                                                 \
    X(KAZNOCNVProfile)                                                                                                 \
    X(KAZNOYFBNOBProfile)
