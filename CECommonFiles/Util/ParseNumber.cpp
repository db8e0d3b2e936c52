/*
 * Strips a hex prefix, lets from_chars parse the rest and accepts only a complete match within
 * range.
 */
#include "CECommonFiles/Util/ParseNumber.h"

#include <charconv>

namespace util {

bool ParseNumber(std::string_view text, long long max, long long& value)
{
    int base = 10;
    // A bare "0x" is too short for the prefix, stays decimal and fails at the x.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        base = 16;
    }
    if (text.empty())
        return false;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // A number refused by the range test has already been written to value.
    return ec == std::errc() && end == text.data() + text.size() && value >= 0 && value <= max;
}

}
