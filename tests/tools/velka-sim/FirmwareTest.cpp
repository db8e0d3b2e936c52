// The simulated module's firmware download: its answers, its faults, the
// fault lines, and the image it writes.
#include "tools/velka-sim/Firmware.h"
#include "CECommonFiles/CRC/Crc16Kermit.h"
#include "tools/velka-sim/F082Module.h"
#include "tools/velka-sim/Scenario.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace velka::sim {
namespace {

Bytes Info(std::size_t size, WORD crc, WORD blockSize)
{
    return { 0x00, static_cast<BYTE>(size), static_cast<BYTE>(size >> 8), static_cast<BYTE>(size >> 16),
        static_cast<BYTE>(size >> 24), static_cast<BYTE>(crc), static_cast<BYTE>(crc >> 8),
        static_cast<BYTE>(blockSize), static_cast<BYTE>(blockSize >> 8) };
}

Bytes Block(WORD number, const Bytes& image, std::size_t blockSize)
{
    Bytes out { 0x01, static_cast<BYTE>(number), static_cast<BYTE>(number >> 8), static_cast<BYTE>(blockSize),
        static_cast<BYTE>(blockSize >> 8) };
    for (std::size_t i = 0; i < blockSize; ++i) {
        const std::size_t at = number * blockSize + i;
        out.push_back(at < image.size() ? image[at] : 0x00);
    }
    return out;
}

const Bytes kEnd { 0x02 };

// "123456789": CRC-16/KERMIT 0x2189.
const Bytes kImage { '1', '2', '3', '4', '5', '6', '7', '8', '9' };

DownloadAction Request(FirmwareReceiver& module, const Bytes& request)
{
    return module.OnRequest(request.data(), request.size());
}

std::string Answer(const DownloadAction& action) { return action.reply ? HexBytes(action.message) : "none"; }

TEST(FirmwareReceiver, TakesTheImageBlockByBlock)
{
    const auto path = std::filesystem::temp_directory_path() / ("velka-sim-fw-" + std::to_string(getpid()) + ".bin");
    FirmwareReceiver module(path.string());
    struct Step {
        Bytes request;
        std::string answer;
    };
    const std::vector<Step> steps {
        { Block(0, kImage, 4), "0A 20 01 00 00 01 00" }, // before the information
        { kEnd, "0A 20 02 01 00" },
        { Info(9, 0x2189, 4), "0A 20 00 00 00" },
        { Block(0, kImage, 4), "0A 20 01 00 00 00 00" },
        { Block(0, kImage, 4), "0A 20 01 00 00 00 00" }, // a repeat: acknowledged, not stored again
        { Block(2, kImage, 4), "0A 20 01 02 00 01 00" }, // one ahead
        { Block(1, kImage, 8), "0A 20 01 01 00 01 00" }, // not the announced block size
        { Block(1, kImage, 4), "0A 20 01 01 00 00 00" },
        { Block(2, kImage, 4), "0A 20 01 02 00 00 00" }, // 1 byte and 3 of padding
        { kEnd, "0A 20 02 00 00" },
        { kEnd, "0A 20 02 00 00" }, // asked again: the same answer
        { Info(0, 0x2189, 4), "0A 20 00 01 00" },
        { Info(9, 0x2189, 0), "0A 20 00 01 00" },
        { Info(9, 0x2189, 4097), "0A 20 00 01 00" },
        { Info(FirmwareReceiver::kMaxImageSize + 1, 0, 64), "0A 20 00 01 00" },
        { { 0x00, 0x01 }, "0A 20 00 01 00" }, // short information
        { { 0x03 }, "none" },
    };
    for (const Step& step : steps)
        EXPECT_EQ(Answer(Request(module, step.request)), step.answer) << HexBytes(step.request);
    EXPECT_EQ(module.Received(), kImage);
    EXPECT_EQ(module.Ends(), 2);
    std::ifstream in(path, std::ios::binary);
    EXPECT_EQ(Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), kImage);
    std::filesystem::remove(path);
}

TEST(FirmwareReceiver, WrongCrcOrMissingBytesRefuseTheEnd)
{
    FirmwareReceiver wrongCrc;
    Request(wrongCrc, Info(9, 0x2188, 16));
    Request(wrongCrc, Block(0, kImage, 16));
    EXPECT_EQ(Answer(Request(wrongCrc, kEnd)), "0A 20 02 01 00");
    FirmwareReceiver missing;
    Request(missing, Info(9, 0x2189, 4));
    Request(missing, Block(0, kImage, 4));
    EXPECT_EQ(Answer(Request(missing, kEnd)), "0A 20 02 01 00");
}

