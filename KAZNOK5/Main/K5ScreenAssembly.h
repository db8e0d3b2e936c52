// Gathers the four 0x6000 segments of one screen and expands their
// run-length code into the screen record.
//
//   0x6000 payload:  0 (unread) | n u16 | total u16 | index | n coded bytes
//
//   index 0, expecting 0     start: copy min(n, S), expect 1
//   index i, expecting i     append unless gathered + m reaches B
//   anything else            drop, back to 0/0
//   after index 3            total == gathered: decode min(gathered, D) bytes
//                            (cut at D); either way back to 0/0
//
// One per library: every decoder of a library shares it.
#pragma once

#include "CECommonFiles/K7Shared/RunLength.h"
#include "platform/Types.h"

#include <algorithm>
#include <cstring>

template <class Limits>
class CK5ScreenAssembly {
public:
    static constexpr int kHeaderBytes = 6;
    static constexpr int kSegments = 4;

    // TRUE when this segment completed a screen, now decoded into `screen`.
    template <class Screen>
    bool Add(const BYTE* payload, int length, Screen& screen)
    {
        static_assert(Screen::kDecodedMax == Limits::kDecodedMax);
        if (!payload || length < kHeaderBytes) {
            Abandon();
            return false;
        }
        const int announced = payload[1] | (payload[2] << 8);
        const int total = payload[3] | (payload[4] << 8);
        const int index = payload[5];
        // Fewer bytes than announced: never read past the message.
        if (length - kHeaderBytes < announced) {
            Abandon();
            return false;
        }
        const int taken = std::min(announced, Limits::kSegmentMax);
        if (index != m_expected) {
            Abandon();
            return false;
        }
        if (index == 0)
            m_gathered = 0;
        else if (m_gathered + taken >= Limits::kBufferSize) {
            Abandon();
            return false;
        }
        std::memcpy(m_buffer + m_gathered, payload + kHeaderBytes, static_cast<std::size_t>(taken));
        m_gathered += taken;
        ++m_expected;
        if (m_expected < kSegments)
            return false;
        // A wrong total abandons only this screen: the next one starts
        // afresh.
        const bool complete = total == m_gathered;
        if (complete) {
            const int coded = std::min(m_gathered, Limits::kDecodedMax);
            screen.ScreenLength = static_cast<WORD>(coded);
            DecodeRunLength(m_buffer, coded - 1, coded, screen.Screen, Limits::kDecodedMax);
        }
        Abandon();
        return complete;
    }

    int Expected() const { return m_expected; }
    int Gathered() const { return m_gathered; }

private:
    void Abandon()
    {
        m_expected = 0;
        m_gathered = 0;
    }

    int m_expected { 0 };
    int m_gathered { 0 };
    BYTE m_buffer[Limits::kBufferSize] {};
};

// The library's one assembly for this profile's limits.
template <class Profile>
CK5ScreenAssembly<typename Profile::Limits>& LibraryScreenAssembly()
{
    static CK5ScreenAssembly<typename Profile::Limits> s_assembly;
    return s_assembly;
}
