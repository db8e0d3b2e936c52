// The velka-sim program itself: usage, exit codes, the first line it prints,
// and a host on "COM<n>:" that learns the module's identity.
#include "tests/tools/velka-sim/SimHost.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace velka::sim::test {
namespace {

namespace fs = std::filesystem;

class Cli : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = fs::temp_directory_path()
            / ("velka-sim-cli-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-"
                + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    std::string Write(const std::string& name, const std::string& text)
    {
        std::ofstream(m_dir / name) << text;
        return (m_dir / name).string();
    }
    std::string Read(const std::string& name)
    {
        std::ifstream in(m_dir / name);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Runs velka-sim with `args`; its exit code (stdout and stderr kept in files).
    int Run(const std::string& args)
    {
        const std::string command = std::string(VELKA_SIM_BINARY) + " " + args + " > " + (m_dir / "out").string()
            + " 2> " + (m_dir / "err").string() + "; echo $? > " + (m_dir / "code").string();
        EXPECT_EQ(std::system(command.c_str()), 0);
        return std::stoi(Read("code"));
    }

    fs::path m_dir;
};

TEST_F(Cli, HelpShowsWorkedExamples)
{
    EXPECT_EQ(Run("--help"), 0);
    const std::string out = Read("out");
    for (const char* text :
        { "Usage: velka-sim", "Examples:", "--check --scenario", "truncate 4 send 2001 78", "Exit status" })
        EXPECT_NE(out.find(text), std::string::npos) << text;
}

TEST_F(Cli, BadUsageAndBadInputExitTwo)
{
    const std::string typo = Write("typo.scn", "wait 10\nsned 2001 78\n");
    EXPECT_EQ(Run("--check --scenario " + typo), 2);
    EXPECT_NE(Read("err").find("typo.scn:2: unknown step \"sned\""), std::string::npos) << Read("err");
    EXPECT_EQ(Run("--no-such-option"), 2);
    EXPECT_EQ(Run("--baud fast"), 2);
    EXPECT_EQ(Run("--check --scenario " + (m_dir / "missing.scn").string()), 2);
}

TEST_F(Cli, FirmwareFaultsFromTheCommandLine)
{
    EXPECT_EQ(Run("--help"), 0);
    EXPECT_NE(Read("out").find("fault TYPE [N] KIND [VALUE] [always]"), std::string::npos);
    EXPECT_EQ(
        Run("--fault \"data 3 nak\" --fault \"end delay 1500\" --check --scenario " + Write("ok.scn", "wait 1\n")), 0);
    EXPECT_EQ(Run("--fault \"data x\""), 2);
    EXPECT_NE(Read("err").find("--fault \"data x\": unknown fault \"x\""), std::string::npos) << Read("err");
}

TEST_F(Cli, CheckReadsReplaysStrictOrNot)
{
    Write("drive.log", "(1.0) can0 123#01\n(1.1) can0 12345678#00\n");
    const std::string scenario = Write("ok.scn", "send 2001 78\nreplay drive.log\n");
    EXPECT_EQ(Run("--check --scenario " + scenario), 0);
    EXPECT_NE(Read("err").find("drive.log:2: extended frame (skipped)"), std::string::npos) << Read("err");
    EXPECT_EQ(Run("--check --strict --scenario " + scenario), 2);
    EXPECT_NE(Read("err").find("ok.scn:2: replay drive.log failed"), std::string::npos) << Read("err");
}

TEST_F(Cli, ProfilesAreListedAndAnUnknownOneIsRefused)
{
    EXPECT_EQ(Run("--help"), 0);
    for (const char* text : { "  KAZNOK72013       K7 2013", "  KAZNOHGGRD2013    5G Grandeur 2013" })
        EXPECT_NE(Read("out").find(text), std::string::npos) << text;
    EXPECT_EQ(Run("--profile K5"), 2);
    EXPECT_EQ(Read("err"),
        "velka-sim: unknown profile \"K5\" (known: KAZNOK72013, KAZNOHGGRD2013, KAZNOALP, KAZNOLCT, KAZNOK7L, "
        "KAZNOI40, "
        "KAZNOYFL, KAZNOK5, KAZNORAYC, KAZNOMDAVT, KAZNOMOR, KAZNOTUS, KAZNOSPT, KAZNOACT, KAZNOSOR, KAZNOCNV, "
        "KAZNOYFBNOB) (see --help)\n");
    EXPECT_EQ(Run("--profile KAZNOHGGRD2013 --check --scenario " + Write("own.scn", "cantext 23 03\n")), 0);
}

TEST_F(Cli, HostOnTheLinkReceivesTheIdentity)
{
    const std::string link = (m_dir / "com").string();
    const std::string scenario = Write("run.scn", "expect 1009 04 01 3D 00 within 3000\n");
    const std::string command = std::string(VELKA_SIM_BINARY) + " --scenario " + scenario + " --link " + link
        + " --baud 0 > " + (m_dir / "out").string() + " 2> " + (m_dir / "err").string() + "; echo $? > "
        + (m_dir / "code").string();
    std::thread simulator([command] { std::system(command.c_str()); });
    for (int i = 0; i < 500 && !fs::exists(link); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    {
        SimHost host(88, link);
        host.Start();
        EXPECT_TRUE(host.SendMessage(kConfigMessage));
        const auto events = host.WaitEvents(2, 5000);
        ASSERT_GE(events.size(), 2u);
        EXPECT_EQ(Describe(events[1]), "2009 [04 01 11 00 41 3D 00 0C 00 00 00]");
    }
    simulator.join();
    EXPECT_EQ(std::stoi(Read("code")), 0) << Read("err");
    const std::string out = Read("out");
    EXPECT_EQ(out.rfind("/dev/pts/", 0), 0u) << out; // the first line: the slave's path
    EXPECT_NE(out.find("host frames: 1009 x1"), std::string::npos) << out;
    EXPECT_FALSE(fs::exists(link)); // removed at exit
}

}
}
