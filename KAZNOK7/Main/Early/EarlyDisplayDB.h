// The display database of an earlier library: picks a decoder by message id,
// the decoder writes the decoded state and tells the listener, whose main
// object fills the exported record and calls the host. The three libraries
// differ in their ids and in a few fields of the same frames; the library is
// the database's one parameter.
//
//   ids        KAZNOHGGRD                       KAZNOK7, KAZNOYFS
//   source     0x310A (flags from byte 1)       0x3006 (flags from byte 2)
//   radio      0x3107 preset, 0x3114 band/freq  0x3107 both (12-bit AM)
//   keys       0x3051, 0x306B, 0x363D           0x2003
//   climate    0x3131, 0x3132, 0x316A, 0x3531   0x3131, 0x3132 (KAZNOK7), 0x3531
//
// A message shorter than what its decoder reads (8 data bytes; 0x2003 3;
// KAZNOYFS's 0x2009 9) is dropped, the first of each id with a trace. Every call runs on a serial
// thread holding the library's delivery lock.
#pragma once

#include "CECommonFiles/Decode/MultiFrameBuffer.h"
#include "CECommonFiles/Serial/K7MessageReceiver.h"
#include "KAZNOK7/Main/Early/EarlyDisplayListener.h"

#include <cstdint>
#include <memory>

namespace early {

class CEarlyDisplayDB : public IK7MessageReceiver {
public:
    using Decoder = void (CEarlyDisplayDB::*)(const BYTE* data, int length);

    // Decodes into `shared` (KAZNOHGGRD's library-wide state) or, when null,
    // into state of its own.
    explicit CEarlyDisplayDB(ELibrary library, DecodedState* shared = nullptr);

    // Runs the decoder of the id, if any; 1 in every case.
    int OnMessage(WORD id, const BYTE* data, int length) override;
    void SetListener(IEarlyDisplayListener* listener) { m_listener = listener; }

    ELibrary Library() const { return m_library; }
    const DecodedState& State() const { return *m_state; }

    // The decoder of an id in a library and the data bytes it reads; no
    // decoder for an id the library ignores.
    struct Route {
        Decoder decoder { nullptr };
        int minimum { 0 };
        int row { 0 }; // in the routing table, under 64
    };
    static Route RouteOf(ELibrary library, WORD id);

private:
    void OnModuleVersion(const BYTE* data, int length);
    void OnModuleStatus(const BYTE* data, int length);
    void OnModuleKey(const BYTE* data, int length);
    void OnModuleId(const BYTE* data, int length);
    void OnIgnored(const BYTE*, int) { }
    void OnSource(const BYTE* data, int length);
    void OnDisc(const BYTE* data, int length);
    void OnSound(const BYTE* data, int length);
    void OnClock(const BYTE* data, int length);
    void OnBluetoothNibbles(const BYTE* data, int length);
    void OnKey051(const BYTE* data, int length);
    void OnKey06B(const BYTE* data, int length);
    void OnBluetooth(const BYTE* data, int length);
    void OnIpod(const BYTE* data, int length);
    void OnUsb(const BYTE* data, int length);
    void OnMedia(const BYTE* data, int length);
    void OnRadio(const BYTE* data, int length);
    void OnRadioBand(const BYTE* data, int length);
    void OnSetPoints(const BYTE* data, int length);
    void OnClimateStatus(const BYTE* data, int length);
    void OnClimateMode(const BYTE* data, int length);
    void OnMultiFrameText(const BYTE* data, int length);
    void OnClimateClock(const BYTE* data, int length);
    void OnOutsideTemp(const BYTE* data, int length);
    void OnKeyEvent(const BYTE* data, int length);

    // A play frame's time, number and mode; the caller keeps byte 5.
    void DecodePlay(const BYTE* data, char16_t* time, int& mode);
    void ParseText(const BYTE* data, int length);

    ELibrary m_library;
    std::unique_ptr<DecodedState> m_own;
    DecodedState* m_state;
    IEarlyDisplayListener* m_listener { nullptr };
    MultiFrameBuffer m_frames;
    std::uint64_t m_tracedShort { 0 }; // routing rows whose short message was traced
};

}
