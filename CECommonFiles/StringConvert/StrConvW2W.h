// An owned copy of a UTF-16 text, for one statement as CStrConvA2W: the head
// unit's wide texts arrive as little-endian bytes at any alignment.
#pragma once

#include "platform/Types.h"

class CStrConvW2W {
public:
    // A zero-terminated text; it must not be null (a failed check; the
    // result is then empty).
    explicit CStrConvW2W(LPCWSTR text);
    // `byteCount` bytes of little-endian UTF-16, up to the first zero unit;
    // an odd last byte is a unit of its own.
    CStrConvW2W(const BYTE* bytes, int byteCount);
    ~CStrConvW2W();
    CStrConvW2W(const CStrConvW2W&) = delete;
    CStrConvW2W& operator=(const CStrConvW2W&) = delete;

    // The copy; an empty text when nothing was copied.
    LPCWSTR GetString() const;

private:
    void Allocate(int units);

    WCHAR* m_buffer { nullptr };
};
