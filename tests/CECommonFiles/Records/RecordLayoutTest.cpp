/*
 * Pins the binary form of the shared records: sizes and offsets at compile time, then the bytes
 * that default construction leaves, then access to fields at unaligned addresses. The default
 * images are compared byte by byte with a zero image carrying a few patches, so an unset byte
 * fails as clearly as a wrong default. The last test covers the table that maps a raw mode byte to
 * an audio mode. A change to a record that fails here also changes what separately built binaries
 * exchange.
 */
#include "CEDLLCommonFiles/KAZNOK7DLL.h"
#include "tests/support/CECommonFilesTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstring>
#include <new>
#include <type_traits>
#include <vector>

// The layouts are the interface between separately built binaries: pin every
// size and every offset that a reader on the other side uses.
static_assert(sizeof(AudioNormalInfo) == 2253);
// The HG2013 form is 8 bytes longer than the plain one, so a reader has to know which of the two
// it was given before it copies by size.
static_assert(sizeof(AudioNormalInfoHG2013) == 2261);
static_assert(sizeof(AudioSetupValueInfo) == 36);
static_assert(sizeof(AudioClockSettingInfo) == 28);
static_assert(sizeof(AudioBTInfo) == 1054);
// This record and the four per-source ones below have the same size.
static_assert(sizeof(AudioPlayInfo) == 36);
static_assert(sizeof(AudioIPODPlayInfo) == 36);
static_assert(sizeof(AudioUSBPlayInfo) == 36);
static_assert(sizeof(AudioMyMusicPlayInfo) == 36);
static_assert(sizeof(AudioMediaPlayInfo) == 36);
static_assert(sizeof(AudioDiscInfo) == 33);
static_assert(sizeof(AudioRadioInfo) == 432);
static_assert(sizeof(AudioStringData) == 15398);
static_assert(sizeof(AHUCurrentTime) == 8);
static_assert(sizeof(AHUExternaltempInfo) == 8);
static_assert(sizeof(AHUSetTempInfo) == 20);
static_assert(sizeof(AHUStatusInfo) == 36);
static_assert(sizeof(AHUModeInfo) == 8);
static_assert(sizeof(ModuleStatusInfo) == 16);
// The text before ModuleInfoByte spans 68 bytes, as many as ModuleIdInfo has from VersionText at 7
// to its end at 75.
static_assert(sizeof(ModuleVersionInfo) == 69);
static_assert(sizeof(ModuleIdInfo) == 75);
static_assert(sizeof(KeyRecordInfo) == 17);
static_assert(sizeof(PictureInfo) == 10008);

