/*
 * Formats wide text, cuts it to the buffer size less one unit and traces it as UTF-8.
 */
#include "CECommonFiles/Trace/PrintTrace.h"

#include "platform/Text.h"
#include "platform/Trace.h"

#include <string>

void PrintTraceV(int bufferUnits, const char16_t* format, std::va_list args)
{
    if (!format || bufferUnits <= 0)
        return;
    std::u16string text = platform::FormatTextV(format, args);
    const auto room = static_cast<std::size_t>(bufferUnits - 1);
    if (text.size() > room)
        text.resize(room);
    // Passed as an argument, so a percent sign in the text is not taken for a conversion.
    Trace("%s", platform::Utf16ToUtf8(text).c_str());
}
