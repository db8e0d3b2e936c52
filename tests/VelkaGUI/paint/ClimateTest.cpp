// The climate band of the full screen and the climate bar: which elements
// each AUTO / A/C state shows, their frames and the numbers over them.
#include "tests/VelkaGUI/paint/ScreensFixture.h"

using namespace velka::test;

namespace {

// One layout's places, probe points inside them clear of the numbers, and
// the bitmaps and text font they use.
struct Layout {
    bool bar;
    RECT leftSprite, rightSprite, fan, outsideBack, air, autoAC;
    POINT spriteProbe, outsideProbe;
    int leftId, rightId, fanId, outsideId, airId, autoACId;
    RECT leftText, rightText, outsideText;
    int textHeight;
};

const Layout kFull { false, g_rcLeftTempSprite, g_rcRightTempSprite, g_rcFanSprite, g_rcOutsideTempBack,
    g_rcAirDirectionSprite, g_rcAutoACSprite, { 50, 10 }, { 60, 10 }, IDB_LEFT_TEMP, IDB_RIGHT_TEMP, IDB_FAN,
    IDB_OUTSIDE_TEMP, IDB_AIR_DIRECTION, IDB_AUTO_AC, g_rcLeftTempText, g_rcRightTempText, g_rcOutsideTempText, 35 };
const Layout kBar { true, g_rcAHUBarLeftTempSprite, g_rcAHUBarRightTempSprite, g_rcAHUBarFanSprite,
    g_rcAHUBarOutsideTempBack, g_rcAHUBarAirDirectionSprite, g_rcAHUBarAutoACSprite, { 80, 10 }, { 80, 10 },
    IDB_AHU_BAR_LEFT_TEMP, IDB_AHU_BAR_RIGHT_TEMP, IDB_AHU_BAR_FAN, IDB_AHU_BAR_OUTSIDE_TEMP, IDB_AHU_BAR_AIR_DIRECTION,
    IDB_AHU_BAR_AUTO_AC, g_rcAHUBarLeftTempText, g_rcAHUBarRightTempText, g_rcAHUBarOutsideTempText, 25 };

class ClimateLayouts : public ScreensFixture, public ::testing::WithParamInterface<const Layout*> {
protected:
    void Paint()
    {
        if (GetParam()->bar)
            PaintBar();
        else
            PaintFull();
    }
    // The bitmap and frame at a point of `rect`; 0 for the background.
    std::pair<int, int> Element(const RECT& rect, POINT probe = { 8, 8 })
    {
        const Probe p = At(rect, probe.x, probe.y, GetParam()->bar);
        const int background = GetParam()->bar ? IDB_VELKA_AHU_BAR_BACKGROUND : IDB_VELKA_BACKGROUND;
        return { p.id == background ? 0 : p.id, p.frame };
    }
};

using VelkaGUIScreensClimateLayouts = ClimateLayouts;

TEST_P(VelkaGUIScreensClimateLayouts, AutoACChoosesTheElements)
{
    const Layout& l = *GetParam();
    struct Case {
        int autoAC;
        bool temps, fan, outside, air;
        int autoACFrame; // -1: the background
    };
    const Case cases[] = {
        { 0, false, true, false, false, 0 },
        { 0x40, true, true, true, true, -1 },
        { 0x50, true, true, true, true, -1 },
        { 0x80, false, false, true, true, -1 },
        { 2, true, true, true, true, -1 },
        { 4, true, true, true, true, 1 },
        { 1, true, true, true, true, 2 },
        { 5, true, true, true, true, 3 },
    };
    ahu.LeftTemp = 22.5;
    ahu.RightTemp = 9999.0;
    ahu.FanSpeed = 3;
    ahu.OutsideTemp = -5;
    ahu.AirDirection = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.autoAC);
        ahu.AutoAC = c.autoAC;
        platform::gfx::TextRecorder texts;
        Paint();
        EXPECT_EQ(Element(l.leftSprite, l.spriteProbe), c.temps ? E(l.leftId, 1) : E(0, 0));
        EXPECT_EQ(Element(l.rightSprite, l.spriteProbe), c.temps ? E(l.rightId, 2) : E(0, 0));
        EXPECT_EQ(Element(l.fan), c.fan ? E(l.fanId, 3) : E(0, 0));
        EXPECT_EQ(Element(l.outsideBack, l.outsideProbe), c.outside ? E(l.outsideId, 0) : E(0, 0));
        EXPECT_EQ(Element(l.air), c.air ? E(l.airId, 2) : E(0, 0));
        EXPECT_EQ(Element(l.autoAC), c.autoACFrame >= 0 ? E(l.autoACId, c.autoACFrame) : E(0, 0));
        std::vector<std::u16string> want;
        if (c.temps)
            want.push_back(u"22.5");
        if (c.outside)
            want.push_back(u"-5");
        EXPECT_EQ(Texts(texts.Calls()), want);
    }
}