TEST(FirmwareReceiver, Faults)
{
    struct Case {
        const char* fault;
        std::vector<std::string> answers; // to block 0, then block 0 again, then block 1
        int delayMs;
        FrameFault frame;
        int vanishMs;
    };
    const std::vector<Case> cases {
        { "data 0 noreply", { "none", "0A 20 01 00 00 00 00", "0A 20 01 01 00 00 00" }, 0, FrameFault::None, -1 },
        { "data 0 nak", { "0A 20 01 00 00 01 00", "0A 20 01 00 00 00 00", "0A 20 01 01 00 00 00" }, 0, FrameFault::None,
            -1 },
        { "data 0 nak always", { "0A 20 01 00 00 01 00", "0A 20 01 00 00 01 00", "0A 20 01 01 00 01 00" }, 0,
            FrameFault::None, -1 },
        { "data nak always", // every block
            { "0A 20 01 00 00 01 00", "0A 20 01 00 00 01 00", "0A 20 01 01 00 01 00" }, 0, FrameFault::None, -1 },
        { "data 0 number", { "0A 20 01 01 00 00 00", "0A 20 01 00 00 00 00", "0A 20 01 01 00 00 00" }, 0,
            FrameFault::None, -1 },
        { "data 0 cut 5", { "0A 20 01 00 00", "0A 20 01 00 00 00 00", "0A 20 01 01 00 00 00" }, 0, FrameFault::None,
            -1 },
        { "data 0 corrupt", { "0A 20 01 00 00 00 00", "0A 20 01 00 00 00 00", "0A 20 01 01 00 00 00" }, 0,
            FrameFault::Corrupt, -1 },
        { "data 0 delay 1500", { "0A 20 01 00 00 00 00", "0A 20 01 00 00 00 00", "0A 20 01 01 00 00 00" }, 1500,
            FrameFault::None, -1 },
        // The request went with the port: the resend is the first block 0.
        { "data 0 vanish 2000", { "none", "0A 20 01 00 00 00 00", "0A 20 01 01 00 00 00" }, 0, FrameFault::None, 2000 },
        { "data 1 nak", { "0A 20 01 00 00 00 00", "0A 20 01 00 00 00 00", "0A 20 01 01 00 01 00" }, 0, FrameFault::None,
            -1 },
    };
    for (const Case& c : cases) {
        DownloadFault fault;
        std::string error;
        ASSERT_TRUE(ParseDownloadFault(c.fault, fault, error)) << c.fault << ": " << error;
        FirmwareReceiver module;
        module.AddFault(fault);
        ASSERT_EQ(Answer(Request(module, Info(9, 0x2189, 4))), "0A 20 00 00 00") << c.fault;
        const DownloadAction first = Request(module, Block(0, kImage, 4));
        EXPECT_EQ(Answer(first), c.answers[0]) << c.fault;
        EXPECT_EQ(first.delayMs, c.delayMs) << c.fault;
        EXPECT_EQ(first.frameFault, c.frame) << c.fault;
        EXPECT_EQ(first.vanishMs, c.vanishMs) << c.fault;
        EXPECT_EQ(Answer(Request(module, Block(0, kImage, 4))), c.answers[1]) << c.fault;
        EXPECT_EQ(Answer(Request(module, Block(1, kImage, 4))), c.answers[2]) << c.fault;
    }
}

// A raw 0xF082 packet: 02, the body, 03 and the CRC of all before it.
Bytes RawPacket(const Bytes& body)
{
    Bytes packet { 0x02 };
    packet.insert(packet.end(), body.begin(), body.end());
    packet.push_back(0x03);
    const WORD crc = FWCrc16Kermit(0, packet.data(), packet.size());
    packet.push_back(static_cast<BYTE>(crc));
    packet.push_back(static_cast<BYTE>(crc >> 8));
    return packet;
}

