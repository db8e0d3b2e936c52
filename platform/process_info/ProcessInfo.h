// What a program learns about its own start: the command line and its name.
#pragma once

#include "platform/Types.h"

#include <optional>
#include <string>

// The arguments after the program's name, joined by single spaces (as the
// unit's system hands them over: without the program's own name). An argument
// holding a space is put in double quotes so it still reads as one token.
// The text lives as long as the process (until a test hook replaces it).
LPCWSTR GetCommandLineW();

namespace platform {

// The executable's file name without its extension ("velkagui" for
// /opt/velka/bin/velkagui.bin).
std::u16string GetApplicationName();

namespace test {
// Replace what the two calls above report; nullopt goes back to the process's own.
void SetCommandLine(std::optional<std::u16string> line);
void SetApplicationName(std::optional<std::u16string> name);
}

}
