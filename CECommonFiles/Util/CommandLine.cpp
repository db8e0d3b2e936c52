/*
 * Next and Value advance the same cursor, so an argument taken as a value is not returned again as
 * an option.
 */
#include "CECommonFiles/Util/CommandLine.h"

namespace util {

CommandLine::CommandLine(int argc, const char* const* argv)
    : m_argc(argc)
    , m_argv(argv)
{
}

bool CommandLine::Next(std::string_view& arg)
{
    if (m_at + 1 >= m_argc)
        return false;
    arg = m_argv[++m_at];
    return true;
}

bool CommandLine::Value(std::string_view& value, std::string& error)
{
    if (m_at + 1 >= m_argc) {
        // With argc 0 there is no argument to name.
        error = std::string(m_at < m_argc ? m_argv[m_at] : "") + " needs a value";
        return false;
    }
    value = m_argv[++m_at];
    return true;
}

}
