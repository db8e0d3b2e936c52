// velka-bridge-host: the K7 2013 family's entries as the host prints them,
// the program against the module simulator on a pseudo-terminal with
// KAZNOK72013.so (the drive's entries, a key typed on its input), and bad
// input refused with one line and nothing left running.
#include "CEDLLCommonFiles/KAZNOK7Bridge.h"
#include "platform/Sync.h"
#include "platform/Text.h"
#include "platform/module/Module.h"
#include "platform/serial/Comm.h"
#include "platform/serial/Pty.h"
#include "tests/support/TestSupport.h"
#include "tools/velka-bridge-host/EntryPrinter.h"
#include "tools/velka-bridge-host/Families.h"
#include "tools/velka-bridge-host/FamilyK72013.h"
#include "tools/velka-bridge-host/KeyReader.h"
#include "tools/velka-sim/Simulator.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

namespace velka::bridgehost {
namespace {

using velka::test::ReadFileBytes;
using velka::test::SplitLines;

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Bounds two waits in the simulator test: first for the host's temperature line, then for its end
// after the signal. The scenario's own "within 20000" is written out separately, so changing one
// does not change the other.
constexpr int kArrivalMs = 20000; // generous: the machine may be small and busy

// ---- The family's entries, called as a library calls them --------------------

const K7CallbackTable* g_table = nullptr;

// Stands in for a library's registration function, so the family's entries can be called without
// loading any library. Its signature has to match the one registerCallbacks calls through, since
// the cast to FARPROC in SetUp hides a mismatch from the compiler.
int CaptureTable(int, const K7CallbackTable* table, void*)
{
    // Keeps the pointer, not a copy: the tests call through the table long after registration has
    // returned, so the table has to outlive that call.
    g_table = table;
    return KAZNOK7_OK;
}

// Gives each test a fresh printer writing into a string. A test calls entries through g_table with
// `context`, then compares the text that Lines() hands back.
class Entries : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(kFamilyK72013.registerCallbacks(reinterpret_cast<FARPROC>(&CaptureTable), 1, &printer), 0);
        ASSERT_NE(g_table, nullptr);
    }
    // The lines printed since the last call.
    std::vector<std::string> Lines()
    {
        std::vector<std::string> lines;
        // Reads from a copy of the text. The newline that ends the last printed line does not
        // produce an extra empty element.
        std::istringstream in(out.str());
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        // Empties the stream, so the next call returns just what is printed after this one.
        out.str("");
        return lines;
    }

    // Declared before the printer, which is built from it: members are initialised in declaration
    // order and destroyed in reverse.
    std::ostringstream out;
    EntryPrinter printer { kFamilyK72013.entries, out };
    // The conversion to IEntrySink* comes before the pointer loses its type. A void* has to be
    // cast back to the very type it was made from, so a plain &printer could point at the wrong
    // part of the object.
    void* context { static_cast<IEntrySink*>(&printer) };
};

