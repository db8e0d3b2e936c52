// What a module and a host see of each bridge library, kept as a transcript
// per library in golden/: its export set (nm -D --defined-only), every frame
// it sends the module (start-up, keep-alive, keys, variation and parameters,
// resends) and every line velka-bridge-host prints for the records it hands
// over, while velka-sim plays its family's drive.
//
// The start-up is listed frame by frame. After it the link's timers repeat
// frames as often as the machine's speed lets them, so each frame is listed
// once, where it first came: a repeat is not news, a changed byte is a new
// frame. The test waits for states (the host's line for
// the drive's last status, the simulator meeting each input's frame), never
// for a time.
//
// VELKA_UPDATE_GOLDEN=1 rewrites the golden files from this build (only
// on purpose: a difference is what the test is for). VELKA_TRANSCRIPT_LIBS=DIR
// takes the libraries from DIR (another build's bin) with this build's tools,
// VELKA_TRANSCRIPT_TOOLS=DIR velka-sim and velka-bridge-host.
#include "tests/support/ExportedNames.h"
#include "tests/support/TestSupport.h"
#include "tests/tools/bridge-transcripts/TranscriptDrives.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using velka::test::ReadFileBytes;
using velka::test::SplitLines;
using velka::test::transcripts::Drive;
using velka::test::transcripts::Input;
using velka::test::transcripts::kDrives;
using velka::test::transcripts::kK5Drive;
using velka::test::transcripts::kK5Start;
using velka::test::transcripts::kKeys;
using velka::test::transcripts::kLastStatus;
using velka::test::transcripts::kParams;

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr auto kStateLimit = 30s; // generous: sanitizer builds on a small, busy machine
constexpr int kLongestWaitMs = 1000; // a scenario's pauses, cut down to this

bool WaitFor(const std::function<bool()>& state) { return velka::test::WaitUntil(state, kStateLimit, 10ms); }

std::string FromEnvironment(const char* variable, const char* otherwise)
{
    const char* value = std::getenv(variable);
    return value && *value ? value : otherwise;
}
std::string LibraryDir() { return FromEnvironment("VELKA_TRANSCRIPT_LIBS", VELKA_BIN_DIR); }
std::string Tool(const char* name) { return FromEnvironment("VELKA_TRANSCRIPT_TOOLS", VELKA_BIN_DIR) + "/" + name; }

// The family's scenario with its pauses cut down (they pace a person's view;
// the library reads every frame whatever the pause), then the inputs' frames.
std::string DriveScenario(const Drive& drive, const std::vector<Input>& inputs, std::vector<int>& expectLines)
{
    std::string text;
    if (drive.scenario) {
        for (const std::string& line :
            SplitLines(ReadFileBytes(fs::path(VELKA_SOURCE_DIR) / "tools/velka-sim" / drive.scenario))) {
            int ms = 0;
            if (std::sscanf(line.c_str(), "wait %d", &ms) == 1 && ms > kLongestWaitMs)
                text += "wait " + std::to_string(kLongestWaitMs) + "\n";
            else
                text += line + "\n";
        }
        text += drive.extra;
    } else {
        text = std::string(kK5Start) + drive.extra + kK5Drive;
    }
    text += kLastStatus;
    for (const Input& input : inputs) {
        text += "expect " + std::string(input.frame) + " within 30000\n";
        expectLines.push_back(static_cast<int>(std::count(text.begin(), text.end(), '\n')));
    }
    return text;
}

