/*
 * Converts in two passes: the first call measures the text, the second fills a zeroed heap buffer
 * that the object frees when it is destroyed. When a step fails, the buffer stays null or is cut
 * to nothing, and GetString gives an empty text.
 */
#include "CECommonFiles/StringConvert/StrConv.h"

#include "platform/Text.h"
#include "platform/Trace.h"

#include <cstdlib>

CStrConvA2W::CStrConvA2W(const char* text)
{
    DEBUGCHK(text != nullptr);
    if (!text)
        return;
    // The terminator is counted, so an empty text needs one unit.
    const int units = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    if (units <= 0)
        return;
    m_buffer = static_cast<WCHAR*>(std::calloc(static_cast<std::size_t>(units), sizeof(WCHAR)));
    DEBUGCHK(m_buffer != nullptr);
    if (!m_buffer)
        return;
    const int converted = MultiByteToWideChar(CP_ACP, 0, text, -1, m_buffer, units);
    DEBUGCHK(converted == units);
    // A failed second pass may have written part of the text, so it is dropped whole.
    if (converted != units)
        m_buffer[0] = 0;
}

CStrConvA2W::~CStrConvA2W() { std::free(m_buffer); }

LPCWSTR CStrConvA2W::GetString() const { return m_buffer ? m_buffer : u""; }
