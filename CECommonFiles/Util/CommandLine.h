// A program's arguments, one after another: the option, then the value that
// follows it.
//
//   util::CommandLine line(argc, argv);
//   for (std::string_view arg; line.Next(arg);)
//       if (arg == "--port" && !line.Value(value, error)) ...   // "--port needs a value"
#pragma once

#include <string>
#include <string_view>

namespace util {

class CommandLine {
public:
    CommandLine(int argc, const char* const* argv);

    // The next argument; false after the last.
    bool Next(std::string_view& arg);
    // The argument after the current one, which it consumes; false with
    // "<current> needs a value" when there is none.
    bool Value(std::string_view& value, std::string& error);

private:
    int m_argc;
    const char* const* m_argv;
    int m_at { 0 }; // the current argument; 0 is the program
};

}
