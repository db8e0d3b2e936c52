// The CAN frame decoders, in both libraries: scaling, limits, sentinels,
// change tests, the listener each one calls, and where the libraries differ.
#include "CECommonFiles/Decode/FormatFrequency.h"
#include "tests/KAZNOK7/Decoders/DecoderTestSupport.h"

namespace {

using namespace velka::test;

// Runs each typed test once for each library profile. A test feeds raw bytes through Can and then
// reads the outcome in three places: the decoder's state, the records in library and the listener
// calls in log. The base class depends on Profile, so its members need this->.
template <class Profile>
class CanDecoder : public DecoderTest<Profile> {
};
TYPED_TEST_SUITE(CanDecoder, BothLibraries);

// The set point is 16 + raw / 2 for raw values 3 to 31: 3 gives 17.5 and 31 gives 31.5. The tested
// values below that range give -99 and those above it 99, as markers for the two ends.
TYPED_TEST(CanDecoder, SetPointsLoHiAndKept)
{
    struct Case {
        BYTE raw;
        double expected;
    };
    const Case cases[] = { { 2, -99.0 }, { 3, 17.5 }, { 31, 31.5 }, { 32, 99.0 }, { 0x40, 99.0 }, { 0, -99.0 } };
    for (const Case& c : cases) {
        this->Can(0x131, { c.raw, 0, 0, 0, c.raw, 0, 0, 0 });
        EXPECT_EQ(+this->climate().LeftSetTemperature, c.expected) << int(c.raw);
        EXPECT_EQ(+this->climate().RightSetTemperature, c.expected) << int(c.raw);
    }
    this->Can(0x131, { 3, 0, 0, 0, 3, 0, 0, 0 });
    // The two sides are decoded on their own: the left one is kept while the same frame moves the
    // right one to 31.5.
    this->Can(0x131, { 0xFF, 0, 0, 0, 31, 0, 0, 0 });
    EXPECT_EQ(+this->climate().LeftSetTemperature, 17.5) << "0xFF keeps the left set point";
    EXPECT_EQ(+this->climate().RightSetTemperature, 31.5);
    EXPECT_EQ(+this->library.ahuSetTemp.LeftSetTemperature, 17.5);
    EXPECT_EQ(+this->library.ahuSetTemp.SetTemperatureFlag, 0);
    // Six frames from the loop and the two after it: the frame with a kept side notifies too.
    EXPECT_EQ(this->log.Count("OnAHUSetTempInfo"), 8);
}

TYPED_TEST(CanDecoder, OutsideTemperatureTruncatesTowardZero)
{
    // Degrees are raw / 2 - 41 with the fraction cut off: 131 gives 24.5 and so 24, while 81 gives
    // -0.5 and so 0. Rounding down would turn that 0 into -1.
    const std::pair<BYTE, int> cases[] = { { 0, -41 }, { 131, 24 }, { 81, 0 }, { 80, -1 }, { 255, 86 } };
    for (const auto& [raw, degrees] : cases) {
        this->Can(0x531, { raw, 0, 0, 0, 0, 0, 0, 0 });
        EXPECT_EQ(+this->library.ahuExternalTemp.OutsideTemperature, degrees) << int(raw);
        EXPECT_EQ(+this->library.ahuExternalTemp.OutsideTemperatureValid, 0);
    }
}

TYPED_TEST(CanDecoder, SoundLevelsAndVolumeLimits)
{
    // Bytes 0 to 4 carry the levels in their low six bits, offset by 10: 0x3F is 63 - 10 = 53,
    // 0xCA is 10 - 10 = 0, and 0x40 is 0 - 10 = -10. Byte 5 is the volume, where 63 is cut to 45.
    this->Can(0x028, { 0, 0x3F, 0xCA, 10, 0x40, 0x3F, 0, 0x23 });
    const auto& s = this->state();
    EXPECT_EQ(s.SoundLevels[0], -10);
    EXPECT_EQ(s.SoundLevels[1], 53);
    EXPECT_EQ(s.SoundLevels[2], 0);
    EXPECT_EQ(s.SoundLevels[3], 0);
    EXPECT_EQ(s.SoundLevels[4], -10);
    EXPECT_EQ(s.SoundVolume, 45);
    EXPECT_EQ(s.SoundNibble, 3);
    EXPECT_EQ(+this->normal().SoundMode, 2);
    // Just below the limit, 44 passes unchanged.
    this->Can(0x028, { 0, 0, 0, 0, 0, 44, 0, 0 });
    EXPECT_EQ(s.SoundVolume, 44);
}

TYPED_TEST(CanDecoder, StatusFrameVolumePopupRepeatAndIndicators)
{
    // A reference to the live state, so the checks after each frame read its newest values.
    auto& s = this->state();
    // The volume is the low six bits of the last byte: 0xC5 & 0x3F = 5. A byte of 0xFF is
    // excepted, though its low bits would read as 63; 0x3F further down does set 63.
    this->Can(0x006, { 0x50, 0x20, 0, 0, 0, 0, 0, 0xC5 });
    EXPECT_EQ(s.Volume, 5);
    this->Can(0x006, { 0x50, 0x20, 0, 0, 0, 0, 0, 0xFF });
    EXPECT_EQ(s.Volume, 5) << "0xFF keeps the volume";
    EXPECT_EQ(s.PreviousPopupCode, 0) << "the same code twice";
    // Both codes change here, so the old ones, 0x20 and 0x50, move to the previous fields. A
    // repeated code must not do that, or the real predecessor would be lost.
    this->Can(0x006, { 0x51, 0x24, 0, 0, 0, 0, 0, 0xFF });
    EXPECT_EQ(s.PreviousPopupCode, 0x20);
    EXPECT_EQ(s.SourceCode, 0x51);
    EXPECT_EQ(s.PreviousSourceCode, 0x50);

    // b4 = 0x33: bits 0, 1, 4, 5; b5 = 0xE8: bits 3, 5, 6, 7.
    this->Can(0x006, { 0x51, 0, 0x01 | (5 << 2) | (2 << 5), 7 << 2, 0x33, 0xE8, 0, 0x3F });
    const int expected[9] = { 1, 1, 0, 1, 1, 1, 1, 1, 1 };
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(s.Indicator[i], expected[i]) << "Indicator" << i;
    EXPECT_EQ(s.SourceFlag, 16);
    EXPECT_EQ(s.SoundField, 5);
    EXPECT_EQ(s.SoundField2, 2);
    EXPECT_EQ(s.SoundField3, 7);
    EXPECT_EQ(s.Volume, 63);
    // With b4 & 7 = 0 the indicators 2 to 8 are all cleared.
    this->Can(0x006, { 0x51, 0, 0, 0, 0x30, 0xE8, 0, 0 });
    // b5 is the same 0xE8 as in the frame before, so it is the cleared low bits of b4 that switch
    // these indicators off.
    for (int i = 2; i < 9; ++i)
        EXPECT_EQ(s.Indicator[i], 0) << "Indicator" << i;
    // One call for each of the five frames, repeated content included; frame 0x101 in the next
    // test differs in this.
    EXPECT_EQ(this->log.Count("OnAudioNormalInfo"), 5);
}

TYPED_TEST(CanDecoder, LatchedFlagsNotifyOnlyOnChange)
{
    // Bit 4 is Mute and bit 2 is Lock, so 0x14 sets both and 0x10 leaves Mute alone.
    const Bytes both { 0x14, 0, 0, 0, 0, 0, 0, 0 };
    this->Can(0x101, both);
    this->Can(0x101, both);
    EXPECT_EQ(this->log.Count("OnAudioNormalInfo"), 1);
    EXPECT_EQ(+this->normal().Mute, 1);
    EXPECT_EQ(+this->normal().Lock, 1);
    this->Can(0x101, { 0x10, 0, 0, 0, 0, 0, 0, 0 });
    EXPECT_EQ(this->log.Count("OnAudioNormalInfo"), 2);
    EXPECT_EQ(+this->normal().Lock, 0);
    this->Can(0x101, { 0x00, 0, 0, 0, 0, 0, 0, 0 });
    // 0xEB has both of those bits clear, like the 0x00 before it, so the count stays at 3.
    this->Can(0x101, { 0xEB, 0, 0, 0, 0, 0, 0, 0 }); // other bits change nothing
    EXPECT_EQ(this->log.Count("OnAudioNormalInfo"), 3);
}

TYPED_TEST(CanDecoder, KeyFramesReportEachNewKeyOnce)
{
    // Bit 4 of byte 1 is key code 10. Repeating the frame stands for a key held down, which is
    // reported once.
    const Bytes held { 0, 0x10, 0, 0, 0, 0, 0, 0 };
    const Bytes none(8, 0);
    this->Can(0x051, held);
    this->Can(0x051, held);
    this->Can(0x051, held);
    EXPECT_EQ(this->log.Count("OnKeyRecord"), 1);
    EXPECT_EQ(+this->library.keyRecord.KeyCode, 10);
    this->Can(0x051, none);
    EXPECT_EQ(this->log.Count("OnKeyRecord"), 1);
    // An empty frame resets the stored code to -1 without a report. That is what lets the same key
    // count as new when it is pressed again.
    EXPECT_EQ(this->library.module.KeyCode, -1);
    this->Can(0x051, held);
    EXPECT_EQ(this->log.Count("OnKeyRecord"), 2);
    this->Can(0x051, { 0, 0x11, 0, 0, 0, 0, 0, 0 }); // b1.4 comes first: still code 10
    EXPECT_EQ(this->log.Count("OnKeyRecord"), 2);

    struct Case {
        WORD id;
        int byte;
        BYTE bits;
        int code;
        int kind;
    };
    // No release is sent between the cases. Each one is still reported because its code differs
    // from the last code under the same frame id: 0x051 goes 10, 2, 5, 11 and 0x06B goes 4, 1, 6,
    // 8.
    const Case cases[] = { { 0x051, 2, 0x02, 2, 3 }, { 0x051, 7, 0x80, 5, 2 }, { 0x051, 6, 0x02, 11, 3 },
        { 0x06B, 0, 0x01, 4, 2 }, { 0x06B, 1, 0x20, 1, 3 }, { 0x06B, 4, 0x02, 6, 2 }, { 0x06B, 3, 0x22, 8, 3 } };
    for (const Case& c : cases) {
        Bytes frame(8, 0);
        frame[c.byte] = c.bits;
        this->Can(c.id, frame);
        const KeyRecordInfo& key = this->library.keyRecord;
        EXPECT_EQ(+key.KeyCode, c.code) << c.id << " byte " << c.byte;
        EXPECT_EQ(+key.KeyKind, c.kind) << c.id << " byte " << c.byte;
        EXPECT_EQ(+key.KeyType, 0);
        EXPECT_EQ(+key.KeyValue, -1);
    }
    // Each frame id keeps its own last code.
    this->ClearLog();
    // Releases 0x06B alone. If both ids shared one stored code, this frame would clear the 11 and
    // the next one would be reported as a new key.
    this->Can(0x06B, { 0, 0, 0, 0, 0, 0, 0, 0 });
    this->Can(0x051, { 0, 0, 0, 0, 0, 0, 0x02, 0 });
    EXPECT_EQ(this->log.Count("OnKeyRecord"), 0) << "0x051 still holds code 11";
}

TYPED_TEST(CanDecoder, RadioStationBandsAndFrequencies)
{
    auto& s = this->state();
    // The high nibble of b0 is the preset and the low nibble selects the band; 1 is stored as band
    // 2. The frequency is 87.5 + 205 / 10 = 108.0.
    this->Can(0x107, { 0x21, 205, 0x08, 1, 0, 0, 0, 0 });
    EXPECT_EQ(Text(s.RadioFrequencyText), "108.0");
    EXPECT_EQ(s.RadioBand, 2);
    EXPECT_EQ(s.RadioScanMode, 8);
    EXPECT_EQ(s.RadioStereo, 1);
    EXPECT_EQ(this->log.Count("OnAudioRadioInfo"), 1);

    // Low nibble 3 is not accepted as a band here, so the frequency text stays and no listener is
    // called, but the preset from the high nibble is already stored.
    this->Can(0x107, { 0x53, 99, 0, 0, 0, 0, 0, 0 });
    EXPECT_EQ(s.RadioPreset, 5) << "the preset is written before the band test";
    EXPECT_EQ(Text(s.RadioFrequencyText), "108.0");
    EXPECT_EQ(this->log.Count("OnAudioRadioInfo"), 1);

    // For AM the channel number spans two bytes: b1 shifted left by one, plus the top bit of b2.
    // 0x80 and 0x80 give 0x101, whose low byte is 1, so the text is 531 + 9 = 540.
    this->Can(0x107, { 0x14, 0x80, 0x80, 0, 0, 0, 0, 0 });
    EXPECT_EQ(s.RadioBand, 4);
    EXPECT_EQ(Text(s.RadioFrequencyText), "540");
    EXPECT_EQ(VELKA_FIELD(this->library.radio.RadioTexts[0]), "540");
    EXPECT_EQ(+this->library.radio.RadioBand, 1);
    EXPECT_EQ(+this->library.radio.RadioPreset, 1);

    this->Can(0x114, { 0x01, 3, 0, 0, 0, 0, 0, 0 });
    EXPECT_EQ(this->log.Count("OnAudioRadioInfo"), 2) << "band 1 is not in 0x114's list";
}

TEST(FormatFrequency, BandsAndLimits)
{
    struct Case {
        int band;
        unsigned value;
        std::u16string text;
    };
    // Bands 2 and 3 count in steps of 0.1 from 87.5, band 4 in steps of 9 from 531. The low byte
    // of the value is what counts: 0x1CD acts as 0xCD = 205 and gives 108.0. Bands 0 and 1 yield
    // an empty text.
    const Case cases[] = { { 2, 205, u"108.0" }, { 3, 0, u"87.5" }, { 2, 255, u"113.0" }, { 2, 0x1CD, u"108.0" },
        { 4, 1, u"540" }, { 4, 0, u"531" }, { 4, 255, u"2826" }, { 1, 9, u"" }, { 0, 9, u"" } };
    for (const Case& c : cases) {
        char16_t text[kFrequencyTextLength];
        // Filled with x so that an empty result proves a terminator was written; leftover zeros
        // could otherwise hide a missing one.
        std::fill(std::begin(text), std::end(text), u'x');
        FormatFrequency(c.band, c.value, text);
        EXPECT_EQ(std::u16string(text), c.text) << c.band << " " << c.value;
    }
}

TYPED_TEST(CanDecoder, PresetsReadBothWays)
{
    // The same bytes are cut up twice, once as AM and once as FM presets, and both lists are
    // filled. The first AM entry is channel 3, 531 + 27 = 558; the first FM entry is channel 1,
    // 87.6.
    this->Can(0x106, { 0x01, 0x80, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00 });
    auto& s = this->state();
    EXPECT_EQ(Text(s.RadioAmPresetTexts[0]), "558"); // (1 << 1) | 1 = 3
    EXPECT_EQ(Text(s.RadioFmPresetTexts[0]), "87.6");
    EXPECT_EQ(Text(s.RadioFmPresetTexts[1]), "87.5"); // (0x80 << 2) taken modulo 256
    EXPECT_EQ(Text(s.RadioAmPresetTexts[3]), "540");
    EXPECT_EQ(VELKA_FIELD(this->library.radio.RadioTexts[7]), "87.6");
}

TYPED_TEST(CanDecoder, SetupStatusLimitsAndIndicator)
{
    // The low nibble counts, held between 1 and 11: 0 is raised to 1, 12 and 14 are cut to 11, and
    // 0xF5 gives 5.
    const std::pair<BYTE, int> speeds[] = { { 0, 1 }, { 14, 11 }, { 0xF5, 5 }, { 12, 11 } };
    for (const auto& [b4, speed] : speeds) {
        this->Can(0x03A, { 0, 0, 0, 0, b4, 0, 0, 0 });
        EXPECT_EQ(+this->state().SetupValues[4], speed) << int(b4);
    }
    // The high nibble decides: 1 and 8 switch the indicator on, 0 and 9 leave it off. 0x0F shows
    // that the low nibble has no say.
    const std::pair<BYTE, int> indicators[] = { { 0x10, 1 }, { 0x80, 1 }, { 0x90, 0 }, { 0x0F, 0 } };
    for (const auto& [b7, on] : indicators) {
        this->Can(0x03A, { 0, 0, 0, 0, 0, 0, 0, b7 });
        EXPECT_EQ(+this->normal().Indicator0, on) << int(b7);
    }
}

TYPED_TEST(CanDecoder, ClimateStatusFanAndShowRequest)
{
    // The speed is the raw value less one, so 9 gives 8. A raw 10 falls back to 0 and is not held
    // at the top speed; a raw 0 gives 0 as well, not -1.
    const std::pair<BYTE, int> fans[] = { { 1, 0 }, { 10, 0 }, { 9, 8 }, { 2, 1 }, { 0, 0 } };
    for (const auto& [b7, speed] : fans) {
        this->Can(0x132, { 0, 0, 0, 0, 0, 0, 0, b7 });
        EXPECT_EQ(+this->library.ahuStatus.FanSpeed, speed) << int(b7);
    }
    // The fan frames above were logged too, and the next check compares the whole log, including
    // the order: the status goes out before the show request.
    this->ClearLog();
    this->Can(0x132, { 0x02, 0x11, 0x0D, 0x11, 0, 0x20, 0, 0 });
    ASSERT_EQ(this->log.entries, (std::vector<std::string> { "OnAHUStatusInfo", "OnAHUShowRequest" }));
    // Bound to the library's record, so the checks after the second frame see its new contents.
    const AHUStatusInfo& r = this->library.ahuStatus;
    EXPECT_EQ(+r.ACOn, 1);
    EXPECT_EQ(+r.ClimateOn, 1);
    EXPECT_EQ(+r.DualOn, 1);
    EXPECT_EQ(+r.AirClean, 2);
    EXPECT_EQ(+r.AirFlowMode, 2);
    EXPECT_EQ(+r.AutoOn, 1);
    EXPECT_EQ(+r.AirIntake, 1);
    this->ClearLog();
    this->Can(0x132, { 0xFF, 0x14, 0x0C, 0, 0, 0, 0, 0 });
    EXPECT_EQ(this->log.entries, std::vector<std::string> { "OnAHUStatusInfo" }) << "b0 0xFF shows nothing";
    EXPECT_EQ(+r.ACOn, 0);
    EXPECT_EQ(+r.AirIntake, 2);
    EXPECT_EQ(+r.AutoOn, 0);
    EXPECT_EQ(+r.DualOn, 0);
}

TYPED_TEST(CanDecoder, PlayTimesAndValues)
{
    // Seconds are b0 >> 2, here 0xF4 >> 2 = 61. Minutes join the low two bits of b0 to the high
    // nibble of b1, here 9. The last two bytes form a number, high byte first.
    this->Can(0x111, { 0xF4, 0x90, 0x21, 0xFF, 0, 0, 0x12, 0x34 });
    auto& s = this->state();
    EXPECT_EQ(Text(s.MediaPlayTime), "0:09:61") << "seconds are not limited";
    EXPECT_EQ(s.MediaPlayMode, 1);
    EXPECT_EQ(s.MediaPlayState, 0x20);
    EXPECT_EQ(s.MediaPlayValue, 170);
    EXPECT_EQ(s.MediaNumberB, 0x1234);
    // The same time layout as in 0x111: 0x08 >> 2 is 2 seconds and the high nibble of 0xF0 is 15
    // minutes.
    this->Can(0x103, { 0x08, 0xF0, 0x40, 3, 0xAB, 0xCD, 0, 1 });
    EXPECT_EQ(Text(s.IpodPlayTime), "0:15:02");
    EXPECT_EQ(s.IpodNumberA, 0xABCD);
    EXPECT_EQ(s.IpodPlayValue, 1);
    EXPECT_EQ(VELKA_FIELD(this->library.ipodPlay.PlayTime), "0:15:02");
}

TYPED_TEST(CanDecoder, ClocksOfHeadUnitAndClimateUnit)
{
    // hour 9, minute 0x25: b0 = (9 << 2) | (0x25 >> 4), b1 = (5 << 4) | (2 << 2)
    const Bytes frame { (9 << 2) | 2, (5 << 4) | (2 << 2), 0x3F, 0x5C, 13, 0x7A, 0, 0 };
    // The minute is put together again from both bytes: the low two bits of b0 give 0x20 and the
    // high nibble of b1 gives 5. The day is the low five bits of 0x3F, the month the low nibble of
    // 0x5C, and the year is 2000 + 13.
    this->Can(0x029, frame);
    const AudioClockSettingInfo& c = this->library.clockSetting;
    EXPECT_EQ(+c.ClockHour, 9);
    EXPECT_EQ(+c.ClockMinute, 0x25);
    EXPECT_EQ(+c.ClockPeriodFlag, 1);
    EXPECT_EQ(+c.ClockDay, 0x1F);
    EXPECT_EQ(+c.ClockMonth, 0x0C);
    EXPECT_EQ(+c.ClockFlagsIndex, 4);
    EXPECT_EQ(+c.ClockYear, 2013);
    // The same bytes under the climate unit's id: hour and minute agree, but b2 is kept whole as
    // 0x3F where the head unit's record takes a day of 0x1F.
    this->Can(0x502, frame);
    const AHUCurrentTime& t = this->library.ahuTime;
    EXPECT_EQ(+t.ClockHour, 9);
    EXPECT_EQ(+t.ClockMinute, 0x25);
    EXPECT_EQ(+t.ClockPeriod, 2);
    EXPECT_EQ(+t.ClockByte2, 0x3F);
    EXPECT_EQ(+t.ClockNibble5, 0x0A);
}

// The differences table, run against both libraries.
TYPED_TEST(CanDecoder, ProfileDifferences)
{
    // A compile-time constant, so it can also steer if constexpr. That branch is not instantiated
    // for the other profile, whose record therefore need not have the field.
    constexpr bool hg = TestFixture::kGrandeur;
    this->Can(0x009, Bytes(8, 0));
    EXPECT_EQ(+this->state().Can009Flag, hg ? 1 : 0);
    EXPECT_EQ(this->log.Count("OnAudioNormalInfo"), hg ? 1 : 0);
    if constexpr (hg) {
        EXPECT_EQ(+this->normal().Can009Seen, 1);
    }

    // For b1 = 0x15 one library takes the low nibble, 5, and keeps the high one in place as 0x10;
    // the other takes the high nibble shifted down, 1, and leaves the second field at 0.
    this->Can(0x016, { 0x31, 0x15, 0, 0, 0, 0, 0, 0 });
    EXPECT_EQ(+this->state().SetupSubItem, hg ? 5 : 1);
    EXPECT_EQ(+this->state().SetupSubItemHigh, hg ? 0x10 : 0);
    // b0 = 0x34 splits into item 3 and category 4.
    this->Can(0x016, { 0x34, 0x99, 0, 0, 0, 0, 0, 0 });
    EXPECT_EQ(+this->state().SetupValue, 0x99) << "category 4 takes b1 whole";
    EXPECT_EQ(+this->normal().SetupRawValue, 0x99);
    EXPECT_EQ(+this->normal().SetupCategory, 4);
    EXPECT_EQ(+this->normal().SetupItem, 3);

    this->Can(0x028, { 0, 0, 0, 0, 0, 0, 0, 0x32 });
    EXPECT_EQ(+this->state().SoundNibbleHigh, hg ? 3 : 0);
    if constexpr (hg) {
        EXPECT_EQ(+this->normal().SoundModeHigh, 3);
    }

    this->Can(0x107, { 0x11, 100, 0, 0, 0, 0, 0, 0 });
    // First 0x107 sets 87.5 + 10 = 97.5. Then 0x114 brings preset 4, which both libraries take,
    // and 205 in its last byte, which turns the text into 108.0 in just one of them.
    this->Can(0x114, { 0x02, 4, 0, 0, 0, 0, 0, 205 });
    EXPECT_EQ(Text(this->state().RadioFrequencyText), hg ? "108.0" : "97.5");
    EXPECT_EQ(+this->state().RadioPreset, 4);

    // The value 1 sets the flag in one library and not in the other; 3 sets it in both.
    this->Can(0x134, { 1, 0, 0, 0, 0, 0, 0, 0 });
    EXPECT_EQ(+this->library.ahuStatus.StatusFlag, hg ? 0 : 1);
    this->Can(0x134, { 3, 0, 0, 0, 0, 0, 0, 0 });
    EXPECT_EQ(+this->library.ahuStatus.StatusFlag, 1);
}

TYPED_TEST(CanDecoder, ShortFramesAreIgnored)
{
    // Seven bytes instead of eight. A full frame with 131 would give 24 degrees, so the untouched
    // kNoOutsideTemperature below shows that nothing was decoded.
    this->Can(0x531, { 131, 0, 0, 0, 0, 0, 0 });
    this->Can(0x006, {});
    this->Message(0x3480, { 0x10, 3, 0x23, 1, 0x41 });
    EXPECT_TRUE(this->log.entries.empty());
    EXPECT_EQ(+this->climate().OutsideTemperature, kNoOutsideTemperature);
}

TYPED_TEST(CanDecoder, DiscBluetoothAndKeyEvent)
{
    // The words are read high byte first, and 0xFF in byte 5 arrives as 7.
    this->Can(0x019, { 0x12, 0x34, 0x56, 0x78, 0, 0xFF, 0x55, 0x1A });
    const AudioDiscInfo& d = this->library.disc;
    EXPECT_EQ(+d.DiscWord0, 0x1234);
    EXPECT_EQ(+d.DiscWord2, 0x5678);
    EXPECT_EQ(+d.DiscIcon, 1);
    EXPECT_EQ(+d.UsbIcon2, 1);
    EXPECT_EQ(+d.BTIcon, 3);
    EXPECT_EQ(+d.DiscFlag, 1);
    EXPECT_EQ(+d.VoiceRecognition, 2);
    EXPECT_EQ(+d.DiscByte5, 7);

    // PhoneWord1 comes from bytes 1 and 2, PhoneWord3 from bytes 3 and 4. Byte 5, 0x1D, is split
    // into the nibble 0x0D and the bits above it, 1.
    this->Can(0x102, { 0xEE, 0x12, 0x35, 0x00, 0x0C, 0x1D, 0xEE, 0x02 });
    const AudioBTInfo& bt = this->library.bt;
    EXPECT_EQ(+bt.PhoneWord1, 0x1235);
    EXPECT_EQ(+bt.PhoneState, 1);
    EXPECT_EQ(+bt.PhoneNibble5, 0x0D);
    EXPECT_EQ(+bt.PhoneBits5, 1);
    EXPECT_EQ(+bt.PhoneFlag, 0);
    EXPECT_EQ(+bt.PhoneValue2, 0);
    EXPECT_EQ(+bt.PhoneWord3, 12);

    // The last byte holds both values: type 1 in the low nibble, flag 2 in the high one. They are
    // read from the log, not from a library record.
    this->Can(0x63D, { 0, 0, 0, 0, 0, 0, 0, 0x21 });
    EXPECT_EQ(+this->log.keyType, 1);
    EXPECT_EQ(+this->log.keyFlag, 2);
}

}
