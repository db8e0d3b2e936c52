// Whole downloads over a pseudo-terminal against velka-sim's Zaziziv module,
// through the manager as the service dialog drives it: the image arrives
// byte for byte, passing faults are ridden out, lasting ones fail, and the
// link's hello is answered again afterwards.
#include "DownloadTestSupport.h"

#include "VelkaGUI/FWDownload/DownloadMessage.h"
#include "VelkaGUI/FWDownload/FWDownloaderManager.h"
#include "tests/support/RunningSimulator.h"
#include "tests/support/RunningZazizivLink.h"
#include "tests/support/StallProbe.h"
#include "tests/support/TestSupport.h"
#include "tools/velka-sim/Simulator.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <sstream>

namespace velka::download::test {
namespace {

using namespace std::chrono_literals;

constexpr int kEndToEndPort = 74;

// The module on its own pseudo-terminal, reached as "COM74:" through a
// symlink that follows the port when it vanishes and returns.
class SimulatedModule {
public:
    SimulatedModule(const ImageFile& image, const std::vector<std::string>& faults)
        : m_output((image.Dir() / "module-copy.bin").string())
        , m_module(kEndToEndPort, sim::ModuleIdentity {}, Options(m_output, faults), (image.Dir() / "com74").string())
    {
    }
    std::string Log() const { return m_module.Log(); }
    // The exit summary's firmware line.
    std::string FirmwareSummary()
    {
        std::ostringstream out;
        m_module.simulator().PrintSummary(out);
        const std::string text = out.str();
        const std::size_t at = text.find("firmware: ");
        return at == std::string::npos ? text : text.substr(at, text.find('\n', at) - at);
    }
    static Bytes Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    const std::string& Output() const { return m_output; }

private:
    static sim::SimulatorOptions Options(const std::string& output, const std::vector<std::string>& faults)
    {
        sim::SimulatorOptions options;
        options.profile = sim::FindProfile("VelkaGUI");
        options.announceMs = 0;
        options.firmwarePath = output;
        for (const std::string& text : faults) {
            sim::DownloadFault fault;
            std::string error;
            EXPECT_TRUE(sim::ParseDownloadFault(text, fault, error)) << error;
            EXPECT_TRUE(sim::DownloadFaultFits(fault, true, error)) << error;
            options.downloadFaults.push_back(fault);
        }
        return options;
    }