TEST_F(Entries, EachLineNamesTheEntryAndWhatChanged)
{
    ModuleStatusInfo status;
    // A freshly built struct counts as unchanged even on the first call, so the printer starts
    // from default values, not from "nothing seen yet". Of the next two calls with 13.5, the first
    // prints the voltage and the second is unchanged, because each call is compared with the one
    // before.
    g_table->OnModuleStatusInfo(context, &status);
    status.Voltage = 13.5;
    g_table->OnModuleStatusInfo(context, &status);
    g_table->OnModuleStatusInfo(context, &status);

    AudioRadioInfo radio;
    radio.RadioBand = 2;
    // The text holds quotation marks to show that they come out escaped inside the quoted value.
    platform::CopyText(&radio.RadioTexts[2], u"87.5 \"FM\"");
    g_table->OnAudioRadioInfo(context, &radio);

    PictureInfo picture;
    // Takes in the first and last of the 10000 pixels. A picture is summed up as a count, "3 of
    // 10000 changed", where other arrays name the changed element.
    for (int i : { 0, 17, 9999 })
        picture.Pixels[i] = 0xE0;
    g_table->OnPictureInfo(context, &picture);

    AudioIPODPlayInfo ipod;
    platform::CopyText(&ipod.PlayTime, u"0:01:02");
    ipod.NumberA = 3;
    g_table->OnAudioIPODPlayInfo(context, &ipod);

    AudioNormalInfo normal;
    normal.SoundLevels[4] = -3;
    // Set after SoundLevels but expected before it in the line, so the output does not follow the
    // order of assignment. The value is printed in decimal: 0xE0 becomes 224.
    normal.SetupRawValue = 0xE0;
    g_table->OnAudioNormalInfo(context, &normal);
    g_table->OnAudioSoundInfo(context, &normal); // an entry of its own: all new again

    g_table->OnKeyEvent(context, 1, 0);
    g_table->OnPictureClear(context);
    g_table->OnAHUShowRequest(context);

    // Compares the whole list at once, so a missing, extra or reordered line fails as well as a
    // wrong one.
    EXPECT_EQ(Lines(),
        (std::vector<std::string> {
            "OnModuleStatusInfo (unchanged)",
            "OnModuleStatusInfo Voltage=13.5",
            "OnModuleStatusInfo (unchanged)",
            "OnAudioRadioInfo RadioBand=2 RadioTexts[2]=\"87.5 \\\"FM\\\"\"",
            "OnPictureInfo Pixels[3 of 10000 changed]",
            "OnAudioIPODPlayInfo PlayTime=\"0:01:02\" NumberA=3",
            "OnAudioNormalInfo SetupRawValue=224 SoundLevels[4]=-3",
            "OnAudioSoundInfo SetupRawValue=224 SoundLevels[4]=-3",
            "OnKeyEvent type=1 flag=0",
            "OnPictureClear",
            "OnAHUShowRequest",
        }));
}

TEST_F(Entries, TheTableHasANameForEveryEntry)
{
    // Names are matched to the table's pointers by position, so the two must have the same length:
    // an entry added to the table without a name fails here. It is an ASSERT because the index 26
    // below needs the length to be right.
    ASSERT_EQ(kFamilyK72013.entries.size() * sizeof(void*), sizeof(K7CallbackTable));
    EXPECT_EQ(kFamilyK72013.entries.front().name, "OnModuleVersion");
    // One entry from the middle is pinned as well as both ends, because a name dropped in one
    // place and added in another would keep the length and still shift those between.
    EXPECT_EQ(kFamilyK72013.entries[26].name, "OnModuleStatusInfo");
    EXPECT_EQ(kFamilyK72013.entries.back().name, "OnKeyEvent");
    EXPECT_EQ(kFamilyK72013.exports.size(), 17u);
}

// Each K5 library is found by its file's name, with its layout's entries and
// SendKey only where it takes keys.
TEST_F(Entries, EveryK5LibraryHasItsLayout)
{
    struct Case {
        const char* library;
        const char* screenState;
        bool keys;
        std::size_t exports;
    };
    const Case cases[] = {
        { "KAZNOALP", "state text screen", false, 4 },
        { "KAZNOLCT", "state text screen", false, 4 },
        { "KAZNOK7L", "screen text", true, 6 }, // UpdateAudioVariation
        { "KAZNOK5", "screen text", true, 5 },
        { "KAZNORAYC", "screen sub icon text", true, 5 },
        { "KAZNOSOR", "screen text", true, 6 }, // UpdateParams
        { "KAZNOYFBNOB", "screen sub icon text", true, 5 },
    };
    // The null and size checks are ASSERTs, since the lines after them dereference the family and
    // index its entries; the first library to fail them ends the test.
    for (const Case& c : cases) {
        const BridgeFamily* family = FamilyOfLibrary(c.library);
        ASSERT_NE(family, nullptr) << c.library;
        ASSERT_EQ(family->entries.size(), 8u);
        // All these layouts have eight entries, but OnScreenState sits at index 5 in libraries
        // that take keys and at 4 in the others.
        const auto& screenState = family->entries[c.keys ? 5 : 4];
        EXPECT_EQ(screenState.name, "OnScreenState") << c.library;
        EXPECT_EQ(screenState.arguments, c.screenState) << c.library;
        EXPECT_EQ(family->takesKeys, c.keys) << c.library;
        EXPECT_EQ(family->exports.size(), c.exports) << c.library;
    }
    // K7 2013, the fifteen K5 libraries, the three earlier K7 ones, SM.
    EXPECT_EQ(Families().size(), 20u);
}

