// The Zaziziv link against the simulator's VelkaGUI module: the first hello
// configures it, every hello gets the version with the 'M' mark, the
// announcement carries the Zaziziv status layout, and keys are logged by name.
#include "tests/support/CopyingVuvazidListener.h"
#include "tests/support/RunningSimulator.h"
#include "tests/support/RunningZazizivLink.h"
#include "tests/support/TestSupport.h"
#include "tools/velka-sim/ModuleIdentity.h"

#include <gtest/gtest.h>

namespace {

constexpr int kSimulatorPort = 83;

TEST(ZazizivSimulator, TheModuleAnswersHellosAndOpensTheGate)
{
    velka::sim::ModuleIdentity identity;
    identity.version = 15;
    identity.name = "GS1234";
    identity.illumination = 500;
    velka::sim::SimulatorOptions options;
    options.profile = velka::sim::FindProfile("VelkaGUI");
    ASSERT_NE(options.profile, nullptr);
    options.announceMs = 0;
    velka::test::RunningSimulator module(kSimulatorPort, identity, options);

    velka::test::CopyingVuvazidListener listener;
    velka::test::RunningZazizivLink wired(kSimulatorPort, &listener);
    CDezuzuzOdedoduVA& db = wired.db;
    CVuruzerEdodiv& link = wired.link;
    velka::test::WaitUntil([&] { return link.GetVersionText() == u"V1.5"; }, velka::test::CaseBudgetLeft());
    link.SendKey(0x43);
    link.SendKey(0x40);
    // Both keys reached the module (paced, so the status came long before).
    EXPECT_TRUE(
        velka::test::WaitUntil([&] { return module.simulator().Stats().hostFrames[velka::sim::kMsgHostKey] >= 2; },
            velka::test::CaseBudgetLeft()));
    wired.Stop();
    module.Stop();

    EXPECT_TRUE(module.simulator().IsConfigured());
    EXPECT_EQ(link.GetVersionText(), u"V1.5");
    EXPECT_EQ(link.GetModelName(), u"GS123");
    EXPECT_TRUE(db.IsLinkValid());
    EXPECT_EQ(listener.status.IlluminationOn, 1);
    EXPECT_EQ(listener.status.IlluminationLevel, 500);
    EXPECT_DOUBLE_EQ(listener.status.Voltage, 12.0);
    const std::string text = module.Log();
    EXPECT_NE(text.find("key: FM"), std::string::npos) << text;
    EXPECT_NE(text.find("key: release"), std::string::npos) << text;
    EXPECT_NE(text.find("hello"), std::string::npos) << text;
}

}

namespace {

TEST(ZazizivSimulator, ProfileMessages)
{
    const velka::sim::Profile* profile = velka::sim::FindProfile("VelkaGUI");
    ASSERT_NE(profile, nullptr);
    velka::sim::ModuleIdentity identity;
    identity.version = 15;
    identity.name = "GS12345";
    identity.voltage = 126;
    identity.illumination = 500;
    using Bytes = std::vector<BYTE>;
    const std::vector<Bytes> announced = profile->Announcement(identity);
    ASSERT_EQ(announced.size(), 2u);
    EXPECT_EQ(announced[0], (Bytes { 0x00, 0x20, 15, 'M', 'G', 'S', '1', '2', '3', 0 }));
    EXPECT_EQ(announced[1], (Bytes { 0x01, 0x20, 126, 0, 0, 0, 0, 1, 0xF4, 0x01 }));
    EXPECT_EQ(profile->Replies(0x1000, {}, identity), std::vector<Bytes> { announced[0] });
    EXPECT_TRUE(profile->Replies(0x1003, {}, identity).empty());
    // A maker of 0 drops the mark: VelkaGUI's gate closes.
    identity.maker = 0;
    EXPECT_EQ(profile->Announcement(identity)[0][3], 0);

    EXPECT_EQ(profile->Interpret(0x1000, {}).role, velka::sim::HostRole::Configuration);
    EXPECT_EQ(profile->Interpret(0x1001, { 0x43 }).text, " key: FM");
    EXPECT_EQ(profile->Interpret(0x1001, { 0x40 }).text, " key: release");
    EXPECT_EQ(profile->Interpret(0x1001, { 0x42 }).text, " key: unknown 42");
}

}
