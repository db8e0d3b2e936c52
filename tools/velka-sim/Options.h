// velka-sim's command line.
#pragma once

#include "tools/velka-sim/ModuleIdentity.h"
#include "tools/velka-sim/Scenario.h"
#include "tools/velka-sim/Simulator.h"

#include <ostream>
#include <string>
#include <vector>

namespace velka::sim {

inline constexpr int kExitUsage = 2; // bad usage, bad input or no link

struct Options {
    SimulatorOptions simulator;
    ModuleIdentity identity;
    std::string scenarioPath;
    std::string replayPath;
    std::string linkPath; // --link
    std::string devicePath; // --device
    bool check { false };
    bool strict { false };
    bool help { false };
};

// False with a message when the command line is wrong.
bool ParseOptions(int argc, const char* const* argv, Options& options, std::string& error);
void PrintUsage(std::ostream& out);

// Reads the scenario and replay files that `options` names and parses them
// completely (replays inside the scenario too). Problems are printed as
// "file:line: reason"; false when the run must not start. Skipped candump
// lines are warnings, or errors with --strict.
bool LoadInputs(const Options& options, Scenario& scenario, std::ostream& errors);

}