class Process {
public:
    Process() = default;
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;
    ~Process()
    {
        CloseInput();
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            Wait();
        }
    }

    // Starts `args` with its output and errors in files, its input a pipe
    // when `withInput`, and `extraEnvironment` added.
    bool Start(const std::vector<std::string>& args, const fs::path& out, const fs::path& err, bool withInput,
        const std::vector<std::string>& extraEnvironment)
    {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        int pipeEnds[2] = { -1, -1 };
        if (withInput) {
            if (pipe2(pipeEnds, O_CLOEXEC) != 0)
                return false;
            posix_spawn_file_actions_adddup2(&actions, pipeEnds[0], 0);
        } else {
            posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        }
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        std::vector<std::string> environment = extraEnvironment;
        for (char** e = environ; *e; ++e)
            environment.emplace_back(*e);
        std::vector<char*> argv, envp;
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        for (const std::string& e : environment)
            envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
        const int failed = posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (withInput) {
            close(pipeEnds[0]);
            m_input = pipeEnds[1];
        }
        if (failed) {
            m_pid = -1;
            return false;
        }
        return true;
    }
    bool Write(const std::string& line) const
    {
        const std::string text = line + "\n";
        return m_input >= 0 && write(m_input, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    }
    void CloseInput()
    {
        if (m_input >= 0)
            close(m_input);
        m_input = -1;
    }
    void Signal(int signal) const
    {
        if (m_pid > 0)
            kill(m_pid, signal);
    }
    // The exit status, or -1 if it has not ended within the limit.
    int Wait()
    {
        int status = -1;
        const bool ended = WaitFor([&] { return waitpid(m_pid, &status, WNOHANG) == m_pid; });
        if (!ended)
            return -1;
        m_pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

private:
    pid_t m_pid { -1 };
    int m_input { -1 };
};

// "1009 [04 01 14 00 04 96 00]" of each frame the simulator logged as the
// host's ("   0.508 host 1009 [04 01 ...] configuration ..."), in order.
std::vector<std::string> HostFrames(const std::string& log)
{
    std::vector<std::string> frames;
    for (const std::string& line : SplitLines(log)) {
        const std::size_t at = line.find(" host ");
        const std::size_t end = line.find(']', at);
        if (at != std::string::npos && end != std::string::npos && line.compare(at + 10, 2, " [") == 0)
            frames.push_back(line.substr(at + 6, end + 1 - (at + 6)));
    }
    return frames;
}

// The start-up as sent, up to its last refresh: one thread sends it before
// any timer or input can add a frame.
std::vector<std::string> StartUp(const std::vector<std::string>& frames, int refreshes)
{
    std::vector<std::string> startUp;
    for (const std::string& frame : frames) {
        if (refreshes == 0)
            break;
        startUp.push_back(frame);
        if (frame == "1003 []")
            --refreshes;
    }
    return startUp;
}

// Each frame the first time it came.
std::vector<std::string> FirstFrames(const std::vector<std::string>& frames)
{
    std::vector<std::string> first;
    std::set<std::string> seen;
    for (const std::string& frame : frames) {
        if (seen.insert(frame).second)
            first.push_back(frame);
    }
    return first;
}

// A picture's tick count is the host's clock: its value says nothing.
std::string WithoutTime(std::string record)
{
    const std::string field = "TickCount=";
    const std::size_t at = record.find(field);
    if (at != std::string::npos) {
        std::size_t end = at + field.size();
        while (end < record.size() && std::isdigit(static_cast<unsigned char>(record[end])))
            ++end;
        record.replace(at + field.size(), end - at - field.size(), "(time)");
    }
    return record;
}

// The first differing line with a little of what comes before and after.
std::string FirstDifference(const std::vector<std::string>& expected, const std::vector<std::string>& actual)
{
    std::size_t i = 0;
    while (i < expected.size() && i < actual.size() && expected[i] == actual[i])
        ++i;
    std::ostringstream out;
    out << "first difference at line " << i + 1 << " (expected " << expected.size() << " lines, got " << actual.size()
        << "):\n";
    for (std::size_t j = i >= 3 ? i - 3 : 0; j < i; ++j)
        out << "    " << expected[j] << "\n";
    for (std::size_t j = i; j < std::min(expected.size(), i + 5); ++j)
        out << "  - " << expected[j] << "\n";
    for (std::size_t j = i; j < std::min(actual.size(), i + 5); ++j)
        out << "  + " << actual[j] << "\n";
    return out.str();
}

class Transcripts : public ::testing::TestWithParam<Drive> {
protected:
    void SetUp() override
    {
        m_dir = fs::temp_directory_path()
            / ("velka-transcript-" + std::string(GetParam().library) + "-" + std::to_string(getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override
    {
        if (!HasFailure())
            fs::remove_all(m_dir);
    }

    fs::path m_dir;
};

TEST_P(Transcripts, AsTheModuleAndTheHostSeeThem)
{
    const Drive& drive = GetParam();
    const std::string library = LibraryDir() + "/" + drive.library + ".so";
    ASSERT_TRUE(fs::exists(library)) << library;

    std::vector<Input> inputs;
    if (drive.keys)
        inputs.insert(inputs.end(), std::begin(kKeys), std::end(kKeys));
    if (drive.variation)
        inputs.push_back(*drive.variation);
    if (drive.params)
        inputs.push_back(kParams);
    std::vector<int> expectLines;
    std::ofstream(m_dir / "drive.scn") << DriveScenario(drive, inputs, expectLines);

    const fs::path link = m_dir / "com";
    const fs::path simLog = m_dir / "sim.log";
    const fs::path hostOut = m_dir / "host.out";
    const auto failure = [&](const std::string& what) {
        return what + " (kept in " + m_dir.string() + ")\n--- velka-sim:\n" + ReadFileBytes(simLog)
            + ReadFileBytes(m_dir / "sim.err") + "--- velka-bridge-host:\n" + ReadFileBytes(hostOut)
            + ReadFileBytes(m_dir / "host.err");
    };

    Process simulator;
    ASSERT_TRUE(
        simulator.Start({ Tool("velka-sim"), "--profile", drive.library, "--link", link.string(), "--scenario",
                            (m_dir / "drive.scn").string(), "--announce", "0", "--baud", "0", "--linger", "600000" },
            simLog, m_dir / "sim.err", false, {}));
    ASSERT_TRUE(WaitFor([&] { return fs::exists(link); })) << failure("no link");

    Process host;
    ASSERT_TRUE(host.Start({ Tool("velka-bridge-host"), "--port", "4", "--config", drive.config, library }, hostOut,
        m_dir / "host.err", true, { "VELKA_COM4=" + link.string(), "VELKA_TRACE=" + (m_dir / "trace").string() }));
    // The drive's last status reached the host: every record before it did.
    ASSERT_TRUE(WaitFor([&] {
        for (const std::string& line : SplitLines(ReadFileBytes(hostOut)))
            if (line.rfind("OnModuleStatusInfo ", 0) == 0 && line.find("=9.9") != std::string::npos)
                return true;
        return false;
    })) << failure("the drive's last status never reached the host");
    // One input at a time, each once its frame came: a key queue that keeps
    // only the newest loses nothing.
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        ASSERT_TRUE(host.Write(inputs[i].line));
        const std::string met = "drive.scn:" + std::to_string(expectLines[i]) + ": expect ";
        ASSERT_TRUE(WaitFor([&] { return ReadFileBytes(simLog).find(met) != std::string::npos; }))
            << failure(std::string("no frame for \"") + inputs[i].line + "\"");
    }
    host.CloseInput();
    EXPECT_EQ(host.Wait(), 0) << failure("the host did not end cleanly");
    simulator.Signal(SIGTERM);
    simulator.Wait();

    std::vector<std::string> transcript { "# " + std::string(drive.library) + ": nm -D --defined-only" };
    const std::set<std::string> names = velka::test::ExportedNames(library);
    transcript.insert(transcript.end(), names.begin(), names.end());
    const std::vector<std::string> frames = HostFrames(ReadFileBytes(simLog));
    transcript.push_back("# the start-up, frame by frame");
    const std::vector<std::string> startUp = StartUp(frames, drive.refreshes);
    transcript.insert(transcript.end(), startUp.begin(), startUp.end());
    transcript.push_back("# every frame to the module, where it first came");
    const std::vector<std::string> first = FirstFrames(frames);
    transcript.insert(transcript.end(), first.begin(), first.end());
    transcript.push_back("# velka-sim's errors (an expectation not met)");
    const std::vector<std::string> errors = SplitLines(ReadFileBytes(m_dir / "sim.err"));
    transcript.insert(transcript.end(), errors.begin(), errors.end());
    transcript.push_back("# records, as velka-bridge-host prints them");
    for (std::string record : SplitLines(ReadFileBytes(hostOut)))
        transcript.push_back(WithoutTime(std::move(record)));
    std::string text;
    for (const std::string& line : transcript)
        text += line + "\n";

    const fs::path golden
        = fs::path(VELKA_SOURCE_DIR) / "tests/tools/bridge-transcripts/golden" / (std::string(drive.library) + ".txt");
    const char* update = std::getenv("VELKA_UPDATE_GOLDEN");
    if (update && std::string(update) == "1") {
        std::ofstream(golden, std::ios::binary) << text;
        return;
    }
    const std::vector<std::string> expected = SplitLines(ReadFileBytes(golden));
    if (expected != transcript) {
        const fs::path actual = m_dir / (std::string(drive.library) + ".txt");
        std::ofstream(actual, std::ios::binary) << text;
        ADD_FAILURE() << drive.library << " differs from " << golden.string() << "\n"
                      << FirstDifference(expected, transcript) << "this run's transcript: " << actual.string()
                      << " (VELKA_UPDATE_GOLDEN=1 rewrites the golden files)";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Each, Transcripts, ::testing::ValuesIn(kDrives), [](const auto& info) { return std::string(info.param.library); });

}
