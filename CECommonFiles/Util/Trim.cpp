/*
 * The trimming functions take their text by value, edit that copy and return it.
 */
#include "CECommonFiles/Util/Trim.h"

namespace util {

bool IsSpace(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

std::u16string TrimLeft(std::u16string text)
{
    std::size_t first = 0;
    while (first < text.size() && IsSpace(text[first]))
        ++first;
    text.erase(0, first);
    return text;
}

std::u16string TrimRight(std::u16string text)
{
    std::size_t end = text.size();
    // end is one past the last kept character; an all-blank text brings it to 0.
    while (end > 0 && IsSpace(text[end - 1]))
        --end;
    text.resize(end);
    return text;
}

// Trimming the right end first leaves fewer characters to shift when the left is erased.
std::u16string Trim(std::u16string text) { return TrimLeft(TrimRight(std::move(text))); }

}
