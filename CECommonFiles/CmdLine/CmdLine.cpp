/*
 * Splits the process command line, on demand, into option and value pairs. A cursor and an end
 * index mark the current token in a copy of the line; ParseNext reads that token, then cuts the
 * next one, and a quoted value moves both marks on to its closing token. ParseFirst has to be
 * called before ParseNext, since it makes that copy.
 */
#include "CECommonFiles/CmdLine/CmdLine.h"
#include "CECommonFiles/Util/Trim.h"
#include "platform/process_info/ProcessInfo.h"

#include <algorithm>

CCmdLine::CCmdLine()
    : m_strCmdLine(util::Trim(GetCommandLineW()))
    , m_strAppName(platform::GetApplicationName())
{
}

bool CCmdLine::TokenIsOption() const
{
    const char16_t first = m_strTokens[m_nCursor];
    return first == u'/' || first == u'-';
}

void CCmdLine::CutTokenFrom(std::size_t from)
{
    const std::size_t begin = m_strTokens.find_first_not_of(kSeparator, from);
    if (begin == std::u16string::npos) {
        m_nCursor = kNoToken;
        m_nTokenEnd = m_strTokens.size();
        return;
    }
    m_nCursor = begin;
    // The last token has no separator after it; find then gives npos, and min turns that into the
    // end of the line.
    m_nTokenEnd = std::min(m_strTokens.find(kSeparator, begin), m_strTokens.size());
}

BOOL CCmdLine::ParseFirst(std::u16string& option, std::u16string& value)
{
    option.clear();
    value.clear();
    m_strTokens = m_strCmdLine;
    CutTokenFrom(0);
    if (!HasToken())
        return FALSE;
    ParseNext(option, value);
    return ParseNext(option, value);
}

BOOL CCmdLine::ParseNext(std::u16string& option, std::u16string& value)
{
    option.clear();
    value.clear();
    if (!HasToken())
        return FALSE;
    if (TokenIsOption()) {
        ReadTokenFrom(1, option);
        CutNextToken();
    }
    // Another option here means that the one just read has no value: "/v /x 1" gives v with an
    // empty value.
    if (HasToken() && !TokenIsOption()) {
        ReadToken(value);
        CutNextToken();
    }
    return TRUE;
}

void CCmdLine::ReadToken(std::u16string& text) { ReadTokenFrom(0, text); }

void CCmdLine::ReadTokenFrom(std::size_t skip, std::u16string& text)
{
    text.clear();
    if (!HasToken())
        return;
    const std::size_t start = m_nCursor + skip;
    if (start >= m_nTokenEnd)
        return; // a bare "/" or "-"
    if (m_strTokens[start] != kQuote) {
        text = m_strTokens.substr(start, m_nTokenEnd - start);
        return;
    }
    // The opening quote does not close itself: a lone " opens a value.
    std::size_t end = m_nTokenEnd;
    while (end - 1 == start || m_strTokens[end - 1] != kQuote) {
        CutNextToken();
        if (!HasToken()) {
            // Never closed: the rest of the line, cursor left at the end.
            text = m_strTokens.substr(start + 1);
            return;
        }
        end = m_nTokenEnd;
    }
    // For "my file" with its quotes, start is 0 and end is 9, so 7 characters are taken from index
    // 1.
    text = m_strTokens.substr(start + 1, end - 1 - (start + 1));
}
