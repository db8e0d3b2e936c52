// Any bytes as the stored records, the text histories (counts, ticks, texts
// without terminators) and the audio screen, painted by one painter a run:
// the full screen and both bars through the dispatcher, or one of the
// painters no dispatcher reaches yet, limited to a band the input places (as
// after one invalidation): a painter outside it returns early, so a run costs
// a fraction of a whole-screen paint, and the runs' painters and bands cover
// the screen. The records come from a separately built library, so every
// field may hold anything.
//
// Input:  byte 0      the audio screen (0..3 by its low two bits); bit 7
//                     clear folds the audio mode, the flags and the setup
//                     position into their ranges, so every painter of the
//                     full-screen dispatcher is reached; bits 2-6 all set
//                     render a picture from the bytes after the records
//                     first (pixel by pixel: slow)
//         byte 1      the painter: 0 the dispatcher's full screen and bars,
//                     then the setup painters, then the lists' (modulo
//                     their count)
//         byte 2, last the band's left (x 3) and top (x 2)
//         bytes 2..   repeated as often as needed to fill, in order, every
//                     stored record, then each history slot's tick, count
//                     and five texts, then the five integers of each
//                     422-side slot, then a picture's kind, tick and pixels
#include "Tavrin/DisplayData.h"
#include "Tavrin/StringDataStore.h"
#include "Tavrin/TavrinGlobals.h"
#include "Tavrin/VelkaGUI/DrawMain.h"
#include "Tavrin/VelkaGUI/Layout.h"
#include "fuzz/Tavrin/paint/DirectPainters.h"
#include "fuzz/support/FuzzScene.h"
#include "fuzz/support/SmallQuarantine.h"
#include "platform/afx/CWnd.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/Resource.h"
#include "tests/support/PaintScene.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>

namespace {

class OwnerWindow : public CWnd {
public:
    OwnerWindow() { CreateEx(0, nullptr, u"fuzz", WS_POPUP, 0, -48, kFullWidth, kFullHeight, nullptr, 0); }
};

struct Scene : velka::test::PaintScene {
    OwnerWindow window;
    bool ready { false };

