// Any bytes as VelkaGUI's three record copies and its paint state, painted
// through the drawing object's Paint.
//
// Input:  byte 0  the audio screen (0..2)
//         byte 1  the phone-message flag (bit 0)
//         byte 2  the display mode (0..2)
//         then    each int field of the records as a little-endian int16,
//                 the two set temperatures as doubles, then each text as a
//                 length byte and that many UTF-16 units; missing bytes read
//                 as 0.
#include "VelkaGUI/VelkaGUI/Zaziziv/ZovazodUdozOzar.h"
#include "tests/support/VelkaPaintScene.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

struct Scene : velka::test::VelkaPaintScene {
    bool ready { false };
    Scene()
    {
        const char* dir = std::getenv("VELKA_RESOURCES");
        ready = Create(dir && *dir ? dir : VELKA_RESOURCE_DIR);
    }
};

class Bytes {
public:
    Bytes(const std::uint8_t* data, std::size_t size)
        : m_data(data)
        , m_size(size)
    {
    }
    std::uint8_t Byte() { return m_next < m_size ? m_data[m_next++] : 0; }
    int Int16()
    {
        const auto low = Byte();
        return static_cast<std::int16_t>(low | (Byte() << 8));
    }
    double Double()
    {
        std::uint8_t raw[sizeof(double)];
        for (auto& b : raw)
            b = Byte();
        double value;
        std::memcpy(&value, raw, sizeof value);
        return value;
    }
    std::u16string Text()
    {
        std::u16string text(Byte(), u'\0');
        for (auto& unit : text)
            unit = static_cast<char16_t>(Int16());
        return text;
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_next { 0 };
};

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Scene scene;
    if (!scene.ready)
        std::abort();
    Bytes in(data, size);
    const int screen = in.Byte() % 3;
    const bool phoneMessage = in.Byte() & 1;
    const int displayMode = in.Byte() % 3;

    VuvazidAudioInfo& audio = scene.audio;
    VuvazidAHUInfo& ahu = scene.ahu;
    audio = VuvazidAudioInfo {};
    ahu = VuvazidAHUInfo {};
    for (int* field : { &audio.AudioMode, &audio.BackgroundType, &audio.ListArrows, &audio.VolumeState, &audio.EqPreset,
             &audio.SurroundMode, &audio.Treble, &audio.Volume, &audio.Balance, &audio.Bass, &audio.Fader,
             &audio.Middle, &audio.AdjustState, &audio.PlayMode, &audio.MenuItem, &audio.PhoneListItem, &audio.Band,
             &audio.RadioStatus, &audio.StereoState, &audio.FilePlayState, &audio.BtState, &audio.CallActive,
             &audio.PhoneValue, &audio.CurrentDiscSlot, &audio.TextCount, &audio.PhoneTextCount, &ahu.AirDirection,
             &ahu.FanSpeed, &ahu.AutoAC, &ahu.OutsideTemp })
        *field = in.Int16();
    for (int& present : audio.DiscPresent)
        present = in.Int16();
    audio.FileNumber = static_cast<std::int16_t>(in.Int16());
    audio.FileCount = static_cast<std::int16_t>(in.Int16());
    ahu.LeftTemp = in.Double();
    ahu.RightTemp = in.Double();
    for (auto* text : { &audio.FrequencyText, &audio.MessageText, &audio.CdTimeText, &audio.DiscTimeText,
             &audio.FileTimeText, &audio.PhoneText })
        *text = in.Text();
    for (auto& text : audio.Texts)
        text = in.Text();
    for (auto& text : audio.PhoneTexts)
        text = in.Text();

    const int mode = audio.AudioMode;
    scene.Screen(screen, mode);
    if (phoneMessage)
        scene.draw.SetPhoneMessage();
    else
        scene.draw.ClearPhoneMessage();
    if (displayMode == CZovazodUdozOzar::kModeAHUBar) {
        scene.PaintBar();
    } else if (displayMode == CZovazodUdozOzar::kModeFull) {
        scene.PaintFull();
        scene.PaintFull({ RECT { 0, 71, 400, 171 } }); // part of the audio area
    } else {
        scene.draw.SetDisplayMode(CZovazodUdozOzar::kModeHidden);
        scene.draw.SetTarget(scene.full.GetDC(), velka::test::kVelkaFullCx, velka::test::kVelkaFullCy);
        scene.draw.Paint();
    }
    return 0;
}