static_assert(offsetof(AudioNormalInfo, PopupLines) == 24);
static_assert(offsetof(AudioNormalInfo, Indicator0) == 2072);
static_assert(offsetof(AudioNormalInfo, Mute) == 2108);
static_assert(offsetof(AudioNormalInfo, Lock) == 2112);
static_assert(offsetof(AudioNormalInfo, AudioMode) == 2120);
static_assert(offsetof(AudioNormalInfo, SetupCategory) == 2124);
static_assert(offsetof(AudioNormalInfo, SetupRawValue) == 2140);
// SetupRawValue is a single byte at 2140, so the fields from here on lie at odd or unaligned
// offsets. The record has to stay packed: padding would move each of them.
static_assert(offsetof(AudioNormalInfo, SoundField) == 2141);
static_assert(offsetof(AudioNormalInfo, Volume) == 2157);
static_assert(offsetof(AudioNormalInfo, SourceFlagClear) == 2169);
static_assert(offsetof(AudioNormalInfo, SoundLevels) == 2173);
static_assert(offsetof(AudioNormalInfo, SoundVolume) == 2193);
static_assert(offsetof(AudioNormalInfo, SetupA1) == 2201);
static_assert(offsetof(AudioNormalInfo, SetupB1) == 2229);
static_assert(offsetof(AudioNormalInfo, SetupA8) == 2245);
// The last field: its four bytes end at 2253, the size of the record.
static_assert(offsetof(AudioNormalInfo, SetupB5) == 2249);
static_assert(offsetof(AudioDiscInfo, BTIcon) == 20);
static_assert(offsetof(AudioDiscInfo, DiscByte5) == 28);
static_assert(offsetof(AudioDiscInfo, VoiceRecognition) == 29);
static_assert(offsetof(AudioPlayInfo, PlayState) == 16);
static_assert(offsetof(AudioPlayInfo, NumberA) == 28);
static_assert(offsetof(AudioRadioInfo, RadioScanMode) == 12);
static_assert(offsetof(AudioRadioInfo, RadioTexts) == 16);
static_assert(offsetof(AudioBTInfo, PhoneWord3) == 1052);
static_assert(offsetof(AudioStringData, Text422Attributes) == 10252);
// The attributes take the 10 bytes before this offset and the texts the 5120 bytes up to
// CanTextMode at 15382.
static_assert(offsetof(AudioStringData, Text422Texts) == 10262);
static_assert(offsetof(AudioStringData, CanTextMode) == 15382);
// Two less than in the raw module id block, where the vehicle stands at byte 7: this record does
// not carry the two id bytes in front.
static_assert(offsetof(ModuleIdInfo, VehicleIndex) == 5);
static_assert(offsetof(ModuleIdInfo, VersionText) == 7);
static_assert(offsetof(ModuleVersionInfo, ModuleInfoByte) == 68);
static_assert(offsetof(KeyRecordInfo, KeyExtra) == 16);
// An 8-byte header, then 10000 bytes of pixels.
static_assert(offsetof(PictureInfo, Pixels) == 8);
// Hosts copy records with one byte copy of their size.
template <typename... T>
constexpr bool kAllTriviallyCopyable = (std::is_trivially_copyable_v<T> && ...);
// A virtual function or a member such as std::string in one of these records would break the byte
// copy, and the build stops here.
static_assert(kAllTriviallyCopyable<AudioNormalInfo, AudioNormalInfoHG2013, AudioSetupValueInfo, AudioClockSettingInfo,
    AudioBTInfo, AudioIPODPlayInfo, AudioUSBPlayInfo, AudioMyMusicPlayInfo, AudioMediaPlayInfo, AudioDiscInfo,
    AudioRadioInfo, AudioStringData, AHUCurrentTime, AHUExternaltempInfo, AHUSetTempInfo, AHUStatusInfo, AHUModeInfo,
    ModuleStatusInfo, ModuleVersionInfo, ModuleIdInfo, KeyRecordInfo, PictureInfo>);
// The flag chooses the layout: false gives the plain record and true the longer HG2013 one.
static_assert(std::is_same_v<AudioNormalInfoLayout<false>::type, AudioNormalInfo>);
static_assert(std::is_same_v<AudioNormalInfoLayout<true>::type, AudioNormalInfoHG2013>);

