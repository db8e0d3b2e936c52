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
//
// Where the signature builds look (`kSignatureLayout`): line length L, the
// main regions (lines 0 and 1), family F, text screen T, mute/"MP3 Play" M,
// the text regions (lines 6 and 7), the phone-setup region (line 5) and the
// icon tests' byte ranges (lines 6/7 for mute, 5/6 for volume):
//
//   library      L    main     F      T   M   text     phone setup         mute         volume
//   KAZNOK7L     266  93, 82   10     11  12  73, 115  10, 100: 95D6D61F   2 x 70-190   -
//   KAZNOI40     266  1, 102   10     11  12  80, 109  -                   68-188       -
//   KAZNOYFL     230  1, 79    10     11  12  57, 115  -                   46-114       30-129 shown
//                                             (lines 4/5, then 6/7)
//   KAZNOK5      305  1, 103   13     19  20  94, 116  94, 116: 7896074D   83-151       -
//   KAZNOMDAVT   266  1, 103   15     21  22  75, 115  75, 115: 91CEEF4A   -            -
//   KAZNOMOR     266  1, 103   15/16  20  21  74, 116  74, 116: 7896074D   84-152       -
//   KAZNOTUS     305  111, 84  10     11  12  94, 116  -                   84-152       63-153 shown
//   KAZNOSPT     305  1, 103   13     19  20  94, 116  94, 116: 7896074D   84-152       -
//   KAZNOACT     266  1, 103   18/19  24  25  74, 116  74, 116: 7896074D   84-152       -
//   KAZNOSOR     266  1, 61    10     11  12  74, 116  -                   67-200       55-144 "Volume"
//   KAZNOCNV     266  1, 65    18/19  24  25  74, 116  74, 116: 7896074D   84-152       63-153 shown, after
//   KAZNORAYC    194  line 0 1-37 (first signature only); audio setup lines 2, 4 1-70; icon lines 0/1 74-88
//   KAZNOYFBNOB  266  lines 0, 1 1-73; sub-screen lines 0, 1 75-99; no icon
//
// The screens data (`kScreens`) is gen-k5-screens' output of the library's
// Screens/<library>.k5screens. `kSummary` is the library's line in the tools'
// help. `kTables` are the library's maker and vehicle tables: the first rows
// of the master list (DeviceInfo.h), a few with texts of their own.
#pragma once

#include "CECommonFiles/DeviceInfo/DeviceInfo.h"
#include "CECommonFiles/Serial/LinkProfile.h"
#include "CEDLLCommonFiles/KAZNOK5Bridge.h"
#include "KAZNOK5/Main/Screens/K5ScreenTables.h"

#include <array>
#include <span>
#include <string_view>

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

// The link's differences, named: a profile writes only what it changes,
// `k5::LinkProfile<k5::LinkOptions { .WaitMs = 1000, .BadFrameTrace = true }>`.
struct LinkOptions {
    ETraceFamily Traces { ETraceFamily::K5 };
    EBurst Burst { EBurst::Hello };
    EStartup Startup { EStartup::ZeroFramesThenPairs };
    DWORD WaitMs { 3000 }; // the start-up's wait before its pairs
    bool BadFrameTrace { false }; // "Invalid CRC." with the frame counts
    int Reopen { 0 }; // silent keep-alives before the port is opened again; 0 never
    EOpenRevision Open { EOpenRevision::Shared };
    ESetupRevision Setup { ESetupRevision::FixedLine };
};

template <LinkOptions O>
struct LinkProfile : LinkProfileDefaults {
    static constexpr bool kVezidu = O.Traces == ETraceFamily::VeziduZE;
    static constexpr const char* kStartedTrace
        = kVezidu ? "Vezidu ZE Serial is started.\r\n" : "K5 Serial is started.\r\n";
    static constexpr const char* kStoppedTrace
        = kVezidu ? "Vezidu ZE Serial is stopped.\r\n" : "K5 Serial is stopped.\r\n";
    static constexpr const char* kBadFrameTrace = O.BadFrameTrace ? "Invalid CRC. [%d, %d (%f %%)]\r\n" : nullptr;
    static constexpr bool kCountFrames = O.BadFrameTrace;
    static constexpr const char* kOverflowTrace = "Invalid packet.\r\n";
    static constexpr int kPriority = O.Startup == EStartup::StartupThread ? 248 : -1;
    static constexpr SerialRevision kPortRevision { O.Open, O.Setup };
    static constexpr DWORD kQueueSize = 16384;
    static constexpr int kCodecCapacity = 6144;
    static constexpr int kReadChunk = 1024;
    static constexpr DWORD kKeepAliveMs = 3000;
    static constexpr int kReopenAfterSilentKeepAlives = O.Reopen;
    static constexpr std::span<const BYTE> kHello
        = O.Burst == EBurst::Hello ? std::span<const BYTE>(kHelloMessage) : std::span<const BYTE>();
    static constexpr bool kAudioVariation = O.Burst == EBurst::ConfigVariation;
    static constexpr DWORD kStartupDelayMs = O.Startup == EStartup::StartupThread ? 200 : 0;
    static constexpr bool kStartupOnThread = O.Startup == EStartup::StartupThread;
    static constexpr auto kStartupScript = [] {
        if constexpr (O.Startup == EStartup::StartupThread)
            return kThreadScript;
        else
            return BurstThenPairs<4, true, true>(O.WaitMs, 100);
    }();
};