// A key line is what the key message can carry: the key code's byte, state 1
// or 0, the extra byte; anything beyond is refused with the range, not cut.
TEST(KeyLines, OutOfRangeIsRefusedWithTheRange)
{
    // An empty `error` means the line is accepted. Accepted with no key is a result of its own: a
    // comment line is valid input that sends nothing.
    struct Case {
        const char* line;
        std::optional<KeyPress> key;
        const char* error;
    };
    // The two huge numbers fail differently. 0x7FFFFFFF can be read as a number and gets the range
    // message; twenty nines do not fit 64 bits and are a bad number. "-1" also counts as a bad
    // number, not as one out of range.
    const Case cases[] = {
        { "0x15", KeyPress { 0x15, 1, 0 }, "" },
        { "0xFF 0 255 # the largest", KeyPress { 0xFF, 0, 255 }, "" },
        { "  # a comment", std::nullopt, "" },
        { "0x115 1 0", std::nullopt, "KEY 0x115 is outside 0..255 (the key message carries one byte)" },
        { "0x7FFFFFFF", std::nullopt, "KEY 0x7FFFFFFF is outside 0..255" },
        { "21 2", std::nullopt, "STATE 2 is outside 0..1 (1 pressed, 0 released)" },
        { "21 1 256", std::nullopt, "EXTRA 256 is outside 0..255" },
        { "-1", std::nullopt, "bad number \"-1\"" },
        { "99999999999999999999", std::nullopt, "bad number" },
        { "1 1 1 1", std::nullopt, "expected KEY [STATE [EXTRA]]" },
    };
    for (const Case& c : cases) {
        std::optional<KeyPress> key;
        std::string error;
        const bool ok = ParseKeyLine(c.line, key, error);
        EXPECT_EQ(ok, *c.error == '\0') << c.line;
        EXPECT_EQ(key.has_value(), c.key.has_value()) << c.line;
        // Reads the values just when both sides have a key; a mismatch in presence has already
        // been reported by the line above.
        if (key && c.key) {
            EXPECT_EQ(key->key, c.key->key) << c.line;
            EXPECT_EQ(key->state, c.key->state) << c.line;
            EXPECT_EQ(key->extra, c.key->extra) << c.line;
        }
        // The expected text is a prefix, so a case may leave out the end of a message: "bad
        // number" is enough for the twenty nines, whose message may go on to quote the input.
        EXPECT_EQ(error.find(c.error), 0u) << c.line << ": " << error;
    }
}

