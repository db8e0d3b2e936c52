// How the earlier K7 library decodes (EarlyProfile.h): its own ids, popup
// rows and call states, and the source, clock and outside temperature of
// its frames.
#include "KAZNOK7/Main/Early/EarlyProfile.h"

#include "CECommonFiles/Serial/ModuleMessages.h"
#include "KAZNOK7/Main/Early/ClimateDecode.h"
#include "KAZNOK7/Main/Early/K7TextParse.h"

namespace early {

namespace {

using DB = CEarlyDisplayDB;

// Gives the shared CEarlyDisplayDB the K7's way of decoding: route rows from frame id to member
// function, popup and phone rows, and readers for the bytes whose layout differs from the other
// libraries. The decoding record at the end binds them together with the text parser and the
// switches for shared steps. The readers write only into the state passed to them.
constexpr EarlyDecoding::RouteRow kRoutes[] = {
    { MSG_MODULE_KEY, &DB::OnModuleKey, kEarlyKeyBytes },
    { MSG_MODULE_ID, &DB::OnModuleId, kModuleIdentityBytes },
    { 0x3006, &DB::OnSource, kEarlyFrameBytes },
    { 0x3107, &DB::OnRadio, kEarlyFrameBytes },
    { 0x3131, &DB::OnSetPoints, kEarlyFrameBytes },
    { 0x3132, &DB::OnClimateStatus, kEarlyFrameBytes },
};

constexpr PopupRow kPopups[] = {
    { 0x06, ELine::Plain, u"CHECK DISC", nullptr },
    { 0x07, ELine::Disc, u"CHANGE DISC", nullptr },
    { 0xC0, ELine::Plain, u"블루투스 시스템", u"설정" },
    { 0xC1, ELine::Plain, u"블루투스 시스템", u"해제" },
};

// Keys are built from two parts by PhoneKey, so phoneKeyIsHighNibble must stay false for this
// table. (1, 0) and (3, 1) are separate states with the same text and settings.
constexpr PhoneRow kPhoneStates[] = {
    { PhoneKey(0, 1), u"전화가 왔습니다.", true, 1 },
    { PhoneKey(0, 2), u"통화중", true, 1 },
    { PhoneKey(0, 3), u"수신거부", false, 0 },
    { PhoneKey(1, 0), u"전화 연결 중", false, 1 },
    { PhoneKey(1, 1), u"TEL MUTE", false, 0 },
    { PhoneKey(1, 2), u"통화 종료", false, 0 },
    { PhoneKey(1, 3), u"전화번호부", true, 0 },
    { PhoneKey(2, 1), u"전화번호", true, 0 },
    { PhoneKey(3, 1), u"전화 연결 중", false, 1 },
};

void ReadSource(const BYTE* data, DisplayState& display)
{
    display.sourceMode = KeptSourceMode(data[0]);
    // The flag byte is b2 here, not b1 as in the 5G Grandeur's frame. It is compared whole, so at
    // most one of the three flags is set.
    const BYTE flags = data[2];
    display.sourceFlag10 = StateFlag(flags == 0x10);
    display.sourceFlag44 = StateFlag(flags == 0x44);
    display.sourceFlag60 = StateFlag(flags == 0x60);
    display.reserved = 0;
    // This frame also carries the Bluetooth nibbles, which the 5G Grandeur routes from an id of
    // their own (0x302B). b5 is shared: its low nibble gives btLow and its bit 6 gives sourceBit6.
    display.btHigh = NibbleOneToFive(data[7] >> 4);
    display.btLow = NibbleOneToFive(data[5] & 0x0F);
    display.sourceBit6 = StateFlag(data[5] & 0x40);
}

// Takes only the top bit, giving 0 or 1; the hour and minute in the state are not touched.
void ReadClock(const BYTE* data, DisplayState& display) { display.clockFlag = data[0] >> 7; }

void ReadOutsideTemp(const BYTE* data, ClimateState& climate)
{
    // Both results come back by reference, so the flag depends on the frame, unlike the 5G
    // Grandeur's constant 0.
    DecodeK7OutsideTemp(data, climate.outsideTemp, climate.tempFlag);
}

}

// The initializers must follow the member order of EarlyDecoding. The 0xFF masks let all of byte 5
// through for iPod and USB, and the play time has no colon: 0x12 and 0x05 print as "1205".
const EarlyDecoding K7Profile::kDecoding {
    .routes = kRoutes,
    .tables = kProfileK7,
    .identityMakerIsInfo = true,
    .secondVersion = false,
    .illuminationAsItCame = kIlluminationAsItCame,
    .readSource = &ReadSource,
    .popups = { kPopups, kDiscAndRadioPopups },
    .discZeroUnnumbered = false,
    .discNumberMask = 0x0F,
    .readClock = &ReadClock,
    .btFlagMask = 0x0F,
    .phoneStates = kPhoneStates,
    .phoneKeyIsHighNibble = false,
    .playTimeFormat = u"%02X%02X",
    .ipodByte5Mask = 0xFF,
    .usbByte5Mask = 0xFF,
    .mediaFlag = false,
    .radioFlagC = true,
    .setPointsFlag = true,
    .climateMode = false,
    .readOutsideTemp = &ReadOutsideTemp,
    .parseText = &ParseK7Text,
    .keepsUnheardText = true,
    .firstByte6Low = 0,
};

}
