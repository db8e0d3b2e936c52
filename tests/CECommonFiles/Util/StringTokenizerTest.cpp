/*
 * Feeds texts and delimiters to CStringTokenizer and checks the tokens it hands out. One
 * parameterised test runs for each table row: HasMoreTokens guards each GetNextToken, the
 * collected list is compared, and one more call is made past the end. A separate test counts the
 * tokens of other texts with a single object.
 */
#include "CECommonFiles/Util/StringTokenizer.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace {

using Tokens = std::vector<std::u16string>;

struct TokenCase {
    const char* name;
    std::u16string text;
    std::u16string delimiter;
    Tokens tokens;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in place of its raw
// bytes.
void PrintTo(const TokenCase& c, std::ostream* out) { *out << c.name; }

const TokenCase kTokenCases[] = {
    { "download parameter", u"4|\\a\\fw.bin|64", u"|", { u"4", u"\\a\\fw.bin", u"64" } },
    { "three plain", u"a|b|c", u"|", { u"a", u"b", u"c" } },
    { "empty middle token", u"a||b", u"|", { u"a", u"", u"b" } },
    { "trailing delimiter", u"a|", u"|", { u"a" } },
    { "leading delimiter", u"|a", u"|", { u"", u"a" } },
    { "empty text", u"", u"|", {} },
    { "blank text", u" \t\r\n", u"|", {} },
    { "no delimiter in text", u"abc", u"|", { u"abc" } },
    { "not right-trimmed", u"  a , b", u",", { u"a ", u"b" } },
    { "left-trimmed after each delimiter", u"a|  b |\tc  ", u"|", { u"a", u"b ", u"c" } },
    { "two-character delimiter keeps its second", u"\\NW01-CAN-A-V15.BIN", u"-V", { u"\\NW01-CAN-A", u"V15.BIN" } },
    { "two-character delimiter twice", u"X-V1-V2", u"-V", { u"X", u"V1", u"V2" } },
    { "delimiter at the end leaves its second", u"a-b-V", u"-V", { u"a-b", u"V" } },
    { "partial delimiter is no delimiter", u"a-b", u"-V", { u"a-b" } },
    { "empty delimiter", u" a|b ", u"", { u"a|b" } },
    { "empty delimiter, empty text", u"", u"", {} },
    { "hangul", u"가|나다", u"|", { u"가", u"나다" } },
};

class TokenizerTable : public ::testing::TestWithParam<TokenCase> { };

TEST_P(TokenizerTable, CountsAndHandsOutTokens)
{
    const TokenCase& c = GetParam();
    CStringTokenizer tokenizer(c.text, c.delimiter);
    Tokens got;
    while (tokenizer.HasMoreTokens())
        got.push_back(tokenizer.GetNextToken());
    EXPECT_EQ(got, c.tokens);
    // An empty string is also what a real empty token looks like, as in "a||b", so only
    // HasMoreTokens tells the end.
    EXPECT_EQ(tokenizer.GetNextToken(), u"");
    EXPECT_EQ(tokenizer.HasMoreTokens(), FALSE);
}

INSTANTIATE_TEST_SUITE_P(Util, TokenizerTable, ::testing::ValuesIn(kTokenCases), [](const auto& info) {
    std::string name;
    // Test names may hold only letters, digits and underscores: "three plain" becomes
    // "three_plain". Two rows must not end up with the same name.
    for (const char* p = info.param.name; *p; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
});

TEST(Tokenizer, CountTokensUsesTheObjectsDelimiter)
{
    // The object's own text is empty; the counts come from the argument. "a," counts 1 because a
    // trailing delimiter opens no token, and "a|b" counts 1 because this object splits at commas.
    CStringTokenizer tokenizer(u"", u",");
    EXPECT_EQ(tokenizer.CountTokens(u"a,b,c"), 3);
    EXPECT_EQ(tokenizer.CountTokens(u"a,,b"), 3);
    EXPECT_EQ(tokenizer.CountTokens(u"a,"), 1);
    EXPECT_EQ(tokenizer.CountTokens(u"a|b"), 1);
}

}
