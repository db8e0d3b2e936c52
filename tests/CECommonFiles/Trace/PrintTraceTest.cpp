// PrintTrace: wide printf to the debug output, cut to the family's buffer.
#include "CECommonFiles/Trace/PrintTrace.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using velka::test::TraceRecorder;

TEST(PrintTrace, FormatsWideTextIntoOneLine)
{
    TraceRecorder traces;
    PrintTrace(u"%s Serial is started. [%d, %d (%f %%)]\r\n", u"K5", 3, 1, 33.25);
    const std::vector<std::string> lines = traces.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("K5 Serial is started. [3, 1 (33.250000 %)]"), std::string::npos);
}

TEST(PrintTrace, CutsToTheFamilysBuffer)
{
    struct Case {
        int buffer;
        std::size_t kept;
    };
    const std::u16string longText(5000, u'x');
    for (const Case& c : { Case { kPrintTraceBufferK5, 2047 }, Case { kPrintTraceBuffer, 4095 } }) {
        TraceRecorder traces;
        if (c.buffer == kPrintTraceBufferK5)
            PrintTrace<kPrintTraceBufferK5>(u"%s", longText.c_str());
        else
            PrintTrace(u"%s", longText.c_str());
        const std::vector<std::string> lines = traces.lines();
        ASSERT_EQ(lines.size(), 1u);
        const std::string& line = lines[0];
        EXPECT_EQ(static_cast<std::size_t>(std::count(line.begin(), line.end(), 'x')), c.kept) << c.buffer;
    }
}

}