TEST_P(VelkaGUIScreensClimateLayouts, SetTemperaturesAndOutsideNumber)
{
    const Layout& l = *GetParam();
    struct Case {
        double left, right;
        int leftFrame, rightFrame;
        std::vector<std::u16string> texts;
    };
    const Case cases[] = {
        { 0.0, 9999.0, 0, 2, { u"-40" } }, // LO and HI carry no number
        { 22.5, 31.5, 1, 1, { u"22.5", u"31.5", u"-40" } },
        { 17.0, 0.0, 1, 0, { u"17.0", u"-40" } },
    };
    ahu.AutoAC = 5;
    ahu.OutsideTemp = -40;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.left);
        ahu.LeftTemp = c.left;
        ahu.RightTemp = c.right;
        platform::gfx::TextRecorder texts;
        Paint();
        EXPECT_EQ(Element(l.leftSprite, l.spriteProbe), std::make_pair(l.leftId, c.leftFrame));
        EXPECT_EQ(Element(l.rightSprite, l.spriteProbe), std::make_pair(l.rightId, c.rightFrame));
        const auto calls = texts.Calls();
        EXPECT_EQ(Texts(calls), c.texts);
        // Right-aligned at the text rectangle's right edge and top.
        const auto want = [&](const RECT& rect) {
            return TextWant { { rect.right, rect.top }, rect, TA_RIGHT, l.textHeight, 12, 700 };
        };
        EXPECT_TRUE(IsText(Find(calls, u"-40"), want(l.outsideText)));
        if (c.left == 22.5) {
            EXPECT_TRUE(IsText(Find(calls, u"22.5"), want(l.leftText)));
            EXPECT_TRUE(IsText(Find(calls, u"31.5"), want(l.rightText)));
        }
    }
    EXPECT_EQ(l.leftText.right, 76);
    EXPECT_EQ(l.outsideText.right, l.bar ? 451 : 345);
    if (!l.bar) {
        EXPECT_EQ(l.rightText.right, 729);
    }
}

TEST_P(VelkaGUIScreensClimateLayouts, FanAndAirDirectionFrames)
{
    const Layout& l = *GetParam();
    struct Case {
        int fan, air;
        int fanFrame; // -1: background
        int airFrame;
    };
    const Case cases[] = {
        { 0, 0, 0, 0 },
        { 8, 5, 8, 5 },
        { 9, 6, -1, 5 }, // no frame for fan 9; direction 6 looks like 5
        { 14, 7, -1, 0 },
        { -1, -3, -1, 0 },
    };
    ahu.AutoAC = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fan);
        ahu.FanSpeed = c.fan;
        ahu.AirDirection = c.air;
        Paint();
        EXPECT_EQ(Element(l.fan), c.fanFrame >= 0 ? std::make_pair(l.fanId, c.fanFrame) : std::make_pair(0, 0));
        EXPECT_EQ(Element(l.air), std::make_pair(l.airId, c.airFrame));
        if (c.fanFrame < 0) {
            EXPECT_TRUE(ShowsBackground(l.fan, l.bar));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(FullAndBar, VelkaGUIScreensClimateLayouts, ::testing::Values(&kFull, &kBar),
    [](const auto& info) { return info.param->bar ? std::string("Bar") : std::string("Full"); });

}
