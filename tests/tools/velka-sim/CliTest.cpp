// The velka-sim program itself: usage, exit codes, the first line it prints,
// and a host on "COM<n>:" that learns the module's identity.
#include "CECommonFiles/Serial/Serial.h"
#include "platform/serial/Pty.h"
#include "tests/support/SimProcess.h"
#include "tests/support/TestSupport.h"
#include "tests/tools/velka-sim/SimHost.h"
#include "tools/velka-sim/Profile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace velka::sim::test {
namespace {

namespace fs = std::filesystem;

// Opens pseudo-terminals until one gets the device `path` again (the lowest
// free number is given first); null when another process kept it past the
// bound.
std::unique_ptr<platform::PtyPair> TakeTerminal(const std::string& path)
{
    const auto number = [](const std::string& device) { return std::stoi(device.substr(device.rfind('/') + 1)); };
    std::vector<std::unique_ptr<platform::PtyPair>> below;
    const auto deadline = velka::test::CaseDeadline(std::chrono::seconds(10));
    while (std::chrono::steady_clock::now() < deadline) {
        auto pty = std::make_unique<platform::PtyPair>();
        if (!pty->IsOpen())
            return nullptr;
        if (pty->SlavePath() == path)
            return pty;
        if (number(pty->SlavePath()) < number(path))
            below.push_back(std::move(pty)); // a hole another process left
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(10)); // not free yet
    }
    return nullptr;
}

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
    std::string Read(const std::string& name) { return velka::test::ReadFileBytes(m_dir / name); }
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

