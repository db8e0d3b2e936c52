/*
 * Splits a text by repeatedly cutting it at the first delimiter. The constructor trims the text
 * and counts its tokens in advance; GetNextToken then makes the same cuts on m_strRemaining, and
 * the count decides when it stops. CountTokens and GetNextToken must therefore keep the same
 * cutting rule.
 */
#include "CECommonFiles/Util/StringTokenizer.h"
#include "CECommonFiles/Util/Trim.h"

CStringTokenizer::CStringTokenizer(const std::u16string& text, const std::u16string& delimiter)
    : m_strText(util::Trim(text))
    , m_strDelimiter(delimiter)
{
    m_strRemaining = m_strText;
    m_nCount = CountTokens(m_strText);
}

std::size_t CStringTokenizer::FindDelimiter(const std::u16string& text) const
{
    // An empty delimiter would match everywhere and never consume anything.
    if (m_strDelimiter.empty())
        return std::u16string::npos;
    return text.find(m_strDelimiter);
}

int CStringTokenizer::CountTokens(std::u16string text) const
{
    int count = 0;
    for (std::size_t pos = FindDelimiter(text); pos != std::u16string::npos; pos = FindDelimiter(text)) {
        ++count;
        text = util::TrimLeft(text.substr(pos + 1));
    }
    // An empty rest is not a token, but an empty piece between delimiters is: with ",", "a,"
    // counts 1 and "a,,b" counts 3.
    return text.empty() ? count : count + 1;
}

BOOL CStringTokenizer::HasMoreTokens() const { return m_nIndex < m_nCount ? TRUE : FALSE; }

std::u16string CStringTokenizer::GetNextToken()
{
    if (!HasMoreTokens())
        return {};
    std::u16string token;
    const std::size_t pos = FindDelimiter(m_strRemaining);
    if (pos == std::u16string::npos) {
        // The last token stays in m_strRemaining; m_nIndex reaching m_nCount keeps it from being
        // returned twice.
        token = m_strRemaining;
    } else {
        token = m_strRemaining.substr(0, pos);
        m_strRemaining = util::TrimLeft(m_strRemaining.substr(pos + 1));
    }
    ++m_nIndex;
    return token;
}
