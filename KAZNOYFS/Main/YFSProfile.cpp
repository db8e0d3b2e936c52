// How the YF Sonata 6CD library decodes (YFSProfile.h): its own ids, popup
// rows and call states (the caller named on the connecting lines too), and
// the source, clock and outside temperature of its frames.
#include "KAZNOYFS/Main/YFSProfile.h"

#include "CECommonFiles/Serial/ModuleMessages.h"
#include "KAZNOK7/Main/Early/ClimateDecode.h"
#include "KAZNOYFS/Main/YFSTextParse.h"
#include "platform/Text.h"

namespace early {

namespace {

using DB = CEarlyDisplayDB;

// The identity row asks for one byte beyond the shared length; secondVersion in kDecoding goes
// with it, so change the two together.
constexpr EarlyDecoding::RouteRow kRoutes[] = {
    { MSG_MODULE_KEY, &DB::OnModuleKey, kEarlyKeyBytes },
    { MSG_MODULE_ID, &DB::OnModuleId, kModuleIdentityBytes + 1 }, // and the second version
    { 0x3006, &DB::OnSource, kEarlyFrameBytes },
    { 0x3107, &DB::OnRadio, kEarlyFrameBytes },
};

constexpr PopupRow kPopups[] = {
    { 0x06, ELine::Plain, u"DISC CHECK", nullptr },
    { 0x07, ELine::Disc, u"DISC CHANGE", nullptr },
    { 0xC0, ELine::Plain, u"블루투스 시스템 설정", nullptr },
    { 0xC1, ELine::Plain, u"블루투스 시스템 해제", nullptr },
};

// Keys (1, 0) and (3, 1) carry the same text and flags, so an edit to one usually belongs in the
// other.
constexpr PhoneRow kPhoneStates[] = {
    { PhoneKey(0, 1), u"전화가 왔습니다.", true, 1 },
    { PhoneKey(0, 2), u"통화중", true, 1 },
    { PhoneKey(0, 3), u"수신거부", false, 0 },
    { PhoneKey(1, 0), u"전화 연결 중", true, 1 },
    { PhoneKey(1, 1), u"TEL MUTE", false, 0 },
    { PhoneKey(1, 2), u"통화 종료", false, 0 },
    { PhoneKey(1, 3), u"전화번호 부", true, 0 },
    { PhoneKey(2, 1), u"전화번호", true, 0 },
    { PhoneKey(3, 1), u"전화 연결 중", true, 1 },
};

// Reads up to data[5], so the frame must hold at least six bytes.
void ReadSource(const BYTE* data, DisplayState& display)
{
    display.sourceMode = data[0];
    // Compares the whole byte, not bit 4 alone: 0x30 doesn't match.
    display.sourceFlag10 = StateFlag(data[2] == 0x10);
    display.sourceBit6 = StateFlag(data[5] & 0x40);
}

// Unpacks two bytes: flag (1 bit), hour (5), minute (6, split across both bytes) and mode (4). For
// 0x36 0x52 the flag is 0, the hour 13, the minute (2 << 4) | 5 = 37 and the mode 2, so the text
// is "1337".
void ReadClock(const BYTE* data, DisplayState& display)
{
    display.clockFlag = data[0] >> 7;
    const int hour = (data[0] & 0x7C) >> 2;
    const int minute = ((data[0] & 0x03) << 4) | (data[1] >> 4);
    platform::FormatTextTo(display.clockText, kShortTextLength, u"%02d%02d", hour, minute);
    display.clockMode = data[1] & 0x0F;
}

void ReadOutsideTemp(const BYTE* data, ClimateState& climate) { climate.outsideTemp = DecodeOutsideTemp(data[0]); }

}

// The tables and readers above have internal linkage and are reached through this object.
// playTimeFormat prints bytes as hex digits, so 0x03 and 0x45 show as 0345.
const EarlyDecoding YFSProfile::kDecoding {
    .routes = kRoutes,
    .tables = kProfileK7,
    .identityMakerIsInfo = false,
    .secondVersion = true,
    .illuminationAsItCame = kIlluminationAsItCame,
    .readSource = &ReadSource,
    .popups = { kPopups, kDiscAndRadioPopups },
    .discZeroUnnumbered = false,
    .discNumberMask = 0xFF,
    .readClock = &ReadClock,
    .btFlagMask = 0x0F,
    .phoneStates = kPhoneStates,
    .phoneKeyIsHighNibble = false,
    .playTimeFormat = u"%02X%02X",
    .ipodByte5Mask = 0xFF,
    .usbByte5Mask = 0xFF,
    .mediaFlag = false,
    .radioFlagC = false,
    .setPointsFlag = false,
    .climateMode = false,
    .readOutsideTemp = &ReadOutsideTemp,
    .parseText = &ParseYFSText,
    .keepsUnheardText = true,
    .firstByte6Low = 1,
};

}
