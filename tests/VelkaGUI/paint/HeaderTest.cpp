// The status row of the audio area and the two sprites under the source
// screens.
#include "tests/VelkaGUI/paint/ScreensFixture.h"

using namespace velka::test;

namespace {

using VelkaGUIScreensHeader = ScreensFixture;

TEST_F(VelkaGUIScreensHeader, TitleByModeAndBand)
{
    struct Case {
        int screen, mode, band;
        int frame; // -1: the plate stays empty
    };
    const Case cases[] = {
        { kSource, 16, 0, 0 },
        { kSource, 20, 0, 0 },
        { kSource, 28, 0, 0 },
        { kSource, 36, 0, 1 },
        { kSource, 40, 0, 1 },
        { kSource, 32, 0, 2 },
        { kSource, 44, 0, 3 },
        { kSource, 48, 0, 3 },
        { kSource, 52, 0, 3 },
        { kSource, 4, 2, 5 },
        { kSource, 4, 4, 6 },
        { kSource, 4, 6, 7 },
        { kSource, 4, 1, -1 },
        { kSource, 88, 4, -1 },
        { kMenu, 64, 0, 8 },
        { kMenu, 68, 0, 9 },
        { kMenu, 72, 0, 10 },
        { kMenu, 76, 0, 11 },
        { kMenu, 80, 0, 13 },
        { kMenu, 92, 0, 12 },
        { kMenu, 100, 0, 12 },
        { kMenu, 108, 0, 12 },
        { kMenu, 112, 0, 12 },
        { kMenu, 116, 0, 12 },
        { kMenu, 120, 0, 12 },
        { kMenu, 124, 0, 12 },
        { kMenu, 16, 0, 0 }, // a source mode on the menu screen keeps its header
        { kSource, 3, 0, -1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << "/" << c.band);
        audio.Band = c.band;
        Screen(c.screen, c.mode);
        PaintFull();
        EXPECT_EQ(Element(g_rcSourceTitleSprite), c.frame >= 0 ? E(IDB_SOURCE_TITLES, c.frame) : E(0, 0));
        if (c.frame >= 0) {
            EXPECT_TRUE(ShowsFrame(g_rcSourceTitleSprite, IDB_SOURCE_TITLES, c.frame));
        }
    }
}

TEST_F(VelkaGUIScreensHeader, VolumeIconAndNumber)
{
    struct Case {
        int state, volume;
        int frame; // -1: nothing
        const char16_t* number;
    };
    const Case cases[] = {
        { 16, 34, 0, u"34" },
        { 16, 0, 0, u"0" },
        { 16, 35, 1, nullptr },
        { 16, 255, 1, nullptr },
        { 17, 34, 2, nullptr },
        { 17, 40, 2, nullptr },
        { 0, 20, -1, nullptr },
        { 16, -1, -1, nullptr },
    };
    Screen(kSource, 32);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.state << "/" << c.volume);
        audio.VolumeState = c.state;
        audio.Volume = c.volume;
        platform::gfx::TextRecorder texts;
        PaintFull();
        EXPECT_EQ(Element(g_rcVolumeIcon), c.frame >= 0 ? E(IDB_VOLUME_ICONS, c.frame) : E(0, 0));
        const auto calls = texts.Calls();
        if (c.number) {
            EXPECT_TRUE(IsText(
                Find(calls, c.number), TextWant { { 355, 85 }, g_rcVolumeValue, TA_LEFT, 19, 11, 700, kSelected }));
        }
        EXPECT_EQ(calls.size(), (c.number ? 1u : 0u) + 1u); // and "AUX Input"
    }
}

TEST_F(VelkaGUIScreensHeader, BluetoothAndCallIcons)
{
    struct Case {
        int bt, call;
        bool btShown, callShown;
    };
    const Case cases[] = {
        { 224, 0, true, false },
        { 192, 0, false, false },
        { 0, 1, false, true },
        { 224, 1, true, true },
        { 0xE1, 2, false, false },
    };
    Screen(kMenu, 64);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bt);
        audio.BtState = c.bt;
        audio.CallActive = c.call;
        PaintFull();
        EXPECT_EQ(Element(g_rcBluetoothIcon), c.btShown ? E(IDB_VELKA_BT_ICON, 0) : E(0, 0));
        EXPECT_EQ(Element(g_rcCallIcon, 20, 8), c.callShown ? E(IDB_CALL_ICON, 0) : E(0, 0));
    }
}

TEST_F(VelkaGUIScreensHeader, DiscSlots)
{
    Screen(kSource, 16);
    audio.DiscPresent = { 1, 0, 1, 0, 1, 1 };
    audio.CurrentDiscSlot = 3;
    PaintFull();
    // Faint 0..5, blue 6..11, red 12..17; an empty slot stays faint when current.
    const int frames[] = { 6, 1, 14, 3, 10, 11 };
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_TRUE(ShowsFrame(g_rcDeviceIcons[i], IDB_DEVICE_ICONS, frames[i])) << i;
    }
    audio.CurrentDiscSlot = 2;
    PaintFull();
    EXPECT_EQ(Element(g_rcDeviceIcons[1]), E(IDB_DEVICE_ICONS, 1));
    EXPECT_EQ(Element(g_rcDeviceIcons[2]), E(IDB_DEVICE_ICONS, 8));

    audio.BackgroundType = 2; // hides all six
    PaintFull();
    for (const RECT& slot : g_rcDeviceIcons) {
        EXPECT_TRUE(ShowsAudioBack(slot, IDB_SOURCE_BACK_ALT));
    }
}

TEST_F(VelkaGUIScreensHeader, PlayModeAndEQSprites)
{
    struct Case {
        int mode, playMode, eq;
        int playFrame; // -1: the background
        int eqFrame;
    };
    const Case cases[] = {
        { 44, 14, 7, 12, 0 }, // iPod: 14 is random with the disc icon
        { 20, 14, 3, 14, 3 },
        { 36, 0, 0, 0, 0 },
        { 4, 13, 4, 13, 4 },
        { 44, 13, 1, 13, 1 },
        { 20, 15, 5, -1, 0 }, // no frame past 14
        { 20, 255, -1, -1, 0 },
        { 88, 5, 2, 5, 2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << "/" << c.playMode);
        audio.PlayMode = c.playMode;
        audio.EqPreset = c.eq;
        Screen(kSource, c.mode);
        PaintFull();
        EXPECT_EQ(Element(g_rcPlayModeSprite), c.playFrame >= 0 ? E(IDB_PLAY_MODES, c.playFrame) : E(0, 0));
        EXPECT_EQ(Element(g_rcEQModeSprite), E(IDB_EQ_MODES, c.eqFrame));
    }
    // Neither on the iPod menu nor on the menu screens.
    audio.PlayMode = 3;
    Screen(kSource, 52);
    PaintFull();
    EXPECT_TRUE(ShowsAudioBack(g_rcPlayModeSprite));
    EXPECT_TRUE(ShowsAudioBack(g_rcEQModeSprite));
    Screen(kMenu, 76); // the page's panel reaches into the sprite's place
    PaintFull();
    EXPECT_EQ(Element(g_rcEQModeSprite), E(0, 0));
}

}
