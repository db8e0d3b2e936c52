// Prints one line per callback: the entry's name, then its numbers and texts
// by name and, for a record, the fields that changed since that entry's last
// call (before the first: since the record's defaults).
//
//   OnModuleStatusInfo Voltage=12 IlluminationOn=1 IlluminationLevel=127
//   OnAudioRadioInfo (unchanged)
//   OnKeyEvent type=1 flag=0
#pragma once

#include "tools/velka-bridge-host/BridgeFamily.h"

#include <map>
#include <mutex>
#include <ostream>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace velka::bridgehost {

class EntryPrinter final : public IEntrySink {
public:
    EntryPrinter(std::span<const EntryInfo> entries, std::ostream& out);

    void OnEntry(int index, std::span<const Argument> arguments) override;
    // The line for this call, without the newline; remembers its records.
    std::string Line(int index, std::span<const Argument> arguments);

private:
    std::span<const EntryInfo> m_entries;
    std::ostream& m_out;
    std::mutex m_mutex; // entries of several objects may overlap
    std::map<std::pair<int, std::size_t>, std::vector<BYTE>> m_last; // by entry and argument
};

}