using EO = EOpenRevision;
using ES = ESetupRevision;
constexpr auto kVZE = ETraceFamily::VeziduZE;
constexpr auto kThread = EStartup::StartupThread;
constexpr DWORD kPhoneSetup = 0x7896074Du; // the phone-setup screen's signature most builds share

// Vehicle rows that several builds name in place of the master's texts.
inline constexpr DeviceRowText kLacettiRow { 2, nullptr, u"라세티프리미어" };
inline constexpr DeviceRowText kCruzeRow { 2, nullptr, u"크루즈" };
inline constexpr DeviceRowText kGrandeurRow { 21, u"GRD", u"그랜져 HG" };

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

// What the layout-A builds (KAZNOALP, KAZNOLCT) share: they recognise their
// screens by templates (`kScreens.Templates`, `kTemplateBuild`), not by
// signatures.
struct LayoutA {
    static constexpr bool kLayoutA = true;
    static constexpr bool kUpdateAudioVariation = false;
    static constexpr bool kUpdateParams = false;
    static constexpr bool kHasSubVersion = false;
    static constexpr bool kHasDisplayCode = false;
    static constexpr bool kSharedDecoder = false;
    static constexpr bool kLibraryWideFlag = true;
    static constexpr int kKeyQueueCapacity = 0;
    static constexpr int kInitPriority = 248;
    static constexpr bool kVeziduTx = false;
    static constexpr SignatureLayout kSignatureLayout {};
    // Lacetti: the status reset only from a state not 0, and a resend
    // request sets the state to 0.
    static constexpr ETemplateBuild kTemplateBuild = ETemplateBuild::Alpheon;
    using Table = K5CallbackTableA;
    using Version = ModuleVersionInfoA;
    using Key = KeyRecordK1;
    using Screen = ScreenDataALP;
    using Limits = LimitsALP;
};

template <class StatusRecord = ModuleStatusS3, class ScreenLimits = LimitsK7L>
struct LayoutB {
    static constexpr bool kLayoutA = false;
    // The exports beyond the frame and SendKey (its velka_bridge line in
    // KAZNOK5/CMakeLists.txt names them too).
    static constexpr bool kUpdateAudioVariation = false;
    static constexpr bool kUpdateParams = false;
    static constexpr bool kHasSubVersion = true;
    static constexpr bool kHasDisplayCode = false;
    static constexpr bool kSharedDecoder = true;
    static constexpr bool kLibraryWideFlag = false;
    static constexpr int kKeyQueueCapacity = 2;
    static constexpr int kInitPriority = 248;
    static constexpr bool kVeziduTx = false;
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
    static constexpr const char* kSummary = "Alpheon (layout A, 9 makers, 21 vehicles)";
    static constexpr DeviceRowText kOwnRows[] = { k5::kLacettiRow, { 9, nullptr, u"투산" } };
    static constexpr DeviceTableProfile kTables { 9, 21, kOwnRows };
    using Link = k5::LinkProfile<k5::LinkOptions { .WaitMs = 1000, .BadFrameTrace = true, .Open = k5::EO::QueueSize }>;
    using Status = k5::ModuleStatusS1;
    static constexpr const k5::ScreenData& kScreens = k5::screens::KAZNOALP::kScreenData;
};

struct KAZNOLCTProfile : k5::LayoutA {
    static constexpr const char* kLibraryName = "KAZNOLCT";
    static constexpr const char* kSummary = "Cruze, Malibu (layout A, 21 makers, 34 vehicles)";
    static constexpr DeviceTableProfile kTables { 21, 34 };
    using Link = k5::LinkProfile<k5::LinkOptions { .WaitMs = 1000, .BadFrameTrace = true }>;
    using Status = k5::ModuleStatusS2;
    static constexpr const k5::ScreenData& kScreens = k5::screens::KAZNOLCT::kScreenData;
    static constexpr k5::ETemplateBuild kTemplateBuild = k5::ETemplateBuild::Lacetti;
};

