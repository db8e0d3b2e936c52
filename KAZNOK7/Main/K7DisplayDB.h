// The display database: picks a decoder by message id, the decoder writes the
// library's decoded state and reports the change through one listener
// operation (which builds an exported record and calls the host).
//
// Module messages (data bytes count from the first byte after the id):
//
//   0x2000 version   0 version in tenths | 1 maker | 2..7 name (CP949, 6 bytes)
//   0x2001 status    0 volts in tenths | 1 - | 2 byte2 | 3 - | 4 light on
//                    | 5 - | 6..7 light level (u16, 0..1000)
//   0x2003 key       0 type | 1 code | 2 kind | 3 value | 4 extra
//   0x2009 identity  0 maker | 1 unit | 2..3 type (u16) | 4 variant
//                    | 5..6 vehicle (u16) | 7 version in tenths
//
// A message shorter than what its decoder reads is ignored with a trace.
// Every call runs on a serial thread that holds the library's delivery lock.
#pragma once

#include "KAZNOK7/Main/K7Library.h"
#include "KAZNOK7/Main/K7Serial.h"

class IK7DisplayListener {
public:
    virtual int OnAudioNormalChanged(const K7DisplayState* state) = 0;
    virtual int OnSetupMenuChanged(const K7DisplayState* state) = 0;
    virtual int OnSetupValueChanged(const K7DisplayState* state) = 0;
    virtual int OnClockSettingChanged(const K7DisplayState* state) = 0;
    virtual int OnBTInfoChanged(const K7DisplayState* state) = 0;
    virtual int OnIPODPlayChanged(const K7DisplayState* state) = 0;
    virtual int OnUSBPlayChanged(const K7DisplayState* state) = 0;
    virtual int OnMyMusicPlayChanged(const K7DisplayState* state) = 0;
    virtual int OnDiscInfoChanged(const K7DisplayState* state) = 0;
    virtual int OnRadioInfoChanged(const K7DisplayState* state) = 0;
    virtual int OnMediaPlayChanged(const K7DisplayState* state) = 0;
    virtual int OnCANStringChanged(const K7DisplayState* state) = 0;
    virtual int On422StringChanged(const K7DisplayState* state) = 0;
    virtual int OnSoundInfoChanged(const K7DisplayState* state) = 0;
    virtual int OnSetupStatusChanged(const K7DisplayState* state) = 0;
    virtual int OnSetupStatus2Changed(const K7DisplayState* state) = 0;
    virtual int OnPictureCleared() = 0;
    virtual int OnPictureComplete(const PictureInfo* picture) = 0;
    virtual int OnAHUSetTempChanged(const ClimateInfo* climate) = 0;
    virtual int OnAHUStatusChanged(const ClimateInfo* climate) = 0;
    virtual int OnAHUCurrentTimeChanged(const ClimateInfo* climate) = 0;
    virtual int OnAHUExternaltempChanged(const ClimateInfo* climate) = 0;
    virtual int OnAHUShowRequested() = 0;
    virtual int OnAHUModeChanged(const ClimateInfo* climate) = 0;
    virtual int OnModuleStatusChanged(const K7ModuleInfo* module) = 0;
    virtual int OnKeyRecordReceived(const K7ModuleInfo* module) = 0;
    virtual int OnModuleVersionReceived(const K7ModuleInfo* module) = 0;
    virtual int OnKeyEventReceived(int type, int flag) = 0;
    virtual int OnModuleIdReceived(const K7ModuleInfo* module) = 0;
    virtual ~IK7DisplayListener() = default;
};

inline constexpr WORD MSG_MODULE_VERSION = 0x2000;
inline constexpr WORD MSG_MODULE_STATUS = 0x2001;
inline constexpr WORD MSG_MODULE_KEY = 0x2003;
inline constexpr WORD MSG_MODULE_ID = 0x2009;
inline constexpr WORD MSG_TEXT_422 = 0x2016;
inline constexpr WORD MSG_PICTURE_SEGMENT = 0x2017;
inline constexpr WORD kCanMessageBase = 0x3000; // plus the 11-bit CAN identifier

// Reassembly buffers of the multi-frame and 422 texts.
struct MultiFrameBuffer {
    BYTE ExpectedLength { 0 };
    BYTE Count { 0 };
    BYTE Data[1024] {};
    void Clear() { *this = MultiFrameBuffer {}; }
};
struct Text422Buffer {
    WORD ExpectedLength { 0 };
    WORD Count { 0 };
    BYTE Data[512] {};
    void Clear() { *this = Text422Buffer {}; }
};

template <class Profile>
class CK7DisplayDB : public IK7MessageReceiver {
public:
    using Library = K7Library<Profile>;
    using Decoder = void (CK7DisplayDB::*)(const BYTE* data, int length);

    // Data bytes each module decoder reads; a forwarded CAN frame carries 8.
    static constexpr int kVersionBytes = 8;
    static constexpr int kStatusBytes = 8;
    static constexpr int kKeyBytes = 5;
    static constexpr int kIdentityBytes = 8;
    static constexpr int kCanFrameBytes = 8;

    explicit CK7DisplayDB(Library& library = Library::Get());

    // Runs the decoder of the id, if any; 1 in every case.
    int OnMessage(WORD id, const BYTE* data, int length) override;
    void SetListener(IK7DisplayListener* listener) { m_listener = listener; }

    // The decoder of an id and the data bytes it needs; null for an id this
    // library ignores.
    struct Route {
        Decoder decoder { nullptr };
        int minimum { 0 };
    };
    static Route RouteOf(WORD id);

    void OnModuleVersionMsg(const BYTE* data, int length);
    void OnModuleStatusMsg(const BYTE* data, int length);
    void OnModuleKeyMsg(const BYTE* data, int length);
    void OnModuleIdMsg(const BYTE* data, int length);
    // FIXME: the CAN, text and picture decoders come with the CAN decoding
    // work; until then these messages are routed and length-checked only.
    void OnUndecoded(const BYTE* data, int length);

private:
    Library& m_library;
    IK7DisplayListener* m_listener { nullptr };
    MultiFrameBuffer m_multiFrame;
    Text422Buffer m_text422;
    int m_pictureBytes { 0 };
    int m_nextPictureSegment { 1 };
};