// An output the module cannot write (a folder, a file in a missing folder):
// no success answer, the reason in the log, and the image taken once the
// output can be written.
TEST(FirmwareOutput, AnImageThatCannotBeStoredIsNotAcknowledged)
{
    const auto dir = std::filesystem::temp_directory_path() / ("velka-sim-out-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir / "folder.bin");
    struct Case {
        std::string path;
        std::string why;
        std::filesystem::path fix; // made so, the path can be written
    };
    const std::vector<Case> cases {
        { (dir / "folder.bin").string(), "a folder", dir / "folder.bin" },
        { (dir / "missing" / "image.bin").string(), "No such file or directory", dir / "missing" },
    };
    for (const Case& c : cases) {
        const std::string reason = "not stored in " + c.path + " (" + c.why + ")";
        FirmwareReceiver typeA(c.path);
        Request(typeA, Info(9, 0x2189, 16));
        Request(typeA, Block(0, kImage, 16));
        const DownloadAction refused = Request(typeA, kEnd);
        EXPECT_EQ(Answer(refused), "0A 20 02 01 00") << c.path;
        EXPECT_NE(refused.description.find(reason), std::string::npos) << refused.description;
        EXPECT_EQ(typeA.Ends(), 0);

        F082Module f082(c.path);
        const auto now = F082Module::Clock::now();
        f082.Begin(now);
        Bytes stream = RawPacket({ 9, 0, 0, 0 });
        for (const Bytes& packet :
            { RawPacket({ 9, 0, '1', '2', '3', '4', '5', '6', '7', '8', '9' }), RawPacket({ 0x01, 0x89, 0x21 }) })
            stream.insert(stream.end(), packet.begin(), packet.end());
        const std::vector<F082Module::Action> actions = f082.Feed(stream.data(), stream.size(), now);
        ASSERT_EQ(actions.size(), 3u);
        const F082Module::Action& end = actions.back();
        EXPECT_TRUE(end.reply.empty()) << end.description;
        EXPECT_FALSE(end.done);
        EXPECT_NE(end.description.find("image of 9 bytes " + reason + ", no answer"), std::string::npos)
            << end.description;
        EXPECT_EQ(f082.Completed(), 0);

        // Once the output can be written, the end asked again is taken.
        std::filesystem::remove(c.fix);
        std::filesystem::create_directories(std::filesystem::path(c.path).parent_path());
        EXPECT_EQ(Answer(Request(typeA, kEnd)), "0A 20 02 00 00");
        const Bytes again = RawPacket({ 0x01, 0x89, 0x21 });
        const std::vector<F082Module::Action> taken = f082.Feed(again.data(), again.size(), now);
        ASSERT_EQ(taken.size(), 1u);
        EXPECT_EQ(taken[0].reply, Bytes { 'U' }) << taken[0].description;
        EXPECT_EQ(f082.Completed(), 1);
        std::ifstream in(c.path, std::ios::binary);
        EXPECT_EQ(Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), kImage);
    }
    std::filesystem::remove_all(dir);
}

TEST(DownloadFaultText, ParsesOrSaysWhy)
{
    struct Case {
        const char* text;
        std::string error; // empty: parses
    };
    const std::vector<Case> cases {
        { "info noreply always", "" },
        { "end delay 1500", "" },
        { "data 65535 cut 0", "" },
        { "data 3 vanish 2000 always", "" },
        { "", "fault needs info, data or end" },
        { "block 3 nak", "fault needs info, data or end, not \"block\"" },
        { "data 65536 nak", "fault needs a packet number up to 65535" },
        { "info 3 nak", "unknown fault \"3\"" },
        { "data 3", "fault needs noreply, delay MS, number, cut L, corrupt, nak or vanish MS" },
        { "data 3 delay", "fault needs the delay in ms" },
        { "data 3 cut 7", "fault needs the length to cut the answer to (0 to 6)" },
        { "info number", "unknown fault \"number\" (only data answers carry a number)" },
        { "end nak twice", "unexpected \"twice\"" },
    };
    for (const Case& c : cases) {
        DownloadFault fault;
        std::string error;
        EXPECT_EQ(ParseDownloadFault(c.text, fault, error), c.error.empty()) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

TEST(DownloadFaultText, ScenarioLine)
{
    Scenario scenario;
    std::vector<std::string> errors;
    ASSERT_TRUE(ParseScenario("fault data 7 delay 1200 always\n", "t.scn", scenario, errors));
    ASSERT_EQ(scenario.steps.size(), 1u);
    const DownloadFault& f = scenario.steps[0].downloadFault;
    EXPECT_EQ(scenario.steps[0].kind, StepKind::Fault);
    EXPECT_EQ(f.type, 1);
    EXPECT_EQ(f.packet, 7);
    EXPECT_EQ(f.kind, DownloadFaultKind::Delay);
    EXPECT_EQ(f.value, 1200);
    EXPECT_TRUE(f.always);
    EXPECT_FALSE(ParseScenario("fault data x nak\n", "t.scn", scenario, errors));
    EXPECT_EQ(errors.back(), "t.scn:1: unknown fault \"x\"");
}

}
}
