// The Zaziziv link against the simulator's VelkaGUI module: the first hello
// configures it, every hello gets the version with the 'M' mark, the
// announcement carries the Zaziziv status layout, and keys are logged by name.
#include "VelkaGUI/Comm/Zaziziv/DezuzuzOdedoduVA.h"
#include "VelkaGUI/Comm/Zaziziv/VuruzerEdodiv.h"
#include "VelkaGUI/Comm/Zaziziv/ZizidizIrORori.h"
#include "tests/support/CopyingVuvazidListener.h"
#include "tests/support/RunningSimulator.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;

constexpr int kPort = 83;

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
    velka::test::RunningSimulator module(kPort, identity, options);

    velka::test::CopyingVuvazidListener listener;
    CDezuzuzOdedoduVA db;
    db.SetListener(&listener);
    CVuruzerEdodiv link;
    link.SetPort(kPort, 115200);
    link.SetReceiver(&db);
    CZizidizIrORori tx;
    tx.SetLink(&link);
    link.Start();
    tx.Start();
    for (int i = 0; i < 500 && link.GetVersionText() != u"V1.5"; ++i)
        std::this_thread::sleep_for(10ms);
    link.SendKey(0x43);
    link.SendKey(0x40);
    std::this_thread::sleep_for(400ms);
    tx.Stop();
    link.Stop();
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
