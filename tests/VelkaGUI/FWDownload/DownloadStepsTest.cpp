// The download's steps against a scripted module: tries, resend texts,
// failure, stop in every wait, late acknowledgements and images that change
// under the transfer.
#include "DownloadTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace velka::download::test {
namespace {

const std::string kFailed = "화일전송에 실패 했습니다.";
const std::string kStopped = "화일전송이 중지되었습니다.";
const std::string kCompleted = "화일전송을 완료하였습니다.";

constexpr CDownloaderTx::Timing kFast { 1, 50, 1, 5 };
// Long enough that a stop always lands inside the wait.
constexpr CDownloaderTx::Timing kSlow { 60000, 50, 60000, 5 };

std::vector<Act> Times(int count, Act act) { return std::vector<Act>(static_cast<std::size_t>(count), act); }
std::vector<Act> Then(std::vector<Act> a, const std::vector<Act>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
std::vector<std::string> Countdown(int from)
{
    std::vector<std::string> out;
    for (int left = from; left >= 1; --left)
        out.push_back(std::to_string(left));
    return out;
}

// An image one byte over the header's 32-bit size field (a sparse file).
constexpr long kOverFourGiB = -2;

struct Row {
    const char* name;
    long size; // -1: no image at all; kOverFourGiB
    std::vector<Act> script;
    bool slow;
    std::string wire;
    EDownloadOutcome outcome;
    std::string lastStatus; // a prefix
    std::vector<std::string> resends; // the counts in "재 전송 중입니다. %d 남음."
    std::vector<std::string> progress;
};

void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

class VelkaGUIDownloadSteps : public ::testing::TestWithParam<Row> { };

TEST_P(VelkaGUIDownloadSteps, Runs)
{
    const Row& row = GetParam();
    ImageFile image(row.size < 0 ? 0 : static_cast<std::size_t>(row.size));
    if (row.size == -1)
        std::filesystem::remove(image.NativePath());
    if (row.size == kOverFourGiB)
        std::filesystem::resize_file(image.NativePath(), 0x100000001ULL);
    EventLog log;
    {
        ScriptedReceiver receiver(log, image, row.script);
        receiver.SetTiming(row.slow ? kSlow : kFast);
        ASSERT_TRUE(receiver.Begin());
        receiver.Finish();
        EXPECT_EQ(receiver.GetOutcome(), row.outcome);
    }
    EXPECT_EQ(log.Wire(), row.wire);
    const auto statuses = log.Only('S');
    ASSERT_FALSE(statuses.empty());
    EXPECT_EQ(statuses.front(), "초기화 중입니다.");
    EXPECT_EQ(statuses.back().rfind(row.lastStatus, 0), 0u) << statuses.back();
    std::vector<std::string> resends;
    const std::string resend = "재 전송 중입니다. ";
    for (const std::string& s : statuses)
        if (s.rfind(resend, 0) == 0)
            resends.push_back(s.substr(resend.size(), s.size() - resend.size() - std::string(" 남음.").size()));
    EXPECT_EQ(resends, row.resends);
    EXPECT_EQ(log.Only('P'), row.progress);
}

const std::vector<std::string> kAllProgress { "42", "85", "100" };

INSTANTIATE_TEST_SUITE_P(Table, VelkaGUIDownloadSteps,
    ::testing::Values(
        Row { "Good", 600, {}, false, "EHDDDN", EDownloadOutcome::Completed, kCompleted, {}, kAllProgress },
        Row { "HeaderSilent", 600, Times(50, Act::None), false, "E" + std::string(50, 'H'), EDownloadOutcome::Failed,
            kFailed, Countdown(49), {} },
        Row { "DataSilent", 600, Then({ Act::Ack }, Times(5, Act::None)), false, "EHDDDDD", EDownloadOutcome::Failed,
            kFailed, Countdown(4), { "42" } },
        Row { "EndSilent", 600, Then(Times(4, Act::Ack), Times(5, Act::None)), false, "EHDDDNNNNN",
            EDownloadOutcome::Failed, kFailed, Countdown(4), kAllProgress },
        Row { "EndAnsweredOnLastTry", 600, Then(Times(4, Act::Ack), Times(4, Act::None)), false, "EHDDDNNNNN",
            EDownloadOutcome::Completed, kCompleted, Countdown(4), kAllProgress },
        // A 'U' late for the first block comes during its resend; the answer to
        // the resend then releases the second block's wait.
        Row { "LateAckReleasesNextWait", 600, { Act::Ack, Act::Later, Act::Later, Act::None }, false, "EHDDDDN",
            EDownloadOutcome::Completed, kCompleted, { "4" }, kAllProgress },
        Row { "StopInHeaderWait", 600, { Act::Stop }, true, "EH", EDownloadOutcome::Stopped, kStopped, {}, {} },
        Row { "StopInDataWait", 600, { Act::Ack, Act::Stop }, true, "EHD", EDownloadOutcome::Stopped, kStopped, {},
            { "42" } },
        Row { "StopInEndWait", 600, Then(Times(4, Act::Ack), { Act::Stop }), true, "EHDDDN", EDownloadOutcome::Stopped,
            kStopped, {}, kAllProgress },
        Row {
            "ShrunkAfterHeader", 600, { Act::Shrink }, false, "EHD", EDownloadOutcome::Failed, kFailed, {}, { "42" } },
        Row { "GrownAfterHeader", 600, { Act::Grow }, false, "EHDDD", EDownloadOutcome::Failed, kFailed, {},
            kAllProgress },
        Row { "GoneAfterHeader", 600, { Act::Remove }, false, "EH", EDownloadOutcome::Failed, "화일을 열 수 없습니다.",
            {}, {} },
        Row { "GoneBeforeEnd", 600, Then(Times(3, Act::Ack), { Act::Remove }), false, "EHDDD", EDownloadOutcome::Failed,
            kFailed, {}, kAllProgress },
        Row { "Empty", 0, {}, false, "E", EDownloadOutcome::Failed, "화일 사이즈가 0 입니다. [", {}, {} },
        Row { "Missing", -1, {}, false, "E", EDownloadOutcome::Failed, "화일을 열 수 없습니다. [", {}, {} },
        // It opens; it is too large for the header, and the text says so.
        Row { "OverFourGiB", kOverFourGiB, {}, false, "E", EDownloadOutcome::Failed, "화일이 너무 큽니다. [", {}, {} }),
    velka::test::ParamName());

// The whole story of a good download, in order: the progress of each block
// before its acknowledgement, 100 before the end packet.
TEST(VelkaGUIDownloadStepsOrder, GoodDownload)
{
    ImageFile image(600);
    EventLog log;
    ::velka::test::TraceRecorder trace;
    {
        ScriptedReceiver receiver(log, image, {});
        receiver.SetTiming(kFast);
        ASSERT_TRUE(receiver.Begin());
        receiver.Finish();
    }
    // The log follows the image by tenths: each block's line names the tenth it reached.
    std::vector<std::string> sent;
    for (const std::string& line : trace.lines())
        if (line.find("of the image sent") != std::string::npos)
            sent.push_back(line);
    EXPECT_EQ(sent,
        (std::vector<std::string> { "DNLD_TX : 40% of the image sent (256 of 600 bytes).\n",
            "DNLD_TX : 80% of the image sent (512 of 600 bytes).\n",
            "DNLD_TX : 100% of the image sent (600 of 600 bytes).\n" }));
    std::vector<std::string> entries;
    for (const std::string& e : log.Entries())
        if (e != "T")
            entries.push_back(e);
    const std::vector<std::string> expected { "S초기화 중입니다.", "WE", "WH", "S화일전송 준비중입니다.",
        "S화일전송 준비중입니다.", "WD", "S화일전송 중입니다.", "P42", "WD", "S화일전송 중입니다.", "P85", "WD",
        "S화일전송 중입니다.", "P100", "WN", "S화일전송 중입니다.", "S" + kCompleted };
    EXPECT_EQ(entries, expected);
}

}
}
