// End to end with the module simulator: a host loads each library, the
// simulator plays the module on a pseudo-terminal and announces itself once
// configured; its records reach the host's entries.
#include "tools/velka-sim/Simulator.h"
#include "platform/Sync.h"
#include "platform/Text.h"
#include "tests/KAZNOK7/Bridge/BridgeHost.h"
#include "tests/KAZNOK7/Bridge/BridgeLibraries.h"
#include "tests/KAZNOK7/Bridge/BridgeTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <thread>

namespace {

using namespace velka::test;
using namespace std::chrono_literals;

constexpr int kArrivalMs = 8000;

struct SeenRecords {
    std::mutex mutex;
    std::set<DWORD> threads;
    int versions { 0 }, identities { 0 }, statuses { 0 };
    ModuleVersionInfo version;
    ModuleIdInfo identity;
    ModuleStatusInfo status;
};

K7CallbackTable Table()
{
    K7CallbackTable table {};
    table.OnModuleVersion = [](void* c, const ModuleVersionInfo* r) {
        auto* s = static_cast<SeenRecords*>(c);
        std::lock_guard lock(s->mutex);
        s->threads.insert(GetCurrentThreadId());
        s->version = *r;
        return ++s->versions;
    };
    table.OnModuleIdInfo = [](void* c, const ModuleIdInfo* r) {
        auto* s = static_cast<SeenRecords*>(c);
        std::lock_guard lock(s->mutex);
        s->threads.insert(GetCurrentThreadId());
        s->identity = *r;
        return ++s->identities;
    };
    table.OnModuleStatusInfo = [](void* c, const ModuleStatusInfo* r) {
        auto* s = static_cast<SeenRecords*>(c);
        std::lock_guard lock(s->mutex);
        s->threads.insert(GetCurrentThreadId());
        s->status = *r;
        return ++s->statuses;
    };
    return table;
}

// One object of the library bound to the simulator, which plays the module on
// its own thread on the pseudo-terminal "COM4:" points at.
class WithSimulator : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(api.Load(GetParam())) << dlerror();
        ASSERT_TRUE(link.IsOpen());
        identity.vehicle = 57; // inside both libraries' tables
        options.quiet = true;
    }
    void TearDown() override { Finish(); }

    // Starts the module (running `scenario`, or only announcing) and the
    // object with `table`, which must stay until Finish.
    void Start(const K7CallbackTable& table, void* context, const velka::sim::Scenario* scenario = nullptr)
    {
        simulator = std::make_unique<velka::sim::Simulator>(link, identity, options, log, errors);
        simulator->Start();
        runner = std::thread([this, scenario] { simulator->Run(scenario, stop); });
        m_port.emplace(m_variable, link.Path());
        const DeviceConfig config = HostConfig(57);
        ASSERT_EQ(api.Create(&id), KAZNOK7_OK);
        ASSERT_EQ(api.RegisterCallbacks(id, &table, context), KAZNOK7_OK);
        ASSERT_EQ(api.Init(id, kBridgePort, 115200, &config), KAZNOK7_OK);
    }
    // Waits until `done` holds (for kArrivalMs at most), then stops both ends.
    template <class Done>
    void RunUntil(Done&& done)
    {
        const auto deadline = velka::test::CaseDeadline(std::chrono::milliseconds(kArrivalMs));
        while (!done() && Clock::now() < deadline)
            std::this_thread::sleep_for(10ms);
        Finish();
    }
    void Finish()
    {
        if (id >= 0) {
            EXPECT_EQ(api.Remove(id), KAZNOK7_OK);
            id = -1;
        }
        stop = true;
        if (runner.joinable())
            runner.join();
        if (simulator)
            simulator->Stop();
        m_port.reset();
    }
    std::string Output() const { return log.str() + errors.str(); }

    BridgeApi api;
    velka::sim::PtyLink link;
    velka::sim::ModuleIdentity identity;
    velka::sim::SimulatorOptions options;
    std::ostringstream log, errors;
    std::unique_ptr<velka::sim::Simulator> simulator;
    std::atomic<bool> stop { false };
    std::thread runner;
    int id { -1 };

private:
    const std::string m_variable { "VELKA_COM" + std::to_string(kBridgePort) };
    std::optional<velka::test::ScopedEnv> m_port;
};
INSTANTIATE_TEST_SUITE_P(
    Bridge, WithSimulator, ::testing::ValuesIn(velka::test::kBridgeLibraries), velka::test::ParamName());

TEST_P(WithSimulator, TheModulesRecordsReachTheHost)
{
    identity.name = "K7SIM1";
    identity.illumination = 500;
    options.announceMs = 0;
    SeenRecords seen;
    const K7CallbackTable table = Table();
    Start(table, &seen);
    auto all = [&] {
        std::lock_guard lock(seen.mutex);
        return seen.versions > 0 && seen.identities > 0 && seen.statuses > 0;
    };
    RunUntil(all);

    ASSERT_TRUE(all()) << Output();
    EXPECT_TRUE(simulator->IsConfigured());
    EXPECT_EQ(platform::ReadText(&seen.version.ModuleName), u"K7SIM1");
    EXPECT_EQ(platform::ReadText(&seen.version.ModuleVersionText), u"1.2");
    EXPECT_EQ(+seen.identity.MakerIndex, 4);
    EXPECT_EQ(+seen.identity.ProductNumber, 1);
    EXPECT_EQ(+seen.identity.ModuleTypeIndex, 17);
    EXPECT_EQ(+seen.identity.Variant, 'A');
    EXPECT_EQ(+seen.identity.VehicleIndex, 57);
    EXPECT_EQ(platform::ReadText(&seen.identity.VersionText), u"1.2");
    EXPECT_DOUBLE_EQ(+seen.status.Voltage, 12.0);
    EXPECT_EQ(+seen.status.IlluminationOn, 1);
    EXPECT_EQ(+seen.status.IlluminationLevel, 127);
    EXPECT_EQ(seen.threads.size(), 1u);
}

// The periodic announce repeats the status the scenario sent last, not the
// module's defaults: every status after the scenario's 12.6 V is 12.6 V.
TEST_P(WithSimulator, TheAnnounceKeepsTheScenariosStatus)
{
    options.announceMs = 200;
    velka::sim::Scenario scenario;
    std::vector<std::string> parseErrors;
    ASSERT_TRUE(
        velka::sim::ParseScenario("send 2001 7E 00 03 00 01 00 F4 01\nwait 60000\n", "status", scenario, parseErrors));
    struct Voltages {
        std::mutex mutex;
        std::vector<double> seen;
    } voltages;
    K7CallbackTable table {};
    table.OnModuleStatusInfo = [](void* context, const ModuleStatusInfo* record) {
        auto* v = static_cast<Voltages*>(context);
        std::lock_guard lock(v->mutex);
        v->seen.push_back(+record->Voltage); // a copy: the field is packed
        return 1;
    };
    Start(table, &voltages, &scenario);
    // The scenario's status and three announcements after it.
    auto after = [&] {
        std::lock_guard lock(voltages.mutex);
        const auto first = std::find(voltages.seen.begin(), voltages.seen.end(), 12.6);
        return first == voltages.seen.end() ? std::vector<double> {} : std::vector<double>(first, voltages.seen.end());
    };
    RunUntil([&] { return after().size() >= 4; });

    const std::vector<double> statuses = after();
    ASSERT_GE(statuses.size(), 4u) << Output();
    for (double voltage : statuses)
        EXPECT_EQ(voltage, 12.6);
}

}
