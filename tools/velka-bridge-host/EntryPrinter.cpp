/*
 * Turns each callback into one line of text and keeps a copy of the last bytes of each record, so
 * that the next call prints only what differs. OnEntry holds the mutex while Line reads and
 * updates those copies; Line takes no lock itself, so a direct caller must keep other calls out.
 */
#include "tools/velka-bridge-host/EntryPrinter.h"

namespace velka::bridgehost {

namespace {

// The `n`th blank-separated name, or "arg<n>" when the table names fewer.
std::string ArgumentName(std::string_view names, std::size_t n)
{
    std::size_t at = 0;
    for (std::size_t i = 0;; ++i) {
        // With "type flag", n = 1 passes "type", steps over the blank and returns "flag"; n = 2
        // finds at and end both 9 and returns "arg2".
        while (at < names.size() && names[at] == ' ')
            ++at;
        const std::size_t end = std::min(names.find(' ', at), names.size());
        if (at >= end)
            return "arg" + std::to_string(n);
        if (i == n)
            return std::string(names.substr(at, end - at));
        at = end;
    }
}

}

EntryPrinter::EntryPrinter(std::span<const EntryInfo> entries, std::ostream& out)
    : m_entries(entries)
    , m_out(out)
{
}

void EntryPrinter::OnEntry(int index, std::span<const Argument> arguments)
{
    std::lock_guard lock(m_mutex);
    m_out << Line(index, arguments) << std::endl;
}

std::string EntryPrinter::Line(int index, std::span<const Argument> arguments)
{
    const bool known = index >= 0 && static_cast<std::size_t>(index) < m_entries.size();
    std::string line
        = known ? std::string(m_entries[static_cast<std::size_t>(index)].name) : "entry" + std::to_string(index);
    const std::string_view names = known ? m_entries[static_cast<std::size_t>(index)].arguments : "";
    // Counts numbers and texts only, since the table gives records no names; i counts every
    // argument.
    std::size_t named = 0;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const Argument& argument = arguments[i];
        switch (argument.kind) {
        case Argument::Kind::Number:
            line += " " + ArgumentName(names, named++) + "=" + std::to_string(argument.number);
            break;
        case Argument::Kind::Text:
            line += " " + ArgumentName(names, named++) + "=" + QuoteText(argument.text);
            break;
        case Argument::Kind::Record: {
            // A first call finds an empty vector here, so the size differs and the record's
            // defaults become the state to compare with.
            std::vector<BYTE>& last = m_last[{ index, i }];
            if (last.size() != argument.size)
                last.assign(argument.defaults, argument.defaults + argument.size);
            const std::string changes = DescribeChanges(argument.fields, last.data(), argument.bytes);
            line += changes.empty() ? " (unchanged)" : changes;
            // Stored only after the comparison, which needs the old bytes.
            last.assign(argument.bytes, argument.bytes + argument.size);
            break;
        }
        case Argument::Kind::Opaque:
            break;
        }
    }
    return line;
}

}
