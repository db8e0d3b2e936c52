// The simulator's SM profiles: announcement inside the family's tables, the
// SM status layout, and the `cantext id=` and `smdisplay` lines.
#include "tools/velka-sim/ModuleTexts.h"
#include "tools/velka-sim/Profile.h"
#include "tools/velka-sim/Scenario.h"
#include "tools/velka-sim/SmDisplayMessage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using velka::sim::Bytes;
using velka::sim::FindProfile;
using velka::sim::ModuleIdentity;
using velka::sim::ParseScenario;
using velka::sim::Profile;
using velka::sim::Scenario;
using velka::sim::SmDisplayLines;
using velka::sim::SmDisplayMessage;

const Profile& Rsm() { return *FindProfile("KAZNORSM"); }

TEST(SmSimulatorProfile, AnnouncesInsideTheTables)
{
    ASSERT_NE(FindProfile("KAZNORSM2013"), nullptr);
    ModuleIdentity identity;
    identity.illumination = 500;
    const std::vector<Bytes> announced = Rsm().Announcement(identity);
    ASSERT_EQ(announced.size(), 3u);
    // Index 7 is the sixth data byte, after the two id bytes.
    EXPECT_EQ(announced[1][7], 13); // vehicle 61 is not the family's
    // 500 is 0x01F4, sent as F4 01. The 1 stands right before it, one place later than in
    // ModuleIdentity's own status message.
    EXPECT_EQ(announced[2], (Bytes { 0x01, 0x20, 120, 0, 0, 0, 0, 1, 0xF4, 0x01 }));
}

TEST(SmSimulatorProfile, Lines)
{
    struct Row {
        const char* line;
        bool good;
        WORD id;
        std::size_t frames;
    };
    // Key bytes can be written as a character or in hex: % is 25 and A is 41. Without id= a
    // cantext goes out under 0x3121. The refused rows have an id above 0x7FF, no data, a bad hex
    // digit, or a blank inside the text.
    const Row rows[] = {
        { "cantext id=5B8 11", true, 0x35B8, 2 },
        { "cantext 25 41 00 01", true, 0x3121, 2 },
        { "cantext id=1000 11", false, 0, 0 },
        { "cantext id=121", false, 0, 0 },
        { "smdisplay % A 0001000000000200000000000000000000 text=|RADIO", true, 0x3121, 5 },
        { "smdisplay 35 41 09000000 text=T3|X/TWO", true, 0x3121, 4 },
        { "smdisplay %", false, 0, 0 },
        { "smdisplay % A 0G", false, 0, 0 },
        { "smdisplay % A text=a b", false, 0, 0 },
    };
    for (const Row& row : rows) {
        Scenario scenario;
        std::vector<std::string> errors;
        EXPECT_EQ(ParseScenario(row.line, "t", scenario, errors, Rsm()), row.good) << row.line;
        if (!row.good)
            continue;
        // Asserted, not just expected, because the next check reads steps[0].
        ASSERT_EQ(scenario.steps.size(), row.frames) << row.line;
        EXPECT_EQ(scenario.steps[0].id, row.id) << row.line;
    }
}

TEST(SmSimulatorProfile, DisplayTextLines)
{
    // An underscore stands for a blank, since a real one would end the text. A slash starts a new
    // line and a bar the next part of the same line.
    const auto lines = SmDisplayLines("A_B|C/D");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0][0].text, u"A B");
    EXPECT_EQ(lines[0][1].text, u"C");
    EXPECT_EQ(lines[1][0].text, u"D");
    // Characters take two bytes, high byte first. F0 0D separates the parts "A B" and "C", and 00
    // 00 separates the lines, so "D" follows as 00 44.
    EXPECT_EQ(SmDisplayMessage('%', 'p', { 1 }, lines),
        (Bytes { '%', 'p', 1, 0, 'A', 0, ' ', 0, 'B', 0xF0, 0x0D, 0, 'C', 0, 0, 0, 'D' }));
}

}