struct KAZNOK7LProfile : k5::LayoutB<> {
    static constexpr const char* kLibraryName = "KAZNOK7L";
    static constexpr const char* kSummary = "K7 1CD (start-up thread, audio variation)";
    static constexpr bool kUpdateAudioVariation = true;
    static constexpr DeviceTableProfile kTables { 21, 39 };
    static constexpr int kInitPriority = -1; // the serial thread's
    using Link = k5::LinkProfile<k5::LinkOptions { .Burst = k5::EBurst::ConfigVariation, .Startup = k5::kThread }>;
    static constexpr const k5::ScreenData& kScreens = k5::screens::KAZNOK7L::kScreenData;
    static constexpr k5::SignatureLayout kSignatureLayout = [] {
        using namespace k5::layout;
        auto s = WithMute(WithPhone(Common(266, 93, 82, 10, -1, 11, 12, 73, 115), 10, 100, 0x95D6D61Fu), 2, 70, 190);
        s.PhoneText = u"Phone Setup Main";
        s.MuteOnM = true;
        return s;
    }();
};

struct KAZNOI40Profile : k5::LayoutB<> {
    static constexpr const char* kLibraryName = "KAZNOI40";
    static constexpr const char* kSummary = "i40 (start-up thread)";
    static constexpr bool kUpdateAudioVariation = true;
    static constexpr DeviceTableProfile kTables { 21, 39 };
    static constexpr int kInitPriority = -1;
    using Link = k5::LinkProfile<k5::LinkOptions { .Burst = k5::EBurst::Config, .Startup = k5::kThread }>;
    static constexpr const k5::ScreenData& kScreens = k5::screens::KAZNOI40::kScreenData;
    static constexpr k5::SignatureLayout kSignatureLayout = [] {
        using namespace k5::layout;
        auto s = WithMute(Common(266, 1, 102, 10, -1, 11, 12, 80, 109), 1, 68, 188);
        s.MuteOnM = true;
        return s;
    }();
};

struct KAZNOYFLProfile : k5::LayoutB<k5::ModuleStatusS4, k5::LimitsYFL> {
    static constexpr const char* kLibraryName = "KAZNOYFL";
    static constexpr const char* kSummary = "YF 1CD (14 makers, 29 vehicles)";
    static constexpr DeviceRowText kOwnRows[] = { k5::kCruzeRow };
    static constexpr DeviceTableProfile kTables { 14, 29, kOwnRows };
    static constexpr bool kSharedDecoder = false;
    using Link = k5::LinkProfile<k5::LinkOptions {}>;
    static constexpr const k5::ScreenData& kScreens = k5::screens::KAZNOYFL::kScreenData;
    // Two text screens: lines 4/5, then 6/7.
    static constexpr k5::SignatureLayout kSignatureLayout = [] {
        using namespace k5::layout;
        auto s = WithVolume(
            WithMute(Common(230, 1, 79, 10, -1, 11, 12, 57, 115), 1, 46, 114), k5::EVolumeTest::ShownBefore, 30, 129);
        s.TextA = { 4, 57, 115 };
        s.TextB = { 5, 57, 115 };
        s.SecondText = true;
        s.Text2A = { 6, 57, 115 };
        s.Text2B = { 7, 57, 115 };
        return s;
    }();
};

struct KAZNOK5Profile : k5::LayoutB<k5::ModuleStatusS4, k5::LimitsK5> {
    static constexpr const char* kLibraryName = "KAZNOK5";
    static constexpr const char* kSummary = "K5 (19 makers, 32 vehicles)";
    static constexpr DeviceRowText kOwnRows[]
        = { k5::kCruzeRow, { 29, nullptr, u"쏘렌토 (1CD)" }, { 30, nullptr, u"쏘렌토 (6CD)" } };
    static constexpr DeviceTableProfile kTables { 19, 32, kOwnRows };
    static constexpr bool kSharedDecoder = false;
    using Link = k5::LinkProfile<k5::LinkOptions {}>;
    static constexpr const k5::ScreenData& kScreens = k5::screens::KAZNOK5::kScreenData;
    static constexpr k5::SignatureLayout kSignatureLayout = [] {
        using namespace k5::layout;
        return WithMute(WithPhone(Common(305, 1, 103, 13, -1, 19, 20, 94, 116), 94, 116, k5::kPhoneSetup), 1, 83, 151);
    }();
};

