// What the audio area shows for each audio mode, audio screen and band;
// repaints of one element's rectangle; records full of bad values.
#include "tests/VelkaGUI/paint/ScreensFixture.h"

#include "platform/Trace.h"

#include <climits>

using namespace velka::test;

namespace {

class VelkaGUIScreensDispatch : public ScreensFixture {
protected:
    void SetUp() override
    {
        ScreensFixture::SetUp();
        audio.VolumeState = 0; // no volume number among the texts
        audio.FrequencyText = u"107.7";
        audio.MessageText = u"CHECK DISC";
        audio.PhoneText = u"Ready";
        audio.PlayMode = 5;
        audio.EqPreset = 2;
    }
};

// A point of the audio area that no element covers.
const RECT kOpen = MakeRect(200, 100, 16, 16);

TEST_F(VelkaGUIScreensDispatch, ModeScreenAndBand)
{
    struct Case {
        int mode, screen, band;
        int back; // the area's picture
        bool sprites; // play mode and EQ
        std::vector<std::u16string> texts;
        int panel; // a page's panel under the setup panel's centre, 0 none
    };
    const Case cases[] = {
        { 0, kOff, 4, IDB_LOGO_SCREEN, false, {}, 0 },
        { 0, kSource, 4, IDB_LOGO_SCREEN, false, {}, 0 },
        { 172, kMenu, 4, IDB_LOGO_SCREEN, false, {}, 0 },
        { 172, kSource, 4, IDB_LOGO_SCREEN, false, {}, 0 },
        { 4, kSource, 4, IDB_SOURCE_BACK, true, { u"107.7 MHz" }, 0 },
        { 4, kSource, 2, IDB_SOURCE_BACK, true, { u"107.7 KHz" }, 0 },
        { 4, kSource, 1, IDB_SOURCE_BACK, true, {}, 0 },
        { 4, kMenu, 4, IDB_MENU_BACK, false, {}, 0 },
        { 4, kOff, 4, IDB_MENU_BACK, false, {}, 0 },
        { 32, kSource, 0, IDB_SOURCE_BACK, true, { u"AUX Input" }, 0 },
        { 52, kSource, 0, IDB_MENU_BACK, false, {}, 0 },
        { 88, kSource, 0, IDB_SOURCE_BACK, true, { u"CHECK DISC" }, 0 },
        { 88, kMenu, 0, IDB_MENU_BACK, false, {}, 0 },
        { 64, kMenu, 0, IDB_MENU_BACK, false, {}, IDB_SETUP_PANEL },
        { 68, kMenu, 0, IDB_MENU_BACK, false, { u"-20", u"-20", u"-20" }, IDB_TONE_PANEL },
        { 76, kMenu, 0, IDB_MENU_BACK, false, {}, IDB_EQ_PANEL },
        { 80, kMenu, 0, IDB_MENU_BACK, false, {}, IDB_SUR_PANEL },
        { 64, kSource, 0, IDB_SOURCE_BACK, true, {}, 0 }, // the screen disagrees with the mode
        { 92, kMenu, 0, IDB_MENU_BACK, false, { u"Ready" }, 0 },
        { 108, kMenu, 0, IDB_MENU_BACK, false, {}, IDB_PHONE_MENU_PANEL },
        { 108, kOff, 0, IDB_MENU_BACK, false, {}, 0 },
        { 3, kSource, 0, IDB_SOURCE_BACK, true, {}, 0 },
        { 200, kMenu, 0, IDB_MENU_BACK, false, {}, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << "/" << c.screen << "/" << c.band);
        audio.Band = c.band;
        Screen(c.screen, c.mode);
        platform::gfx::TextRecorder texts;
        PaintFull();
        EXPECT_EQ(At(kOpen).id, c.back);
        EXPECT_EQ(Element(g_rcPlayModeSprite).first == IDB_PLAY_MODES, c.sprites);
        EXPECT_EQ(Element(g_rcEQModeSprite).first == IDB_EQ_MODES, c.sprites);
        EXPECT_EQ(Texts(texts.Calls()), c.texts);
        const int panel = At(g_rcSetupPanel, 300, 100).id;
        if (c.panel) {
            EXPECT_EQ(panel, c.panel);
        } else {
            EXPECT_TRUE(panel == c.back || panel == IDB_VELKA_BACKGROUND) << panel;
        }
        // The header stays on every screen but the logo.
        EXPECT_EQ(At(g_rcDeviceIcons[0]).id, c.back == IDB_LOGO_SCREEN ? IDB_LOGO_SCREEN : IDB_DEVICE_ICONS);
    }
}

TEST_F(VelkaGUIScreensDispatch, PicturesByBackgroundType)
{
    const std::tuple<int, int, int, int> cases[] = {
        { 1, 4, kSource, IDB_SOURCE_BACK },
        { 2, 4, kSource, IDB_SOURCE_BACK_ALT },
        { 1, 52, kSource, IDB_MENU_BACK },
        { 2, 52, kSource, IDB_MENU_BACK_ALT },
        { 7, 64, kMenu, IDB_MENU_BACK_ALT },
        { 2, 64, kOff, IDB_MENU_BACK_ALT },
    };
    for (const auto& [type, mode, screen, back] : cases) {
        SCOPED_TRACE(testing::Message() << type << "/" << mode);
        audio.BackgroundType = type;
        Screen(screen, mode);
        PaintFull();
        EXPECT_TRUE(ShowsAudioBack(kOpen, back));
    }
}

TEST_F(VelkaGUIScreensDispatch, LogoLeavesTwoRowsOfBackground)
{
    Screen(kSource, 0);
    PaintFull();
    EXPECT_TRUE(Shows(MakeRect(0, 71, 799, 195), IDB_LOGO_SCREEN));
    EXPECT_TRUE(ShowsBackground(MakeRect(0, 266, 799, 2)));
}

TEST_F(VelkaGUIScreensDispatch, FrequencyRepaintStaysInItsRectangle)
{
    audio.Band = 4;
    Screen(kSource, 4);
    PaintFull();
    const auto before = Snapshot(full);
    audio.FrequencyText = u"99.1";
    PaintFull({ g_rcRadioFrequency });
    const auto after = Snapshot(full);
    int inside = 0;
    int outside = 0;
    for (LONG y = 0; y < kFullCy; ++y)
        for (LONG x = 0; x < kFullCx; ++x) {
            if (before.At(x, y) == after.At(x, y))
                continue;
            const bool in = x >= g_rcRadioFrequency.left && x < g_rcRadioFrequency.right && y >= g_rcRadioFrequency.top
                && y < g_rcRadioFrequency.bottom;
            ++(in ? inside : outside);
        }
    EXPECT_GT(inside, 0);
    EXPECT_EQ(outside, 0);
}

// Every byte-fed field at one value, the texts at their worst.
void Fill(VuvazidAudioInfo& audio, VuvazidAHUInfo& ahu, int value, const std::u16string& text)
{
    for (int* field :
        { &audio.BackgroundType, &audio.ListArrows, &audio.VolumeState, &audio.EqPreset, &audio.SurroundMode,
            &audio.Treble, &audio.Volume, &audio.Balance, &audio.Bass, &audio.Fader, &audio.Middle, &audio.AdjustState,
            &audio.PlayMode, &audio.MenuItem, &audio.PhoneListItem, &audio.Band, &audio.RadioStatus, &audio.StereoState,
            &audio.FilePlayState, &audio.BtState, &audio.CallActive, &audio.PhoneValue, &audio.CurrentDiscSlot,
            &audio.TextCount, &audio.PhoneTextCount, &ahu.AirDirection, &ahu.FanSpeed, &ahu.AutoAC, &ahu.OutsideTemp })
        *field = value;
    audio.DiscPresent.fill(value);
    audio.FileNumber = static_cast<std::int16_t>(value);
    audio.FileCount = static_cast<std::int16_t>(value);
    ahu.LeftTemp = value;
    ahu.RightTemp = -static_cast<double>(value) * 1e300;
    for (auto* t : { &audio.MessageText, &audio.FrequencyText, &audio.CdTimeText, &audio.DiscTimeText,
             &audio.FileTimeText, &audio.PhoneText })
        *t = text;
    audio.Texts.fill(text);
    audio.PhoneTexts.fill(text);
}

TEST_F(VelkaGUIScreensDispatch, BadRecordsDrawInsideTheirPlaces)
{
    // The SUR page's debug trace, once per paint.
    platform::SetTraceCapture([](std::string_view) {});
    struct Restore {
        ~Restore() { platform::SetTraceCapture({}); }
    } restore;
    const std::u16string texts[]
        = { u"", std::u16string(300, u'W'), u"가나다라마바사아자차카타파하" + std::u16string(50, u'한'),
              std::u16string { u'A', char16_t(0xD800), u'B', char16_t(0xDC00) } };
    const int modes[] = { 0, 4, 16, 20, 28, 32, 36, 40, 44, 48, 52, 64, 68, 72, 76, 80, 88, 92, 100, 108, 112, 116, 120,
        124, 172, 1, 255 };
    const int values[] = { 0, 255, -1, -128, 100000, INT_MIN, INT_MAX };
    // Every mode on every screen, each with the next value and text.
    std::size_t next = 0;
    for (int screen : { kOff, kSource, kMenu })
        for (int mode : modes) {
            SCOPED_TRACE(testing::Message() << screen << "/" << mode);
            Fill(audio, ahu, values[next % std::size(values)], texts[next % std::size(texts)]);
            ++next;
            Screen(screen, mode);
            platform::gfx::TextRecorder recorded;
            PaintFull();
            for (const auto& call : recorded.Calls()) {
                // Every text is clipped to a place inside the window.
                EXPECT_TRUE(call.hasClip && (call.options & ETO_CLIPPED));
                EXPECT_GE(call.clip.left, 0);
                EXPECT_LE(call.clip.right, kFullCx);
                EXPECT_GE(call.clip.top, 71);
            }
        }
    for (int value : values) {
        Fill(audio, ahu, value, texts[1]);
        PaintBar();
    }
    // A line longer than its place is cut at its right edge.
    Fill(audio, ahu, 2, std::u16string(300, u'W'));
    Screen(kSource, 20);
    PaintFull();
    EXPECT_TRUE(ShowsAudioBack(MakeRect(590, 143, 10, 40), IDB_SOURCE_BACK_ALT)); // BackgroundType 2
}

}

