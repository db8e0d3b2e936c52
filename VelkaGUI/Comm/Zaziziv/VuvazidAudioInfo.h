// The head unit's audio, media, radio, phone and sound-setting state as the
// Zaziziv display database last decoded it. Texts are values: a copy owns
// its own.
#pragma once

#include <array>
#include <cstdint>
#include <string>

inline constexpr int kVuvazidTextEntries = 8;
inline constexpr int kVuvazidDiscSlots = 6;
inline constexpr int kVuvazidPhoneTextId = 0x18F1;

struct VuvazidAudioInfo {
    using Text = std::u16string;

    int BackgroundType { 1 }; // 2 once a changer slot reported state 3
    int AudioMode { 0 };
    int ListArrows { 0 };
    int VolumeState { 16 }; // 16 shown, 17 muted
    int EqPreset { 255 };
    int SurroundMode { 0 };
    int Treble { -20 };
    int Volume { 0 };
    int Balance { 0 };
    int Bass { -20 };
    int Fader { 0 };
    int Middle { -20 };
    int AdjustState { 0 }; // 16 while the selected tone row is adjusted
    int PlayMode { 0 };
    int DiscNumber { 0 };
    Text MessageText;
    int MenuItem { 5 };
    int PhoneListItem { 5 };
    int Band { 0 }; // 2 AM, 4 FM1, 6 FM2
    int RadioStatus { 0 }; // 1..6 preset, 8 BSM
    int StereoState { 255 }; // 24 stereo
    Text FrequencyText;
    Text CdTimeText { u"00:00" };
    Text DiscTimeText { u"00:00" };
    Text FileTimeText { u"00:00" };
    int FilePlayState { 0xD1 };
    int BtState { 0xC0 }; // 0xE0 shows the Bluetooth icon
    int CallActive { 0 };
    Text PhoneText;
    int PhoneValue { 0 };
    int CurrentDiscSlot { 1 };
    std::array<int, kVuvazidDiscSlots> DiscPresent {};
    int LcdState { 255 }; // 16 = screen on
    int TextId { 0x14F1 };
    std::int16_t FileCount { 0 };
    std::int16_t FileNumber { 0 };
    int TextCount { 0 };
    std::array<Text, kVuvazidTextEntries> Texts;
    int PhoneTextCount { 0 };
    std::array<Text, kVuvazidTextEntries> PhoneTexts;

    friend bool operator==(const VuvazidAudioInfo&, const VuvazidAudioInfo&) = default;
};

static_assert(sizeof(VuvazidAudioInfo::FileCount) == 2 && sizeof(VuvazidAudioInfo::FileNumber) == 2);