struct KAZNORAYCProfile : k5::LayoutB<k5::ModuleStatusS3, k5::LimitsRAYC> {
    static constexpr const char* kLibraryName = "KAZNORAYC";
    static constexpr const char* kSummary = "Ray compact (display codes)";
    static constexpr DeviceTableProfile kTables { 22, 45 };
    static constexpr bool kHasDisplayCode = true;
    using Table = k5::K5CallbackTableFlags;
    static constexpr int kKeyQueueCapacity = 4;
    static constexpr int kInitPriority = -1;
    static constexpr bool kVeziduTx = true;
    using Link = k5::LinkProfile<k5::LinkOptions { .Traces = k5::kVZE, .Burst = k5::EBurst::Config }>;
    static constexpr const k5::ScreenData& kScreens = k5::screens::KAZNORAYC::kScreenData;
    static constexpr k5::SignatureLayout kSignatureLayout = k5::layout::Ray();
};

struct KAZNOMDAVTProfile : k5::LayoutB<k5::ModuleStatusS4> {
    static constexpr const char* kLibraryName = "KAZNOMDAVT";
    static constexpr const char* kSummary = "Avante MD";
    static constexpr DeviceRowText kOwnRows[] = { k5::kCruzeRow, { 29, u"SOR", u"소렌토" } };
    static constexpr DeviceTableProfile kTables { 19, 30, kOwnRows };
    static constexpr bool kSharedDecoder = false;
    using Link = k5::LinkProfile<k5::LinkOptions { .BadFrameTrace = true }>;
    static constexpr const k5::ScreenData& kScreens = k5::screens::KAZNOMDAVT::kScreenData;
    static constexpr k5::SignatureLayout kSignatureLayout = [] {
        using namespace k5::layout;
        return WithPhone(Common(266, 1, 103, 15, -1, 21, 22, 75, 115), 75, 115, 0x91CEEF4Au);
    }();
};

struct KAZNOMORProfile : k5::LayoutB<> {
    static constexpr const char* kLibraryName = "KAZNOMOR";
    static constexpr const char* kSummary = "Morning";
    static constexpr DeviceRowText kOwnRows[] = { k5::kLacettiRow };
    static constexpr DeviceTableProfile kTables { 14, 27, kOwnRows }; // also the screen-forwarding services' bounds
    static constexpr bool kVeziduTx = true;
    using Link = k5::LinkProfile<k5::LinkOptions {
        .Traces = k5::kVZE, .Burst = k5::EBurst::Config, .Open = k5::EO::QueueSize }>;
    static constexpr const k5::ScreenData& kScreens = k5::screens::KAZNOMOR::kScreenData;
    static constexpr k5::SignatureLayout kSignatureLayout = [] {
        using namespace k5::layout;
        return WithMute(WithPhone(Common(266, 1, 103, 15, 16, 20, 21, 74, 116), 74, 116, k5::kPhoneSetup), 1, 84, 152);
    }();
};

struct KAZNOTUSProfile : k5::LayoutB<k5::ModuleStatusS4, k5::LimitsK5> {
    static constexpr const char* kLibraryName = "KAZNOTUS";
    static constexpr const char* kSummary = "Tucson";
    static constexpr DeviceRowText kOwnRows[] = { k5::kLacettiRow, k5::kGrandeurRow };
    static constexpr DeviceTableProfile kTables { 11, 22, kOwnRows };
    static constexpr bool kVeziduTx = true;
    using Link = k5::LinkProfile<k5::LinkOptions { .Traces = k5::kVZE, .Open = k5::EO::QueueSize }>;
    static constexpr const k5::ScreenData& kScreens = k5::screens::KAZNOTUS::kScreenData;
    static constexpr k5::SignatureLayout kSignatureLayout = [] {
        using namespace k5::layout;
        return WithVolume(
            WithMute(Common(305, 111, 84, 10, -1, 11, 12, 94, 116), 1, 84, 152), k5::EVolumeTest::ShownBefore, 63, 153);
    }();
};

// KAZNOK5's twin, its tables too, but for its name, its mute range and its
// data file.
struct KAZNOSPTProfile : KAZNOK5Profile {
    static constexpr const char* kLibraryName = "KAZNOSPT";
    static constexpr const char* kSummary = "Sportage";
    static constexpr const k5::ScreenData& kScreens = k5::screens::KAZNOSPT::kScreenData;
    static constexpr k5::SignatureLayout kSignatureLayout = [] {
        using namespace k5::layout;
        return WithMute(WithPhone(Common(305, 1, 103, 13, -1, 19, 20, 94, 116), 94, 116, k5::kPhoneSetup), 1, 84, 152);
    }();
};

