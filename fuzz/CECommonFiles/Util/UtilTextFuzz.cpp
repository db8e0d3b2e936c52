// Any text into the tokenizer and the command-line parser, any date into the
// lunar converter: no access outside the inputs, every loop ends, and the
// results keep their documented ranges.
//
//   byte 0: which class (0 tokenizer, 1 command line, 2 lunar calendar)
//   byte 1: tokenizer delimiter length (0-3 UTF-16 units)
//   rest:   UTF-16 units, low byte first (lunar: year, month, day)
#include "CECommonFiles/CmdLine/CmdLine.h"
#include "CECommonFiles/Util/LunarCalendar.h"
#include "CECommonFiles/Util/StringTokenizer.h"
#include "platform/process_info/ProcessInfo.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

constexpr std::size_t kHeader = 2;
constexpr std::size_t kMaxDelimiter = 4;

std::u16string units(const std::uint8_t* data, std::size_t size)
{
    std::u16string text;
    for (std::size_t i = 0; i + 1 < size; i += 2)
        text += static_cast<char16_t>(data[i] | (data[i + 1] << 8));
    return text;
}

void tokenize(std::u16string text, std::size_t delimiter_length)
{
    delimiter_length = std::min(delimiter_length, text.size());
    const std::u16string delimiter = text.substr(0, delimiter_length);
    CStringTokenizer tokenizer(text.substr(delimiter_length), delimiter);
    std::size_t handed = 0;
    while (tokenizer.HasMoreTokens()) {
        const std::u16string token = tokenizer.GetNextToken();
        if (!delimiter.empty() && token.find(delimiter) != std::u16string::npos)
            std::abort();
        if (++handed > text.size() + 1)
            std::abort(); // more tokens than characters
    }
    if (!tokenizer.GetNextToken().empty())
        std::abort();
}

void parse(std::u16string line)
{
    platform::test::SetCommandLine(line);
    CCmdLine cmd;
    std::u16string option, value;
    std::size_t pairs = 0;
    for (BOOL more = cmd.ParseFirst(option, value); more; more = cmd.ParseNext(option, value)) {
        if (option.size() + value.size() > line.size() || ++pairs > line.size())
            std::abort();
    }
}

void convert(const std::u16string& date)
{
    if (date.size() < 3)
        return;
    WORD year = date[0], month = date[1], day = date[2];
    CLunarCalendar calendar;
    const int leap = calendar.SolarToLunar(year, month, day);
    if (leap == -1) {
        if (year != date[0] || month != date[1] || day != date[2])
            std::abort();
        return;
    }
    if (leap > 1 || year < 1881 || year > 2100 || month < 1 || month > 12 || day < 1 || day > 30)
        std::abort();
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < kHeader)
        return 0;
    const std::u16string text = units(data + kHeader, size - kHeader);
    switch (data[0] % 3) {
    case 0:
        tokenize(text, data[1] % kMaxDelimiter);
        break;
    case 1:
        parse(text);
        break;
    default:
        convert(text);
        break;
    }
    return 0;
}
