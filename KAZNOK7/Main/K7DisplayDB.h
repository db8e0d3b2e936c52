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

#include "CECommonFiles/Decode/MultiFrameBuffer.h"
#include "CECommonFiles/Serial/K7MessageReceiver.h"
#include "CECommonFiles/Serial/ModuleMessages.h"
#include "CECommonFiles/Trace/ShortMessageTrace.h"
#include "KAZNOK7/Main/K7Library.h"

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

// Reassembly buffer of the 422 texts (the CAN texts' is shared with the
// earlier libraries: MultiFrameBuffer.h).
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
    static constexpr int kIdentityBytes = kModuleIdentityBytes;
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

    // Forwarded CAN frames (K7DisplayDB.Can.cpp), 8 data bytes each.
    void OnCan006(const BYTE* data, int length);
    void OnCan009(const BYTE* data, int length);
    void OnCan016(const BYTE* data, int length);
    void OnCan019(const BYTE* data, int length);
    void OnCan028(const BYTE* data, int length);
    void OnCan029(const BYTE* data, int length);
    void OnCan02B(const BYTE* data, int length);
    void OnCan03A(const BYTE* data, int length);
    void OnCan03B(const BYTE* data, int length);
    void OnCan051(const BYTE* data, int length);
    void OnCan06B(const BYTE* data, int length);
    void OnCan101(const BYTE* data, int length);
    void OnCan102(const BYTE* data, int length);
    void OnCan103(const BYTE* data, int length);
    void OnCan104(const BYTE* data, int length);
    void OnCan106(const BYTE* data, int length);
    void OnCan107(const BYTE* data, int length);
    void OnCan111(const BYTE* data, int length);
    void OnCan114(const BYTE* data, int length);
    void OnCan11B(const BYTE* data, int length);
    void OnCan131(const BYTE* data, int length);
    void OnCan132(const BYTE* data, int length);
    void OnCan134(const BYTE* data, int length);
    void OnCan16A(const BYTE* data, int length);
    void OnCan502(const BYTE* data, int length);
    void OnCan531(const BYTE* data, int length);
    void OnCan63D(const BYTE* data, int length);

    // Texts and the picture (K7DisplayDB.Text.cpp).
    void OnMultiFrameText(const BYTE* data, int length);
    void On422TextMsg(const BYTE* data, int length);
    void OnPictureSegment(const BYTE* data, int length);
    void ResetPicture();

    // Data bytes the text and picture decoders need at least.
    static constexpr int kText422HeaderBytes = 2; // the length field
    static constexpr int kPictureHeaderBytes = 7; // kind, L1, L2, index, count

private:
    Library& m_library;
    IK7DisplayListener* m_listener { nullptr };
    MultiFrameBuffer m_multiFrame;
    Text422Buffer m_text422;
    int m_pictureBytes { 0 };
    int m_nextPictureSegment { 1 };
    CShortMessageTrace m_shortTraced;

    // Helpers of the play frames 0x103, 0x104, 0x111 and 0x11B.
    struct PlayFields;
    void DecodePlay(const BYTE* data, const PlayFields& fields);
    // Key frames 0x051 and 0x06B.
    struct KeyBit;
    bool DecodeKeys(const BYTE* data, const KeyBit* bits, int count, int& lastCode);
};