    Scene()
    {
        if (const char* dir = std::getenv("VELKA_RESOURCES"); !dir || !*dir)
            platform::gfx::SetResourceDirectory(VELKA_RESOURCE_DIR);
        ready = CreateBuffers(window) && InitDraw(window);
    }
};

// The input's bytes after the first, repeated without end.
class Bytes {
public:
    Bytes(const std::uint8_t* data, std::size_t size)
        : m_data(data)
        , m_size(size)
    {
    }
    void Fill(void* target, std::size_t length)
    {
        auto* out = static_cast<std::uint8_t*>(target);
        // One period from the input, then copies of what is already filled
        // (the bytes repeat every m_size), doubling each time.
        std::size_t done = 0;
        while (done < length && done < m_size) {
            const std::size_t run = std::min({ length - done, m_size - done, m_size - (m_next + done) % m_size });
            std::memcpy(out + done, m_data + (m_next + done) % m_size, run);
            done += run;
        }
        while (done < length) {
            const std::size_t period = done / m_size * m_size;
            const std::size_t run = std::min(period, length - done);
            std::memcpy(out + done, out + done - period, run);
            done += run;
        }
        m_next = (m_next + length) % m_size;
    }
    template <typename T>
    void Fill(T& record)
    {
        Fill(static_cast<void*>(&record), sizeof(T));
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_next { 0 };
};

void FillRecords(Bytes& bytes)
{
    bytes.Fill(g_AudioNormalInfo);
    bytes.Fill(g_AudioRadioInfo);
    bytes.Fill(g_AudioDiscInfo);
    bytes.Fill(g_AudioMediaPlayInfo);
    bytes.Fill(g_AudioUSBPlayInfo);
    bytes.Fill(g_AudioIPODPlayInfo);
    bytes.Fill(g_AudioMyMusicPlayInfo);
    bytes.Fill(g_AudioBTInfo);
    bytes.Fill(g_AudioSetupValueInfo);
    bytes.Fill(g_AudioClockSettingInfo);
    bytes.Fill(g_AHUSetTempInfo);
    bytes.Fill(g_AHUStatusInfo);
    bytes.Fill(g_AHUExternaltempInfo);
    bytes.Fill(g_AHUModeInfo);
    bytes.Fill(g_ModuleStatusInfo);
}

template <typename Slot>
void FillSlot(Bytes& bytes, Slot& slot)
{
    bytes.Fill(&slot.m_nTick, sizeof slot.m_nTick);
    bytes.Fill(&slot.m_nCount, sizeof slot.m_nCount);
    bytes.Fill(slot.m_szTexts, sizeof slot.m_szTexts);
}

// Values into the ranges the dispatcher tells apart; the bytes still
// choose which.
int Fold(std::int32_t value, int count)
{
    const std::int64_t folded = static_cast<std::int64_t>(value) % count;
    return static_cast<int>(folded < 0 ? folded + count : folded);
}

void FoldIntoRanges()
{
    AudioNormalInfo& info = g_AudioNormalInfo;
    info.AudioMode = Fold(info.AudioMode, kAudioModeCount);
    info.PopupActive = Fold(info.PopupActive, 4) == 1 ? 1 : 0;
    info.Indicator1 = Fold(info.Indicator1, 3);
    info.Indicator2 = Fold(info.Indicator2, 4) == 1 ? 1 : 0;
    info.Indicator3 = Fold(info.Indicator3, 4) == 1 ? 1 : 0;
    info.SetupCategory = Fold(info.SetupCategory, 7);
    info.SetupItem = Fold(info.SetupItem, 9);
    info.SetupSubItem = Fold(info.SetupSubItem, 8);
    g_AudioRadioInfo.RadioBand = Fold(g_AudioRadioInfo.RadioBand, 5);
}

void ReceivePicture(CDrawMain& draw, Bytes& bytes)
{
    std::int32_t kind = 0;
    DWORD tick = 0;
    static std::uint8_t pixels[kPicturePixels];
    bytes.Fill(&kind, sizeof kind);
    bytes.Fill(&tick, sizeof tick);
    bytes.Fill(pixels, sizeof pixels);
    draw.RenderPicture(pixels, tick, kind);
}

void SetScreen(CDrawMain& draw, std::uint8_t byte)
{
    switch (byte & 3) {
    case SCREEN_OFF:
        draw.ShowAudioBarOff();
        break;
    case SCREEN_SOURCE:
        draw.ShowAudioBarSource();
        break;
    case SCREEN_SETUP:
        draw.ShowAudioBarSetup();
        break;
    default:
        draw.ShowAudioBarPhone();
        break;
    }
}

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
    if (size < 3)
        return 0;
    SetScreen(scene.draw, data[0]);
    Bytes bytes(data + 2, size - 2);
    FillRecords(bytes);
    for (auto& slot : g_K7422StringHistory)
        FillSlot(bytes, slot);
    for (auto& slot : g_K7CANStringHistory)
        FillSlot(bytes, slot);
    for (auto& slot : g_K7422StringHistory)
        for (int* integer :
            { &slot.m_nAttribute2, &slot.m_nAttribute6, &slot.m_nAttribute3, &slot.m_nAttribute4, &slot.m_nAttribute5 })
            bytes.Fill(integer, sizeof *integer);
    if ((data[0] & 0x80) == 0)
        FoldIntoRanges();
    if ((data[0] & 0x7C) == 0x7C)
        ReceivePicture(scene.draw, bytes);
    std::lock_guard lock(CDisplayData::DataLock());
    const RECT band = MakeRect(data[2] * 3, data[size - 1] * 2, 160, 96);
    const std::span<const DirectPainter> setup = SetupPainters();
    const std::span<const DirectPainter> lists = ListPainters();
    const std::size_t painter = data[1] % (1 + setup.size() + lists.size());
    if (painter == 0) {
        const RECT barBand = MakeRect(data[2] * 3, data[size - 1] % kBarHeight, 160, 48);
        scene.PaintType(DISPLAY_FULL, { band });
        scene.PaintType(DISPLAY_AHU_BAR, { barBand });
        scene.PaintType(DISPLAY_AUDIO_BAR, { barBand });
        return 0;
    }
    CDC* full = scene.fullWork.GetDC();
    platform::gfx::SelectClipRects(full->GetSafeHdc(), { band });
    if (painter <= setup.size())
        setup[painter - 1](scene.draw, full);
    else
        lists[painter - 1 - setup.size()](scene.draw, full);
    platform::gfx::ResetClip(full->GetSafeHdc());
    return 0;
}