namespace {

TEST_F(VelkaGUIScreensDispatch, MarginKeepsTheBackground)
{
    audio.BackgroundType = 2;
    Screen(kSource, 0);
    PaintFull();
    EXPECT_TRUE(Shows(MakeRect(0, 0, 799, 71), IDB_VELKA_BACKGROUND_ALT));
}

}

namespace {

// The paint buffer is kept from paint to paint: a repaint of a region shows
// there what a whole paint of the new state shows, whatever the buffer held.
TEST_F(VelkaGUIScreensDispatch, RepaintOfARegionIgnoresWhatTheBufferHeld)
{
    struct State {
        int displayMode;
        int screen;
        int audioMode;
        std::u16string frequency;
    };
    const State radio { CZovazodUdozOzar::kModeFull, kSource, 4, u"107.7" };
    const State otherFrequency { CZovazodUdozOzar::kModeFull, kSource, 4, u"88.1" };
    const State setup { CZovazodUdozOzar::kModeFull, kMenu, 64, u"107.7" };
    const State hidden { CZovazodUdozOzar::kModeHidden, kSource, 4, u"107.7" };
    const struct {
        const char* name;
        State before;
        State after;
        bool barBetween; // a climate bar paint fills the buffer in between
        RECT region;
    } cases[] = {
        { "frequency", radio, otherFrequency, false, g_rcRadioFrequency },
        { "radio to setup", radio, setup, false, g_rcAudioScreen },
        { "full to hidden", radio, hidden, false, g_rcAudioScreen },
        { "hidden to full", hidden, radio, false, MakeRect(100, 100, 300, 200) },
        { "after the bar", radio, otherFrequency, true, MakeRect(0, 0, 799, 200) },
    };
    auto apply = [&](const State& s) {
        Screen(s.screen, s.audioMode);
        audio.FrequencyText = s.frequency;
    };
    auto paintWhole = [&](const State& s) {
        apply(s);
        draw.SetDisplayMode(s.displayMode);
        draw.SetTarget(full.GetDC(), kFullCx, kFullCy);
        ASSERT_TRUE(draw.Paint());
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        paintWhole(c.after);
        const auto wholeAfter = Snapshot(full);
        paintWhole(c.before);
        const auto wholeBefore = Snapshot(full);
        if (c.barBetween)
            PaintBar();
        apply(c.after);
        draw.SetDisplayMode(c.after.displayMode);
        draw.SetTarget(full.GetDC(), kFullCx, kFullCy);
        const HDC target = full.GetDC()->GetSafeHdc();
        platform::gfx::SelectClipRects(target, { c.region });
        draw.Paint({ c.region });
        platform::gfx::ResetClip(target);
        const auto repainted = Snapshot(full);
        int wrong = 0;
        for (LONG y = 0; y < kFullCy; ++y)
            for (LONG x = 0; x < kFullCx; ++x) {
                const bool in = x >= c.region.left && x < c.region.right && y >= c.region.top && y < c.region.bottom;
                wrong += repainted.At(x, y) != (in ? wholeAfter : wholeBefore).At(x, y);
            }
        EXPECT_EQ(wrong, 0);
    }
}

}
