// Helpers shared by the common files' tests.
#pragma once

#include "platform/Text.h"

#include <chrono>
#include <string>
#include <vector>

namespace velka::test {

using Bytes = std::vector<BYTE>;
using Clock = std::chrono::steady_clock;

// A table's UTF-16 text in UTF-8, so that a failure prints it readably.
inline std::string Utf8(LPCWSTR text) { return platform::Utf16ToUtf8(text); }

}
