// velka-bridge-host: hosts any bridge library by hand. See --help.
#include "tools/velka-bridge-host/BridgeSession.h"
#include "tools/velka-bridge-host/EntryPrinter.h"
#include "tools/velka-bridge-host/KeyReader.h"
#include "tools/velka-bridge-host/Options.h"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <iostream>

namespace {

using namespace velka::bridgehost;

// A signal only sets this flag; the key loop looks at it between lines.
std::atomic<bool> g_stop { false };
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void OnSignal(int) { g_stop = true; }

constexpr auto kStopPoll = std::chrono::milliseconds(100);

// Sends each key line until the input ends or a signal comes.
void SendKeys(BridgeSession& session, const BridgeFamily& family)
{
    KeyReader reader(std::cin);
    for (int number = 1; !g_stop && !reader.Ended();) {
        const std::optional<std::string> line = reader.Next(kStopPoll);
        if (!line)
            continue;
        std::optional<KeyPress> key;
        std::string error;
        const std::string where = "velka-bridge-host: input line " + std::to_string(number++) + ": ";
        if (!ParseKeyLine(*line, key, error))
            std::cerr << where << error << " (skipped)" << std::endl;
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
        return kExitFailed;
    }
    SendKeys(session, *options.family);
    session.Stop();
    return 0;
}
