#include "tools/velka-sim/Options.h"

#include "CECommonFiles/Util/CommandLine.h"
#include "tools/velka-sim/InputFile.h"
#include "tools/velka-sim/ProfileK5.h"
#include "tools/velka-sim/ProfileK72013.h"
#include "tools/velka-sim/ProfileSM.h"
#include "tools/velka-sim/ScenarioSyntax.h"

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string_view>

namespace velka::sim {

namespace {

constexpr long long kMaxBaud = 4000000;
constexpr long long kMaxMs = 24LL * 60 * 60 * 1000;
constexpr std::size_t kProfileColumn = 18;

bool ReadFile(const std::string& path, std::string& text, std::ostream& errors)
{
    std::string why;
    if (!ReadInputFile(path, kMaxInputFile, text, why)) {
        errors << path << ": cannot read (" << why << ")\n";
        return false;
    }
    return true;
}

// Loads a candump file into `frames`; warnings or (strict) errors printed.
bool LoadReplay(const std::string& path, bool strict, std::vector<CandumpFrame>& frames, std::ostream& errors)
{
    std::string text;
    if (!ReadFile(path, text, errors))
        return false;
    CandumpLog log = ParseCandump(text, path);
    for (const std::string& warning : log.warnings)
        errors << warning << (strict ? "" : " (skipped)") << "\n";
    frames = std::move(log.frames);
    return !strict || log.warnings.empty();
}

bool ParseSpeed(std::string_view text, double& speed)
{
    try {
        std::size_t used = 0;
        speed = std::stod(std::string(text), &used);
        return used == text.size() && speed >= 0 && speed <= 1e6;
    } catch (const std::exception&) {
        return false;
    }
}

bool ParseIntOption(std::string_view text, long long max, int& out)
{
    long long value = 0;
    if (!ParseNumber(text, max, value))
        return false;
    out = static_cast<int>(value);
    return true;
}

}

bool ParseOptions(int argc, const char* const* argv, Options& options, std::string& error)
{
    util::CommandLine line(argc, argv);
    for (std::string_view arg; line.Next(arg);) {
        auto value = [&](std::string_view& out) { return line.Value(out, error); };
        std::string_view v;
        int number = 0;
        bool ok = true;
        if (arg == "--help" || arg == "-h")
            options.help = true;
        else if (arg == "--check")
            options.check = true;
        else if (arg == "--strict")
            options.strict = true;
        else if (arg == "--no-wait-config")
            options.simulator.waitConfig = false;
        else if (arg == "--quiet" || arg == "-q")
            options.simulator.quiet = true;
        else if (arg == "--verbose" || arg == "-v")
            options.simulator.verbose = true;
        else if (arg == "--scenario")
            ok = value(v) && (options.scenarioPath = v, true);
        else if (arg == "--replay")
            ok = value(v) && (options.replayPath = v, true);
        else if (arg == "--link")
            ok = value(v) && (options.linkPath = v, true);
        else if (arg == "--device")
            ok = value(v) && (options.devicePath = v, true);
        else if (arg == "--speed")
            ok = value(v) && ParseSpeed(v, options.simulator.speed);
        else if (arg == "--announce")
            ok = value(v) && ParseIntOption(v, kMaxMs, options.simulator.announceMs);
        else if (arg == "--linger")
            ok = value(v) && ParseIntOption(v, kMaxMs, options.simulator.lingerMs);
        else if (arg == "--firmware-out")
            ok = value(v) && (options.simulator.firmwarePath = v, true);
        else if (arg == "--fault") {
            DownloadFault fault;
            if (!value(v) || !ParseDownloadFault(v, fault, error)) {
                if (!error.empty())
                    error = "--fault \"" + std::string(v) + "\": " + error;
                ok = false;
            } else {
                options.simulator.downloadFaults.push_back(fault);
            }
        } else if (arg == "--baud")
            ok = value(v) && ParseIntOption(v, kMaxBaud, number) && (options.simulator.baud = number, true);
        else if (arg == "--set") {
            if (!value(v) || !options.identity.Set(v, error))
                return false;
        } else if (arg == "--profile") {
            if (!value(v))
                return false;
            options.simulator.profile = FindProfile(v);
            if (options.simulator.profile == nullptr) {
                error = "unknown profile \"" + std::string(v) + "\" (known: " + ProfileNames() + ")";
                return false;
            }
        } else {
            error = "unknown option " + std::string(arg);
            return false;
        }
        if (!ok) {
            if (error.empty())
                error = "bad value \"" + std::string(v) + "\" for " + std::string(arg);
            return false;
        }
    }
    for (const DownloadFault& fault : options.simulator.downloadFaults)
        if (!DownloadFaultFits(fault, options.simulator.profile->RawDownload(), error)) {
            error = "--fault: " + error;
            return false;
        }
    if (!options.linkPath.empty() && !options.devicePath.empty()) {
        error = "--link makes a pseudo-terminal; it does not go with --device";
        return false;
    }
    return true;
}

bool LoadInputs(const Options& options, Scenario& scenario, std::ostream& errors)
{
    bool ok = true;
    if (!options.scenarioPath.empty()) {
        std::string text;
        std::vector<std::string> problems;
        if (!ReadFile(options.scenarioPath, text, errors))
            return false;
        ok = ParseScenario(text, options.scenarioPath, scenario, problems, *options.simulator.profile);
        for (const std::string& problem : problems)
            errors << problem << "\n";
        const std::filesystem::path folder = std::filesystem::path(options.scenarioPath).parent_path();
        for (ScenarioStep& step : scenario.steps) {
            if (step.kind != StepKind::Replay)
                continue;
            std::filesystem::path path(step.path);
            if (path.is_relative())
                path = folder / path;
            if (!LoadReplay(path.string(), options.strict, step.frames, errors)) {
                errors << options.scenarioPath << ":" << step.line << ": replay " << step.path << " failed\n";
                ok = false;
            }
        }
    }
    if (!options.replayPath.empty()) {
        ScenarioStep step;
        step.kind = StepKind::Replay;
        step.path = options.replayPath;
        step.text = "replay " + options.replayPath;
        ok = LoadReplay(options.replayPath, options.strict, step.frames, errors) && ok;
        if (scenario.name.empty())
            scenario.name = options.replayPath;
        scenario.steps.push_back(std::move(step));
    }
    errors << std::flush;
    return ok;
}

void PrintUsage(std::ostream& out)
{
    static_assert(kMaxStepBytes == 4096, "the usage names the bound");
    out << R"(Usage: velka-sim [options]

Plays the Velka module on a pseudo-terminal (or a tty with --device). The first
line printed is the path the host opens. Once the host sends a valid
configuration (0x1009) the module sends its version (0x2000), identity (0x2009)
and status (0x2001), again every --announce ms as it last sent them (a
scenario's status stays). It answers firmware requests
(0x100A) and nothing else; host messages are logged. A scenario or a candump
replay adds module output.

Options:
  --scenario FILE     run FILE's steps once configured, then exit
  --replay FILE       replay a candump log (after the scenario, if any)
  --check             only check the command line and parse the scenario and
                      replay files, if any: exit 0 or 2
  --strict            skipped candump lines are errors, not warnings
  --speed X           replay time factor (default 1; 2 = twice as fast; 0 = no pauses)
  --announce MS       repeat version, identity and status (default 5000; 0 = once)
  --no-wait-config    start scenario and replay output without a configuration
  --set KEY=VALUE     module field: )"
        << kIdentityKeys << R"(
                      (default maker=4 product=1 type=17 variant=A vehicle=61 version=12,
                      i.e. identity 04 01 11 00 41 3D 00 0C; voltage in tenths,
                      illumination 0 = off or a level 1..1000)
  --profile NAME      the module's family and library: its tables that check the
                      configuration, what it announces, what host messages mean
                      and its own scenario steps (profiles below)
  --link PATH         also make PATH a symbolic link to the pseudo-terminal,
                      by way of a folder of the run's own beside it
                      (.NAME.XXXXXX), leading nowhere once velka-sim is gone
                      (even killed); a symbolic link there is replaced, any
                      other file refused
  --device PATH       use an existing tty instead of a pseudo-terminal
  --baud N            pace output, and time the host's frames, as N baud
                      (default 115200; 0 = unpaced)
  --linger MS         keep serving after the scenario's last step (default 500)
  --firmware-out FILE where a downloaded image goes (default velka-sim-firmware.bin)
  --fault TEXT        a firmware download fault from the start (repeatable); TEXT
                      as after "fault" in a scenario line, e.g. "data 3 nak"
  --quiet, -q         do not log host messages
  --verbose, -v       also log what the module sends
  --help, -h          this text

Scenario lines ('#' after a blank starts a comment; ids and bytes in hex, at
most 4,096 bytes a step):
  send 2001 78 00 00 00 01 00 F4 01    # module message: hex id, data
  can 531#7F00000000000000             # CAN frame -> message 0x3531
  wait 200                             # ms
  expect 1001 00 00 00 00 00 00 01 within 1000  # host message, data prefix
  corrupt send 2009 04 01 11 00 41 3D 00 0C     # bad FCS
  truncate 4 send 2001 78              # first 4 frame bytes, then 7E
  garbage 7E 7D 00 FF                  # raw bytes
  silence 6000                         # send nothing at all
  replay drive.log                     # "(1436509052.249713) can0 123#DEADBEEF"
  identity variant=K vehicle=57        # change what the module announces
  announce                             # send version, identity and status now
  fault data 5 nak                     # firmware download fault, from this step on
K7 2013 family ()"
        << ProfileNames(K72013Profiles()) << R"() only:
  cantext 23 03 4B 49 4D 03 30 31 30   # CAN text record -> 0x3480 first and
                                       #   consecutive frames (1 to 255 bytes)
  text422 7F 00 00 00 00 00 02 04 02 6F 6B   # 422 text record -> 0x2016
  picture 50 5 gradient                # 100x100 picture, kind 50, in 5 to 10
  picture 44 10 solid 3C plain         #   run-length coded 0x2017 segments
                                       #   (plain: no runs, only '~' doubled)
K5 family ()"
        << K5Profiles().front()->Name() << " to " << K5Profiles().back()->Name() << R"() only:
  screen gradient                      # one head-unit screen in four run-length
  screen solid 3C plain                #   coded 0x6000 segments (plain: no runs)
  screen shot.pbm                      #   from a PBM (P4) of 256x144, or raw bytes
  screen gradient fault order          #   a screen the host drops: fault total,
                                       #   order, short or over
  screen row 1                         # a gradient whose main regions match the
                                       #   Nth complete row of the library's
                                       #   HeadUnitScreenTable
SM family ()"
        << ProfileNames(SMProfiles()) << R"() only:
  cantext id=1A3 23 03 4B 49 4D        # CAN text record -> first and consecutive
                                       #   frames on CAN 1A3 (121 without id=)
  smdisplay % A 0001000000000200000000000000000000 text=|RADIO|FM1/|87.5_MHz
                                       # one display message on CAN 0x121: OP and
                                       #   TYPE a character or a hex byte, the
                                       #   header bytes, then the texts: fields
                                       #   split by '|', lines by '/', '_' a blank

Firmware download (0x100A requests, 0x200A answers): file information (size,
CRC-16/KERMIT, block size) is recorded; a block with the expected number is
stored and acknowledged, a repeat of the last one acknowledged again; the image
goes to --firmware-out at the end, which gets status 0 when the CRC over the
first size bytes matches and the image could be written (else status 1, and
the log says why). With pacing on, a request counts as received one line
time after its first byte. Faults: fault TYPE [N] KIND [VALUE] [always]
  TYPE   info, data (N: only that packet number) or end
  KIND   noreply | delay MS | number (data: the next number) | cut L (answer cut
         to L bytes) | corrupt (bad FCS) | nak (status 1, not taken) |
         vanish MS (the pty hangs up; a new one comes MS ms later, --link
         re-pointed to it)
  once (the first matching request) unless "always".

The VelkaGUI profile's download is the raw 0xF082 one: after the framed
82 F0 00 00, raw packets (header: size; data: 1 to 256 bytes; end: image CRC),
each with its CRC-16/KERMIT and answered by 'U' (not the end while its image
cannot be written); back to link frames after the end, a restart or 3 s of
silence. Its faults: TYPE header, data N (the N-th data packet, from 1) or end;
KIND lost | noreply | delay MS | corrupt (no 'U') | wrong (another byte) |
prefix (a byte, then 'U') | vanish MS | restart (the module forgets the
download and announces itself).
  velka-sim --profile VelkaGUI --link /tmp/velka-com4 --fault "data 3 lost always"

Replay: each candump frame becomes message 0x3000 + id with 8 data bytes (short
frames padded with 00), keeping the log's relative timing (--speed). Extended,
remote, FD and error frames and bad lines are skipped with a file:line warning.

Examples:
  velka-sim --link /tmp/velka-com4 &
  VELKA_COM4=/tmp/velka-com4 build/bin/Tavrin
      a module for the main program on "COM4:"
  velka-sim --check --scenario radio.scn
      parse only: prints "radio.scn:3: unknown step ..." and exits 2 on a typo
  velka-sim --scenario radio.scn --link /tmp/velka-com4 --announce 0
      run radio.scn against whatever host opens /tmp/velka-com4
  velka-sim --replay drive.log --speed 4 --strict --baud 0
      replay a CAN log four times as fast
  velka-sim --set variant=Z
      a module variant the main program refuses
  velka-sim --link /tmp/velka-com4 --fault "data 3 nak" --fault "end delay 1500"
      a module that refuses block 3 once and answers the end late
  velka-sim --profile KAZNOHGGRD2013 --set vehicle=57 --link /tmp/velka-com4
      a module for the 5G Grandeur library (velka-bridge-host can drive it)
  printf 'screen row 1\n' > row1.scn
  velka-sim --profile KAZNOK7L --scenario row1.scn --link /tmp/velka-com4
      the K7 1CD head unit's screen 1, as that library recognises it
  velka-sim --profile KAZNORSM2013 --scenario tools/velka-sim/rsm2013.scn --link /tmp/velka-com4
      the SM head unit's radio screen, a list and the CAN frames its library follows

Exit status: 0 every expectation met (or none), 1 an expectation failed (its
file:line and what came instead are printed), 2 bad usage or input, or no link.
On exit the frame counts by id, the bad host frames and the longest gap between
configurations (the host's keep-alive) are printed.

Profiles (--profile; the first is the default):
)";
    for (const Profile* profile : Profiles())
        out << "  " << profile->Name()
            << std::string(kProfileColumn - std::min(kProfileColumn, profile->Name().size()), ' ') << profile->Summary()
            << "\n";
}

}
