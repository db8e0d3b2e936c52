#include "tests/support/TestSupport.h"
#include "tests/tools/velka-sim/SimHost.h"
#include "tools/velka-sim/Simulator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <sstream>
#include <thread>

namespace velka::sim::test {
namespace {

// Generous: the CI machine may be small and busy.
constexpr int kEventArrivalMs = 5000;

// A simulator on a pseudo-terminal, run on its own thread, and a host on it.
class Rig {
public:
    Rig(int port, SimulatorOptions options)
        : m_simulator(m_link, ModuleIdentity {}, options, m_log, m_errors)
        , m_host(port, m_link.Path())
    {
        EXPECT_TRUE(m_link.IsOpen());
        m_simulator.Start();
        m_host.Start();
    }
    ~Rig() { Finish(); }

    void Run(const Scenario* scenario)
    {
        m_runner = std::thread([this, scenario] { m_result = m_simulator.Run(scenario, m_stop); });
    }
    // Waits for Run to return (stopping it when it has no scenario).
    int Finish(bool stop = false)
    {
        if (stop)
            m_stop = true;
        if (m_runner.joinable())
            m_runner.join();
        m_simulator.Stop();
        return m_result;
    }

    SimHost& host() { return m_host; }
    Simulator& simulator() { return m_simulator; }
    std::string log() const { return m_log.str(); } // after Finish
    std::string errors() const { return m_errors.str(); }

private:
    PtyLink m_link;
    std::ostringstream m_log;
    std::ostringstream m_errors;
    Simulator m_simulator;
    SimHost m_host;
    std::atomic<bool> m_stop { false };
    std::thread m_runner;
    int m_result { -1 };
};

SimulatorOptions Fast()
{
    SimulatorOptions options;
    options.baud = 0;
    options.announceMs = 0;
    options.lingerMs = 200;
    return options;
}

Scenario Parse(const std::string& text)
{
    Scenario scenario;
    std::vector<std::string> errors;
    EXPECT_TRUE(ParseScenario(text, "test.scn", scenario, errors)) << (errors.empty() ? "" : errors[0]);
    return scenario;
}

std::vector<std::string> Describe(const std::vector<SimHost::Event>& events)
{
    std::vector<std::string> out;
    for (const auto& event : events)
        out.push_back(test::Describe(event));
    return out;
}

TEST(SimulatorEndToEnd, ConfigurationBringsVersionIdentityAndStatus)
{
    Rig rig(81, Fast());
    rig.Run(nullptr);
    Bytes invalid = kConfigMessage;
    invalid[7] = 0; // ParamB 0
    invalid[8] = 0;
    ASSERT_TRUE(rig.host().SendMessage(invalid));
    // Nothing comes back for an invalid block (a lower bound: no flake).
    EXPECT_TRUE(rig.host().WaitEvents(1, 500).empty());
    EXPECT_FALSE(rig.simulator().IsConfigured());

    ASSERT_TRUE(rig.host().SendMessage(kConfigMessage));
    const auto events = rig.host().WaitEvents(3, kEventArrivalMs);
    EXPECT_EQ(Describe(events),
        std::vector<std::string>({ "2000 [0C 04 56 45 4C 4B 41 31]", "2009 [04 01 11 00 41 3D 00 0C 00 00 00]",
            "2001 [78 00 00 00 00 00 00 00]" }));
    rig.Finish(true);
    const SimulatorStats stats = rig.simulator().Stats();
    EXPECT_EQ(stats.hostFrames.at(0x1009), 2);
    EXPECT_EQ(stats.configurations, 1);
    EXPECT_NE(rig.log().find("configuration, invalid (ignored)"), std::string::npos);
    EXPECT_NE(rig.log().find("configuration NW (나르웬) 01 K73 (K7 2013), ParamA 4, ParamB 150"), std::string::npos);
}

TEST(SimulatorEndToEnd, EveryFaultShowsOnTheHost)
{
    SimulatorOptions options = Fast();
    options.waitConfig = false;
    Rig rig(82, options);
    const Scenario scenario = Parse(R"(
corrupt send 2009 04 01 11 00 41 3D 00 0C
send 2001 78
truncate 4 send 2001 78 00 00 00
send 2001 79
garbage 7E 7D 00 FF     # an empty frame, then bytes that spoil the next one
send 2001 7A
send 2001 7B
silence 1000
send 2001 7C
)");
    ASSERT_TRUE(rig.host().SendMessage({ 0x03, 0x10 })); // the port is open before the first byte goes out
    const auto started = Clock::now();
    rig.Run(&scenario);
    const auto events = rig.host().WaitEvents(8, kEventArrivalMs);
    EXPECT_EQ(Describe(events),
        std::vector<std::string>({ "bad", "2001 [78]", "bad", "2001 [79]", "bad", "bad", "2001 [7B]", "2001 [7C]" }));
    ASSERT_EQ(events.size(), 8u);
    // Stamped on arrival, after it left: the last no sooner than the silence
    // after the start (the reader may be late on any of the others).
    EXPECT_GE(events[7].time - started, std::chrono::milliseconds(1000));
    EXPECT_EQ(rig.Finish(), Simulator::kExitOk);
}

// Runs `text` with announcements every 100 ms once configured; the host's
// events once `enough` holds for them (its reader may still be behind the
// module when the run ends).
// `configuring`: when the configuration was about to go, before anything
// the module sends in answer.
std::vector<SimHost::Event> RunAnnouncing(int port, const std::string& text,
    const std::function<bool(const std::vector<SimHost::Event>&)>& enough, Clock::time_point* configuring = nullptr)
{
    SimulatorOptions options = Fast();
    options.announceMs = 100;
    Rig rig(port, options);
    const Scenario scenario = Parse(text);
    rig.Run(&scenario);
    if (configuring)
        *configuring = Clock::now();
    EXPECT_TRUE(rig.host().SendMessage(kConfigMessage));
    EXPECT_EQ(rig.Finish(), Simulator::kExitOk);
    for (int waited = 0; waited < kEventArrivalMs && !enough(rig.host().Events()); waited += 10)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return rig.host().Events();
}

TEST(SimulatorEndToEnd, SilenceHoldsTheAnnouncements)
{
    Clock::time_point configuring;
    const auto events = RunAnnouncing(
        83, "silence 1200\nwait 300\n", [](const auto& events) { return events.size() >= 6; }, &configuring);
    // The first announcement goes before the scenario starts, the next ones
    // only after the silence, which begins once the module is configured.
    ASSERT_GE(events.size(), 6u);
    EXPECT_EQ(test::Describe(events[0]).substr(0, 4), "2000");
    // Stamped on arrival, after it left (the reader may be late on the first).
    EXPECT_GE(events[3].time - configuring, std::chrono::milliseconds(1200));
}

TEST(SimulatorEndToEnd, AnnouncementsRepeatWhatWasLastSentUntilAnIdentityStep)
{
    const auto events = RunAnnouncing(
        88, "send 2001 7E 00 00 00 00 00 00 00\nwait 400\nidentity voltage=130\nwait 400\n", [](const auto& events) {
            return std::any_of(events.begin(), events.end(),
                [](const auto& event) { return test::Describe(event).rfind("2001 [82", 0) == 0; });
        });
    // Each status's voltage, repeats folded: the default, the scenario's,
    // then the identity step's.
    std::vector<std::string> voltages;
    for (const auto& event : events) {
        const std::string text = test::Describe(event);
        if (text.rfind("2001", 0) == 0 && (voltages.empty() || voltages.back() != text.substr(6, 2)))
            voltages.push_back(text.substr(6, 2));
    }
    EXPECT_EQ(voltages, (std::vector<std::string> { "78", "7E", "82" }));
}

TEST(SimulatorEndToEnd, ExpectPassesAndFailsWithItsLine)
{
    Rig rig(84, Fast());
    const Scenario scenario = Parse(R"(# line 1
expect 1009 04 01 3D within 3000
expect 1001 00 00 00 00 00 07 01 34 within 3000
expect 1003 within 300
)");
    rig.Run(&scenario);
    ASSERT_TRUE(rig.host().SendMessage(kConfigMessage));
    ASSERT_TRUE(rig.host().SendMessage({ 0x01, 0x10, 0, 0, 0, 0, 0, 0x07, 0x01, 0x34 }));
    EXPECT_EQ(rig.Finish(), Simulator::kExitExpectationFailed);
    EXPECT_NE(rig.log().find("test.scn:2: expect 1009 met"), std::string::npos) << rig.log();
    EXPECT_NE(rig.log().find("test.scn:3: expect 1001 met"), std::string::npos) << rig.log();
    EXPECT_NE(rig.errors().find("test.scn:4: expected 1003 within 300 ms; got "), std::string::npos) << rig.errors();
    EXPECT_EQ(rig.errors().find("test.scn:2"), std::string::npos);
    EXPECT_EQ(rig.simulator().Stats().expectationsFailed, 1);
}

TEST(SimulatorEndToEnd, CandumpLogArrivesInOrder)
{
    SimulatorOptions options = Fast();
    options.waitConfig = false;
    Rig rig(85, options);
    Scenario scenario;
    ScenarioStep replay;
    replay.kind = StepKind::Replay;
    replay.frames = ParseCandump(R"(# drive
(100.000000) can0 531#7F
(100.010000) can0 006#0102030405060708
(100.020000) can0 12345678#00
(100.300000) can0 107#0201
)",
        "drive.log")
                        .frames;
    scenario.steps.push_back(replay);
    ASSERT_TRUE(rig.host().SendMessage({ 0x03, 0x10 }));
    const auto started = Clock::now();
    rig.Run(&scenario);
    const auto events = rig.host().WaitEvents(3, kEventArrivalMs);
    EXPECT_EQ(Describe(events),
        std::vector<std::string>(
            { "3531 [7F 00 00 00 00 00 00 00]", "3006 [01 02 03 04 05 06 07 08]", "3107 [02 01 00 00 00 00 00 00]" }));
    ASSERT_EQ(events.size(), 3u);
    EXPECT_GE(events[2].time - started, std::chrono::milliseconds(280)); // the log's timing is kept
    EXPECT_EQ(rig.Finish(), Simulator::kExitOk);
}

TEST(SimulatorEndToEnd, AHostThatReopensThePortLearnsTheModuleAgain)
{
    SimulatorOptions options = Fast();
    options.announceMs = 200;
    PtyLink link;
    std::ostringstream log;
    std::ostringstream errors;
    Simulator simulator(link, ModuleIdentity {}, options, log, errors);
    simulator.Start();
    std::atomic<bool> stop { false };
    std::thread runner([&] { simulator.Run(nullptr, stop); });
    for (int round = 0; round < 2; ++round) {
        SimHost host(87, link.Path());
        host.Start();
        ASSERT_TRUE(host.SendMessage(kConfigMessage));
        bool identity = false;
        for (int i = 0; i < 50 && !identity; ++i) {
            for (const auto& event : host.WaitEvents(3, 100))
                identity = identity || Describe(event).rfind("2009", 0) == 0;
        }
        EXPECT_TRUE(identity) << "round " << round;
    } // the host closes the port here
    stop = true;
    runner.join();
    simulator.Stop();
    EXPECT_EQ(simulator.Stats().configurations, 2);
}

// A port that returns while a reader is still inside the one that went waits
// for that reader to let go asleep, not in 10 ms naps, and then is back.
TEST(SimulatorLink, AReturnWaitsAsleepForTheLastReaderOfTheGonePort)
{
    PtyLink link;
    ASSERT_TRUE(link.IsOpen());
    std::atomic<bool> reading { false };
    std::thread reader([&] {
        BYTE buffer[16];
        reading = true;
        link.Read(buffer, sizeof buffer, 1000); // nothing comes: it keeps the pair for a second
    });
    while (!reading)
        std::this_thread::yield();
    Sleep(100); // inside the read
    ASSERT_TRUE(link.Vanish());
    const DWORD self = GetCurrentThreadId();
    const long before = velka::test::ThreadSleeps(self);
    EXPECT_TRUE(link.Return());
    EXPECT_LE(velka::test::ThreadSleeps(self) - before, 5);
    reader.join();
    EXPECT_TRUE(link.IsOpen());
}

TEST(SimulatorEndToEnd, BadHostFramesAreCountedNotFatal)
{
    Rig rig(86, Fast());
    rig.Run(nullptr);
    const BYTE badCheck[] = { 0x03, 0x10, 0x00, 0x00, 0x7E };
    const Bytes tooShort = BuildFrame({ 0x55 }); // a good frame of one byte: shorter than the id
    ASSERT_TRUE(rig.host().SendMessage({ 0x03, 0x10 }));
    DWORD written = 0;
    EXPECT_EQ(rig.host().Write(badCheck, sizeof badCheck, &written), 0);
    EXPECT_EQ(rig.host().Write(tooShort.data(), static_cast<DWORD>(tooShort.size()), &written), 0);
    ASSERT_TRUE(rig.host().SendMessage(kConfigMessage));
    EXPECT_EQ(rig.host().WaitEvents(3, kEventArrivalMs).size(), 3u); // still answers
    rig.Finish(true);
    const SimulatorStats stats = rig.simulator().Stats();
    EXPECT_EQ(stats.badHostFrames, 2);
    EXPECT_NE(rig.log().find("host bad frame: shorter than the message id"), std::string::npos);
    EXPECT_NE(rig.log().find("host bad frame: check error"), std::string::npos);
    EXPECT_EQ(stats.hostFrames.at(0x1003), 1);
    EXPECT_EQ(stats.hostFrames.at(0x1009), 1);
}

}
}
