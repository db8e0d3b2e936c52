// The listener's conversions: decoded state into the exported records, and
// which entry each one calls.
#include "platform/Sync.h"
#include "tests/KAZNOK7/Decoders/DecoderTestSupport.h"

namespace {

using namespace velka::test;

// Adds nothing to its base. Since that base depends on the template parameter, inherited members
// have to be reached through this-> in the tests.
template <class Profile>
class Listener : public DecoderTest<Profile> {
};
TYPED_TEST_SUITE(Listener, BothLibraries);

// Previous is the last non-zero value before the current one. After 5, 0 it is 5; 7 leaves it at
// 5, because 7 is now current; the rejected 17 then moves 7 into it.
TYPED_TEST(Listener, SoundField3PreviousKeepsTheLastNonZero)
{
    const auto status = [&](int field3) {
        // The field starts at bit 2 of the fourth byte, so 5 is sent as 0x14 and 17 as 0x44.
        this->Can(0x006, { 0, 0, 0, static_cast<BYTE>(field3 << 2), 0, 0, 0, 0xFF });
    };
    status(5);
    status(0);
    EXPECT_EQ(+this->normal().SoundField3, 0);
    EXPECT_EQ(+this->normal().SoundField3Previous, 5);
    status(7);
    EXPECT_EQ(+this->normal().SoundField3, 7);
    EXPECT_EQ(+this->normal().SoundField3Previous, 5);
    status(17);
    EXPECT_EQ(+this->normal().SoundField3, 0) << "above 16";
    EXPECT_EQ(+this->normal().SoundField3Previous, 7);
}

TYPED_TEST(Listener, AudioModeOfTheRawSourceByte)
{
    // Known and unknown source bytes are mixed on purpose: 0x00 and 0xFF map to 0, and so does
    // 0x57. The cases run without a reset between them, so a 0 also shows that the previous mode
    // does not linger.
    const std::pair<BYTE, int> modes[]
        = { { 0x57, 0 }, { 0xE0, 39 }, { 0x01, 1 }, { 0x74, 30 }, { 0x88, 32 }, { 0x00, 0 }, { 0xFF, 0 } };
    for (const auto& [raw, mode] : modes) {
        this->Can(0x006, { raw, 0, 0, 0, 0, 0, 0, 0 });
        EXPECT_EQ(+this->normal().AudioMode, mode) << int(raw);
    }
}

TYPED_TEST(Listener, PopupAttributesOutsideTheirSetsGiveZero)
{
    // Written into the state directly and passed to the listener, which tests the conversion apart
    // from the CAN decoding. 9 lies just above the accepted 8.
    this->state().PopupButtons = 9;
    this->state().PopupIcon = 3;
    this->main.OnAudioNormalChanged(&this->state());
    EXPECT_EQ(+this->normal().PopupButtons, 0);
    EXPECT_EQ(+this->normal().PopupIcon, 0);
    this->state().PopupButtons = 8;
    this->main.OnAudioNormalChanged(&this->state());
    EXPECT_EQ(+this->normal().PopupButtons, 8);
}

TYPED_TEST(Listener, Indicator0OnlyFromSetupStatus)
{
    // The frame sets the decoded state but the exported field stays 0. The two can differ until a
    // setup status arrives, so a reader must not assume the record mirrors the state.
    this->Can(0x006, { 0, 0, 0, 0, 0x20, 0, 0, 0 });
    EXPECT_EQ(+this->state().Indicator[0], 1);
    EXPECT_EQ(+this->normal().Indicator0, 0);
    this->Can(0x03A, { 0, 0, 0, 0, 0, 0, 0, 0x30 });
    EXPECT_EQ(+this->normal().Indicator0, 1);
}

TYPED_TEST(Listener, CanTextsCopyAtMostFiveAndKeepOlderOnes)
{
    auto& s = this->state();
    // Seven texts against room for five: the count is passed on as 7, and the last one copied is
    // index 4, "e". A host therefore cannot use the count as an array bound.
    s.CanTextCount = 7;
    for (int i = 0; i < 7; ++i)
        platform::CopyText(&s.CanTexts[i], std::u16string(1, static_cast<char16_t>(u'a' + i)));
    this->main.OnCANStringChanged(&s);
    EXPECT_EQ(+this->library.strings.CanTextCount, 7);
    EXPECT_EQ(VELKA_FIELD(this->library.strings.CanTexts[4]), "e");

    // Going from four texts to two replaces the first and leaves "c" and "d" in slots 2 and 3, as
    // slots past the count are not cleared.
    s.CanTextCount = 4;
    this->main.OnCANStringChanged(&s);
    s.CanTextCount = 2;
    platform::CopyText(&s.CanTexts[0], u"new");
    this->main.OnCANStringChanged(&s);
    EXPECT_EQ(+this->library.strings.CanTextCount, 2);
    EXPECT_EQ(VELKA_FIELD(this->library.strings.CanTexts[0]), "new");
    EXPECT_EQ(VELKA_FIELD(this->library.strings.CanTexts[2]), "c");
    EXPECT_EQ(VELKA_FIELD(this->library.strings.CanTexts[3]), "d");
}

TYPED_TEST(Listener, CanTextKindAndMode)
{
    struct Case {
        int kind;
        int kind2;
        int recordKind;
        int mode;
    };
    // The record kind depends on both bytes: 0x21 gives 8 with 0x53 but 0 with 0x41. The mode
    // follows the second byte in these rows: 0x41 gives 5 and 0x40 gives 4 whichever kind comes
    // first.
    const Case cases[] = { { 0x21, 0x53, 8, 19 }, { 0x21, 0x41, 0, 5 }, { 0x20, 0x41, 0, 5 }, { 0x20, 0x40, 1, 4 },
        { 0x20, 0x48, 2, 12 }, { 0x21, 0x70, 9, 27 }, { 0x20, 0x63, 5, 26 }, { 0x23, 0xFE, 11, 0 },
        { 0x50, 0x50, 12, 16 }, { 0x35, 0x01, 13, 1 }, { 0x30, 0x02, 14, 2 }, { 0x22, 0x40, 0, 4 } };
    for (const Case& c : cases) {
        this->state().CanTextKind = c.kind;
        this->state().CanTextKind2 = c.kind2;
        this->main.OnCANStringChanged(&this->state());
        EXPECT_EQ(+this->library.strings.CanTextKind, c.recordKind) << c.kind << " " << c.kind2;
        EXPECT_EQ(+this->library.strings.CanTextMode, c.mode) << c.kind << " " << c.kind2;
    }
}

TYPED_TEST(Listener, PlayRecordsLeaveTheirUnwrittenFields)
{
    // Marker values put in before the frames; finding them afterwards proves that the conversion
    // does not write these fields.
    this->library.usbPlay.NumberA = 1234;
    this->library.mediaPlay.PlayValue = 4321;
    // Both ids get identical bytes, so differences between the two records come from the
    // conversion alone. The value 3 lands in PlayValue for USB but in NumberB for media, and
    // 0x3344 in NumberB and NumberA.
    this->Can(0x104, { 0x04, 0x10, 0x48, 0x09, 0x11, 0x22, 0x33, 0x44 });
    this->Can(0x111, { 0x04, 0x10, 0x48, 0x09, 0x11, 0x22, 0x33, 0x44 });
    const AudioUSBPlayInfo& usb = this->library.usbPlay;
    EXPECT_EQ(+usb.NumberA, 1234);
    EXPECT_EQ(+usb.NumberB, 0x3344);
    EXPECT_EQ(+usb.PlayValue, 3);
    EXPECT_EQ(+usb.PlayMode, 2);
    EXPECT_EQ(+usb.PlayState, 3);
    EXPECT_EQ(VELKA_FIELD(usb.PlayTime), "0:01:01");
    const AudioMediaPlayInfo& media = this->library.mediaPlay;
    EXPECT_EQ(+media.PlayValue, 4321);
    EXPECT_EQ(+media.NumberA, 0x3344) << "crosswise";
    EXPECT_EQ(+media.NumberB, 3);
    EXPECT_EQ(+media.PlayMode, 2);
}

TYPED_TEST(Listener, SoundCallsOnlyTheSoundEntry)
{
    // The list is compared whole, so an additional OnAudioNormalInfo would fail, although the
    // sound values are stored in that same record.
    this->Can(0x028, { 10, 10, 10, 10, 10, 20, 0, 4 });
    EXPECT_EQ(this->log.entries, std::vector<std::string> { "OnAudioSoundInfo" });
    EXPECT_EQ(+this->normal().SoundVolume, 20);
    EXPECT_EQ(+this->normal().SoundMode, 3);
}

TYPED_TEST(Listener, EachPictureCarriesItsOwnTick)
{
    const Bytes segment { 0x01, 0, 0, 0, 0, 0, 1, 0x42 };
    // The checks use ranges, not exact ticks, so the clock may move on after being set. The second
    // jump to 50000 is large enough that a tick kept from the first picture would be noticed.
    platform::test::SetTickCountNow(1000);
    this->Message(0x2017, segment);
    const DWORD first = this->library.hostPicture.TickCount;
    platform::test::SetTickCountNow(50000);
    this->Message(0x2017, segment);
    const DWORD second = this->library.hostPicture.TickCount;
    EXPECT_GE(first, 1000u);
    EXPECT_LT(first, 50000u);
    EXPECT_GE(second, 50000u);
    EXPECT_EQ(this->log.entries,
        (std::vector<std::string> { "OnPictureClear", "OnPictureInfo", "OnPictureClear", "OnPictureInfo" }));
}

TYPED_TEST(Listener, ClimateModeAndStatus)
{
    // The upper half of the second byte selects the mode: 2, 3 and 4 give 1, 2 and 3, while the
    // neighbours 0, 1 and 5 give 0. The flag is 1 while the first byte is 0 and drops to 0 when it
    // is 1.
    const std::pair<BYTE, int> modes[]
        = { { 0x00, 0 }, { 0x10, 0 }, { 0x20, 1 }, { 0x30, 2 }, { 0x40, 3 }, { 0x50, 0 } };
    for (const auto& [b1, mode] : modes) {
        this->Can(0x16A, { 0, b1, 0, 0, 0, 0, 0, 0 });
        EXPECT_EQ(+this->library.ahuMode.AHUDisplayMode, mode) << int(b1);
        EXPECT_EQ(+this->library.ahuMode.AHUDisplayModeFlag, 1);
    }
    this->Can(0x16A, { 1, 0, 0, 0, 0, 0, 0, 0 });
    EXPECT_EQ(+this->library.ahuMode.AHUDisplayModeFlag, 0);
    // 0x0C and 0x0D differ in the lowest bit alone, so that bit decides ACOn.
    this->Can(0x132, { 0, 0, 0x0C, 0, 0, 0, 0, 0 });
    EXPECT_EQ(+this->library.ahuStatus.ACOn, 0);
    this->Can(0x132, { 0, 0, 0x0D, 0, 0, 0, 0, 0 });
    EXPECT_EQ(+this->library.ahuStatus.ACOn, 1);
}

TYPED_TEST(Listener, SetupRecords)
{
    this->Can(0x03A, { 0x11, 0, 0x10, 0x22, 0x07, 0x02, 0x01, 0 });
    // A reference to the live record: the checks after each later frame read the updated values
    // through it.
    const auto& n = this->normal();
    EXPECT_EQ(+n.SetupA1, 1);
    EXPECT_EQ(+n.SetupA2, 1);
    EXPECT_EQ(+n.SetupA3, 1);
    EXPECT_EQ(+n.SetupA4, 2);
    EXPECT_EQ(+n.SetupA5, 7);
    EXPECT_EQ(+n.SetupA6, 2);
    EXPECT_EQ(+n.SetupA7, 1);
    EXPECT_EQ(+n.SetupA8, 2);
    // The last two used bytes form one number, high byte first: 12 34 gives 0x1234.
    this->Can(0x03B, { 0x50, 0x11, 0x0E, 0x12, 0x34, 0, 0, 0 });
    EXPECT_EQ(+n.SetupB1, 5);
    EXPECT_EQ(+n.SetupB2, 1);
    EXPECT_EQ(+n.SetupB3, 1);
    EXPECT_EQ(+n.SetupB4, 14);
    EXPECT_EQ(+n.SetupB5, 0x1234);
    this->Can(0x016, { 0x79, 0x66, 0, 0, 0, 0, 0, 0 });
    EXPECT_EQ(+n.SetupCategory, 5);
    EXPECT_EQ(+n.SetupItem, 7);
    EXPECT_EQ(+n.SetupSubItem, 6);
    EXPECT_EQ(+n.SetupOption, 6);
    // One call for each of the three frames, so setup changes are reported through the main
    // record's entry.
    EXPECT_EQ(this->log.Count("OnAudioNormalInfo"), 3);
}

TYPED_TEST(Listener, TheSetupValueEntryIsNeverCalled)
{
    // Covers the whole 11-bit id range, 0 to 0x7FF, with every data bit set.
    for (int id = 0; id < 0x800; ++id)
        this->Can(static_cast<WORD>(id), { 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF });
    EXPECT_EQ(this->log.Count("OnAudioSetupValueInfo"), 0);
    EXPECT_EQ(this->log.Count("OnReserved1") + this->log.Count("OnReserved2") + this->log.Count("OnReserved3"), 0);
    // Guards against an empty pass: the zero counts above would also hold if no frame had been
    // decoded.
    EXPECT_GT(+this->log.entries.size(), 20u);
}

}
