// The link comes back: velka-sim killed and started again on the same path is
// heard again by the running library, without a new Init.
#include "tests/KAZNOK7/Bridge/BridgeHost.h"
#include "tests/KAZNOK7/Bridge/BridgeLibraries.h"
#include "tests/KAZNOK7/Bridge/BridgeTestSupport.h"
#include "tests/support/SimProcess.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <mutex>
#include <random>
#include <thread>

namespace {

using namespace velka::test;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Shared by the test thread and the library's callback; mutex guards last. The initial 0 equals
// neither voltage the test waits for.
struct Voltage {
    std::mutex mutex;
    double last { 0 };
};

// Polls every 10 ms. The value is tested before the clock, so one that arrives just before the
// deadline still counts.
bool WaitForVoltage(Voltage& seen, double want, std::chrono::milliseconds limit)
{
    const auto deadline = CaseDeadline(limit);
    for (;;) {
        {
            // The inner block releases the lock before the sleep; otherwise the callback would be
            // blocked for most of the wait.
            std::lock_guard lock(seen.mutex);
            // An exact comparison: want has to be the very double the library stores, not merely a
            // close one.
            if (seen.last == want)
                return true;
        }
        if (Clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(10ms);
    }
}

// A temporary directory with a random number in its name, which keeps the link paths of separate
// runs apart. It is deleted with the object.
class Folder {
public:
    Folder()
        : m_path(fs::temp_directory_path() / ("velka-recovery-" + std::to_string(std::random_device {}())))
    {
        fs::create_directories(m_path);
    }
    ~Folder()
    {
        // The overload with an error code does not throw when something cannot be deleted, which
        // matters in a destructor.
        std::error_code ignored;
        fs::remove_all(m_path, ignored);
    }
    fs::path operator/(const char* name) const { return m_path / name; }

private:
    fs::path m_path;
};

using LinkRecovery = LibraryFixture;
INSTANTIATE_TEST_SUITE_P(
    Bridge, LinkRecovery, ::testing::ValuesIn(velka::test::kBridgeLibraries), velka::test::ParamName());

// The port is tried again each second: heard again within a few.
TEST_P(LinkRecovery, ASimulatorKilledAndStartedAgainIsHeardAtTheNextRetries)
{
    // Declared before the simulator, so the directory is removed after the simulator object is
    // gone, even when an ASSERT leaves early.
    const Folder dir;
    const fs::path link = dir / "com4";
    const velka::test::ScopedEnv port("VELKA_COM" + std::to_string(kBridgePort), link.string());
    auto module = [&](const char* voltage) {
        return std::make_unique<SimProcess>(
            VELKA_SIM_BINARY, link, dir / "sim.log", std::vector<std::string> { "--announce", "0", "--set", voltage });
    };

    // The simulator takes tenths of a volt: 121 arrives as 12.1 and, after the restart, 133 as
    // 13.3. Two different values keep a stale reading from passing as recovery.
    auto sim = module("voltage=121");
    Voltage seen;
    K7CallbackTable table {};
    // The lambda captures nothing because it is stored as a plain callback; seen reaches it
    // through context.
    table.OnModuleStatusInfo = [](void* context, const ModuleStatusInfo* record) {
        auto* s = static_cast<Voltage*>(context);
        std::lock_guard lock(s->mutex);
        s->last = record->Voltage;
        return 1;
    };
    const DeviceConfig config = HostConfig(57); // inside both tables
    const int id = Create();
    ASSERT_EQ(api.RegisterCallbacks(id, &table, &seen), KAZNOK7_OK);
    ASSERT_EQ(api.Init(id, kBridgePort, 115200, &config), KAZNOK7_OK);
    EXPECT_TRUE(WaitForVoltage(seen, 12.1, 10s)) << sim->Log();

    // SIGKILL cannot be caught, so the simulator gets no chance to tidy up its link.
    sim->End(SIGKILL);
    fs::remove(link); // so the wait below sees the new one
    sim = module("voltage=133");
    // Kept in a variable so that the object is removed and the log read before the result is
    // judged. The log has to be fetched before sim is reset.
    const bool back = WaitForVoltage(seen, 13.3, 5s);
    EXPECT_EQ(api.Remove(id), KAZNOK7_OK);
    const std::string log = sim->Log();
    sim.reset();
    EXPECT_TRUE(back) << log;
}

}