struct KAZNOACTProfile : k5::LayoutB<k5::ModuleStatusS4> {
    static constexpr const char* kLibraryName = "KAZNOACT";
    static constexpr const char* kSummary = "Accent";
    static constexpr DeviceRowText kOwnRows[] = { k5::kLacettiRow, k5::kGrandeurRow, { 22, nullptr, u"액센트" } };
    static constexpr DeviceTableProfile kTables { 12, 24, kOwnRows };
    static constexpr bool kVeziduTx = true;
    using Link = k5::LinkProfile<k5::LinkOptions { .Traces = k5::kVZE, .Open = k5::EO::QueueSize }>;
    static constexpr const k5::ScreenData& kScreens = k5::screens::KAZNOACT::kScreenData;
    static constexpr k5::SignatureLayout kSignatureLayout = [] {
        using namespace k5::layout;
        return WithMute(WithPhone(Common(266, 1, 103, 18, 19, 24, 25, 74, 116), 74, 116, k5::kPhoneSetup), 1, 84, 152);
    }();
};

struct KAZNOSORProfile : k5::LayoutB<> {
    static constexpr const char* kLibraryName = "KAZNOSOR";
    static constexpr const char* kSummary = "Sorento";
    static constexpr bool kUpdateParams = true;
    static constexpr DeviceRowText kOwnRows[] = { k5::kCruzeRow };
    static constexpr DeviceTableProfile kTables { 21, 33, kOwnRows };
    static constexpr bool kLibraryWideFlag = true;
    static constexpr int kKeyQueueCapacity = 4;
    static constexpr int kInitPriority = -1;
    using Link = k5::LinkProfile<k5::LinkOptions { .Burst = k5::EBurst::Config, .WaitMs = 2000 }>;
    static constexpr const k5::ScreenData& kScreens = k5::screens::KAZNOSOR::kScreenData;
    static constexpr k5::SignatureLayout kSignatureLayout = [] {
        using namespace k5::layout;
        return WithVolume(
            WithMute(Common(266, 1, 61, 10, -1, 11, 12, 74, 116), 1, 67, 200), k5::EVolumeTest::Screen, 55, 144);
    }();
};

struct KAZNOCNVProfile : k5::LayoutB<> {
    static constexpr const char* kLibraryName = "KAZNOCNV";
    static constexpr const char* kSummary = "Carnival R (reopens a silent port)";
    static constexpr DeviceTableProfile kTables { 28, 63, kCommonDifferences };
    static constexpr int kKeyQueueCapacity = 4;
    static constexpr bool kVeziduTx = true;
    using Link = k5::LinkProfile<k5::LinkOptions { .Traces = k5::kVZE,
        .Burst = k5::EBurst::Config,
        .Reopen = 3,
        .Open = k5::EO::Exclusive,
        .Setup = k5::ES::Arguments }>;
    static constexpr const k5::ScreenData& kScreens = k5::screens::KAZNOCNV::kScreenData;
    static constexpr k5::SignatureLayout kSignatureLayout = [] {
        using namespace k5::layout;
        return WithVolume(
            WithMute(WithPhone(Common(266, 1, 65, 18, 19, 24, 25, 74, 116), 74, 116, k5::kPhoneSetup), 1, 84, 152),
            k5::EVolumeTest::ShownAfter, 63, 153);
    }();
};

struct KAZNOYFBNOBProfile : k5::LayoutB<> {
    static constexpr const char* kLibraryName = "KAZNOYFBNOB";
    static constexpr const char* kSummary = "YF Sonata B, no BT (display codes)";
    static constexpr DeviceTableProfile kTables { 28, 64 };
    static constexpr bool kHasDisplayCode = true;
    using Table = k5::K5CallbackTableFlags;
    static constexpr int kKeyQueueCapacity = 4;
    static constexpr int kInitPriority = -1;
    static constexpr bool kVeziduTx = true;
    using Link = k5::LinkProfile<k5::LinkOptions {
        .Traces = k5::kVZE, .Burst = k5::EBurst::Config, .Open = k5::EO::Exclusive, .Setup = k5::ES::Arguments }>;
    static constexpr const k5::ScreenData& kScreens = k5::screens::KAZNOYFBNOB::kScreenData;
    static constexpr k5::SignatureLayout kSignatureLayout = k5::layout::YfNoBt();
};