// Every library in build/bin is recognised by its export set: its own family
// is among those the set names, and the set tells the families apart where
// their exports differ.
TEST(FamilyExports, EachLibraryIsKnownByItsExports)
{
    struct Case {
        const char* library;
        std::vector<std::string_view> families;
    };
    // The order of the names counts, since whole vectors are compared. Two names in a row mean
    // that the exports alone cannot tell those families apart: KAZNOALP's set also fits KAZNOLCT.
    const Case cases[] = {
        { "KAZNOK72013", { "K7 2013" } },
        { "KAZNOHGGRD2013", { "K7 2013" } },
        { "KAZNOALP", { "K5 KAZNOALP", "K5 KAZNOLCT" } },
        { "KAZNOK7L", { "K5 KAZNOK7L", "K5 KAZNOI40" } },
        { "KAZNOSOR", { "K5 KAZNOSOR" } },
        { "KAZNOHGGRD", { "5G Grandeur", "K7" } },
        { "KAZNOYFS", { "YF Sonata" } },
        { "KAZNORSM", { "SM" } },
    };
    // Loads the library and asks for each family whose exports it has, probing one name at a time.
    // The check on the handle is an EXPECT because gtest's ASSERT macros return without a value
    // and do not compile in a function that returns one.
    const auto familiesOf = [](const std::string& library) {
        const HMODULE module
            = LoadLibraryW(platform::Utf8ToUtf16(std::string(VELKA_BIN_DIR) + "/" + library + ".so").c_str());
        EXPECT_NE(module, nullptr) << library;
        std::vector<std::string_view> names;
        for (const BridgeFamily* family :
            FamiliesWithExports([&](const char* name) { return platform::FindExport(module, name) != nullptr; }))
            names.push_back(family->name);
        return names;
    };
    for (const Case& c : cases)
        EXPECT_EQ(familiesOf(c.library), c.families) << c.library;
    // Goes through every listed library, but asks only that its own family be among the names
    // found, because families with equal exports are reported together.
    for (const BridgeFamily* family : Families()) {
        for (const LibraryInfo& library : family->libraries) {
            const auto names = familiesOf(std::string(library.name));
            EXPECT_NE(std::find(names.begin(), names.end(), family->name), names.end()) << library.name;
        }
    }
    // A module with none of the exports must match no family, so a family that asked for nothing
    // would fail here.
    EXPECT_TRUE(FamiliesWithExports([](const char*) { return false; }).empty());
}

// ---- The program -------------------------------------------------------------------

// True once process `pid` has ended and waits to be reaped.
bool Ended(int pid)
{
    // The line reads "pid (name) state ...", for example "4711 (velka-bridge-ho) Z 4700 ...".
    const std::string stat = ReadFileBytes("/proc/" + std::to_string(pid) + "/stat");
    // Searches from the end because the name in brackets may itself hold brackets or blanks; the
    // state letter follows the last one.
    const std::size_t close = stat.rfind(')');
    // In the example the three characters from the bracket are ") Z", a zombie. Text with no
    // bracket at all, such as an empty read once the process is gone, also counts as ended.
    return close == std::string::npos || stat.compare(close, 3, ") Z") == 0;
}

class Program : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The test's name in the path keeps tests of this fixture from sharing files when they run
        // side by side.
        m_dir = fs::temp_directory_path()
            / ("velka-bridge-host-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-"
                + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what a run that ended before TearDown may have left, so old output is not taken
        // for new.
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // "VAR=value ... velka-bridge-host args", with its output and errors in files.
    std::string Command(const std::string& environment, const std::string& args) const
    {
        // exec makes the host take over the shell's process. The simulator test relies on this:
        // the pid the shell writes is then the host's, and the signal reaches the host and not a
        // shell in front of it.
        return environment + " exec " + VELKA_BRIDGE_HOST + " " + args + " > " + (m_dir / "out").string() + " 2> "
            + (m_dir / "err").string();
    }
    // Runs to the end with no input; the exit code.
    int Run(const std::string& environment, const std::string& args)
    {
        // The brackets start a subshell for exec to replace. Without them the host would take the
        // place of the outer shell and `echo $?` would not run.
        const std::string command
            = "(" + Command(environment, args) + " < /dev/null); echo $? > " + (m_dir / "code").string();
        // This 0 is the status of the echo, not of the host, whose exit code is read from the
        // file.
        EXPECT_EQ(std::system(command.c_str()), 0);
        return std::stoi(ReadFileBytes(m_dir / "code"));
    }
    // Reads the file afresh on each call, so a test can poll it while the host is still running.
    std::string Out() const { return ReadFileBytes(m_dir / "out"); }
    std::string Err() const { return ReadFileBytes(m_dir / "err"); }

    // Goes into the shell commands unquoted, so the path must hold no blanks or characters special
    // to the shell.
    fs::path m_dir;
};

