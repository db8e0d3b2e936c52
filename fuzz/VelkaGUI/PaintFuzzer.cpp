// Any bytes as VelkaGUI's three record copies and its paint state, painted
// by Paint's steps into the scene's buffers, which are made once (Paint's own
// full-size buffer, made and filled per call, took most of a run); the full
// screen is painted in a band the input places, as after one invalidation,
// so painters outside it return early and the bands of many runs cover it.
//
// Input:  byte 0  the audio screen (0..2)
//         byte 1  the phone-message flag (bit 0)
//         byte 2  the display mode (0..2 by its value mod 3); the full
//                 screen's band: left (bits 2-4) x 100, top (bits 5-7) x 80
//         then    each int field of the records as a little-endian int16,
//                 the two set temperatures as doubles, then each text as a
//                 length byte and that many UTF-16 units; missing bytes read
//                 as 0.
#include "VelkaGUI/VelkaGUI/Zaziziv/ZovazodUdozOzar.h"
#include "fuzz/support/FuzzScene.h"
#include "fuzz/support/SmallQuarantine.h"
#include "platform/graphics/Gdi.h"
#include "tests/support/VelkaPaintScene.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

struct Scene : velka::test::VelkaPaintScene {
    bool ready { false };
    Scene()
    {
        const char* dir = std::getenv("VELKA_RESOURCES");
        ready = Create(dir && *dir ? dir : VELKA_RESOURCE_DIR);
    }
};

// What Paint draws for the display mode, limited to `region` (all of the
// target when empty).
void PaintInto(Scene& scene, CDrawingMemoryBuffer& target, int cy, int mode, std::vector<RECT> region = {})
{
    CZovazodUdozOzar& draw = scene.draw;
    draw.SetDisplayMode(mode);
    draw.SetTarget(target.GetDC(), velka::test::kVelkaFullCx, cy);
    CDC* dc = target.GetDC();
    const HDC hdc = dc->GetSafeHdc();
    if (region.empty())
        region.push_back(RECT { 0, 0, velka::test::kVelkaFullCx, cy });
    platform::gfx::SelectClipRects(hdc, region);
    if (mode == CZovazodUdozOzar::kModeFull) {
        draw.DrawBackground(dc);
        draw.DrawPressedKey(dc);
        draw.DrawAudio(dc);
        draw.DrawAHU(dc);
    } else if (mode == CZovazodUdozOzar::kModeAHUBar) {
        draw.DrawAHUBarBackground(dc);
        draw.DrawAHUBar(dc);
    }
    platform::gfx::ResetClip(hdc);
}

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

Scene& TheScene() { return velka::fuzz::ReadyScene<Scene>(); }

}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    TheScene();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Scene& scene = TheScene();
    Bytes in(data, size);
    const int screen = in.Byte() % 3;
    const bool phoneMessage = in.Byte() & 1;
    const std::uint8_t modeByte = in.Byte();
    const int displayMode = modeByte % 3;
    const LONG left = ((modeByte >> 2) & 7) * 100;
    const LONG top = (modeByte >> 5) * 80;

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
        PaintInto(scene, scene.bar, velka::test::kVelkaBarCy, CZovazodUdozOzar::kModeAHUBar);
    } else if (displayMode == CZovazodUdozOzar::kModeFull) {
        PaintInto(scene, scene.full, velka::test::kVelkaFullCy, CZovazodUdozOzar::kModeFull,
            { RECT { left, top, left + 200, top + 160 } });
    } else {
        PaintInto(scene, scene.full, velka::test::kVelkaFullCy, CZovazodUdozOzar::kModeHidden);
    }
    return 0;
}
