// The download on its runner thread against the velka-sim program on a
// pseudo-terminal ("COM4:" is the simulator's --link), with its faults.
#include "tests/Tavrin/FWDownload/FWTestSupport.h"
#include "tests/support/SimProcess.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <random>
#include <sstream>
#include <thread>

namespace velka::fwdownload::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr std::size_t kImageSize = 1500; // 24 blocks of 64
constexpr auto kRunLimit = 60s;

// The sink is called on the runner's thread.
class LockedSink final : public IFWDownloadSink {
public:
    void OnProgress(int percent) override
    {
        std::lock_guard lock(m_mutex);
        m_sink.OnProgress(percent);
    }
    void OnMessage(LPCWSTR text) override
    {
        std::lock_guard lock(m_mutex);
        m_sink.OnMessage(text);
    }
    RecordingSink Take()
    {
        std::lock_guard lock(m_mutex);
        RecordingSink taken = m_sink;
        m_sink.events.clear();
        return taken;
    }

private:
    std::mutex m_mutex;
    RecordingSink m_sink;
};

// velka-sim as a child process, ended with SIGTERM.
class SimProcess : public velka::test::SimProcess {
public:
    SimProcess(const fs::path& dir, const std::vector<std::string>& faults)
        : velka::test::SimProcess(VELKA_SIM_BINARY, dir / "com4", dir / "sim.log", Arguments(dir, faults))
    {
    }

private:
    static std::vector<std::string> Arguments(const fs::path& dir, const std::vector<std::string>& faults)
    {
        std::vector<std::string> args { "--firmware-out", (dir / "received.bin").string(), "--announce", "0" };
        for (const std::string& fault : faults) {
            args.push_back("--fault");
            args.push_back(fault);
        }
        return args;
    }
};

class FWEndToEnd : public ::testing::Test {
protected:
    FWEndToEnd()
    {
        std::mt19937 random(7);
        m_image.resize(kImageSize);
        for (BYTE& b : m_image)
            b = static_cast<BYTE>(random());
        m_imagePath = m_folder.Write("NW01-CAN-A-V15.bin", m_image);
        m_runner.GetManager().SetSink(&m_sink);
    }
    ~FWEndToEnd() override { m_runner.Stop(); }

    void StartSim(const std::vector<std::string>& faults)
    {
        m_sim = std::make_unique<SimProcess>(m_folder.dir(), faults);
        setenv("VELKA_COM4", m_sim->link().c_str(), 1);
    }
    // One whole download as the dialog runs it; what the sink saw.
    RecordingSink Download()
    {
        EXPECT_TRUE(m_runner.Initialize());
        EXPECT_TRUE(m_runner.Start(Parameter(4, m_imagePath, 64).c_str()));
        const auto deadline = velka::test::CaseDeadline(kRunLimit);
        while (m_runner.IsRunning() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(20ms);
        EXPECT_EQ(m_runner.IsRunning(), 0) << "still running";
        m_runner.Stop();
        return m_sink.Take();
    }
    Bytes Received() const { return ImageFolder::Read((m_folder.dir() / "received.bin").string()); }

    ImageFolder m_folder;
    Bytes m_image;
    std::string m_imagePath;
    std::unique_ptr<SimProcess> m_sim;
    LockedSink m_sink;
    CStateMachineRunner<CFWDownloadTypeA> m_runner;
};

const std::u16string kDone = u"F/W 업데이트를 무사히 마쳤습니다.";
const std::u16string kPacketResend = u"패킷을 전송하는데 실패했습니다. 재전송 합니다. [9]";

struct FaultCase {
    const char* name;
    std::vector<std::string> faults;
    std::u16string last; // the final text
    std::u16string resend; // a text that must have come, or empty
    friend void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.name; }
};

class Faults : public FWEndToEnd, public ::testing::WithParamInterface<FaultCase> { };

TEST_P(Faults, EndWithTheirText)
{
    const FaultCase& c = GetParam();
    StartSim(c.faults);
    velka::test::TraceRecorder trace;
    const RecordingSink sink = Download();
    const std::string log = m_sim->Log();
    EXPECT_EQ(sink.LastMessage(), c.last) << log;
    ASSERT_FALSE(sink.Progress().empty());
    EXPECT_EQ(sink.Progress().back(), 100);
    if (!c.resend.empty()) {
        const auto messages = sink.Messages();
        EXPECT_NE(std::find(messages.begin(), messages.end(), c.resend), messages.end());
    }
    if (c.last == kDone) {
        EXPECT_EQ(Received(), m_image);
        // One line a tenth, in order (each block is less than a tenth).
        std::vector<std::string> tenths;
        for (const std::string& line : trace.lines())
            if (const auto at = line.find("% of the image sent");
                line.rfind("FW : ", 0) == 0 && at != std::string::npos)
                tenths.push_back(line.substr(5, at - 5));
        EXPECT_EQ(tenths, (std::vector<std::string> { "10", "20", "30", "40", "50", "60", "70", "80", "90", "100" }));
    }
    EXPECT_EQ(ImageFolder::Read(m_imagePath), m_image); // the engine never touches the image
}

INSTANTIATE_TEST_SUITE_P(FWSimulator, Faults,
    ::testing::Values(FaultCase { "success", {}, kDone, u"" },
        // 3 s pause, then 10 sends 1000 ms apart: about 13 s.
        FaultCase { "no_reply", { "info noreply always" }, u"화일 정보를 보내는데 실패했습니다.",
            u"화일 정보를 보내는데 실패했습니다. 재전송 합니다. [9]" },
        FaultCase { "late_reply_once", { "data 3 delay 1500" }, kDone, kPacketResend },
        FaultCase { "wrong_number_once", { "data 3 number" }, kDone, kPacketResend },
        FaultCase { "short_once", { "data 3 cut 5" }, kDone, kPacketResend },
        FaultCase { "corrupted_once", { "data 3 corrupt" }, kDone, kPacketResend },
        FaultCase { "nak_once", { "data 3 nak" }, kDone, kPacketResend },
        FaultCase { "end_lost_once", { "end noreply" }, kDone,
            u"F/W 업데이트 정보를 보내는데 실패했습니다. 재전송 합니다. [9]" },
        FaultCase { "nak_always", { "data 3 nak always" }, u"응답이 없어서 F/W 업데이트에 실패 했습니다.",
            u"패킷을 전송하는데 실패했습니다. 재전송 합니다. [1]" }),
    velka::test::ParamName());

TEST_F(FWEndToEnd, PortVanishingFailsAndTheNextDownloadSucceeds)
{
    StartSim({ "data 3 vanish 1500" });
    const RecordingSink first = Download();
    // Block 3 went out, the port went with it, and its resend could not be written.
    EXPECT_EQ(first.LastMessage(), u"F/W 업데이트에 실패 했습니다.") << m_sim->Log();
    EXPECT_EQ(first.Progress().back(), 100);

    ASSERT_TRUE(m_sim->WaitForLink()) << m_sim->Log();
    const RecordingSink second = Download();
    EXPECT_EQ(second.LastMessage(), kDone) << m_sim->Log();
    EXPECT_EQ(Received(), m_image);
    const std::string log = m_sim->Log();
    EXPECT_NE(log.find("port vanished for 1500 ms"), std::string::npos) << log;
    EXPECT_NE(log.find("port back at /dev/pts/"), std::string::npos) << log;
}

}
}