    std::string m_output;
    velka::test::RunningSimulator m_module;
};

struct Outcome {
    EDownloadOutcome outcome { EDownloadOutcome::NotStarted };
    std::vector<std::u16string> statuses;
    double seconds { 0 };
    double stalledSeconds { 0 }; // what the machine held the process meanwhile (StallProbe)
};

// The manager from start to finish, its messages drained as the dialog does.
Outcome Download(const ImageFile& image)
{
    CFWDownloaderManager manager(image.Path().c_str());
    manager.SetPort(kEndToEndPort);
    velka::test::StallProbe stalls;
    const auto start = Clock::now();
    EXPECT_TRUE(manager.Start());
    const auto limit = velka::test::CaseBudgetLeft();
    EXPECT_EQ(WaitForSingleObject(manager.GetThreadHandle(), static_cast<DWORD>(limit.count())), WAIT_OBJECT_0);
    Outcome result;
    result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    result.stalledSeconds = stalls.StalledMs() / 1000.0;
    EXPECT_TRUE(manager.IsFinished());
    BYTE buffer[DownloadMessage::kSize];
    DWORD length = 0;
    while (manager.PopMessage(buffer, &length))
        if (buffer[0] == kDownloadStatus)
            result.statuses.push_back(platform::ReadText(buffer + 2, DownloadMessage::kTextUnits));
    result.outcome = manager.GetOutcome();
    manager.Stop();
    return result;
}

// The link again: its hello is answered with the module's version.
bool HelloAnswered()
{
    velka::test::RunningZazizivLink wired(kEndToEndPort);
    return velka::test::WaitUntil(
        [&] { return wired.link.GetVersionText() != u"N/A"; }, velka::test::CaseBudgetLeft(), 10ms);
}

struct Case {
    const char* name;
    std::vector<std::string> faults;
    EDownloadOutcome outcome;
    std::u16string lastStatus;
    bool helloAfter { false }; // the link's hello is answered afterwards
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class VelkaGUIDownloadEndToEnd : public ::testing::TestWithParam<Case> { };

TEST_P(VelkaGUIDownloadEndToEnd, Runs)
{
    const Case& c = GetParam();
    ImageFile image(kImageSize);
    SimulatedModule module(image, c.faults);
    const Outcome result = Download(image);
    EXPECT_EQ(result.outcome, c.outcome) << module.Log();
    ASSERT_FALSE(result.statuses.empty());
    EXPECT_EQ(result.statuses.back(), c.lastStatus) << module.Log();
    if (c.outcome == EDownloadOutcome::Completed) {
        EXPECT_EQ(SimulatedModule::Read(module.Output()), image.Read()) << module.Log();
        // The raw download's bytes are counted as the Type A download's are.
        EXPECT_NE(
            module.FirmwareSummary().find(", " + std::to_string(kImageSize) + " bytes received, "), std::string::npos)
            << module.FirmwareSummary();
    }
    EXPECT_EQ(image.Read(), ImageFile::Pattern(kImageSize)); // the image is never touched here
    if (c.helloAfter) {
        EXPECT_TRUE(HelloAnswered()) << module.Log();
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, VelkaGUIDownloadEndToEnd,
    ::testing::Values(Case { "Good", {}, EDownloadOutcome::Completed, u"화일전송을 완료하였습니다.", true },
        Case { "OneLost", { "data 3 lost" }, EDownloadOutcome::Completed, u"화일전송을 완료하였습니다." },
        Case { "OneDelay", { "data 2 delay 700" }, EDownloadOutcome::Completed, u"화일전송을 완료하였습니다." },
        Case { "OnePrefix", { "header prefix" }, EDownloadOutcome::Completed, u"화일전송을 완료하였습니다." },
        Case { "OneCorrupt", { "end corrupt" }, EDownloadOutcome::Completed, u"화일전송을 완료하였습니다." },
        Case { "OneWrong", { "data 8 wrong" }, EDownloadOutcome::Completed, u"화일전송을 완료하였습니다." },
        Case { "LostAlways", { "data 3 lost always" }, EDownloadOutcome::Failed, u"화일전송에 실패 했습니다." },
        Case { "Restart", { "data 2 restart" }, EDownloadOutcome::Failed, u"화일전송에 실패 했습니다.", true },
        Case { "Vanish", { "data 2 vanish 300" }, EDownloadOutcome::Failed, u"화일전송에 실패 했습니다.", true }),
    velka::test::ParamName());

// The module never answers the header: 50 tries 300 ms apart.
TEST(VelkaGUIDownloadEndToEndSilence, HeaderUnansweredFailsAfterAbout15Seconds)
{
    ImageFile image(kImageSize);
    SimulatedModule module(image, { "header noreply always" });
    const Outcome result = Download(image);
    EXPECT_EQ(result.outcome, EDownloadOutcome::Failed);
    ASSERT_FALSE(result.statuses.empty());
    EXPECT_EQ(result.statuses.back(), u"화일전송에 실패 했습니다.");
    EXPECT_EQ(result.statuses[result.statuses.size() - 2], u"재 전송 중입니다. 1 남음.");
    // The tries counted: the first and 49 more.
    const auto resends = std::count_if(result.statuses.begin(), result.statuses.end(),
        [](const std::u16string& status) { return status.starts_with(u"재 전송 중입니다."); });
    EXPECT_EQ(resends, 49);
    // Each try's wait is 300 ms after the last one's end, so a busy machine's
    // stalls add up: they are not held against it.
    EXPECT_GE(result.seconds, 14.5);
    EXPECT_LT(result.seconds - result.stalledSeconds, 25.0);
}

}
}
