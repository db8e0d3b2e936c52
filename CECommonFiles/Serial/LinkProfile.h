// What a module link's profile holds, with the values most links use. A
// library's profile derives from this and states only what differs:
//
//   struct MyLinkProfile : LinkProfileDefaults {
//       static constexpr DWORD kKeepAliveMs = 3000;
//   };
#pragma once

#include "CECommonFiles/Serial/LinkStep.h"
#include "CECommonFiles/Serial/SerialRevision.h"

#include <array>
#include <span>

struct LinkProfileDefaults {
    // Traces, through Trace, as "%s" of the text; null: none.
    static constexpr const char* kStartedTrace = nullptr;
    static constexpr const char* kStoppedTrace = nullptr;
    // Once per start of the thread when SendConfig refuses the block.
    static constexpr const char* kInvalidConfigTrace = nullptr;
    // A frame that fails its check; with kCountFrames the text is a format
    // taking the good count, the bad count and their ratio in percent.
    static constexpr const char* kBadFrameTrace = nullptr;
    static constexpr bool kCountFrames = false;
    // Once each time the open port hangs up or goes away (it is then waited
    // for and opened again).
    static constexpr const char* kPortLostTrace = "Serial : The port is gone; it is opened again once it is back.\r\n";
    // With a tag, a port that is missing or busy is traced once as such
    // (with its device), and once more when it opens after that.
    static constexpr const char* kPortWaitTag = nullptr;
    // A frame that overflowed the receive buffer.
    static constexpr const char* kOverflowTrace = nullptr;

    // The serial thread's priority on the unit's scale; -1 keeps it.
    static constexpr int kPriority = -1;

    static constexpr int kDefaultPort = 3;
    static constexpr int kDefaultBaud = 115200;
    static constexpr SerialRevision kPortRevision {};
    // Driver queue sizes given to Open.
    static constexpr DWORD kQueueSize = 4096;
    static constexpr bool kPurgeAfterOpen = false;
    static constexpr DWORD kPortRetryMs = 1000;

    // Both codec buffers; the largest frame a link takes or sends.
    static constexpr int kCodecCapacity = 16384;
    static constexpr int kReadChunk = 2048;

    static constexpr DWORD kKeepAliveMs = 5000;
    // After this many keep-alive points without a delivered message in a
    // row the port is closed and opened again; 0: never.
    static constexpr int kReopenAfterSilentKeepAlives = 0;

    // The configuration burst: the hello (empty: none), then the configuration
    // block when its tables accept it.
    static constexpr std::span<const BYTE> kHello {};
    static constexpr bool kConfigInBurst = true;

    // After the port opened: a stop-aware wait, then the script, on the
    // start-up thread or on the serial thread itself.
    static constexpr DWORD kStartupDelayMs = 0;
    static constexpr bool kStartupOnThread = false;
    static constexpr std::array<LinkStep, 0> kStartupScript {};
};
