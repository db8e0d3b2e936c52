// A paint reaches the screen only through the update region: after a data
// change, the invalidators its handler calls must cover every pixel that a
// full paint of the new state changes. One row per invalidator and screen
// setter, and the clock tick.
#include "tests/paint_audio/AudioFixture.h"

#include <functional>

using namespace velka::test;

namespace {

using AudioScreenRepaintTest = AudioFixture;

// The test runs the three functions in this order, with a full paint between before and change and
// another after invalidate. change gets no CDrawMain and edits only the global records. invalidate
// may alter the state as well, as the screen setters do.
struct Row {
    std::string name;
    std::function<void(CDrawMain&)> before;
    std::function<void()> change;
    std::function<void(CDrawMain&)> invalidate;
};

// Takes a pointer to the whole slot, not to its first character, so the slot length stays part of
// the type that CopyText receives. Callers therefore pass &m_szTexts[n].
void Text(char16_t (*field)[kTextSlotLength], const std::u16string& text) { platform::CopyText(field, text); }

// The lambdas at the top are shared starting states, and each row then changes only a little on
// top of one of them. A state built on another captures it by value, because the returned
// functions outlive the locals of this one.
std::vector<Row> Rows()
{
    auto fm = [](CDrawMain& d) {
        d.ShowSourceScreen();
        g_AudioNormalInfo.AudioMode = 1;
        g_AudioRadioInfo.RadioBand = 2;
        g_AudioRadioInfo.RadioPreset = 3;
        platform::CopyText(&g_AudioRadioInfo.RadioTexts[0], u"97.3");
        g_K7422StringHistory[0].m_nCount = 1;
        Text(&g_K7422StringHistory[0].m_szTexts[0], u"Radio text");
    };
    // Builds on the FM state and then overrides its AudioMode, so fm has to run first. Entries 1
    // to 12 all get the same text and entry 0 keeps 97.3; the preset list row then rewrites entry
    // 9 alone, so one entry differs between the two paints.
    auto presets = [fm](CDrawMain& d) {
        fm(d);
        g_AudioNormalInfo.AudioMode = 2;
        for (int i = 1; i <= 12; ++i)
            platform::CopyText(&g_AudioRadioInfo.RadioTexts[i], u"88.1");
    };
    // Fills every field that the USB rows later change, so that each has an old value to differ
    // from: NumberB goes from 12 to 13, PlayTime from 0:01:02 to 0:01:03. The count of 2 goes with
    // the two texts; the track text row replaces text 1 and the second form replaces text 0.
    auto usb = [](CDrawMain& d) {
        d.ShowSourceScreen();
        g_AudioNormalInfo.AudioMode = 16;
        g_AudioNormalInfo.Indicator1 = 1;
        g_AudioUSBPlayInfo.PlayState = 2;
        g_AudioUSBPlayInfo.PlayMode = 1;
        g_AudioUSBPlayInfo.PlayValue = 10;
        g_AudioUSBPlayInfo.NumberB = 12;
        platform::CopyText(&g_AudioUSBPlayInfo.PlayTime, u"0:01:02");
        g_K7CANStringHistory[3].m_nCount = 2;
        Text(&g_K7CANStringHistory[3].m_szTexts[0], u"Folder");
        Text(&g_K7CANStringHistory[3].m_szTexts[1], u"Song.mp3");
    };
    auto iPod = [](CDrawMain& d) {
        d.ShowSourceScreen();
        g_AudioNormalInfo.AudioMode = 27;
        g_AudioIPODPlayInfo.NumberA = 100;
        g_AudioIPODPlayInfo.NumberB = 7;
    };
    auto cd = [](CDrawMain& d) {
        d.ShowSourceScreen();
        g_AudioNormalInfo.AudioMode = 4;
        g_AudioNormalInfo.Indicator1 = 1;
    };
    // The setup area row moves SetupItem from 3 to 4 and leaves the other values alone, so the two
    // paints differ by the item only.
    auto setup = [](CDrawMain& d) {
        d.ShowSetupScreen();
        g_AudioNormalInfo.AudioMode = 39;
        g_AudioNormalInfo.SetupCategory = 5;
        g_AudioNormalInfo.SetupItem = 3;
        g_AudioNormalInfo.SetupRawValue = 1;
    };
    // For rows whose invalidate step makes the visible change by itself, such as a screen setter
    // or a clock tick.
    auto nothing = [] {};
    return {
        { "clock screen", cd, [] { g_AudioNormalInfo.AudioMode = 0; }, &CDrawMain::ShowClockScreen },
        { "source from the clock", [](CDrawMain& d) { d.ShowClockScreen(); },
            [] {
                g_AudioNormalInfo.AudioMode = 4;
                g_AudioNormalInfo.Indicator0 = 1;
                g_AudioNormalInfo.Volume = 20;
            },
            &CDrawMain::ShowSourceScreenFromClock },
        { "source screen",
            [cd](CDrawMain& d) {
                // cd shows the source screen, so the setup screen has to be put up after it.
                // Otherwise the setter under test would find its own screen already showing and no
                // pixel would change.
                cd(d);
                d.ShowSetupScreen();
            },
            nothing, &CDrawMain::ShowSourceScreen },
        { "setup screen",
            [](CDrawMain& d) {
                // The mode is already 39, as in the setup state, while the source screen is still
                // showing. Only the switch of screens is then left for the setter to do.
                d.ShowSourceScreen();
                g_AudioNormalInfo.AudioMode = 39;
            },
            nothing, &CDrawMain::ShowSetupScreen },
        { "popup screen", cd, [] { g_AudioNormalInfo.PopupActive = 1; }, &CDrawMain::ShowPopupScreen },
        { "firmware notice", cd, nothing, [](CDrawMain& d) { d.SetFirmwareNotice(1); } },
        { "source area", usb, [] { g_AudioNormalInfo.AudioMode = 4; }, &CDrawMain::InvalidateSourceArea },
        { "radio scan", fm,
            [] {
                // Two fields change at once, so both invalidators are called. A changed pixel may
                // lie in the rectangles of either one.
                g_AudioRadioInfo.RadioPreset = 0;
                g_AudioRadioInfo.RadioScanMode = 2;
            },
            [](CDrawMain& d) {
                d.InvalidateRadioPreset();
                d.InvalidateRadioScanMode();
            } },
        { "radio preset", fm, [] { g_AudioRadioInfo.RadioPreset = 5; }, &CDrawMain::InvalidateRadioPreset },
        { "radio text", fm, [] { Text(&g_K7422StringHistory[0].m_szTexts[0], u"Another text"); },
            &CDrawMain::InvalidateRadioText },
        { "AM frequency",
            [fm](CDrawMain& d) {
                // fm sets RadioBand to 2, so the band is switched after it. The old frequency is
                // still the 97.3 that fm stored.
                fm(d);
                g_AudioRadioInfo.RadioBand = 1;
            },
            [] { platform::CopyText(&g_AudioRadioInfo.RadioTexts[0], u"1008"); }, &CDrawMain::InvalidateAMFrequency },
        { "FM frequency", fm, [] { platform::CopyText(&g_AudioRadioInfo.RadioTexts[0], u"107.9"); },
            &CDrawMain::InvalidateFMFrequency },
        { "preset list", presets, [] { platform::CopyText(&g_AudioRadioInfo.RadioTexts[9], u"101.1"); },
            &CDrawMain::InvalidateRadioPresetList },
        { "play time", usb, [] { platform::CopyText(&g_AudioUSBPlayInfo.PlayTime, u"0:01:03"); },
            &CDrawMain::InvalidatePlayTime },
        { "track counter", iPod, [] { g_AudioIPODPlayInfo.NumberB = 8; }, &CDrawMain::InvalidateTrackCounter },
        { "track number", usb, [] { g_AudioUSBPlayInfo.NumberB = 13; }, &CDrawMain::InvalidateTrackCounter },
        { "play state", usb, [] { g_AudioUSBPlayInfo.PlayState = 1; }, &CDrawMain::InvalidatePlayState },
        { "play progress", usb,
            [] {
                // Value and state change together, 10 to 20 and 2 to 3, and the rectangles of both
                // invalidators are pooled before the pixels are checked.
                g_AudioUSBPlayInfo.PlayValue = 20;
                g_AudioUSBPlayInfo.PlayState = 3;
            },
            [](CDrawMain& d) {
                d.InvalidatePlayState();
                d.InvalidatePlayProgress();
            } },
        { "picture", usb, nothing,
            [](CDrawMain& d) {
                // The picture is rendered in this step because change is given no CDrawMain. The
                // array is zero-filled, and being static it takes no stack space.
                static const std::array<BYTE, kPicturePixels> black {};
                d.RenderPicture(black.data(), 5, AUDIO_MODE_USB_PLAY);
                d.InvalidatePicture();
            } },
        { "play mode", usb, [] { g_AudioUSBPlayInfo.PlayMode = 4; }, &CDrawMain::InvalidatePlayMode },
        { "track text", usb, [] { Text(&g_K7CANStringHistory[3].m_szTexts[1], u"Another song"); },
            &CDrawMain::InvalidateTrackText },
        { "track text, second form", usb, [] { Text(&g_K7CANStringHistory[3].m_szTexts[0], u"Other folder"); },
            &CDrawMain::InvalidateTrackTextAlt },
        { "USB icon", cd, [] { g_AudioDiscInfo.UsbIcon = 1; }, &CDrawMain::InvalidateUSBIcon },
        { "AUX icon", cd, [] { g_AudioDiscInfo.AuxIconState = 1; }, &CDrawMain::InvalidateAuxIcon },
        { "disc icon", cd, [] { g_AudioDiscInfo.DiscIcon = 1; }, &CDrawMain::InvalidateDiscIcon },
        { "volume", cd,
            [] {
                // cd switches on Indicator1 only, so Indicator0 is set here along with the new
                // level.
                g_AudioNormalInfo.Indicator0 = 1;
                g_AudioNormalInfo.Volume = 30;
            },
            &CDrawMain::InvalidateVolume },
        { "button bar", cd, [] { g_AudioNormalInfo.SoundField = 3; }, &CDrawMain::InvalidateButtonBar },
        { "reading animation",
            [](CDrawMain& d) {
                // No field is changed after the first paint, so the invalidator itself must move
                // the animation on. If it only marked a rectangle, the two paints would match and
                // the row would fail its check for changed pixels.
                d.ShowSourceScreen();
                g_AudioNormalInfo.AudioMode = 14;
            },
            nothing, &CDrawMain::InvalidateLoadingAnimation },
        { "voice recognition", fm, [] { g_AudioDiscInfo.VoiceRecognition = 2; },
            &CDrawMain::InvalidateVoiceRecognition },
        { "setup area", setup, [] { g_AudioNormalInfo.SetupItem = 4; }, &CDrawMain::InvalidateSetupArea },
        { "mute", fm, [] { g_AudioNormalInfo.Mute = 1; }, &CDrawMain::InvalidateMuteIcon },
        { "lock", fm, [] { g_AudioNormalInfo.Lock = 1; }, &CDrawMain::InvalidateLockIcon },
        { "clock tick on the clock screen", [](CDrawMain& d) { d.ShowClockScreen(); }, nothing,
            [](CDrawMain& d) { d.OnClockTick(CTime(2014, 1, 2, 23, 59, 0)); } },
        { "clock tick on a source", cd, nothing, [](CDrawMain& d) { d.OnClockTick(CTime(2013, 9, 11, 0, 45, 0)); } },
    };
}

// Copies the pixels out row by row, because the next PaintFull() draws into the same buffer. Pixel
// (x, y) lands at index y * width + x, which the test turns back into coordinates.
std::vector<platform::gfx::Pixel> Pixels(CDrawingMemoryBuffer& buffer)
{
    auto surface = platform::gfx::SurfaceOfDC(buffer.GetDC()->GetSafeHdc());
    std::vector<platform::gfx::Pixel> out;
    for (int y = 0; y < surface->height; ++y)
        for (int x = 0; x < surface->width; ++x)
            out.push_back(surface->At(x, y));
    return out;
}

// Left and top belong to a rectangle, right and bottom do not: one from 10 to 20 covers x = 10 to
// 19. With no rectangles the answer is false.
bool Inside(const std::vector<RECT>& rects, int x, int y)
{
    for (const RECT& r : rects)
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom)
            return true;
    return false;
}