TEST_F(Program, HelpHasWorkedExamplesAndTheFamilies)
{
    EXPECT_EQ(Run("", "--help"), 0);
    // Where a text ends in a newline it also pins the end of the list: another library added after
    // the last one named would fail.
    for (const char* text : { "Usage: velka-bridge-host", "Examples:", "velka-sim --profile KAZNOK72013",
             "K7 2013 (KAZNOK72013, KAZNOHGGRD2013)", "KEY [STATE [EXTRA]]", "KEY 0..255", "variation V",
             "params FIELDS", "Libraries that take keys: KAZNOK72013, KAZNOHGGRD2013, KAZNOK7L,",
             "Libraries that take none: KAZNOALP, KAZNOLCT, KAZNOHGGRD, KAZNOK7, KAZNOYFS, KAZNORSM2013, KAZNORSM\n",
             "Libraries with UpdateAudioVariation: KAZNOK7L, KAZNOI40\n", "Libraries with UpdateParams: KAZNOSOR\n" })
        EXPECT_NE(Out().find(text), std::string::npos) << text;
}

// velka-sim plays a drive; the host prints what it causes, a key typed on
// the host's input reaches the module, and SIGTERM stops it cleanly (the end
// of the input does too: the last run of the bad-input table).
TEST_F(Program, DrivesTheLibraryAgainstTheSimulator)
{
    sim::PtyLink link;
    ASSERT_TRUE(link.IsOpen());
    sim::SimulatorOptions options;
    options.announceMs = 0;
    options.baud = 0;
    options.lingerMs = 0;
    std::ostringstream log, errors;
    sim::Simulator simulator(link, sim::ModuleIdentity {}, options, log, errors);
    sim::Scenario scenario;
    std::vector<std::string> problems;
    // The expected message mirrors the line typed below: its last three bytes 07 01 15 are extra
    // 7, state 1 and key 0x15, the reverse of the order on the input line.
    ASSERT_TRUE(sim::ParseScenario("send 2001 96 00 00 00 01 00 F4 01\n"
                                   "can 531#7F00000000000000\n"
                                   "expect 1001 00 00 00 00 00 07 01 15 within 20000\n",
        "drive.scn", scenario, problems));
    simulator.Start();
    std::atomic<bool> stop { false };
    int result = -1;
    // Runs the simulator beside the test, which has to watch the output and type the key
    // meanwhile. The thread writes `result` by reference, so it may be read only after the join.
    std::thread runner([&] { result = simulator.Run(&scenario, stop); });

    const std::string library = std::string(VELKA_BIN_DIR) + "/KAZNOK72013.so";
    // The shell writes its pid and becomes the host.
    const std::string pidFile = (m_dir / "pid").string();
    // Opened for writing, so the pipe is the host's standard input and stays open until pclose;
    // its output goes to the files.
    FILE* host = popen(
        ("echo $$ > " + pidFile + "; " + Command("VELKA_COM7=" + link.Path(), "--port 7 " + library)).c_str(), "w");
    ASSERT_NE(host, nullptr);
    const auto deadline = velka::test::CaseDeadline(std::chrono::milliseconds(kArrivalMs));
    // The temperature line is the last one expected, so the key is typed after the drive's entries
    // have been printed. If the wait runs out the test goes on, and the comparison of the output
    // reports what is missing.
    while (Out().find("OnAHUExternaltempInfo") == std::string::npos && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(20ms);
    std::fputs("# key 0x15 pressed, extra 7\n0x15 1 7\n", host);
    // Without the flush the line would stay in this process's buffer and the simulator would wait
    // for the key until its time-out.
    std::fflush(host);
    runner.join(); // the expectation met, or its time-out
    // Its input still open, the signal alone stops it: it has ended (a zombie
    // until pclose reaps it) before the pipe closes.
    const int pid = std::stoi(ReadFileBytes(pidFile));
    kill(pid, SIGTERM);
    const auto stopDeadline = velka::test::CaseDeadline(std::chrono::milliseconds(kArrivalMs));
    while (!Ended(pid) && std::chrono::steady_clock::now() < stopDeadline)
        std::this_thread::sleep_for(20ms);
    EXPECT_TRUE(Ended(pid));
    // A status of 0 means the host exited by itself with code 0. Had the signal killed it, the
    // status would not be 0.
    const int status = pclose(host);
    simulator.Stop();

    EXPECT_EQ(result, sim::Simulator::kExitOk) << errors.str();
    EXPECT_EQ(status, 0) << Err();
    EXPECT_NE(log.str().find("key: extra 7, state 1, key code 15"), std::string::npos) << log.str();
    // IlluminationLevel=0 appears in the first status line because a new struct holds another
    // value there; only differences are named.
    EXPECT_EQ(SplitLines(Out()),
        (std::vector<std::string> {
            "OnModuleVersion ModuleName=\"VELKA1\" ModuleVersionText=\"1.2\" ModuleInfoByte=4",
            "OnModuleIdInfo MakerIndex=4 ProductNumber=1 ModuleTypeIndex=17 Variant=65 VehicleIndex=61 "
            "VersionText=\"1.2\"",
            "OnModuleStatusInfo Voltage=12 IlluminationLevel=0",
            "OnModuleStatusInfo Voltage=15 IlluminationOn=1 IlluminationLevel=127",
            "OnAHUExternaltempInfo OutsideTemperature=22",
        }))
        << Err();
    EXPECT_EQ(Err(), "");
}

TEST_F(Program, BadInputIsOneLineAndANonZeroExit)
{
    const std::string bin = VELKA_BIN_DIR;
    // The names in this folder matter: the host picks the family by file name, so each of these
    // gets past that step and fails at a later one.
    fs::create_symlink(VELKA_NOT_A_BRIDGE, m_dir / "KAZNOK72013.so");
    fs::create_directories(m_dir / "folder");
    fs::create_symlink(VELKA_UNLOADABLE_BRIDGE, m_dir / "folder" / "KAZNOK72013.so");
    fs::create_directories(m_dir / "library-folder" / "KAZNOK72013.so");
    fs::create_symlink(bin + "/KAZNOALP.so", m_dir / "KAZNOK5.so");
    // The temporary stream closes at the end of the statement, so the text is on disk before any
    // run starts.
    std::ofstream(m_dir / "KAZNOHGGRD2013.so") << "not a library\n";
    platform::PtyPair free;
    platform::PtyPair busy;
    ASSERT_TRUE(free.IsOpen() && busy.IsOpen());
    // One port for each outcome: COM7 can be opened, COM8 is held by this test and COM9 leads
    // nowhere.
    const std::string ports
        = "VELKA_COM7=" + free.SlavePath() + " VELKA_COM8=" + busy.SlavePath() + " VELKA_COM9=/nonexistent/tty";
    std::optional<velka::test::ScopedEnv> held;
    // The string above reaches only the child processes. This process needs the variable too, so
    // that its own CreateFileW finds the same terminal.
    held.emplace("VELKA_COM8", busy.SlavePath()); // held here, as another program would
    // A share mode of 0 asks for the port exclusively, which makes the host find it busy.
    const HANDLE holder = CreateFileW(u"COM8:", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);

    struct Case {
        std::string args;
        int code;
        std::string error;
    };
    // Code 2 is for a command line, configuration or library family that does not fit, code 1 for
    // a library or port that fails when used. Some cases set a vehicle just to get that far:
    // KAZNOHGGRD2013 refuses 61, so the case with the text file passes 57 to reach the loader.
    const Case cases[] = {
        { "", 2, "no library given" },
        { bin + "/KAZNOK72013.so --port", 2, "--port needs a value" },
        { "--port 0x101 " + bin + "/KAZNOK72013.so", 2, "bad value \"0x101\" for --port" },
        { "--port 7 --frobnicate " + bin + "/KAZNOK72013.so", 2, "unknown option --frobnicate" },
        { "--port 7 /tmp/libsomething.so", 2, "no known family has a library \"libsomething\"" },
        { "--family K9 " + bin + "/KAZNOK72013.so", 2, "unknown family \"K9\" (known: K7 2013" },
        { "--port 7 --config vehicle=62 " + bin + "/KAZNOK72013.so", 2, "is not one the library's tables accept" },
        { "--port 7 --config vehicle=61 " + bin + "/KAZNOHGGRD2013.so", 2, "is not one the library's tables accept" },
        { "--port 7 --config colour=3 " + bin + "/KAZNOK72013.so", 2, "unknown DeviceConfig field \"colour\"" },
        { "--port 7 --config paramb=x " + bin + "/KAZNOK72013.so", 2, "bad value \"x\" for paramb" },
        // The loader's reason follows.
        { "--port 7 /nonexistent/KAZNOK72013.so", 1, "no such library, or it cannot be loaded (missing)" },
        { "--port 7 --config vehicle=57 " + (m_dir / "KAZNOHGGRD2013.so").string(), 1,
            "not a library for this machine (no ELF file)" },
        { "--port 7 " + (m_dir / "library-folder" / "KAZNOK72013.so").string(), 1,
            "no such library, or it cannot be loaded (a folder)" },
        { "--port 7 " + (m_dir / "folder" / "KAZNOK72013.so").string(), 1,
            "cannot be loaded (" + (m_dir / "folder" / "KAZNOK72013.so").string()
                + ": undefined symbol: VelkaNoSuchSymbol)" },
        { "--port 7 " + (m_dir / "KAZNOK72013.so").string(), 1,
            "no export KAZNOK7_GetAHUCurrentTime (not a K7 2013 library?)" },
        { "--port 8 " + bin + "/KAZNOK72013.so", 1,
            "port COM8: (" + busy.SlavePath() + ") is busy (KAZNOK7_Init answered 4)" },
        { "--port 9 " + bin + "/KAZNOK72013.so", 1,
            "port COM9: (/nonexistent/tty) does not exist (KAZNOK7_Init answered 4)" },
        // The tables' ranges are named.
        { "--port 7 --config vehicle=62 " + bin + "/KAZNOK72013.so", 2,
            "(maker 4, vehicle 62, ParamA 4, ParamB 150) is not one the library's tables accept (maker 0.."
                + std::to_string(std::min(kMakerCount, kMasterMakerCount) - 1)
                + ", vehicle 0..61, parama 0..64, paramb 1..4999)" },
        { "--port 7 --config paramb=5000 " + bin + "/KAZNOK72013.so", 2, "paramb 1..4999)" },
        // A library of one family under another's name, or given the wrong
        // --family, is refused before anything runs.
        { "--port 7 --config vehicle=20 " + (m_dir / "KAZNOK5.so").string(), 2,
            "its exports are those of K5 KAZNOALP or K5 KAZNOLCT, not of K5 KAZNOK5" },
        { "--port 7 --config vehicle=20 --family \"K5 KAZNOK5\" " + bin + "/KAZNOSOR.so", 2,
            "its exports are those of K5 KAZNOSOR, not of K5 KAZNOK5" },
        { "--port 7 --family \"K7 2013\" " + bin + "/KAZNOK7.so", 2,
            "its exports are those of 5G Grandeur or K7, not of K7 2013" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Run(ports, c.args), c.code) << c.args;
        const std::vector<std::string> lines = SplitLines(Err());
        // An ASSERT, since the checks below index the first line.
        ASSERT_EQ(lines.size(), 1u) << c.args << "\n" << Err();
        EXPECT_EQ(lines[0].rfind("velka-bridge-host: ", 0), 0u) << lines[0];
        EXPECT_NE(lines[0].find(c.error), std::string::npos) << lines[0];
        // Nothing on standard output shows that the refusal came before any entry was printed.
        EXPECT_EQ(Out(), "") << c.args;
    }
    // The port must be released before the last run, which expects to open it.
    CloseHandle(holder);
    held.reset();
    // Nothing of the refused runs holds the port: the host starts on it now.
    EXPECT_EQ(Run(ports, "--port 8 " + bin + "/KAZNOK72013.so"), 0) << Err();
}

// Input lines the library cannot send are refused with their range and
// nothing is sent; probing the exports the library lacks traces nothing.
TEST_F(Program, InputLinesOutOfRangeAreRefused)
{
    platform::PtyPair port;
    ASSERT_TRUE(port.IsOpen());
    // Blanks and tabs before and after the words change nothing.
    std::ofstream(m_dir / "in") << "0x115 1 0\n21 2\nparams vehicle=62\nparams paramb=0\nvariation 256\n  "
                                   "params\tparamb=0 \n\tvariation 256\r\n";
    // Collects the host's trace, which is searched at the end for failed symbol look-ups.
    const std::string trace = (m_dir / "trace").string();
    // Built by hand because Run gives the host no input; here its input is the file of bad lines.
    const std::string command = "("
        + Command("VELKA_TRACE=" + trace + " VELKA_COM7=" + port.SlavePath(),
            "--port 7 " + std::string(VELKA_BIN_DIR) + "/KAZNOK72013.so")
        + " < " + (m_dir / "in").string() + "); echo $? > " + (m_dir / "code").string();
    ASSERT_EQ(std::system(command.c_str()), 0);
    // Exit code 0: a refused line is reported and skipped, and the host reads on to the end of its
    // input.
    EXPECT_EQ(ReadFileBytes(m_dir / "code"), "0\n") << Err();
    const std::string where = "velka-bridge-host: input line ";
    EXPECT_EQ(SplitLines(Err()),
        (std::vector<std::string> {
            where + "1: KEY 0x115 is outside 0..255 (the key message carries one byte) (not sent)",
            where + "2: STATE 2 is outside 0..1 (1 pressed, 0 released) (not sent)",
            where
                + "3: the DeviceConfig (maker 4, vehicle 62, ParamA 4, ParamB 150) is not one the library's "
                  "tables accept (maker 0.."
                + std::to_string(std::min(kMakerCount, kMasterMakerCount) - 1)
                + ", vehicle 0..61, parama 0..64, paramb 1..4999) (not sent)",
            where
                + "4: the DeviceConfig (maker 4, vehicle 61, ParamA 4, ParamB 0) is not one the library's "
                  "tables accept (maker 0.."
                + std::to_string(std::min(kMakerCount, kMasterMakerCount) - 1)
                + ", vehicle 0..61, parama 0..64, paramb 1..4999) (not sent)",
            where + "5: expected variation 0..255",
            where
                + "6: the DeviceConfig (maker 4, vehicle 61, ParamA 4, ParamB 0) is not one the library's "
                  "tables accept (maker 0.."
                + std::to_string(std::min(kMakerCount, kMasterMakerCount) - 1)
                + ", vehicle 0..61, parama 0..64, paramb 1..4999) (not sent)",
            where + "7: expected variation 0..255",
        }));
    const std::string traced = ReadFileBytes(trace);
    EXPECT_EQ(traced.find("undefined symbol"), std::string::npos) << traced;
}

}
}
