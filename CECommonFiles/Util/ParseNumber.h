// A number typed by a person: decimal, or hex after "0x" ("61", "0x3D").
#pragma once

#include <string_view>

namespace util {

// False when `text` is not wholly one number, or it lies outside [0, max].
bool ParseNumber(std::string_view text, long long max, long long& value);

}
