// Splits a text at each occurrence of a delimiter text (a substring, not a
// set of characters). Two habits callers rely on:
//  - only the first character of a delimiter is skipped, so with "-V" every
//    token after the first begins with 'V';
//  - what follows a delimiter is trimmed on the left, tokens are never
//    trimmed on the right: " a , b" with "," gives "a " and "b".
// An empty delimiter never matches: a non-empty text is one token.
#pragma once

#include "platform/Types.h"

#include <string>

class CStringTokenizer {
public:
    CStringTokenizer(const std::u16string& text, const std::u16string& delimiter);

    // The next token, or an empty text when none is left.
    virtual std::u16string GetNextToken();
    virtual BOOL HasMoreTokens() const;
    virtual ~CStringTokenizer() = default;

    int CountTokens(std::u16string text) const;

private:
    // Position of the next delimiter in `text`, or npos.
    std::size_t FindDelimiter(const std::u16string& text) const;

    int m_nCount { 0 };
    int m_nIndex { 0 };
    std::u16string m_strText;
    std::u16string m_strRemaining;
    std::u16string m_strDelimiter;
};