namespace {

using velka::test::Bytes;

// Constructs T over storage full of 0xAA, so a byte the constructor leaves
// alone shows up in the image.
template <typename T>
Bytes DefaultImage()
{
    alignas(T) std::array<BYTE, sizeof(T)> storage;
    storage.fill(0xAA);
    // Written without parentheses on purpose: "T()" could zero the storage before the member
    // defaults run, and a field without a default would then look initialised.
    T* record = new (storage.data()) T;
    Bytes image(sizeof(T));
    // Copying the whole object representation brings any padding into the image as well, where it
    // would show as 0xAA.
    std::memcpy(image.data(), record, sizeof(T));
    record->~T();
    return image;
}

// Bytes expected at one offset of an otherwise zero image. The patch must end inside the image,
// since Expected copies without a bounds check.
struct Patch {
    std::size_t offset;
    Bytes bytes;
};

// A zero image of `size` bytes with `patches` laid over it.
Bytes Expected(std::size_t size, const std::vector<Patch>& patches)
{
    Bytes image(size, 0);
    for (const Patch& patch : patches)
        std::copy(patch.bytes.begin(), patch.bytes.end(), image.begin() + patch.offset);
    return image;
}

// The images are little-endian, as these constants show: a 32-bit 1 has its low byte first.
const Bytes kOne = { 0x01, 0x00, 0x00, 0x00 };
// 0x9D is 256 - 99, and with the sign bytes the word is 0xFFFFFF9D.
const Bytes kMinus99 = { 0x9D, 0xFF, 0xFF, 0xFF };
// -99.0 is the double 0xC058C00000000000, written low byte first.
const Bytes kMinus99Double = { 0x00, 0x00, 0x00, 0x00, 0x00, 0xC0, 0x58, 0xC0 };
// The text "0:00:00" in UTF-16 with its terminator: 8 units in 16 bytes, which fill the record up
// to PlayState at offset 16.
const Bytes kPlayTime = { '0', 0, ':', 0, '0', 0, '0', 0, ':', 0, '0', 0, '0', 0, 0, 0 };

TEST(RecordDefaults, ByteImages)
{
    // The two ones are SetupCategory at 2124 and SourceFlagClear at 2169; the rest of the record
    // starts at zero.
    EXPECT_EQ(DefaultImage<AudioNormalInfo>(), Expected(2253, { { 2124, kOne }, { 2169, kOne } }));
    // Both defaults keep their offsets in the longer record, and its 8 extra bytes start at zero.
    EXPECT_EQ(DefaultImage<AudioNormalInfoHG2013>(), Expected(2261, { { 2124, kOne }, { 2169, kOne } }));
    EXPECT_EQ(DefaultImage<AudioSetupValueInfo>(), Expected(36, { { 24, kOne } }));
    // Two temperatures start at -99.0, and the last four bytes at zero. A consumer must not take 0
    // as the sign of a value that has not arrived.
    EXPECT_EQ(DefaultImage<AHUSetTempInfo>(), Expected(20, { { 0, kMinus99Double }, { 8, kMinus99Double } }));
    EXPECT_EQ(DefaultImage<AHUExternaltempInfo>(), Expected(8, { { 0, kMinus99 } }));
    EXPECT_EQ(DefaultImage<ModuleStatusInfo>(), Expected(16, { { 12, { 0xFF, 0, 0, 0 } } }));
    for (const Bytes& image : { DefaultImage<AudioIPODPlayInfo>(), DefaultImage<AudioUSBPlayInfo>(),
             DefaultImage<AudioMyMusicPlayInfo>(), DefaultImage<AudioMediaPlayInfo>() })
        EXPECT_EQ(image, Expected(36, { { 0, kPlayTime } }));
}

TEST(RecordDefaults, AllZeroRecords)
{
    // Includes the attribute bytes of the text record and the key record,
    // which are zeroed so a copy never carries stale stack bytes.
    EXPECT_EQ(DefaultImage<AudioStringData>(), Bytes(15398, 0));
    EXPECT_EQ(DefaultImage<KeyRecordInfo>(), Bytes(17, 0));
    EXPECT_EQ(DefaultImage<AudioClockSettingInfo>(), Bytes(28, 0));
    EXPECT_EQ(DefaultImage<AudioBTInfo>(), Bytes(1054, 0));
    EXPECT_EQ(DefaultImage<AudioDiscInfo>(), Bytes(33, 0));
    EXPECT_EQ(DefaultImage<AudioRadioInfo>(), Bytes(432, 0));
    EXPECT_EQ(DefaultImage<AHUCurrentTime>(), Bytes(8, 0));
    EXPECT_EQ(DefaultImage<AHUStatusInfo>(), Bytes(36, 0));
    EXPECT_EQ(DefaultImage<AHUModeInfo>(), Bytes(8, 0));
    EXPECT_EQ(DefaultImage<ModuleVersionInfo>(), Bytes(69, 0));
    EXPECT_EQ(DefaultImage<ModuleIdInfo>(), Bytes(75, 0));
    EXPECT_EQ(DefaultImage<PictureInfo>(), Bytes(10008, 0));
}

TEST(RecordFields, UnalignedFieldsRoundTrip)
{
    // A record at an odd address: every unaligned field is written and read
    // by value through the packed struct, then checked in the raw bytes.
    alignas(8) std::array<BYTE, sizeof(AudioNormalInfo) + 1> storage {};
    // The storage is aligned to 8, so one byte further is certain to be misaligned for the
    // record's wider fields. The extra byte in the array makes room for the shift.
    auto* info = new (storage.data() + 1) AudioNormalInfo;
    info->Volume = 0x2D;
    info->SoundField = -3;
    info->SetupB5 = 0x01020304;
    const std::int32_t volume = info->Volume; // by value: gtest would bind a reference to the packed field
    EXPECT_EQ(volume, 0x2D);
    EXPECT_EQ(storage[1 + 2157], 0x2D);
    // -3 is 0xFFFFFFFD, low byte first. The leading 1 in each index is the shift of the record
    // within the storage.
    EXPECT_EQ(Bytes(storage.begin() + 1 + 2141, storage.begin() + 1 + 2145), Bytes({ 0xFD, 0xFF, 0xFF, 0xFF }));
    EXPECT_EQ(Bytes(storage.begin() + 1 + 2249, storage.end()), Bytes({ 0x04, 0x03, 0x02, 0x01 }));
}

TEST(AudioModeTable, AllRawBytes)
{
    // The raw mode byte of each code, written out as the head unit sends them.
    const std::pair<int, AudioMode> listed[] = {
        { 0x01, AUDIO_MODE_RADIO },
        { 0x02, AUDIO_MODE_RADIO_PRESETS },
        { 0x03, AUDIO_MODE_RADIO_LIST },
        { 0x40, AUDIO_MODE_CD_PLAY },
        { 0x41, AUDIO_MODE_CD_LIST },
        { 0x42, AUDIO_MODE_CD_INFO },
        { 0x43, AUDIO_MODE_CD_PLAY_2 },
        { 0x44, AUDIO_MODE_MP3CD_PLAY },
        { 0x45, AUDIO_MODE_MP3CD_LIST },
        { 0x46, AUDIO_MODE_MP3CD_INFO },
        { 0x47, AUDIO_MODE_MP3CD_PLAY_2 },
        { 0x48, AUDIO_MODE_MP3CD_INFO_2 },
        { 0x49, AUDIO_MODE_MP3CD_LIST_2 },
        { 0x4A, AUDIO_MODE_CD_READING },
        { 0x4B, AUDIO_MODE_CD_LOADING },
        { 0x50, AUDIO_MODE_USB_PLAY },
        { 0x51, AUDIO_MODE_USB_LIST },
        { 0x52, AUDIO_MODE_USB_INFO },
        { 0x53, AUDIO_MODE_USB_PLAY_2 },
        { 0x54, AUDIO_MODE_USB_INFO_2 },
        { 0x55, AUDIO_MODE_USB_LIST_2 },
        { 0x56, AUDIO_MODE_USB_READING },
        { 0x60, AUDIO_MODE_MYMUSIC_PLAY },
        { 0x61, AUDIO_MODE_MYMUSIC_LIST },
        { 0x62, AUDIO_MODE_MYMUSIC_LIST_2 },
        { 0x63, AUDIO_MODE_MYMUSIC_INFO },
        { 0x70, AUDIO_MODE_IPOD_PLAY },
        { 0x71, AUDIO_MODE_IPOD_LIST },
        { 0x72, AUDIO_MODE_IPOD_LIST_2 },
        { 0x74, AUDIO_MODE_IPOD_READING },
        { 0x80, AUDIO_MODE_AUX },
        { 0x88, AUDIO_MODE_BT_AUDIO },
        { 0x90, AUDIO_MODE_PHONE_MENU },
        { 0x91, AUDIO_MODE_PHONE_RECENT_CALLS },
        { 0x92, AUDIO_MODE_PHONE_BOOK },
        { 0x93, AUDIO_MODE_PHONE_BOOK_2 },
        { 0x94, AUDIO_MODE_PHONE_INCOMING_CALL },
        { 0x95, AUDIO_MODE_PHONE_OUTGOING_CALL },
        { 0xE0, AUDIO_MODE_SETUP },
    };
    // The array starts uninitialised, so it is filled with OFF first and the listed bytes are laid
    // over it. Raw bytes that are not listed therefore have to map to OFF.
    std::array<AudioMode, 256> expected;
    expected.fill(AUDIO_MODE_OFF);
    for (auto [raw, mode] : listed)
        expected[raw] = mode;
    for (int raw = 0; raw < 256; ++raw)
        EXPECT_EQ(AudioModeFromRawByte(static_cast<BYTE>(raw)), expected[raw]) << "raw byte " << raw;
    // 0x57 lies just past the USB run and 0x73 is a gap inside the iPod run. Checking them at
    // compile time also requires the function to stay constexpr.
    static_assert(AudioModeFromRawByte(0x57) == AUDIO_MODE_OFF && AudioModeFromRawByte(0x73) == AUDIO_MODE_OFF);
}

}
