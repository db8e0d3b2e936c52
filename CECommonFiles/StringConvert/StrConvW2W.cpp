/*
 * Copies wide text into a zeroed heap buffer that the object owns, so neither constructor has to
 * write a terminator. Without a source or memory the buffer stays null, and GetString gives an
 * empty text.
 */
#include "CECommonFiles/StringConvert/StrConvW2W.h"

#include "platform/Trace.h"

#include <cstdlib>

CStrConvW2W::CStrConvW2W(LPCWSTR text)
{
    DEBUGCHK(text != nullptr);
    if (!text)
        return;
    int units = 0;
    while (text[units] != 0)
        ++units;
    Allocate(units);
    for (int i = 0; m_buffer && i < units; ++i)
        m_buffer[i] = text[i];
}

CStrConvW2W::CStrConvW2W(const BYTE* bytes, int byteCount)
{
    DEBUGCHK(bytes != nullptr || byteCount <= 0);
    if (!bytes || byteCount <= 0)
        return;
    // Rounded up to give an odd last byte its unit: 5 bytes make 3 units.
    const int most = (byteCount + 1) / 2;
    Allocate(most);
    for (int i = 0; m_buffer && i < most; ++i) {
        const int at = 2 * i;
        // Low byte first: 0x34, 0x12 gives 0x1234, and a lone last 0x34 gives 0x0034.
        const WCHAR unit = static_cast<WCHAR>(bytes[at] | (at + 1 < byteCount ? bytes[at + 1] << 8 : 0));
        if (unit == 0)
            break;
        m_buffer[i] = unit;
    }
}

CStrConvW2W::~CStrConvW2W() { std::free(m_buffer); }

LPCWSTR CStrConvW2W::GetString() const { return m_buffer ? m_buffer : u""; }

// Zeroed, with room for the terminator.
void CStrConvW2W::Allocate(int units)
{
    m_buffer = static_cast<WCHAR*>(std::calloc(static_cast<std::size_t>(units) + 1, sizeof(WCHAR)));
    DEBUGCHK(m_buffer != nullptr);
}
