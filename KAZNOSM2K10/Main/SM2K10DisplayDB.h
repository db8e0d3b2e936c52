// The receiver of the SM link: module version, identity and status, the
// head unit's display messages (CAN 0x121) and four more CAN frames, each
// reported to the listener (the main object).
//
//   0x2000 version   0x2001 status   0x2009 identity
//   0x3121 display frames: 10 len d d d d d d | nn d d d d d d d | 03 31
//   0x3558 state and flag   0x358F pairs   0x35B8 two bits   0x363D key
//
// A message shorter than the last byte its handler reads is dropped and
// traced. The records are the library's (SMLibrary.h); the link calls
// OnMessage holding the library's delivery lock, and the constructor takes
// it to zero them.
#pragma once

#include "CECommonFiles/Decode/MultiFrameBuffer.h"
#include "CECommonFiles/Serial/K7MessageReceiver.h"
#include "CECommonFiles/Trace/ShortMessageTrace.h"
#include "KAZNOSM2K10/Main/SM2K10DisplayListener.h"
#include "KAZNOSM2K10/Main/SMLibrary.h"
#include "KAZNOSM2K10/Main/SmDisplayText.h"

#include <atomic>

// The display assembly's buffer: 2048 bytes, 32-bit counters.
using SmMultiFrameBuffer = MultiFrameBufferOf<2048, int>;

template <class Profile>
class CSM2K10DisplayDB : public IK7MessageReceiver {
public:
    using Listener = ISM2K10DisplayListener<Profile>;
    using Library = SMLibrary<Profile>;

    CSM2K10DisplayDB();

    void SetListener(Listener* listener) { m_listener = listener; }
    int OnMessage(WORD id, const BYTE* data, int length) override;
    // Decodes one collected display message into its record.
    ESmDisplayRecord ParseDisplayMessage(const BYTE* message, int length) { return m_text.Parse(message, length); }

    static Library& Records() { return Library::Get(); }

private:
    void OnModuleVersion(const BYTE* data, int length);
    void OnModuleStatus(const BYTE* data);
    void OnModuleId(const BYTE* data, int length);
    void OnDisplayFrame(const BYTE* data);
    void OnCan558(const BYTE* data);
    void OnCan58F(const BYTE* data);
    void OnCan5B8(const BYTE* data);
    void Report(ESmDisplayRecord record);

    std::atomic<Listener*> m_listener { nullptr };
    CSmDisplayText<Profile> m_text;
    SmMultiFrameBuffer m_frames;
    int m_flag89 { 0 };
    BYTE m_value89 { 0 };
    int m_bit0Of5B8 { 0 };
    int m_state558 { -1 };
    int m_first58F { 0 };
    int m_second58F { 0 };
    int m_bit4Of5B8 { 0 };
    CShortMessageTrace m_shortTraced;
};

extern template class CSM2K10DisplayDB<KAZNORSM2013Profile>;
extern template class CSM2K10DisplayDB<KAZNORSMProfile>;
