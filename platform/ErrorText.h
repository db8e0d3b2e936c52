// Error codes as words for traces and messages.
#pragma once

#include "platform/Types.h"

#include <string>

namespace platform {

// The code and what it means: "5 (access denied or in use)", and for a
// system error (0x20000000 | errno) its errno text: "536870917 (EIO:
// Input/output error)".
std::string ErrorText(DWORD code);

// An errno value and its text: "39: Directory not empty".
std::string ErrnoText(int error);

}
