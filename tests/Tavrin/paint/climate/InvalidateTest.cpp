// Each invalidator and audio-bar setter asks for exactly its rectangles, in
// order, never erasing, and nothing before the drawing object has a window.
#include "tests/Tavrin/DrawMainFixture.h"

#include <functional>
#include <string>
#include <vector>

using namespace velka::test;

namespace {

using Rects = std::vector<RECT>;

// Checks the rectangles that CDrawMain asks to have repainted, driven by one table that both tests
// walk. A row holds a member function, the rectangles it must give and the audio screen it must
// leave behind. The first test runs the rows with a window and compares the recorded rectangles
// one by one; the second skips InitDraw and expects none, though the screen must still be stored.
// The rows share one drawing object, so a screen set by one row is still there for the next.
template <std::size_t N>
Rects Cat(const std::array<RECT, N>& cells, Rects tail = {})
{
    // Digit cells come first and the tail after them: DriverTemp expects its digits, then the
    // HiLo, back and unit rectangles, in that order.
    Rects out(cells.begin(), cells.end());
    out.insert(out.end(), tail.begin(), tail.end());
    return out;
}

struct InvalidatorCase {
    std::string name;
    // A pointer to a member function fits here as it is; call(draw) then runs that member on draw.
    std::function<void(CDrawMain&)> call;
    Rects rects;
    int screen; // -1: the screen is left alone
};

// Row order matters for the setters, because each starts from the screen the row before it left.
// ShowAudioBarOff is listed twice for that reason: once after the phone screen and once after the
// source screen, with the whole bar expected both times.
std::vector<InvalidatorCase> InvalidatorCases()
{
    // MakeRect takes left, top, width and height, so this panel runs from x 197 up to but not
    // including 681.
    const RECT textPanel = MakeRect(197, 0, 484, 48);
    const RECT bar = MakeRect(0, 0, 800, 48);
    // Both frequency rows expect this rectangle after the frequency one, so a new frequency also
    // repaints the preset.
    const RECT preset = MakeRect(524, 18, 38, 19);
    const RECT frequency = MakeRect(404, 14, 60, 19);
    return {
        { "OutsideTemp", &CDrawMain::InvalidateOutsideTemp, Cat(g_rcOutsideTempDigits), -1 },
        { "OutsideTempOnClock", &CDrawMain::InvalidateOutsideTempOnClock,
            Cat(g_rcOutsideTempDigitsOnClock, { g_rcOutsideTempUnitOnClock }), -1 },
        { "Voltage", &CDrawMain::InvalidateVoltage, Cat(g_rcVoltageDigits), -1 },
        { "VoltageOnClock", &CDrawMain::InvalidateVoltageOnClock, Cat(g_rcVoltageDigitsOnClock), -1 },
        { "DriverTemp", &CDrawMain::InvalidateDriverTemp,
            Cat(g_rcDriverTempDigits, { g_rcDriverTempHiLo, g_rcDriverTempBack, g_rcDriverTempUnit }), -1 },
        { "PassengerTemp", &CDrawMain::InvalidatePassengerTemp,
            Cat(g_rcPassengerTempDigits, { g_rcPassengerTempHiLo, g_rcPassengerTempBack, g_rcPassengerTempUnit }), -1 },
        { "FanSpeed", &CDrawMain::InvalidateFanSpeed, { g_rcFanSpeedLeft, g_rcFanSpeedRight }, -1 },
        { "AirflowMode", &CDrawMain::InvalidateAirflowMode, { MakeRect(351, 444, 100, 70) }, -1 },
        { "AC", &CDrawMain::InvalidateAC, { MakeRect(451, 492, 75, 22) }, -1 },
        { "Auto", &CDrawMain::InvalidateAuto, { MakeRect(276, 492, 75, 22) }, -1 },
        { "Dual", &CDrawMain::InvalidateDual, { MakeRect(276, 467, 75, 22) }, -1 },
        { "AirClean", &CDrawMain::InvalidateAirClean, { MakeRect(451, 467, 75, 22) }, -1 },
        { "AHUBarAirflowMode", &CDrawMain::InvalidateAHUBarAirflowMode, { MakeRect(516, 0, 70, 48) }, -1 },
        { "AHUBarFanSpeed", &CDrawMain::InvalidateAHUBarFanSpeed, { MakeRect(192, 6, 103, 34) }, -1 },
        { "AHUBarAC", &CDrawMain::InvalidateAHUBarAC, { MakeRect(297, 6, 35, 34) }, -1 },
        { "AHUBarAirIntake", &CDrawMain::InvalidateAHUBarAirIntake, { MakeRect(335, 6, 53, 34) }, -1 },
        { "AHUBarAuto", &CDrawMain::InvalidateAHUBarAuto, { MakeRect(391, 6, 60, 34) }, -1 },
        { "AHUBarDual", &CDrawMain::InvalidateAHUBarDual, { MakeRect(452, 6, 60, 34) }, -1 },
        { "AHUBarDriverTemp", &CDrawMain::InvalidateAHUBarDriverTemp,
            Cat(g_rcAHUBarDriverTempDigits, { MakeRect(112, 12, 68, 24), MakeRect(67, 0, 116, 48) }), -1 },
        { "AHUBarPassengerTemp", &CDrawMain::InvalidateAHUBarPassengerTemp,
            Cat(g_rcAHUBarPassengerTempDigits, { MakeRect(662, 12, 68, 24), MakeRect(595, 0, 140, 48) }), -1 },
        { "Bar", &CDrawMain::InvalidateBar, { bar }, -1 },
        { "ShowAudioBarPhone", &CDrawMain::ShowAudioBarPhone, { textPanel }, SCREEN_PHONE },
        { "ShowAudioBarOff", &CDrawMain::ShowAudioBarOff, { bar }, SCREEN_OFF },
        { "ShowAudioBarSetup", &CDrawMain::ShowAudioBarSetup, { textPanel }, SCREEN_SETUP },
        { "ShowAudioBarSource", &CDrawMain::ShowAudioBarSource, { bar }, SCREEN_SOURCE },
        { "ShowAudioBarOff2", &CDrawMain::ShowAudioBarOff, { bar }, SCREEN_OFF },
        { "ShowAudioBarSourceText", &CDrawMain::ShowAudioBarSourceText, { textPanel }, SCREEN_SOURCE },
        { "AudioBarTitle", &CDrawMain::InvalidateAudioBarTitle, { MakeRect(67, 9, 121, 28) }, -1 },
        { "AudioBarPopupText", &CDrawMain::InvalidateAudioBarPopupText, { textPanel }, -1 },
        { "AudioBarVolume", &CDrawMain::InvalidateAudioBarVolume, { textPanel }, -1 },
        { "AudioBarTrackText", &CDrawMain::InvalidateAudioBarTrackText, { textPanel }, -1 },
        { "AudioBarTrackTextAlt", &CDrawMain::InvalidateAudioBarTrackTextAlt, { textPanel }, -1 },
        { "AudioBarPreset", &CDrawMain::InvalidateAudioBarPreset, { preset }, -1 },
        { "AudioBarAMFrequency", &CDrawMain::InvalidateAudioBarAMFrequency, { frequency, preset }, -1 },
        { "AudioBarFMFrequency", &CDrawMain::InvalidateAudioBarFMFrequency, { frequency, preset }, -1 },
        { "AudioBarMute", &CDrawMain::InvalidateAudioBarMute, { MakeRect(606, 16, 57, 18) }, -1 },
        { "AudioBarTrack", &CDrawMain::InvalidateAudioBarTrack, { MakeRect(217, 14, 71, 19) }, -1 },
        { "AudioBarFileNumber", &CDrawMain::InvalidateAudioBarFileNumber, { MakeRect(545, 16, 53, 18) }, -1 },
        { "AudioBarVoiceRecognition", &CDrawMain::InvalidateAudioBarVoiceRecognition, { MakeRect(217, 14, 444, 18) },
            -1 },
    };
}

// Equality is exact on all four edges; a larger rectangle that merely covers the expected one does
// not pass.
bool Same(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

using ClimateInvalidateTest = DrawMainFixture;

TEST_F(ClimateInvalidateTest, EachGivesItsRectanglesInOrder)
{
    ASSERT_TRUE(InitDraw());
    for (const InvalidatorCase& c : InvalidatorCases()) {
        // Drops what InitDraw and earlier rows recorded, so the list read below belongs to this
        // call alone.
        invalidations.Clear();
        // Read before the call, as the value that rows with screen -1 must still find afterwards.
        const int before = draw.GetAudioScreen();
        c.call(draw);
        bool erased = false;
        const Rects got = invalidations.RectsOf(owner.GetSafeHwnd(), &erased);
        EXPECT_FALSE(erased) << c.name;
        // Stops the test on a different count, because the loop below indexes c.rects by the
        // length of got.
        ASSERT_EQ(got.size(), c.rects.size()) << c.name;
        for (std::size_t i = 0; i < got.size(); ++i)
            EXPECT_TRUE(Same(got[i], c.rects[i])) << c.name << " rectangle " << i;
        EXPECT_EQ(draw.GetAudioScreen(), c.screen < 0 ? before : c.screen) << c.name;
    }
}

// InitDraw is left out on purpose, so the drawing object has no window while the calls run.
TEST_F(ClimateInvalidateTest, NothingBeforeInitButSettersStillStore)
{
    for (const InvalidatorCase& c : InvalidatorCases()) {
        c.call(draw);
        // Rows with -1 name no screen, so there is nothing to compare for them.
        if (c.screen >= 0) {
            EXPECT_EQ(draw.GetAudioScreen(), c.screen) << c.name;
        }
    }
    // Checked once after the loop: the recordings are not cleared between rows, so a single
    // rectangle from any row fails here.
    EXPECT_TRUE(invalidations.RectsOf(owner.GetSafeHwnd()).empty());
}

}
