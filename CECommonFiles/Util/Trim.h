// White-space trimming of UTF-16 texts, as the string class of the unit's
// framework trims: the characters iswspace knows in the C locale.
#pragma once

#include <string>

namespace util {

bool IsSpace(char16_t c);
std::u16string TrimLeft(std::u16string text);
std::u16string TrimRight(std::u16string text);
std::u16string Trim(std::u16string text);

}