// The K5 and SM families' own steps and the bound of a step are in the
// usage, and its example lines are steps the named profile takes.
TEST_F(Cli, HelpListsEveryFamilysSteps)
{
    EXPECT_EQ(Run("--help"), 0);
    const std::string out = Read("out");
    for (const char* text : { "most 4,096 bytes a step", "K5 family (KAZNOALP to KAZNOYFBNOB) only:",
             "SM family (KAZNORSM2013, KAZNORSM) only:", "velka-sim --profile KAZNOK7L --scenario row1.scn" })
        EXPECT_NE(out.find(text), std::string::npos) << text;
    struct Step {
        const char* profile;
        const char* line;
    };
    const Step steps[] = {
        { "KAZNOK7L", "screen gradient" },
        { "KAZNOK7L", "screen solid 3C plain" },
        { "KAZNOK7L", "screen gradient fault order" },
        { "KAZNOK7L", "screen row 1" },
        { "KAZNORSM2013", "cantext id=1A3 23 03 4B 49 4D" },
        { "KAZNORSM2013", "smdisplay % A 0001000000000200000000000000000000 text=|RADIO|FM1/|87.5_MHz" },
    };
    for (const Step& step : steps) {
        EXPECT_NE(out.find(std::string("\n  ") + step.line), std::string::npos) << step.line;
        const std::string scenario = Write("step.scn", std::string(step.line) + "\n");
        EXPECT_EQ(Run(std::string("--check --profile ") + step.profile + " --scenario " + scenario), 0)
            << step.line << "\n"
            << Read("err");
    }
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
    // Asked whether it takes a fault, as run-velkagui.sh asks before it
    // starts anything: the command line alone, no link made.
    EXPECT_EQ(Run("--profile VelkaGUI --check --fault \"data 3 lost always\""), 0) << Read("err");
    EXPECT_EQ(Read("out"), "");
    EXPECT_EQ(Run("--profile VelkaGUI --check --fault \"data 3 lots\""), 2);
    EXPECT_NE(Read("err").find("--fault \"data 3 lots\": unknown fault \"lots\""), std::string::npos) << Read("err");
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

// Input files are regular files read up to a bound: anything else is one
// "file[:line]: reason" line and exit 2, never an abort, a hang or silence.
TEST_F(Cli, InputThatIsNoRegularFileIsRefusedWithItsReason)
{
    mkfifo((m_dir / "fifo").c_str(), 0600);
    fs::create_directories(m_dir / "folder");
    const std::string folder = (m_dir / "folder").string();
    struct Case {
        std::string args;
        std::string error;
    };
    const Case cases[] = {
        { "--check --scenario /", "/: cannot read (a folder)" },
        { "--check --scenario /dev/zero", "/dev/zero: cannot read (a character device)" },
        { "--check --scenario " + (m_dir / "fifo").string(), "fifo: cannot read (a FIFO)" },
        { "--check --scenario " + (m_dir / "missing.scn").string(), "missing.scn: cannot read (missing)" },
        { "--check --profile KAZNOK5 --scenario " + Write("folder.scn", "screen " + folder + "\n"),
            "folder.scn:1: cannot read \"" + folder + "\" (a folder)" },
        { "--check --profile KAZNOK5 --scenario " + Write("zero.scn", "wait 1\nscreen /dev/zero\n"),
            "zero.scn:2: cannot read \"/dev/zero\" (a character device)" },
        { "--check --profile KAZNOK5 --scenario " + Write("fifo.scn", "screen " + (m_dir / "fifo").string() + "\n"),
            "fifo.scn:1: cannot read \"" + (m_dir / "fifo").string() + "\" (a FIFO)" },
        { "--check --scenario " + Write("replay.scn", "replay folder\n"), "replay.scn:1: replay folder failed" },
        { "--check --replay /dev/zero", "/dev/zero: cannot read (a character device)" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Run(c.args), 2) << c.args;
        EXPECT_NE(Read("err").find(c.error), std::string::npos) << c.args << "\n" << Read("err");
    }
    // A screen picture above the bound is refused, not read on.
    std::ofstream(m_dir / "big.pbm") << std::string((1u << 20) + 1, 'x');
    const std::string big = (m_dir / "big.pbm").string();
    EXPECT_EQ(Run("--check --profile KAZNOK5 --scenario " + Write("big.scn", "screen " + big + "\n")), 2);
    EXPECT_NE(Read("err").find("big.scn:1: cannot read \"" + big + "\" (larger than 1048576 bytes)"), std::string::npos)
        << Read("err");
}

TEST_F(Cli, ProfilesAreListedAndAnUnknownOneIsRefused)
{
    EXPECT_EQ(Run("--help"), 0);
    for (const char* text : { "  KAZNOK72013       K7 2013", "  KAZNOHGGRD2013    5G Grandeur 2013" })
        EXPECT_NE(Read("out").find(text), std::string::npos) << text;
    EXPECT_EQ(Run("--profile K5"), 2);
    // Every profile is named, the default first.
    EXPECT_EQ(
        Read("err"), "velka-sim: unknown profile \"K5\" (known: " + velka::sim::ProfileNames() + ") (see --help)\n");
    EXPECT_EQ(velka::sim::ProfileNames().rfind("KAZNOK72013, KAZNOHGGRD2013", 0), 0u);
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

// --link given a file by mistake (a swapped argument) leaves it as it was,
// says why in one line and ends 2; a link an earlier run left is replaced.
TEST_F(Cli, TheLinkReplacesOnlyALink)
{
    const std::string demo = Write("demo.scn", "send 2001 78\n");
    const std::string run
        = "--no-wait-config --linger 0 --baud 0 --scenario " + Write("run.scn", "wait 1\n") + " --link ";
    EXPECT_EQ(Run(run + demo), 2);
    EXPECT_EQ(Read("demo.scn"), "send 2001 78\n");
    EXPECT_EQ(Read("err"),
        "velka-sim: cannot make the link " + demo + ": a file that is not a symbolic link is there (left as it is)\n");
    const fs::path old = m_dir / "com";
    fs::create_symlink(demo, old);
    EXPECT_EQ(Run(run + old.string()), 0) << Read("err");
    EXPECT_EQ(Read("demo.scn"), "send 2001 78\n");
    EXPECT_FALSE(fs::exists(fs::symlink_status(old))); // removed at exit
}

// A killed simulator's link leads nowhere: a host that held the port, or one
// started later, finds the port missing instead of opening the terminal that
// got the simulator's number again.
TEST_F(Cli, AKilledSimulatorsLinkLeadsToNoOtherTerminal)
{
    const fs::path link = m_dir / "com4";
    velka::test::SimProcess sim(VELKA_SIM_BINARY, link, m_dir / "sim.log", { "--baud", "0" });
    const std::string slave = fs::canonical(link).string();
    const velka::test::ScopedEnv port("VELKA_COM89", link.string());
    CSerial host;
    ASSERT_EQ(host.Open(u"COM89:"), 0) << sim.Log();
    sim.End(SIGKILL);
    BYTE byte = 0;
    EXPECT_NE(host.Read(&byte, 1), 0); // the line hung up
    host.Close();
    // The number comes round again: to a terminal of ours, or of another process.
    const auto terminal = TakeTerminal(slave);
    ASSERT_TRUE(terminal || fs::exists(slave)) << slave << " did not come round again";
    EXPECT_EQ(CSerial::CheckPort(u"COM89:"), CSerial::EPortNotAvailable);
    EXPECT_EQ(host.Open(u"COM89:"), ERROR_FILE_NOT_FOUND);
    if (terminal && host.IsOpen())
        host.Write("\x7E", 1);
    EXPECT_TRUE(!terminal || terminal->Drain().empty());
}

}
}