// For each row, paints the old state and the new one in full and requires each differing pixel to
// lie in a rectangle recorded for the owner window. The rule runs one way: a region larger than
// the change passes.
TEST_F(AudioScreenRepaintTest, UpdateRegionEqualsFullPaint)
{
    for (const Row& row : Rows()) {
        // Rows share one draw object and the global records, so each starts from a reset. The
        // notice is cleared and the clock set back because some rows change them through draw.
        ResetRecords();
        g_StringDataStore.Clear();
        g_StringDataStore.Init();
        draw.SetFirmwareNotice(0);
        draw.OnClockTick(FixedClock());
        row.before(draw);
        PaintFull();
        const auto old = Pixels(fullWork);
        row.change();
        // Drops what before() recorded. Its Show calls could otherwise add rectangles that hide a
        // gap in the invalidator under test.
        invalidations.Clear();
        row.invalidate(draw);
        // Taken before the second paint, so that only the rectangles from the invalidate step
        // count.
        const auto rects = invalidations.RectsOf(owner.GetSafeHwnd());
        // A failed ASSERT ends the test and leaves the later rows unrun; the checks below let the
        // loop go on.
        ASSERT_FALSE(rects.empty()) << row.name;
        PaintFull();
        const auto now = Pixels(fullWork);
        int changed = 0;
        int missed = 0;
        for (std::size_t i = 0; i < now.size(); ++i) {
            if (old[i] == now[i])
                continue;
            ++changed;
            // Undoes the row-by-row order of Pixels(): index kFullWidth + 3 is x = 3, y = 1.
            const int x = static_cast<int>(i) % kFullWidth;
            const int y = static_cast<int>(i) / kFullWidth;
            // missed goes up only when the pixel is outside, because && skips the right side
            // otherwise. Only the first miss prints its position, and the total is checked after
            // the loop.
            if (!Inside(rects, x, y) && missed++ == 0)
                ADD_FAILURE() << row.name << ": pixel (" << x << ", " << y << ") changed outside the update region";
        }
        EXPECT_EQ(missed, 0) << row.name;
        // Guards the table itself: a row whose change draws nothing would pass without testing its
        // invalidator.
        EXPECT_GT(changed, 0) << row.name << ": the change shows nothing";
    }
}

}
