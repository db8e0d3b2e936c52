// Gathers the four 0x6000 segments of one screen and expands their
// run-length code into the screen record.
//
//   0x6000 payload:  0 (unread) | n u16 | total u16 | index | n coded bytes
//
//   index 0                  start a new screen (one in progress is cut
//                            off): copy min(n, S), expect 1
//   index i, expecting i     append unless gathered + m reaches B
//   anything else            drop, back to 0/0
//   after index 3            total == gathered: decode min(gathered, D) bytes
//                            (cut at D); either way back to 0/0
//
// A head unit sends a screen only when it changes, so a segment 0 must never
// be lost to the remains of a cut-off screen: the host would keep a stale one.
// Each dropped screen is traced once with its reason, at most
// kDropTracesPerSecond lines a second; the rest are counted and the count is
// traced once the second is over: with the next segment, or at the link's
// next keep-alive when no segment follows.
//
// One per library: every decoder of a library shares it.
#pragma once

#include "CECommonFiles/Decode/RunLength.h"
#include "CECommonFiles/Trace/PrintTrace.h"
#include "platform/Sync.h"
#include "platform/Types.h"

#include <algorithm>
#include <cstring>

template <class Limits>
class CK5ScreenAssembly {
public:
    static constexpr int kHeaderBytes = 6;
    static constexpr int kSegments = 4;
    static constexpr int kDropTracesPerSecond = 5;
    static constexpr DWORD kDropTraceWindowMs = 1000;
    using TickSource = DWORD (*)();

    explicit CK5ScreenAssembly(TickSource tick = &GetTickCount)
        : m_tick(tick)
    {
    }

    // TRUE when this segment completed a screen, now decoded into `screen`.
    template <class Screen>
    bool Add(const BYTE* payload, int length, Screen& screen)
    {
        static_assert(Screen::kDecodedMax == Limits::kDecodedMax);
        TraceUntracedWhenDue();
        if (!payload || length < kHeaderBytes) {
            Drop(u"%s : Screen dropped: a segment of %d bytes has no header.\r\n", payload ? length : 0);
            return false;
        }
        const int announced = payload[1] | (payload[2] << 8);
        const int total = payload[3] | (payload[4] << 8);
        const int index = payload[5];
        if (index == 0) {
            if (m_expected > 0)
                Drop(u"%s : Screen dropped: cut off after segment %d by a new screen.\r\n", m_expected - 1);
            m_expected = 0;
            m_gathered = 0;
            m_discarding = false;
        }
        // Fewer bytes than announced: never read past the message.
        if (length - kHeaderBytes < announced) {
            Drop(u"%s : Screen dropped: segment %d announces %d bytes, %d came.\r\n", index, announced,
                length - kHeaderBytes);
            return false;
        }
        const int taken = std::min(announced, Limits::kSegmentMax);
        if (index != m_expected) {
            Drop(u"%s : Screen dropped: segment %d came while %d was expected.\r\n", index, m_expected);
            return false;
        }
        if (m_gathered + taken >= Limits::kBufferSize) {
            Drop(u"%s : Screen dropped: segment %d would fill the %d-byte buffer.\r\n", index, Limits::kBufferSize);
            return false;
        }
        std::memcpy(m_buffer + m_gathered, payload + kHeaderBytes, static_cast<std::size_t>(taken));
        m_gathered += taken;
        ++m_expected;
        if (m_expected < kSegments)
            return false;
        // A wrong total abandons only this screen: the next one starts
        // afresh.
        if (total != m_gathered) {
            Drop(u"%s : Screen dropped: total %d announced, %d gathered.\r\n", total, m_gathered);
            return false;
        }
        const int coded = std::min(m_gathered, Limits::kDecodedMax);
        screen.ScreenLength = static_cast<WORD>(coded);
        DecodeRunLength(m_buffer, coded - 1, coded, screen.Screen, Limits::kDecodedMax);
        m_expected = 0;
        m_gathered = 0;
        return true;
    }

    int Expected() const { return m_expected; }
    int Gathered() const { return m_gathered; }

    // Traces the count of drops held back once their second is over.
    void TraceUntracedWhenDue()
    {
        if (m_untraced == 0)
            return;
        const DWORD now = m_tick();
        if (now - m_windowStart < kDropTraceWindowMs)
            return;
        PrintTrace<kPrintTraceBufferK5>(u"%s : %d more dropped screens were not traced.\r\n", kTraceTag, m_untraced);
        m_untraced = 0;
        m_windowStart = now;
        m_windowLines = 1;
    }

private:
    // Abandons the screen in progress. The segments after a drop up to the
    // next segment 0 belong to the dropped screen: traced with it, not again.
    template <class... Args>
    void Drop(const char16_t* format, Args... args)
    {
        const bool traced = m_expected > 0 || !m_discarding;
        m_expected = 0;
        m_gathered = 0;
        m_discarding = true;
        if (!traced)
            return;
        const DWORD now = m_tick();
        if (now - m_windowStart >= kDropTraceWindowMs) {
            m_windowStart = now;
            m_windowLines = 0;
        }
        if (m_windowLines >= kDropTracesPerSecond) {
            ++m_untraced;
            return;
        }
        ++m_windowLines;
        PrintTrace<kPrintTraceBufferK5>(format, kTraceTag, args...);
    }

    static constexpr const char16_t* kTraceTag = u"SB_LCT_DB";

    TickSource m_tick;
    int m_expected { 0 };
    int m_gathered { 0 };
    bool m_discarding { false }; // a screen was dropped and no segment 0 came since
    DWORD m_windowStart { 0 };
    int m_windowLines { 0 };
    int m_untraced { 0 };
    BYTE m_buffer[Limits::kBufferSize] {};
};

// The library's one assembly for this profile's limits.
template <class Profile>
CK5ScreenAssembly<typename Profile::Limits>& LibraryScreenAssembly()
{
    static CK5ScreenAssembly<typename Profile::Limits> s_assembly;
    return s_assembly;
}
