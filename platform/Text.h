// UTF-16 text helpers. Text in records and on screen is UTF-16 (char16_t);
// Linux interfaces (paths, traces, terminals) take UTF-8.
#pragma once

#include "platform/Types.h"

#include <string>
#include <string_view>

namespace platform {

// Invalid sequences become U+FFFD; nothing is read past the input.
std::string Utf16ToUtf8(std::u16string_view text);
std::u16string Utf8ToUtf16(std::string_view text);

// Length of a zero-terminated UTF-16 text; 0 for null.
std::size_t WideLength(const char16_t* text);

}
