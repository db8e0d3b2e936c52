// velka-sim: the Velka module on a pseudo-terminal. See --help.
#include "tools/velka-sim/Options.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <iostream>
#include <memory>

namespace {

// A signal only sets this flag; the simulator polls it. Lock-free atomics are
// safe in a signal handler.
std::atomic<bool> g_stop { false };
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void OnSignal(int) { g_stop = true; }

std::unique_ptr<velka::sim::ILink> OpenLink(const velka::sim::Options& options)
{
    using namespace velka::sim;
    // A device path takes precedence: no pseudo-terminal is opened then, and the link path is not
    // used.
    if (!options.devicePath.empty()) {
        auto device = std::make_unique<DeviceLink>(options.devicePath, options.simulator.baud);
        if (!device->Open()) {
            std::cerr << "velka-sim: cannot open " << options.devicePath << "\n";
            return nullptr;
        }
        return device;
    }
    auto pty = std::make_unique<PtyLink>();
    if (!pty->IsOpen()) {
        std::cerr << "velka-sim: cannot open a pseudo-terminal (error " << pty->OpenError() << ")\n";
        return nullptr;
    }
    if (!options.linkPath.empty() && !pty->CreateSymlink(options.linkPath)) {
        // Saved at once, since writing to the stream may change errno.
        const int error = errno;
        // A swapped argument (--link demo.scn) must not cost the user's file.
        std::cerr << "velka-sim: cannot make the link " << options.linkPath << ": "
                  << (error == EEXIST ? "a file that is not a symbolic link is there (left as it is)"
                                      : std::strerror(error))
                  << "\n";
        return nullptr;
    }
    return pty;
}

}

// Returns 0 for help or a passed check, kExitUsage when options, inputs or the link fail, and
// otherwise the result of Run.
int main(int argc, char** argv)
{
    using namespace velka::sim;
    Options options;
    // Set before parsing, so that the parser starts from this default.
    options.simulator.firmwarePath = "velka-sim-firmware.bin";
    std::string error;
    if (!ParseOptions(argc, argv, options, error)) {
        std::cerr << "velka-sim: " << error << " (see --help)\n";
        return kExitUsage;
    }
    if (options.help) {
        PrintUsage(std::cout);
        return 0;
    }
    Scenario scenario;
    if (!LoadInputs(options, scenario, std::cerr))
        return kExitUsage;
    // A check ends here, after options and inputs have loaded but before a port is opened or a
    // signal handler set.
    if (options.check)
        return 0;

    // Both signals end Run through the flag instead of killing the process, so Stop and the
    // summary still follow.
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    // Declared before the simulator, which keeps a reference to the link: locals are destroyed in
    // reverse order, so the link outlives it.
    const std::unique_ptr<ILink> link = OpenLink(options);
    if (!link)
        return kExitUsage;
    // The flush matters when output goes to a pipe: whoever waits for the path gets it before the
    // run starts.
    std::cout << link->Path() << std::endl;

    Simulator simulator(*link, options.identity, options.simulator, std::cout, std::cerr);
    simulator.Start();
    // A replay counts as scripted too. With neither path Run gets null and announces until a
    // signal arrives.
    const bool scripted = !options.scenarioPath.empty() || !options.replayPath.empty();
    const int result = simulator.Run(scripted ? &scenario : nullptr, g_stop);
    simulator.Stop();
    simulator.PrintSummary(std::cout);
    return result;
}
