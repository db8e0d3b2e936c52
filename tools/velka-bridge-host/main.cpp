// velka-bridge-host: hosts any bridge library by hand. See --help.
#include "CECommonFiles/Util/ParseNumber.h"
#include "tools/velka-bridge-host/BridgeSession.h"
#include "tools/velka-bridge-host/EntryPrinter.h"
#include "tools/velka-bridge-host/KeyReader.h"
#include "tools/velka-bridge-host/Options.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <string>

namespace {

using namespace velka::bridgehost;

// A signal only sets this flag; the key loop looks at it between lines.
std::atomic<bool> g_stop { false };
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void OnSignal(int) { g_stop = true; }

constexpr auto kStopPoll = std::chrono::milliseconds(100);

// An input line for an optional export: "variation V" (UpdateAudioVariation)
// or "params maker=4,vehicle=20,..." (UpdateParams, over the current
// DeviceConfig, checked on the library's tables as --config is). False when
// the line is none of them.
bool RunUpdate(BridgeSession& session, const std::string& line, const DeviceTableProfile& tables, DeviceConfig& config,
    const std::string& where)
{
    // Blanks and tabs around the words, as on a key line.
    constexpr const char* kBlanks = " \t\r";
    const std::size_t start = std::min(line.find_first_not_of(kBlanks), line.size());
    const std::size_t space = std::min(line.find_first_of(kBlanks, start), line.size());
    const std::string verb = line.substr(start, space - start);
    std::string rest = line.substr(space);
    std::replace(rest.begin(), rest.end(), '\t', ' ');
    rest.erase(0, std::min(rest.find_first_not_of(kBlanks), rest.size()));
    rest.erase(rest.find_last_not_of(kBlanks) + 1);
    int result = 0;
    std::string error;
    if (verb == "variation") {
        long long value = 0;
        if (!util::ParseNumber(rest, 0xFF, value)) {
            std::cerr << where << "expected variation 0..255" << std::endl;
            return true;
        }
        result = session.UpdateAudioVariation(static_cast<BYTE>(value));
    } else if (verb == "params") {
        DeviceConfig changed = config;
        if (!ParseDeviceConfig(rest, changed, error) || !CheckDeviceConfig(changed, tables, error)) {
            std::cerr << where << error << " (not sent)" << std::endl;
            return true;
        }
        result = session.UpdateParams(changed);
        if (result == kBridgeOk)
            config = changed;
    } else {
        return false;
    }
    if (result < 0)
        std::cerr << where << "the library has no export for \"" << verb << "\"" << std::endl;
    else if (result != kBridgeOk)
        std::cerr << where << verb << " answered " << result << std::endl;
    return true;
}

// Sends each key line until the input ends or a signal comes.
void SendKeys(BridgeSession& session, const BridgeFamily& family, const DeviceTableProfile& tables, DeviceConfig config)
{
    KeyReader reader(std::cin);
    for (int number = 1; !g_stop && !reader.Ended();) {
        const std::optional<std::string> line = reader.Next(kStopPoll);
        if (!line)
            continue;
        std::optional<KeyPress> key;
        std::string error;
        const std::string where = "velka-bridge-host: input line " + std::to_string(number++) + ": ";
        if (RunUpdate(session, *line, tables, config, where))
            continue;
        if (!ParseKeyLine(*line, key, error))
            std::cerr << where << error << " (not sent)" << std::endl;
        else if (key && !family.takesKeys)
            std::cerr << where << "the " << family.name << " family takes no keys" << std::endl;
        else if (key) {
            if (const int result = session.SendKey(key->key, key->state, key->extra); result != kBridgeOk)
                std::cerr << where << "key not sent (" << family.exportPrefix << "SendKey answered " << result << ")"
                          << std::endl;
        }
    }
}

}

int main(int argc, char** argv)
{
    Options options;
    std::string error;
    if (!ParseOptions(argc, argv, options, error)) {
        std::cerr << "velka-bridge-host: " << error << " (see --help)\n";
        return kExitUsage;
    }
    if (options.help) {
        PrintUsage(std::cout);
        return 0;
    }
    setenv("VELKA_TRACE", "off", 0); // the libraries' debug trace, unless asked for
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);

    BridgeSession session(*options.family);
    EntryPrinter printer(options.family->entries, std::cout);
    if (!session.Load(options.library, error)
        || !session.Start(options.port, options.baud, options.config, printer, error)) {
        std::cerr << "velka-bridge-host: " << error << "\n";
        return session.OtherFamily() ? kExitUsage : kExitFailed;
    }
    SendKeys(session, *options.family, options.tables, options.config);
    session.Stop();
    return 0;
}
