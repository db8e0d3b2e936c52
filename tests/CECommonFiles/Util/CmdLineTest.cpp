#include "CECommonFiles/CmdLine/CmdLine.h"
#include "platform/process_info/ProcessInfo.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace {

struct Pair {
    std::u16string option;
    std::u16string value;
    friend bool operator==(const Pair&, const Pair&) = default;
};

void PrintTo(const Pair& pair, std::ostream* out)
{
    *out << "{" << ::testing::PrintToString(pair.option) << ", " << ::testing::PrintToString(pair.value) << "}";
}

struct Case {
    const char* name;
    std::u16string line;
    std::vector<Pair> pairs; // ParseFirst, then ParseNext until FALSE
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

const Case kCases[] = {
    { "first token is consumed", u"a /x v", { { u"x", u"v" } } },
    { "lone option", u"/x", {} },
    { "empty line", u"", {} },
    { "blank line", u"   ", {} },
    { "first pair is consumed", u"/a 1 -b 2 /c 3", { { u"b", u"2" }, { u"c", u"3" } } },
    { "runs of spaces", u"  app   -x    1  ", { { u"x", u"1" } } },
    { "options without values", u"app -x -y /z", { { u"x", u"" }, { u"y", u"" }, { u"z", u"" } } },
    { "values without options", u"a b c", { { u"", u"b" }, { u"", u"c" } } },
    { "quoted value keeps its spaces", u"app /p \"\\Storage Card\\fw  1.bin\" /q",
        { { u"p", u"\\Storage Card\\fw  1.bin" }, { u"q", u"" } } },
    { "quoted single token", u"app /p \"x\" v", { { u"p", u"x" }, { u"", u"v" } } },
    { "quoted value starting with a space", u"app /p \" y\"", { { u"p", u" y" } } },
    { "unclosed quote takes the rest", u"app /p \"x y /q  z", { { u"p", u"x y /q  z" } } },
    { "lone quote at the end", u"app /p \"", { { u"p", u"" } } },
    { "quoted option", u"app -\"long name\" v", { { u"long name", u"v" } } },
    { "bare dash", u"app - v", { { u"", u"v" } } },
    { "quote inside a token is plain", u"app /p a\"b", { { u"p", u"a\"b" } } },
    { "hangul", u"app /이름 벨카", { { u"이름", u"벨카" } } },
};

class CmdLineTable : public ::testing::TestWithParam<Case> {
protected:
    void TearDown() override { platform::test::SetCommandLine(std::nullopt); }
};

TEST_P(CmdLineTable, ParsesPairs)
{
    const Case& c = GetParam();
    platform::test::SetCommandLine(c.line);
    CCmdLine cmd;
    std::vector<Pair> got;
    Pair pair;
    for (BOOL more = cmd.ParseFirst(pair.option, pair.value); more; more = cmd.ParseNext(pair.option, pair.value))
        got.push_back(pair);
    EXPECT_EQ(got, c.pairs);
    EXPECT_EQ(pair, Pair {}) << "outputs are emptied when nothing is left";
}

INSTANTIATE_TEST_SUITE_P(Util, CmdLineTable, ::testing::ValuesIn(kCases), [](const auto& info) {
    std::string name;
    for (const char* p = info.param.name; *p; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
});

TEST(CmdLine, KeepsTheTrimmedLineAndParsesAgainFromTheStart)
{
    platform::test::SetCommandLine(u" \t/x 1 /y 2 \r\n");
    CCmdLine cmd;
    platform::test::SetCommandLine(std::nullopt);
    EXPECT_EQ(cmd.GetCommandLine(), u"/x 1 /y 2");
    std::u16string option, value;
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(cmd.ParseFirst(option, value), TRUE);
        EXPECT_EQ(option, u"y");
        EXPECT_EQ(value, u"2");
        EXPECT_EQ(cmd.ParseNext(option, value), FALSE);
    }
}

TEST(CmdLine, ParseNextBeforeParseFirstFindsNothing)
{
    platform::test::SetCommandLine(u"/x 1");
    CCmdLine cmd;
    platform::test::SetCommandLine(std::nullopt);
    std::u16string option = u"old", value = u"old";
    EXPECT_EQ(cmd.ParseNext(option, value), FALSE);
    EXPECT_EQ(option, u"");
    EXPECT_EQ(value, u"");
}

TEST(CmdLine, AppNameIsTheExecutablesNameWithoutExtension)
{
    EXPECT_EQ(CCmdLine().GetAppName(), u"common_unit_test");
    platform::test::SetApplicationName(u"VelkaGUI");
    EXPECT_EQ(CCmdLine().GetAppName(), u"VelkaGUI");
    platform::test::SetApplicationName(std::nullopt);
}

}
