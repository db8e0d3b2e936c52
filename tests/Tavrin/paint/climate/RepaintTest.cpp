// A paint that reaches the screen only through the update region: after a
// field change, the invalidators its handler calls must cover every pixel
// that a full paint of the new state changes. Old pixels outside the
// invalidated rectangles stay on screen, so any miss shows as a difference.
#include "platform/Text.h"
#include "tests/Tavrin/paint/climate/PaintSupport.h"

#include <functional>

using namespace velka::test;

namespace {

// Checks that the invalidators called after a state change cover what the change alters on screen.
// Each row gives a first state, a change and the invalidators for it, and PaintThenChange plays
// them in that order and returns the recorded rectangles. One test compares whole paints from
// before and after and looks for changed pixels outside those rectangles. The other repaints only
// the rectangles and expects the same buffer as a whole paint. Both need InitDraw first, because
// without a window no rectangles are recorded.
struct RepaintRow {
    std::string name;
    int type;
    std::function<void()> before;
    std::function<void()> change;
    std::function<void(CDrawMain&)> invalidate;
};

// Gives a callable that does nothing, not an empty std::function, because PaintThenChange calls
// row.change() without a test and an empty one would throw. It serves rows where the screen setter
// itself makes the difference.
std::function<void()> Nothing()
{
    return [] {};
}

std::vector<RepaintRow> RepaintRows()
{
    auto climateOn = [] {
        g_AHUStatusInfo.ClimateOn = 1;
        g_AHUStatusInfo.AirFlowMode = 1;
        g_AHUStatusInfo.FanSpeed = 3;
        g_AHUSetTempInfo.LeftSetTemperature = 22.5;
        g_AHUSetTempInfo.RightSetTemperature = 23.0;
        g_ModuleStatusInfo.Voltage = 12.6;
        // A mode other than 0, because the row for the outside temperature on the clock uses 0 to
        // get the clock picture, which has its own rectangles.
        g_AudioNormalInfo.AudioMode = 1;
    };
    auto fm = [] {
        g_AudioNormalInfo.AudioMode = 1;
        g_AudioRadioInfo.RadioBand = 2;
        g_AudioRadioInfo.RadioPreset = 3;
        // The FM frequency row changes this to 107.9, one character longer, so its rectangles must
        // hold both the old text and the longer new one.
        platform::CopyText(&g_AudioRadioInfo.RadioTexts[0], u"97.3");
    };
    auto usb = [] {
        g_AudioNormalInfo.AudioMode = 16;
        g_K7CANStringHistory[3].m_nCount = 2;
        platform::CopyText(&g_K7CANStringHistory[3].m_szTexts[1], u"Song.mp3");
        g_AudioUSBPlayInfo.NumberB = 12;
        // The play time row moves this on by one second and relies on the mute rectangle, x 606 to
        // 663, to cover the difference.
        platform::CopyText(&g_AudioUSBPlayInfo.PlayTime, u"0:01:02");
    };
    return {
        { "outside temperature", DISPLAY_FULL, climateOn, [] { g_AHUExternaltempInfo.OutsideTemperature = -7; },
            &CDrawMain::InvalidateOutsideTemp },
        { "outside temperature on the clock", DISPLAY_FULL, [] { g_AudioNormalInfo.AudioMode = 0; },
            [] { g_AHUExternaltempInfo.OutsideTemperature = 15; }, &CDrawMain::InvalidateOutsideTempOnClock },
        { "voltage", DISPLAY_FULL, climateOn, [] { g_ModuleStatusInfo.Voltage = 9.9; }, &CDrawMain::InvalidateVoltage },
        { "voltage on the clock", DISPLAY_FULL, [] { g_ModuleStatusInfo.Voltage = 14.1; },
            [] { g_ModuleStatusInfo.Voltage = 100.0; }, &CDrawMain::InvalidateVoltageOnClock },
        { "driver set point", DISPLAY_FULL, climateOn, [] { g_AHUSetTempInfo.LeftSetTemperature = 17.0; },
            &CDrawMain::InvalidateDriverTemp },
        { "passenger set point", DISPLAY_FULL, climateOn, [] { g_AHUSetTempInfo.RightSetTemperature = 99.0; },
            &CDrawMain::InvalidatePassengerTemp },
        { "fan", DISPLAY_FULL, climateOn, [] { g_AHUStatusInfo.FanSpeed = 8; }, &CDrawMain::InvalidateFanSpeed },
        { "air flow", DISPLAY_FULL, climateOn, [] { g_AHUStatusInfo.AirFlowMode = 5; },
            &CDrawMain::InvalidateAirflowMode },
        { "lamps", DISPLAY_FULL, climateOn,
            [] {
                // Four fields change at once and each has its own invalidator below; leaving one
                // out would leave that lamp's old pixels on screen.
                g_AHUStatusInfo.ACOn = 1;
                g_AHUStatusInfo.AutoOn = 1;
                g_AHUStatusInfo.DualOn = 1;
                g_AHUStatusInfo.AirClean = 2;
            },
            [](CDrawMain& d) {
                d.InvalidateAC();
                d.InvalidateAuto();
                d.InvalidateDual();
                d.InvalidateAirClean();
            } },
        { "climate unit off", DISPLAY_FULL,
            [climateOn] {
                // climateOn is captured by copy, because the row outlives the local variables of
                // this function.
                climateOn();
                // Lit in the first state so that switching the unit off has lamps to put out.
                g_AHUStatusInfo.ACOn = 1;
                g_AHUStatusInfo.AirClean = 1;
            },
            [] { g_AHUStatusInfo.ClimateOn = 0; },
            [](CDrawMain& d) {
                // Only ClimateOn changes, yet the fan, the lamps and both set points are asked
                // for. InvalidateAirflowMode is not in the list, so the row also requires that
                // switching off changes no air flow pixels outside these rectangles.
                d.InvalidateFanSpeed();
                d.InvalidateAC();
                d.InvalidateAuto();
                d.InvalidateDual();
                d.InvalidateAirClean();
                d.InvalidateDriverTemp();
                d.InvalidatePassengerTemp();
            } },
        { "bar set points", DISPLAY_AHU_BAR, climateOn,
            [] {
                g_AHUSetTempInfo.LeftSetTemperature = 32.0;
                g_AHUSetTempInfo.RightSetTemperature = 17.5;
            },
            [](CDrawMain& d) {
                d.InvalidateAHUBarDriverTemp();
                d.InvalidateAHUBarPassengerTemp();
            } },
        { "bar climate unit off", DISPLAY_AHU_BAR, climateOn, [] { g_AHUStatusInfo.ClimateOn = 0; },
            [](CDrawMain& d) {
                // The intake at x 335 to 388 and the air flow at x 516 to 586 are not asked for,
                // so a change there when the unit goes off would fail the row.
                d.InvalidateAHUBarFanSpeed();
                d.InvalidateAHUBarAC();
                d.InvalidateAHUBarAuto();
                d.InvalidateAHUBarDual();
                d.InvalidateAHUBarDriverTemp();
                d.InvalidateAHUBarPassengerTemp();
            } },
        { "bar lamps and fan", DISPLAY_AHU_BAR, climateOn,
            [] {
                g_AHUStatusInfo.FanSpeed = 9;
                g_AHUStatusInfo.ACOn = 1;
                g_AHUStatusInfo.AutoOn = 1;
                g_AHUStatusInfo.DualOn = 1;
            },
            [](CDrawMain& d) {
                d.InvalidateAHUBarFanSpeed();
                d.InvalidateAHUBarAC();
                d.InvalidateAHUBarAuto();
                d.InvalidateAHUBarDual();
            } },
        { "bar air flow to none and intake", DISPLAY_AHU_BAR, climateOn, [] { g_AHUStatusInfo.AirFlowMode = 0; },
            [](CDrawMain& d) {
                // Only AirFlowMode changes, from 1 to 0. The intake rectangle lies apart from the
                // air flow one, so intake pixels that follow the mode need the second call.
                d.InvalidateAHUBarAirflowMode();
                d.InvalidateAHUBarAirIntake();
            } },
        { "bar intake", DISPLAY_AHU_BAR, climateOn, [] { g_AHUStatusInfo.AirIntake = 2; },
            &CDrawMain::InvalidateAHUBarAirIntake },
        { "FM frequency", DISPLAY_AUDIO_BAR, fm, [] { platform::CopyText(&g_AudioRadioInfo.RadioTexts[0], u"107.9"); },
            &CDrawMain::InvalidateAudioBarFMFrequency },
        { "preset", DISPLAY_AUDIO_BAR, fm, [] { g_AudioRadioInfo.RadioPreset = 5; },
            &CDrawMain::InvalidateAudioBarPreset },
        { "band and title", DISPLAY_AUDIO_BAR, fm, [] { g_AudioRadioInfo.RadioBand = 1; },
            [](CDrawMain& d) {
                // InvalidateAudioBarAMFrequency asks for the frequency and preset rectangles only;
                // the title, at x 67 to 188, needs its own call when the band goes from 2 to 1.
                d.InvalidateAudioBarTitle();
                d.InvalidateAudioBarAMFrequency();
            } },
        { "mute", DISPLAY_AUDIO_BAR, fm, [] { g_AudioNormalInfo.Mute = 1; }, &CDrawMain::InvalidateAudioBarMute },
        { "CD track", DISPLAY_AUDIO_BAR, [] { g_AudioNormalInfo.AudioMode = 4; },
            [] { g_AudioMediaPlayInfo.NumberA = 11; }, &CDrawMain::InvalidateAudioBarTrack },
        { "play time", DISPLAY_AUDIO_BAR, usb, [] { platform::CopyText(&g_AudioUSBPlayInfo.PlayTime, u"0:01:03"); },
            &CDrawMain::InvalidateAudioBarMute },
        { "file number", DISPLAY_AUDIO_BAR, usb, [] { g_AudioUSBPlayInfo.NumberB = 13; },
            &CDrawMain::InvalidateAudioBarFileNumber },
        { "file text", DISPLAY_AUDIO_BAR, usb,
            [] { platform::CopyText(&g_K7CANStringHistory[3].m_szTexts[1], u"Another song"); },
            &CDrawMain::InvalidateAudioBarTrackText },
        { "volume overlay", DISPLAY_AUDIO_BAR, usb,
            [] {
                g_AudioNormalInfo.Indicator0 = 1;
                g_AudioNormalInfo.Volume = 30;
            },
            &CDrawMain::InvalidateAudioBarVolume },
        { "popup", DISPLAY_AUDIO_BAR, usb,
            [] {
                g_AudioNormalInfo.PopupActive = 1;
                platform::CopyText(&g_AudioNormalInfo.PopupLines[0], u"Line one");
            },
            &CDrawMain::InvalidateAudioBarPopupText },
        // The overlay clears the whole panel; the bring-up repaints the bar.
        { "voice recognition", DISPLAY_AUDIO_BAR, usb, [] { g_AudioDiscInfo.VoiceRecognition = 2; },
            [](CDrawMain& d) {
                // This rectangle is 18 pixels high in a bar of 48, so by itself it would miss what
                // the overlay clears above and below.
                d.InvalidateAudioBarVoiceRecognition();
                d.InvalidateBar();
            } },
        { "setup screen", DISPLAY_AUDIO_BAR, [] { g_AudioNormalInfo.AudioMode = 39; }, Nothing(),
            &CDrawMain::ShowAudioBarSetup },
        { "setup screen over the phone menu", DISPLAY_AUDIO_BAR, [] { g_AudioNormalInfo.AudioMode = 33; }, Nothing(),
            &CDrawMain::ShowAudioBarSetup },
        { "phone screen over the setup menu", DISPLAY_AUDIO_BAR, [] { g_AudioNormalInfo.AudioMode = 39; },
            [] { g_AudioNormalInfo.AudioMode = 37; },
            [](CDrawMain& d) {
                // ShowAudioBarPhone asks only for the text panel, which begins at x 197, so the
                // title to its left has to be invalidated separately.
                d.InvalidateAudioBarTitle();
                d.ShowAudioBarPhone();
            } },
        { "audio off", DISPLAY_AUDIO_BAR, usb, [] { g_AudioNormalInfo.AudioMode = 0; }, &CDrawMain::ShowAudioBarOff },
    };
}

// Copies the pixels out row by row, so pixel (x, y) lands at index y * width + x and a later paint
// into the same buffer does not alter the copy.
std::vector<platform::gfx::Pixel> Pixels(CDrawingMemoryBuffer& buffer)
{
    auto surface = platform::gfx::SurfaceOfDC(buffer.GetDC()->GetSafeHdc());
    std::vector<platform::gfx::Pixel> out;
    for (int y = 0; y < surface->height; ++y)
        for (int x = 0; x < surface->width; ++x)
            out.push_back(surface->At(x, y));
    return out;
}

class RepaintTest : public PaintFixture {
protected:
    // The row's first state painted whole (its pixels in `before`), then its
    // change and invalidators: the rectangles they invalidated.
    std::vector<RECT> PaintThenChange(const RepaintRow& row, std::vector<platform::gfx::Pixel>* before = nullptr)
    {
        ResetRecords();
        g_StringDataStore.Clear();
        g_StringDataStore.Init();
        // An earlier row may have left the setup, phone or off screen selected, so each row starts
        // from the source screen. The rectangle this call asks for is dropped by the Clear below.
        draw.ShowAudioBarSource();
        row.before();
        // A fatal ASSERT cannot be used here, because it returns nothing and this method returns a
        // vector.
        EXPECT_TRUE(PaintType(row.type)) << row.name;
        // Must be copied now, since the next paint of this type goes into the same buffer.
        if (before)
            *before = Pixels(WorkOf(row.type));
        row.change();
        // Cleared after the first paint and just before the invalidators, so the result holds
        // their rectangles alone.
        invalidations.Clear();
        row.invalidate(draw);
        return invalidations.RectsOf(owner.GetSafeHwnd());
    }
};

// Right and bottom edges are outside, as is usual for RECT: a rectangle from x 606 to 663 holds
// 662 but not 663. An empty list holds no point.
bool Inside(const std::vector<RECT>& rects, int x, int y)
{
    for (const RECT& r : rects)
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom)
            return true;
    return false;
}

