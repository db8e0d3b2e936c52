// Zero-terminated multibyte text (code page 0, which is 949 here) to UTF-16,
// for one statement: convert, copy the result out, let the converter go.
#pragma once

#include "platform/Types.h"

class CStrConvA2W {
public:
    // The text must not be null (a failed check; the result is then empty).
    explicit CStrConvA2W(const char* text);
    ~CStrConvA2W();
    CStrConvA2W(const CStrConvA2W&) = delete;
    CStrConvA2W& operator=(const CStrConvA2W&) = delete;

    // The converted text; an empty text when nothing was converted.
    LPCWSTR GetString() const;

private:
    WCHAR* m_buffer { nullptr };
};
