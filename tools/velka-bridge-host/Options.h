// velka-bridge-host's command line.
#pragma once

#include "tools/velka-bridge-host/BridgeFamily.h"

#include <ostream>
#include <string>

namespace velka::bridgehost {

inline constexpr int kExitUsage = 2; // bad usage or input: nothing was started
inline constexpr int kExitFailed = 1; // the library or its object failed

struct Options {
    std::string library; // the file
    const BridgeFamily* family { nullptr }; // from --family or the library's name
    DeviceTableProfile tables { kProfileK72013 }; // the config is checked on these
    int port { 4 }; // "COM<port>:"
    int baud { 115200 };
    DeviceConfig config; // maker 4, product 1, vehicle 61 (K73), ParamA 4, ParamB 150
    bool help { false };
};

// False with a one-line message when the command line is wrong: an unknown
// option, a bad number, a DeviceConfig that the library's tables refuse, a
// library whose family is not known.
bool ParseOptions(int argc, const char* const* argv, Options& options, std::string& error);
// "maker=4,product=1,vehicle=61,parama=4,paramb=150" (commas or blanks between).
bool ParseDeviceConfig(std::string_view text, DeviceConfig& config, std::string& error);
// True when the library's tables accept `config`; else `error` names the
// ranges they accept.
bool CheckDeviceConfig(const DeviceConfig& config, const DeviceTableProfile& tables, std::string& error);
void PrintUsage(std::ostream& out);

}