TEST_F(RepaintTest, UpdateRegionEqualsFullPaint)
{
    ASSERT_TRUE(InitDraw());
    for (const RepaintRow& row : RepaintRows()) {
        std::vector<platform::gfx::Pixel> old;
        const auto rects = PaintThenChange(row, &old);
        CDrawingMemoryBuffer& buffer = WorkOf(row.type);
        // A row whose invalidators ask for nothing fails here, before any pixels are compared.
        ASSERT_FALSE(rects.empty()) << row.name;
        ASSERT_TRUE(PaintType(row.type)) << row.name;
        const auto now = Pixels(buffer);
        ASSERT_EQ(old.size(), now.size());
        // Used for the bars as well, so the index arithmetic below holds only while their buffers
        // are as wide as the full one.
        const int width = kFullWidth;
        int changed = 0;
        int missed = 0;
        for (std::size_t i = 0; i < now.size(); ++i) {
            if (old[i] == now[i])
                continue;
            ++changed;
            // Undoes the row by row order of Pixels: with a width of 800, index 1700 is x 100, y
            // 2.
            const int x = static_cast<int>(i) % width;
            const int y = static_cast<int>(i) / width;
            // missed goes up only for pixels outside the rectangles, and just the first one is
            // reported, so a bad row gives one position and not thousands.
            if (!Inside(rects, x, y) && missed++ == 0)
                ADD_FAILURE() << row.name << ": pixel (" << x << ", " << y << ") changed outside the update region";
        }
        EXPECT_EQ(missed, 0) << row.name;
        // Guards against an empty check: a change that alters no pixel would otherwise pass
        // whatever the invalidators do.
        EXPECT_GT(changed, 0) << row.name << ": the change shows nothing";
    }
}

// The same changes painted clipped to the invalidated rectangles, as the
// dialog paints: the buffer then holds what a whole paint gives.
TEST_F(RepaintTest, ClippedPaintEqualsWholePaint)
{
    ASSERT_TRUE(InitDraw());
    for (const RepaintRow& row : RepaintRows()) {
        // PaintThenChange runs first, as an argument, and leaves the old picture in the buffer.
        // The clipped paint then replaces only the returned rectangles, so an area they miss keeps
        // its old pixels.
        ASSERT_TRUE(PaintType(row.type, PaintThenChange(row))) << row.name;
        CDrawingMemoryBuffer& buffer = WorkOf(row.type);
        // Taken before the whole paint below, which overwrites the same buffer.
        const auto clipped = Pixels(buffer);
        ASSERT_TRUE(PaintType(row.type)) << row.name;
        EXPECT_TRUE(clipped == Pixels(buffer)) << row.name;
    }
}

}
