// The display database of an earlier library: picks a decoder by message id,
// the decoder writes the decoded state and tells the listener, whose main
// object fills the exported record and calls the host. The libraries differ
// in their ids and in a few fields of the same frames: each library's
// EarlyDecoding (its profile's) says how, and is the database's one
// parameter.
//
// A message shorter than what its decoder reads (8 data bytes; 0x2003 3;
// 0x2009 8, or 9 with a second version) is dropped, the first of each id
// with a trace. Every call runs on a serial thread holding the library's
// delivery lock.
#pragma once

#include "CECommonFiles/Decode/MultiFrameBuffer.h"
#include "CECommonFiles/DeviceInfo/DeviceInfo.h"
#include "CECommonFiles/Serial/K7MessageReceiver.h"
#include "CECommonFiles/Trace/ShortMessageTrace.h"
#include "KAZNOK7/Main/Early/EarlyDisplayListener.h"
#include "KAZNOK7/Main/Early/EarlyPopup.h"

#include <cstdint>
#include <memory>
#include <span>

namespace early {

struct EarlyDecoding;

class CEarlyDisplayDB : public IK7MessageReceiver {
public:
    using Decoder = void (CEarlyDisplayDB::*)(const BYTE* data, int length);

    // Decodes into `shared` (a library-wide state) or, when null, into state
    // of its own.
    explicit CEarlyDisplayDB(const EarlyDecoding& decoding, DecodedState* shared = nullptr);

    // Runs the decoder of the id, if any; 1 in every case.
    int OnMessage(WORD id, const BYTE* data, int length) override;
    void SetListener(IEarlyDisplayListener* listener) { m_listener = listener; }

    const EarlyDecoding& Decoding() const { return m_decoding; }
    const DecodedState& State() const { return *m_state; }

    // The decoder of an id in a library and the data bytes it reads; no
    // decoder for an id the library ignores.
    struct Route {
        Decoder decoder { nullptr };
        int minimum { 0 };
    };
    static Route RouteOf(const EarlyDecoding& decoding, WORD id);

    // The decoders, for the routes of the profiles.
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
    void OnRadio(const BYTE* data, int length); // with the band and frequency
    void OnRadioPreset(const BYTE* data, int length); // the band comes in 0x3114
    void OnRadioBand(const BYTE* data, int length);
    void OnSetPoints(const BYTE* data, int length);
    void OnClimateStatus(const BYTE* data, int length);
    void OnClimateMode(const BYTE* data, int length);
    void OnMultiFrameText(const BYTE* data, int length);
    void OnClimateClock(const BYTE* data, int length);
    void OnOutsideTemp(const BYTE* data, int length);
    void OnKeyEvent(const BYTE* data, int length);

private:
    // A play frame's time, number and mode; the caller keeps byte 5.
    void DecodePlay(const BYTE* data, char16_t* time, int& mode);
    void DecodeRadioFlags(const BYTE* data);

    const EarlyDecoding& m_decoding;
    std::unique_ptr<DecodedState> m_own;
    DecodedState* m_state;
    IEarlyDisplayListener* m_listener { nullptr };
    MultiFrameBuffer m_frames;
    CShortMessageTrace m_shortTraced;
};

// What the routes read: a frame's 8 data bytes, 0x2003's 3.
inline constexpr int kEarlyFrameBytes = 8;
inline constexpr int kEarlyKeyBytes = 3;

// How one library decodes, where the libraries differ.
struct EarlyDecoding {
    struct RouteRow {
        WORD id;
        CEarlyDisplayDB::Decoder decoder;
        int minimum;
    };

    // The library's own ids, besides those every library decodes alike.
    std::span<const RouteRow> routes;
    // The maker and vehicle tables a 0x2009 identity is checked on.
    DeviceTableProfile tables;
    // Whether its maker is also the 0x2000 record's info byte, and whether a
    // second version follows (its route then reads 9 bytes).
    bool identityMakerIsInfo;
    bool secondVersion;
    // 0x2001's level kept as it came (the main object scales it), without
    // the status value.
    bool illuminationAsItCame;
    // What the source frame's bytes mean besides the popup code and bytes
    // 6 and 7.
    void (*readSource)(const BYTE* data, DisplayState& display);
    // The library's popup rows, looked up before the shared ones; a disc
    // line without " %d" for disc 0.
    PopupTables popups;
    bool discZeroUnnumbered;
    // The bits of the disc number in byte 0 of 0x3007.
    BYTE discNumberMask;
    // 0x3029's clock.
    void (*readClock)(const BYTE* data, DisplayState& display);
    // 0x3102: the Bluetooth flag's bits, the call states and their key
    // (the high nibble, or bits 4-5 with the low nibble / 4).
    BYTE btFlagMask;
    std::span<const PhoneRow> phoneStates;
    bool phoneKeyIsHighNibble;
    // The play frames' time ("%02X:%02X" or "%02X%02X") and the bits of
    // byte 5 kept from 0x3103 and 0x3104; 0x3111's byte 5 bit 0 is a flag.
    const char16_t* playTimeFormat;
    BYTE ipodByte5Mask;
    BYTE usbByte5Mask;
    bool mediaFlag;
    // 0x3107's third radio state (bits 0x09 of byte 2).
    bool radioFlagC;
    // 0x3131 also flags byte 0 0xFF.
    bool setPointsFlag;
    // The 0x3132 of a unit with a climate mode frame (0x316A): flag 4 from
    // bit 0 of byte 3 (else the low nibble 0x0D), bits 4-5 of byte 5, and a
    // show request only with byte 0 set and mode 0x30.
    bool climateMode;
    // 0x3531's outside temperature.
    void (*readOutsideTemp)(const BYTE* data, ClimateState& climate);
    // A complete 0x3480 record into the texts; whether a text nobody heard
    // is kept for the next frame.
    void (*parseText)(const BYTE* data, int length, TextState& text);
    bool keepsUnheardText;
    // Byte 6's low nibble in a state of its own before any source frame.
    int firstByte6Low;
};

}
