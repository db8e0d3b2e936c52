// Walks the process command line as options and values:
//
//   /port 4 -file "\Storage Card\fw.bin" -v      (options start with / or -)
//
// Tokens are cut at single spaces. A value that starts with a double quote
// runs to the first token that ends with one; the quotes are dropped and the
// spaces inside kept. An unclosed quote takes the rest of the line.
//
// ParseFirst consumes the first token (or option-value pair) and returns the
// pair after it: for "a /x v" it gives option x and value v.
#pragma once

#include "platform/Types.h"

#include <string>

class CCmdLine {
public:
    CCmdLine();

    // FALSE when no pair is left; option and value are emptied first.
    BOOL ParseFirst(std::u16string& option, std::u16string& value);
    BOOL ParseNext(std::u16string& option, std::u16string& value);
    // Copies the current token, joining a quoted value across spaces.
    void ReadToken(std::u16string& text);

    std::u16string GetAppName() const { return m_strAppName; }
    const std::u16string& GetCommandLine() const { return m_strCmdLine; }

private:
    static constexpr std::size_t kNoToken = std::u16string::npos;
    static constexpr char16_t kSeparator = u' ';
    static constexpr char16_t kQuote = u'"';

    bool HasToken() const { return m_nCursor != kNoToken; }
    bool TokenIsOption() const;
    // Moves the cursor to the first token at or after `from`.
    void CutTokenFrom(std::size_t from);
    void CutNextToken() { CutTokenFrom(m_nTokenEnd); }
    // ReadToken from `skip` characters into the current token.
    void ReadTokenFrom(std::size_t skip, std::u16string& text);

    std::u16string m_strCmdLine; // trimmed at both ends
    std::u16string m_strAppName;
    // The current token is m_strTokens[m_nCursor, m_nTokenEnd).
    std::size_t m_nCursor { kNoToken };
    std::size_t m_nTokenEnd { 0 };
    std::u16string m_strTokens; // the copy ParseFirst walks
};
