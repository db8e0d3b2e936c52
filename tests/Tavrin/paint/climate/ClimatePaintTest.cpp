// The climate layer of the full screen and the climate bar: record state ->
// which bitmap, frame or glyph landed in which rectangle, read back from the
// signature artwork.
#include "tests/Tavrin/paint/climate/PaintSupport.h"

#include <cmath>
#include <functional>
#include <limits>

using namespace velka::test;

namespace {

// Paints the climate part of the full screen and the climate bar for tables of record states and
// checks which piece of which bitmap lies in which rectangle. Builder functions return rows that
// hold a closure setting the global records, the placements that must show and the bitmaps that
// must not. RunRows resets the records, runs the closure, paints and compares the work buffer, so
// rows don't depend on their order. The two displays use separate sheets and rectangles, and a
// final test covers painting after initialisation has failed.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// A row checks what it lists and nothing else: the "ion" row sets fan speed 4 but says nothing
// about the fan bitmaps. To require that something is blank, name its rectangle and sheet in
// absent.
struct PlacementRow {
    std::string name;
    std::function<void()> set;
    std::vector<Placement> drawn;
    std::vector<std::pair<RECT, int>> absent; // rectangle, bitmap id that must not show there
};

// Expects one glyph of a digit sheet in one cell. The source point is worked out from cells[0]
// whatever the target cell is, because a glyph's place in the sheet depends on its number and not
// on where it is drawn.
template <std::size_t N>
Placement Digit(const std::array<RECT, N>& cells, std::size_t cell, int id, int glyph, bool keyed)
{
    return Placement { cells[cell], id, GlyphAt(cells[0], glyph), keyed };
}

template <std::size_t N>
std::vector<std::pair<RECT, int>> NoneOf(const std::array<RECT, N>& cells, int id)
{
    std::vector<std::pair<RECT, int>> out;
    for (const RECT& cell : cells)
        out.push_back({ cell, id });
    return out;
}

// Full-screen sheets.
constexpr int kOutsideDigits = 345, kOutsideUnit = 433, kVoltageDigits = 347, kAirflow = 276, kFanLeft = 274,
              kFanRight = 275, kAC = 277, kAutoDual = 278, kAirClean = 279, kDriverOff = 282, kPassengerOff = 283,
              kSetDigits = 344, kSetUnit = 432, kDriverHiLo = 430, kPassengerHiLo = 431;
// Bar sheets.
constexpr int kBarAC = 442, kBarFan = 443, kBarAirflow = 444, kBarIntake = 446, kBarAutoDual = 447, kBarDriverOff = 448,
              kBarPassengerOff = 449, kBarDigits = 453, kBarHiLo = 454;
// The glyph after 0 to 9 is a minus in the outside temperature sheet and a decimal point in the
// voltage and set-point sheets, hence one number under two names.
constexpr int kMinus = 10, kPoint = 10;

// Digits are right-aligned in three cells with the minus directly before the first digit: 7 fills
// cell 2, -1 fills cells 1 and 2, and -10 takes all three. At 100 and -100 the digits vanish but
// the unit stays. The mode is a parameter so that the same results can be required for modes 0 and
// 1.
std::vector<PlacementRow> OutsideTemperatureRows(int mode)
{
    const auto& d = g_rcOutsideTempDigits;
    const Placement unit { g_rcOutsideTempUnit, kOutsideUnit, {}, false };
    auto set = [mode](int t) {
        return [mode, t] {
            g_AudioNormalInfo.AudioMode = mode;
            g_AHUExternaltempInfo.OutsideTemperature = t;
        };
    };
    const std::string m = " mode " + std::to_string(mode);
    return {
        { "outside 7" + m, set(7), { Digit(d, 2, kOutsideDigits, 7, true), unit },
            { { d[0], kOutsideDigits }, { d[1], kOutsideDigits } } },
        { "outside 10" + m, set(10),
            { Digit(d, 1, kOutsideDigits, 1, true), Digit(d, 2, kOutsideDigits, 0, true), unit },
            { { d[0], kOutsideDigits } } },
        { "outside -1" + m, set(-1),
            { Digit(d, 1, kOutsideDigits, kMinus, true), Digit(d, 2, kOutsideDigits, 1, true), unit },
            { { d[0], kOutsideDigits } } },
        { "outside -10" + m, set(-10),
            { Digit(d, 0, kOutsideDigits, kMinus, true), Digit(d, 1, kOutsideDigits, 1, true),
                Digit(d, 2, kOutsideDigits, 0, true), unit },
            {} },
        { "outside -99" + m, set(-99),
            { Digit(d, 0, kOutsideDigits, kMinus, true), Digit(d, 1, kOutsideDigits, 9, true),
                Digit(d, 2, kOutsideDigits, 9, true), unit },
            {} },
        { "outside 100" + m, set(100), { unit }, NoneOf(d, kOutsideDigits) },
        { "outside -100" + m, set(-100), { unit }, NoneOf(d, kOutsideDigits) },
    };
}

// Cells 0 and 1 hold the whole volts, cell 2 the point and cell 3 the tenths: 12.6 gives 1, 2,
// point, 6, while 9.9 leaves cell 0 blank. Negative, non-finite and three-digit values draw no
// glyph, and the same is expected of 9.95. Indicator0 hides the reading in mode 1 but not in mode
// 0.
std::vector<PlacementRow> VoltageRows()
{
    const auto& d = g_rcVoltageDigits;
    auto set = [](double v, int mode = 1, int indicator = 0) {
        return [=] {
            g_ModuleStatusInfo.Voltage = v;
            g_AudioNormalInfo.AudioMode = mode;
            g_AudioNormalInfo.Indicator0 = indicator;
        };
    };
    const auto none = NoneOf(d, kVoltageDigits);
    return {
        { "voltage 12.6", set(12.6),
            { Digit(d, 0, kVoltageDigits, 1, true), Digit(d, 1, kVoltageDigits, 2, true),
                Digit(d, 2, kVoltageDigits, kPoint, true), Digit(d, 3, kVoltageDigits, 6, true) },
            {} },
        { "voltage 9.9", set(9.9),
            { Digit(d, 1, kVoltageDigits, 9, true), Digit(d, 2, kVoltageDigits, kPoint, true),
                Digit(d, 3, kVoltageDigits, 9, true) },
            { { d[0], kVoltageDigits } } },
        { "voltage 0.0", set(0.0),
            { Digit(d, 1, kVoltageDigits, 0, true), Digit(d, 2, kVoltageDigits, kPoint, true),
                Digit(d, 3, kVoltageDigits, 0, true) },
            { { d[0], kVoltageDigits } } },
        { "voltage 9.95", set(9.95), {}, none },
        { "voltage 100.0", set(100.0), {}, none },
        { "voltage -0.1", set(-0.1), {}, none },
        { "voltage NaN", set(kNaN), {}, none },
        { "voltage +inf", set(kInf), {}, none },
        { "voltage -inf", set(-kInf), {}, none },
        { "voltage 1e300", set(1e300), {}, none },
        { "voltage under the volume bar", set(12.6, 1, 1), {}, none },
        { "voltage on the clock with Indicator0", set(12.6, 0, 1),
            { Digit(d, 0, kVoltageDigits, 1, true), Digit(d, 3, kVoltageDigits, 6, true) }, {} },
    };
}

// AirFlowMode picks a frame even with ClimateOn at 0, whereas the fan and the lamps need ClimateOn
// to be exactly 1. The last row sets it to 2 with the lamp flags on and expects airflow but no
// lamp.
std::vector<PlacementRow> StatusRows()
{
    auto status = [](int mode, int fan, int on, int ac = 0, int autoOn = 0, int dual = 0, int clean = 0) {
        return [=] {
            g_AHUStatusInfo.AirFlowMode = mode;
            g_AHUStatusInfo.FanSpeed = fan;
            g_AHUStatusInfo.ClimateOn = on;
            g_AHUStatusInfo.ACOn = ac;
            g_AHUStatusInfo.AutoOn = autoOn;
            g_AHUStatusInfo.DualOn = dual;
            g_AHUStatusInfo.AirClean = clean;
        };
    };
    auto airflow = [](int frame) {
        return Placement { g_rcAirflowMode, kAirflow, FrameAt(g_rcAirflowMode, frame), true };
    };
    auto fans = [](int level) {
        return std::vector<Placement> { { g_rcFanSpeedLeft, kFanLeft, FrameAt(g_rcFanSpeedLeft, level), false },
            { g_rcFanSpeedRight, kFanRight, FrameAt(g_rcFanSpeedRight, level), false } };
    };
    auto clean = [](int frame) {
        return Placement { g_rcAirCleanLamp, kAirClean, FrameAt(g_rcAirCleanLamp, frame), false };
    };
    const std::vector<std::pair<RECT, int>> unlit { { g_rcFanSpeedLeft, kFanLeft }, { g_rcFanSpeedRight, kFanRight },
        { g_rcACLamp, kAC }, { g_rcAutoLamp, kAutoDual }, { g_rcDualLamp, kAutoDual },
        { g_rcAirCleanLamp, kAirClean } };
    std::vector<PlacementRow> rows;
    // Indexed by AirFlowMode, with 0 and 7 as the neighbours of the range 1 to 6, both giving
    // frame 6. The frame isn't simply mode minus one: mode 2 gives frame 2 and mode 3 gives frame
    // 1.
    const int frames[] = { 6, 0, 2, 1, 3, 4, 5, 6 };
    for (int mode = 0; mode <= 7; ++mode)
        rows.push_back({ "airflow " + std::to_string(mode), status(mode, 0, 0), { airflow(frames[mode]) }, unlit });
    // Levels 0 and 8 are the ends of the fan range and use the frames of the same number on both
    // sides. The next loop steps just outside with -1 and 9, where the fan must vanish while the
    // air clean lamp is still drawn.
    for (int level : { 0, 8 }) {
        auto drawn = fans(level);
        drawn.push_back(clean(0));
        rows.push_back({ "fan " + std::to_string(level), status(1, level, 1), drawn, {} });
    }
    for (int level : { -1, 9 })
        rows.push_back({ "fan " + std::to_string(level), status(1, level, 1), { clean(0) },
            { { g_rcFanSpeedLeft, kFanLeft }, { g_rcFanSpeedRight, kFanRight } } });
    rows.push_back({ "lamps lit", status(3, 4, 1, 1, 1, 1, 1),
        { airflow(1), { g_rcACLamp, kAC, {}, false }, { g_rcAutoLamp, kAutoDual, FrameAt(g_rcAutoLamp, 0), false },
            { g_rcDualLamp, kAutoDual, FrameAt(g_rcDualLamp, 1), false }, clean(1) },
        {} });
    rows.push_back({ "ion", status(3, 4, 1, 0, 0, 0, 2), { clean(2) },
        { { g_rcACLamp, kAC }, { g_rcAutoLamp, kAutoDual }, { g_rcDualLamp, kAutoDual } } });
    rows.push_back({ "air clean 3 blanks", status(3, 4, 1, 0, 0, 0, 3), { clean(0) }, {} });
    rows.push_back({ "climate 2 lights nothing", status(2, 4, 2, 1, 1, 1, 1), { airflow(2) }, unlit });
    return rows;
}

// Each side is worked out on its own: left 31.5 keeps its digits while right 17.0 turns into a
// HiLo frame. Under flag 0 the rows expect digits at 17.5 and 31.5, frame 1 at 17.0 and frame 0 at
// 32.0; under flag 1, digits at 62.5 and 72.0, frame 1 at 62.0 and frame 0 at 90.0. Flag 2 or NaN
// leaves a side blank, and infinities behave like other out-of-range values. ClimateOn 0 gives the
// off bitmaps, and 2 counts as on here.
std::vector<PlacementRow> SetPointRows()
{
    auto set = [](double left, double right, int flag, int on = 1) {
        return [=] {
            g_AHUSetTempInfo.LeftSetTemperature = left;
            g_AHUSetTempInfo.RightSetTemperature = right;
            g_AHUSetTempInfo.SetTemperatureFlag = flag;
            g_AHUStatusInfo.ClimateOn = on;
        };
    };
    const auto& dl = g_rcDriverTempDigits;
    const auto& dr = g_rcPassengerTempDigits;
    auto digits = [](const std::array<RECT, 4>& d, int a, int b, int c) {
        return std::vector<Placement> { Digit(d, 0, kSetDigits, a, true), Digit(d, 1, kSetDigits, b, true),
            Digit(d, 2, kSetDigits, kPoint, true), Digit(d, 3, kSetDigits, c, true) };
    };
    auto join = [](std::vector<Placement> a, const std::vector<Placement>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const Placement unitL { g_rcDriverTempUnit, kSetUnit, {}, true };
    const Placement unitR { g_rcPassengerTempUnit, kSetUnit, {}, true };
    auto hiLo = [](bool driver, int frame) {
        const RECT& r = driver ? g_rcDriverTempHiLo : g_rcPassengerTempHiLo;
        return Placement { r, driver ? kDriverHiLo : kPassengerHiLo, FrameAt(r, frame), false };
    };
    // The back rectangle is searched for the three kinds of sheet a side can use, instead of going
    // through the single digit cells.
    const std::vector<std::pair<RECT, int>> nothing { { g_rcDriverTempBack, kSetDigits },
        { g_rcDriverTempBack, kDriverHiLo }, { g_rcDriverTempBack, kDriverOff }, { g_rcPassengerTempBack, kSetDigits },
        { g_rcPassengerTempBack, kPassengerHiLo }, { g_rcPassengerTempBack, kPassengerOff } };
    return {
        { "22.5 and 17.5", set(22.5, 17.5, 0), join(digits(dl, 2, 2, 5), join(digits(dr, 1, 7, 5), { unitL, unitR })),
            {} },
        { "31.5 and 17.0", set(31.5, 17.0, 0), join(digits(dl, 3, 1, 5), { unitL, hiLo(false, 1) }), {} },
        { "32.0 and -99.0", set(32.0, -99.0, 0), { hiLo(true, 0), hiLo(false, 1) }, {} },
        { "99.0 and -99.0 off", set(99.0, -99.0, 0, 0),
            { { g_rcDriverTempBack, kDriverOff, {}, false }, { g_rcPassengerTempBack, kPassengerOff, {}, false } },
            {} },
        { "flag 1: 61.5 and 62.5", set(61.5, 62.5, 1), join({ hiLo(true, 1) }, join(digits(dr, 6, 2, 5), { unitR })),
            {} },
        { "flag 1: 72.0 and 90.0", set(72.0, 90.0, 1), join(digits(dl, 7, 2, 0), { unitL, hiLo(false, 0) }), {} },
        { "flag 1: 62.0", set(62.0, 62.0, 1), { hiLo(true, 1), hiLo(false, 1) }, {} },
        { "flag 2", set(22.5, 22.5, 2), {}, nothing },
        { "NaN", set(kNaN, kNaN, 0), {}, nothing },
        { "infinities", set(kInf, -kInf, 0), { hiLo(true, 0), hiLo(false, 1) }, {} },
        { "climate 2 shows set points", set(22.5, 17.0, 0, 2), join(digits(dl, 2, 2, 5), { unitL, hiLo(false, 1) }),
            {} },
    };
}

using ClimateScreenTest = PaintFixture;

// Shared by both displays. The buffer must be the one the given type paints into: fullWork for
// DISPLAY_FULL, barWork for DISPLAY_AHU_BAR. A paint that returns 0 ends this function through
// ASSERT_TRUE but not the calling test, so a caller that adds steps after it can't count on the
// rows having run.
void RunRows(ClimateScreenTest& test, const std::vector<PlacementRow>& rows, int type, CDrawingMemoryBuffer& buffer,
    const std::function<BOOL(int)>& paint)
{
    for (const PlacementRow& row : rows) {
        // Has to come before set(), which writes just the fields its row cares about and takes the
        // rest from the reset state.
        PaintFixture::ResetRecords();
        row.set();
        ASSERT_TRUE(paint(type)) << row.name;
        for (const Placement& p : row.drawn)
            EXPECT_TRUE(Shows(buffer, p)) << row.name;
        for (const auto& [rect, id] : row.absent)
            EXPECT_TRUE(Lacks(buffer, rect, id)) << row.name << ": bitmap " << id;
    }
    (void)test;
}

TEST_F(ClimateScreenTest, FullScreenPlacements)
{
    ASSERT_TRUE(InitDraw());
    std::vector<PlacementRow> rows = OutsideTemperatureRows(0);
    for (PlacementRow& row : OutsideTemperatureRows(1))
        rows.push_back(std::move(row));
    for (auto* more : { &VoltageRows, &StatusRows, &SetPointRows })
        for (PlacementRow& row : more())
            rows.push_back(std::move(row));
    RunRows(*this, rows, DISPLAY_FULL, fullWork, [this](int type) { return PaintType(type); });
}

std::vector<PlacementRow> BarRows()
{
    // Set points of 22.5 and 17.0 go with each status, so the rows built by with() can demand the
    // same digits on the left and the same HiLo frame on the right.
    auto status = [](int mode, int intake, int fan, int on, int ac = 0, int autoOn = 0, int dual = 0) {
        return [=] {
            g_AHUStatusInfo.AirFlowMode = mode;
            g_AHUStatusInfo.AirIntake = intake;
            g_AHUStatusInfo.FanSpeed = fan;
            g_AHUStatusInfo.ClimateOn = on;
            g_AHUStatusInfo.ACOn = ac;
            g_AHUStatusInfo.AutoOn = autoOn;
            g_AHUStatusInfo.DualOn = dual;
            g_AHUSetTempInfo.LeftSetTemperature = 22.5;
            g_AHUSetTempInfo.RightSetTemperature = 17.0;
        };
    };
    auto airflow = [](int frame) {
        return Placement { g_rcAHUBarAirflowMode, kBarAirflow, FrameAt(g_rcAHUBarAirflowMode, frame), false };
    };
    auto intake = [](int frame) {
        return Placement { g_rcAHUBarAirIntake, kBarIntake, FrameAt(g_rcAHUBarAirIntake, frame), false };
    };
    const auto& dl = g_rcAHUBarDriverTempDigits;
    const std::vector<Placement> setPoints { Digit(dl, 0, kBarDigits, 2, false), Digit(dl, 1, kBarDigits, 2, false),
        Digit(dl, 2, kBarDigits, kPoint, false), Digit(dl, 3, kBarDigits, 5, false),
        { g_rcAHUBarPassengerTempHiLo, kBarHiLo, FrameAt(g_rcAHUBarPassengerTempHiLo, 1), false } };
    auto with = [&setPoints](std::vector<Placement> a) {
        a.insert(a.end(), setPoints.begin(), setPoints.end());
        return a;
    };
    const std::vector<std::pair<RECT, int>> unlit { { g_rcAHUBarFanSpeed, kBarFan }, { g_rcAHUBarAC, kBarAC },
        { g_rcAHUBarAuto, kBarAutoDual }, { g_rcAHUBarDual, kBarAutoDual } };
    std::vector<PlacementRow> rows;
    const int frames[] = { 6, 0, 2, 1, 3, 4, 5, 6 };
    for (int mode : { 0, 7 }) {
        auto absent = unlit;
        absent.push_back({ g_rcAHUBarAirIntake, kBarIntake });
        // Outside modes 1 to 6 the airflow rectangle gets frame 6 and the intake bitmap must be
        // missing, although AirIntake is 2.
        rows.push_back({ "bar airflow " + std::to_string(mode), status(mode, 2, 3, 1), { airflow(frames[mode]) },
            { { g_rcAHUBarAirIntake, kBarIntake } } });
    }
    for (int mode = 1; mode <= 6; ++mode)
        rows.push_back({ "bar airflow " + std::to_string(mode), status(mode, 0, 0, 1),
            with({ airflow(frames[mode]), intake(0),
                { g_rcAHUBarFanSpeed, kBarFan, FrameAt(g_rcAHUBarFanSpeed, 0), false } }),
            { { g_rcAHUBarAC, kBarAC }, { g_rcAHUBarAuto, kBarAutoDual }, { g_rcAHUBarDual, kBarAutoDual } } });
    rows.push_back({ "bar recirculation, all lit", status(2, 2, 8, 1, 1, 1, 1),
        with({ airflow(2), intake(1), { g_rcAHUBarFanSpeed, kBarFan, FrameAt(g_rcAHUBarFanSpeed, 8), false },
            { g_rcAHUBarAC, kBarAC, {}, false }, { g_rcAHUBarAuto, kBarAutoDual, FrameAt(g_rcAHUBarAuto, 0), false },
            { g_rcAHUBarDual, kBarAutoDual, FrameAt(g_rcAHUBarDual, 1), false } }),
        {} });
    rows.push_back({ "bar intake 3 is outside air", status(4, 3, 9, 1), with({ intake(0) }),
        { { g_rcAHUBarFanSpeed, kBarFan } } });
    rows.push_back({ "bar fan -1", status(4, 0, -1, 1), with({}), { { g_rcAHUBarFanSpeed, kBarFan } } });
    // With ClimateOn 0 the off bitmaps replace the set points and the lamps go dark despite their
    // flags, while airflow and intake are still drawn. ClimateOn 2 in the next row brings the set
    // points back but not the lamps.
    rows.push_back({ "bar off", status(2, 0, 4, 0, 1, 1, 1),
        { airflow(2), intake(0), { g_rcAHUBarDriverTempBack, kBarDriverOff, {}, false },
            { g_rcAHUBarPassengerTempBack, kBarPassengerOff, {}, false } },
        unlit });
    rows.push_back({ "bar climate 2", status(2, 0, 4, 2, 1, 1, 1), with({ airflow(2) }), unlit });
    // Set points on the bar, both sides.
    auto temps = [](double left, double right, int flag) {
        return [=] {
            // Set points need a non-zero ClimateOn; at 0 the off bitmaps would stand in their
            // place.
            g_AHUStatusInfo.ClimateOn = 1;
            g_AHUSetTempInfo.LeftSetTemperature = left;
            g_AHUSetTempInfo.RightSetTemperature = right;
            g_AHUSetTempInfo.SetTemperatureFlag = flag;
        };
    };
    const auto& dr = g_rcAHUBarPassengerTempDigits;
    auto hiLo = [](bool driver, int frame) {
        const RECT& r = driver ? g_rcAHUBarDriverTempHiLo : g_rcAHUBarPassengerTempHiLo;
        return Placement { r, kBarHiLo, FrameAt(r, frame), false };
    };
    rows.push_back({ "bar 17.5 and 31.5", temps(17.5, 31.5, 0),
        { Digit(dl, 0, kBarDigits, 1, false), Digit(dl, 1, kBarDigits, 7, false), Digit(dl, 3, kBarDigits, 5, false),
            Digit(dr, 0, kBarDigits, 3, false), Digit(dr, 1, kBarDigits, 1, false),
            Digit(dr, 2, kBarDigits, kPoint, false), Digit(dr, 3, kBarDigits, 5, false) },
        {} });
    rows.push_back({ "bar 32.0 and 99.0", temps(32.0, 99.0, 0), { hiLo(true, 0), hiLo(false, 0) }, {} });
    rows.push_back({ "bar flag 1: 61.5 and 62.5", temps(61.5, 62.5, 1),
        { hiLo(true, 1), Digit(dr, 0, kBarDigits, 6, false), Digit(dr, 1, kBarDigits, 2, false),
            Digit(dr, 3, kBarDigits, 5, false) },
        {} });
    // The right side holds a plain 22.5, so its blank result comes from the flag and not from the
    // number.
    rows.push_back({ "bar flag 2 and NaN", temps(kNaN, 22.5, 2), {},
        { { g_rcAHUBarDriverTempBack, kBarDigits }, { g_rcAHUBarDriverTempBack, kBarHiLo },
            { g_rcAHUBarPassengerTempBack, kBarDigits }, { g_rcAHUBarPassengerTempBack, kBarHiLo } } });
    rows.push_back({ "bar NaN", temps(kNaN, -kNaN, 0), {},
        { { g_rcAHUBarDriverTempBack, kBarDigits }, { g_rcAHUBarDriverTempBack, kBarHiLo } } });
    return rows;
}

TEST_F(ClimateScreenTest, BarPlacements)
{
    ASSERT_TRUE(InitDraw());
    RunRows(*this, BarRows(), DISPLAY_AHU_BAR, barWork, [this](int type) { return PaintType(type); });
}

// After a failed Init there is no display data: nothing is drawn.
TEST_F(ClimateScreenTest, NothingWithoutDisplayData)
{
    // An empty directory has no artwork to load, which makes InitDraw fail and leaves the painter
    // without display data.
    ScratchDir empty;
    platform::gfx::SetResourceDirectory(empty.path().string());
    EXPECT_FALSE(InitDraw());
    g_AHUStatusInfo.ClimateOn = 1;
    EXPECT_FALSE(PaintType(DISPLAY_AHU_BAR));
    EXPECT_FALSE(PaintType(DISPLAY_FULL));
    // EXPECT doesn't leave the test on failure, so this line is still reached then and later tests
    // don't look in the scratch directory.
    platform::gfx::SetResourceDirectory("");
}

}
