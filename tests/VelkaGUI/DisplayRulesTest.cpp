#include "VelkaGUI/DisplayRules.h"

#include <gtest/gtest.h>

namespace {

using S = EVelkaDisplay;
using A = EAHUAction;

TEST(VelkaDisplayRules, ClimateRule)
{
    struct Case {
        S state;
        int hold, bar;
        BYTE mode, flag;
        A action;
        bool kill;
        int hold2, bar2, trace;
    };
    const Case cases[] = {
        // hidden
        { S::Hidden, 0, 1, 'L', 0, A::None, false, 0, 0, 0 },
        { S::Hidden, 1, 1, 'M', 0, A::None, false, 1, 1, 0 },
        { S::Hidden, 0, 1, 12, 0x40, A::ShowFull, true, 1, 0, 6 },
        { S::Hidden, 0, 0, 13, 0x00, A::None, false, 0, 0, 0 },
        { S::Hidden, 1, 0, 5, 0, A::ShowAHUBar, false, 0, 1, 1 },
        // shown, not held
        { S::AHUBar, 0, 1, 13, 0x40, A::ShowFull, true, 1, 1, 7 },
        { S::Full, 0, 0, 12, 0x41, A::None, false, 0, 0, 0 },
        { S::AHUBar, 0, 1, 28, 0, A::SetAutoHideTimer, false, 0, 1, 2 },
        { S::Full, 0, 0, 29, 0, A::None, false, 0, 0, 2 },
        { S::AHUBar, 0, 1, 'L', 0, A::Hide, false, 0, 1, 0 },
        { S::AHUBar, 0, 1, 5, 0, A::SetAutoHideTimer, false, 0, 1, 3 },
        { S::Full, 0, 0, 5, 0, A::None, false, 0, 0, 3 },
        // shown, held
        { S::Full, 1, 0, 'M', 0, A::Hide, false, 1, 0, 0 },
        { S::Full, 1, 0, 12, 0x40, A::Hide, false, 1, 0, 0 },
        { S::Full, 1, 0, 12, 0, A::None, false, 1, 0, 0 },
        { S::Full, 1, 0, 28, 0, A::None, false, 1, 0, 0 },
        { S::Full, 1, 0, 5, 0, A::SetAutoHideTimer, false, 1, 0, 4 },
    };
    for (const Case& c : cases) {
        const AHUDecision d = DecideAHUDisplay(c.state, c.hold, c.bar, c.mode, c.flag);
        SCOPED_TRACE(testing::Message() << "state " << int(c.state) << " hold " << c.hold << " bar " << c.bar
                                        << " mode " << int(c.mode) << " flag " << int(c.flag));
        EXPECT_EQ(d.action, c.action);
        EXPECT_EQ(d.killAutoHideTimer, c.kill);
        EXPECT_EQ(d.hold, c.hold2);
        EXPECT_EQ(d.bar, c.bar2);
        EXPECT_EQ(d.trace, c.trace);
    }
}

TEST(VelkaDisplayRules, SpeakerAndAuxOnAModeChange)
{
    struct Case {
        int mode, lastMedia;
        int speaker, aux, lastMedia2;
    };
    const Case cases[] = {
        { 32, 32, 0, 1, 32 }, // radio to AUX
        { 4, 4, 1, 0, 4 }, // back to the radio
        { 64, 32, 0, 0, 32 }, // AUX to SETUP
        { 172, 32, 1, 0, 0 }, // AUX to no source: cleared
        { 64, 4, 1, 0, 4 },
        { 100, 32, -1, 0, 32 }, // call: the speaker stays
        { 92, 4, -1, 0, 4 },
    };
    for (const Case& c : cases) {
        const ModeBroadcasts b = DecideModeBroadcasts(c.mode, c.lastMedia);
        EXPECT_EQ(b.speaker, c.speaker) << "mode " << c.mode << " last " << c.lastMedia;
        EXPECT_EQ(b.aux, c.aux) << "mode " << c.mode;
        EXPECT_EQ(b.lastMediaMode, c.lastMedia2) << "mode " << c.mode;
    }
    EXPECT_TRUE(IsMediaAudioMode(52));
    EXPECT_FALSE(IsMediaAudioMode(88));
}

}
