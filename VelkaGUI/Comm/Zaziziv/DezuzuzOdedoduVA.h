// The Zaziziv display database: each message from the module decoded into
// one of three records, then one listener method with that record. No
// history and no screen decisions; comparing is the listener's work.
//
// Head-unit and climate messages (0x3xxx, one CAN frame of 8 bytes each)
// pass only while the module said 'M' in its last 0x2000. A 0x3xxx shorter
// than its frame is dropped; the module's own 0x2000 and 0x2001 read missing
// bytes as 0.
#pragma once

#include "CECommonFiles/Decode/MultiFrameBuffer.h"
#include "CECommonFiles/Serial/K7MessageReceiver.h"
#include "VelkaGUI/Comm/Zaziziv/IVuvazidDisplayListener.h"

#include <string>

class CDezuzuzOdedoduVA : public IK7MessageReceiver {
public:
    static constexpr int kCanFrameBytes = 8;

    // Set once, before the link thread starts.
    void SetListener(IVuvazidDisplayListener* listener) { m_listener = listener; }

    // Always TRUE; unknown ids are ignored.
    int OnMessage(WORD id, const BYTE* data, int length) override;

    const VuvazidAHUInfo& GetAHUInfo() const { return m_ahu; }
    const VuvazidAudioInfo& GetAudioInfo() const { return m_audio; }
    const VuvazidModuleStatusInfo& GetModuleStatusInfo() const { return m_status; }
    BOOL IsLinkValid() const { return m_linkValid ? TRUE : FALSE; }

    // Parses one complete multi-frame text record into `audio`.
    static void ParseTextMessage(const BYTE* record, int length, VuvazidAudioInfo& audio);

private:
    using Decoder = void (CDezuzuzOdedoduVA::*)(const BYTE* data);
    // The decoder of an id and the data bytes it needs (a padded module
    // message needs none); null for an id the program ignores.
    struct Route {
        Decoder decoder { nullptr };
        int minimum { 0 };
        bool headUnit { false }; // a forwarded frame: gated by the module's mark
    };
    static Route RouteOf(WORD id);

    void OnModuleVersionMsg(const BYTE* data);
    void OnModuleStatusMsg(const BYTE* data);
    void OnCan08B(const BYTE* data);
    void OnCan180(const BYTE* data);
    void OnCan181(const BYTE* data);
    void OnCan182(const BYTE* data);
    void OnCan183(const BYTE* data);
    void OnCan184(const BYTE* data);
    void OnCan186(const BYTE* data);
    void OnCan187(const BYTE* data);
    void OnCan188(const BYTE* data);
    void OnCan18C(const BYTE* data);
    void OnCan18D(const BYTE* data);
    void OnCan18E(const BYTE* data);
    void OnCan480(const BYTE* data);
    void OnCan581(const BYTE* data);

    VuvazidAHUInfo m_ahu;
    VuvazidAudioInfo m_audio;
    VuvazidModuleStatusInfo m_status;
    IVuvazidDisplayListener* m_listener { nullptr };
    MultiFrameBuffer m_text;
    int m_linkValid { 0 };
};

// Texts the decoders make; each starts from an empty text. The status texts
// are written into `text`, keeping its storage: a frame allocates nothing.
std::u16string FormatVuvazidFrequency(int band, int value);
void GetDiscStatusText(int code, int discNumber, std::u16string& text);
void GetPhoneStatusText(int audioMode, int status, std::u16string& text);
double DecodeSetTemperature(int value);
