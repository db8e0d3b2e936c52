/*
 * Checks how the simulator reads its text inputs and which bytes it makes of them: candump logs,
 * scenario scripts, identity settings, host messages and serial frames. Several tests are tables
 * that stream the line or message into each check, so a failure names its row. The parsers return
 * a status and fill reference parameters, and parsed values are looked at only under the status
 * that gives them meaning. Bytes are compared as spaced hex text, which keeps a mismatch readable.
 * Whole messages carry their id in front, low byte first, whereas scenario steps keep id and data
 * apart.
 */
#include "tools/velka-sim/Candump.h"
#include "tools/velka-sim/ModuleIdentity.h"
#include "tools/velka-sim/Profile.h"
#include "tools/velka-sim/Scenario.h"
#include "tools/velka-sim/Wire.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velka::sim {
namespace {

// A line that does not open with a bracketed time counts as a comment and passes without a reason,
// even "can0 123#00". Once the bracket is there, anything unusable is Skipped with a reason.
// Blanks in front and a trailing "T" or carriage return do no harm.
TEST(CandumpLine, Cases)
{
    struct Case {
        const char* line;
        CandumpLine result;
        WORD id;
        std::string data; // hex of the 8 padded bytes
        std::string reason;
    };
    const Case cases[] = {
        { "(1436509052.249713) can0 123#DEADBEEF", CandumpLine::Frame, 0x123, "DE AD BE EF 00 00 00 00", "" },
        { "(1436509052.249713) can0 531#7F.00.01.02.03.04.05.06", CandumpLine::Frame, 0x531, "7F 00 01 02 03 04 05 06",
            "" },
        { "(0.5) vcan1 7FF#", CandumpLine::Frame, 0x7FF, "00 00 00 00 00 00 00 00", "" },
        { "  (1.000001) can0 006#0102030405060708 T\r", CandumpLine::Frame, 0x006, "01 02 03 04 05 06 07 08", "" },
        { "# a comment", CandumpLine::Comment, 0, "", "" },
        { "", CandumpLine::Comment, 0, "", "" },
        { "can0 123#00", CandumpLine::Comment, 0, "", "" },
        { "(1.0) can0 12345678#00", CandumpLine::Skipped, 0, "", "extended frame" },
        { "(1.0) can0 20000080#0000000000000000", CandumpLine::Skipped, 0, "", "error frame" },
        { "(1.0) can0 123#R", CandumpLine::Skipped, 0, "", "remote frame" },
        { "(1.0) can0 123##1DEAD", CandumpLine::Skipped, 0, "", "CAN FD frame" },
        { "(1.0) can0 800#00", CandumpLine::Skipped, 0, "", "id above 0x7FF" },
        { "(1.0) can0 12G#00", CandumpLine::Skipped, 0, "", "bad hex in id \"12G\"" },
        { "(1.0) can0 123#0", CandumpLine::Skipped, 0, "", "bad hex in data \"0\"" },
        { "(1.0) can0 123#XY", CandumpLine::Skipped, 0, "", "bad hex in data \"XY\"" },
        { "(1.0) can0 123#000102030405060708", CandumpLine::Skipped, 0, "", "more than 8 data bytes" },
        { "(1.x) can0 123#00", CandumpLine::Skipped, 0, "", "bad time stamp" },
        { "(1.0)", CandumpLine::Skipped, 0, "", "bad time stamp" },
        { "(1.0) can0", CandumpLine::Skipped, 0, "", "no frame after the interface" },
    };
    for (const Case& c : cases) {
        CandumpFrame frame;
        std::string reason;
        const CandumpLine result = ParseCandumpLine(c.line, frame, reason);
        EXPECT_EQ(result, c.result) << c.line;
        // Id and data are compared for Frame only, and the reason for Skipped only; in the other
        // rows those columns are just fillers.
        if (result == CandumpLine::Frame) {
            EXPECT_EQ(frame.id, c.id) << c.line;
            // The whole array is compared, so the zeros behind a short frame are checked too:
            // DEADBEEF has to come out with four 00 bytes after it.
            EXPECT_EQ(HexBytes(frame.data.data(), frame.data.size()), c.data) << c.line;
        }
        if (result == CandumpLine::Skipped) {
            EXPECT_EQ(reason, c.reason) << c.line;
        }
    }
}

// Times become whole microseconds. A short fraction is scaled up, so 2.5 gives 2500000, and digits
// after the sixth are cut off, not rounded: 3.1234567 gives 3123456, where rounding would give
// 3123457.
TEST(CandumpLine, TimeStamps)
{
    CandumpFrame frame;
    std::string reason;
    ASSERT_EQ(ParseCandumpLine("(1436509052.249713) can0 123#00", frame, reason), CandumpLine::Frame);
    EXPECT_EQ(frame.timeUs, 1436509052249713LL);
    ASSERT_EQ(ParseCandumpLine("(2.5) can0 123#00", frame, reason), CandumpLine::Frame);
    EXPECT_EQ(frame.timeUs, 2500000);
    ASSERT_EQ(ParseCandumpLine("(3.1234567) can0 123#00", frame, reason), CandumpLine::Frame);
    EXPECT_EQ(frame.timeUs, 3123456);
}

TEST(CandumpLog, WarningsNameFileAndLine)
{
    const CandumpLog log
        = ParseCandump("# header\n(1.0) can0 123#01\n(1.1) can0 12345678#00\n(1.2) can0 456#02\n", "drive.log");
    ASSERT_EQ(log.frames.size(), 2u);
    EXPECT_EQ(log.frames[0].id, 0x123);
    EXPECT_EQ(log.frames[1].id, 0x456);
    EXPECT_EQ(log.warnings, std::vector<std::string>({ "drive.log:3: extended frame" }));
}

TEST(ScenarioParser, EveryStepOfTheExamples)
{
    const char* text = R"(# a scenario
send 2001 78 00 00 00 01 00 F4 01    # module message: hex id, data
can 531#7F00000000000000             # CAN frame -> message 0x3531
wait 200                             # ms
expect 1001 00 00 00 00 00 00 01 within 1000  # host message, data prefix
corrupt send 2009 04 01 11 00 41 3D 00 0C     # bad FCS
truncate 4 send 2001 78              # first 4 frame bytes, then 7E
garbage 7E 7D 00 FF                  # raw bytes
silence 6000                         # send nothing at all
replay drive.log                     # "(1436509052.249713) can0 123#DEADBEEF"
expect 1009
identity variant=K vehicle=57
announce
)";
    Scenario scenario;
    std::vector<std::string> errors;
    ASSERT_TRUE(ParseScenario(text, "x.scn", scenario, errors)) << (errors.empty() ? "" : errors[0]);
    ASSERT_EQ(scenario.steps.size(), 12u);
    const auto& s = scenario.steps;
    EXPECT_EQ(s[0].kind, StepKind::Send);
    EXPECT_EQ(s[0].line, 2);
    EXPECT_EQ(s[0].id, 0x2001);
    EXPECT_EQ(HexBytes(s[0].data), "78 00 00 00 01 00 F4 01");
    // A CAN frame travels as a message whose id is 0x3000 plus the CAN id: 0x3000 + 0x531 =
    // 0x3531.
    EXPECT_EQ(s[1].id, 0x3531);
    EXPECT_EQ(HexBytes(s[1].data), "7F 00 00 00 00 00 00 00");
    EXPECT_EQ(s[2].kind, StepKind::Wait);
    EXPECT_EQ(s[2].ms, 200);
    EXPECT_EQ(s[3].kind, StepKind::Expect);
    EXPECT_EQ(s[3].id, 0x1001);
    // The word "within" ends the data, so the prefix is the seven bytes before it.
    EXPECT_EQ(s[3].data.size(), 7u);
    EXPECT_EQ(s[3].ms, 1000);
    // "corrupt" and "truncate" make no step of their own; they set the fault on the send that
    // follows on the same line.
    EXPECT_EQ(s[4].fault, FrameFault::Corrupt);
    EXPECT_EQ(s[4].id, 0x2009);
    EXPECT_EQ(s[5].fault, FrameFault::Truncate);
    EXPECT_EQ(s[5].truncateAt, 4);
    EXPECT_EQ(s[6].kind, StepKind::Garbage);
    EXPECT_EQ(HexBytes(s[6].data), "7E 7D 00 FF");
    EXPECT_EQ(s[7].kind, StepKind::Silence);
    EXPECT_EQ(s[7].ms, 6000);
    EXPECT_EQ(s[8].kind, StepKind::Replay);
    EXPECT_EQ(s[8].path, "drive.log");
    // Without "within" the default time applies, and without bytes the prefix stays empty.
    EXPECT_EQ(s[9].ms, kDefaultExpectMs);
    EXPECT_TRUE(s[9].data.empty());
    // Assignments are stored as text, yet an unknown field or a bad value is already refused while
    // parsing, as the rows for "colour" and "maker=300" below show.
    EXPECT_EQ(s[10].assignments, std::vector<std::string>({ "variant=K", "vehicle=57" }));
    EXPECT_EQ(s[11].kind, StepKind::Announce);
}

TEST(ScenarioParser, BadLinesNameFileAndLine)
{
    struct Case {
        const char* line;
        const char* error;
    };
    const Case cases[] = {
        { "sned 2001 78", "x.scn:2: unknown step \"sned\"" },
        { "send", "x.scn:2: missing message id" },
        { "send 12345 00", "x.scn:2: bad message id \"12345\"" },
        { "send 2001 7", "x.scn:2: bad hex byte \"7\"" },
        { "send 2001 GG", "x.scn:2: bad hex byte \"GG\"" },
        { "can 931#00", "x.scn:2: id above 0x7FF" },
        { "can 531", "x.scn:2: no '#' between id and data" },
        { "wait", "x.scn:2: missing milliseconds" },
        { "wait soon", "x.scn:2: bad milliseconds \"soon\"" },
        { "wait 10 20", "x.scn:2: unexpected \"20\"" },
        { "expect 1001 00 within", "x.scn:2: missing milliseconds" },
        { "truncate 0 send 2001", "x.scn:2: truncate needs a byte count of at least 1" },
        { "corrupt wait 10", "x.scn:2: expected send or can, got \"wait\"" },
        { "garbage", "x.scn:2: missing bytes" },
        { "replay", "x.scn:2: missing file name" },
        { "identity colour=red",
            "x.scn:2: unknown field \"colour\" (known: maker, product, type, variant, vehicle, "
            "version, subversion, name, voltage, illumination)" },
        { "identity maker=300", "x.scn:2: bad value \"300\" for maker" },
        { "announce now", "x.scn:2: unexpected \"now\"" },
    };
    for (const Case& c : cases) {
        Scenario scenario;
        std::vector<std::string> errors;
        EXPECT_FALSE(ParseScenario(std::string("wait 1\n") + c.line + "\nwait 2\n", "x.scn", scenario, errors))
            << c.line;
        // The full list is compared, so one mistake must give exactly one error and the good
        // neighbours none.
        EXPECT_EQ(errors, std::vector<std::string>({ c.error })) << c.line;
    }
}

TEST(ModuleMessages, DefaultsAndFields)
{
    ModuleIdentity identity;
    // The first two bytes are the id, 0x2009. The later changes touch two data bytes: 41 becomes
    // 4B, the letter K, and 3D becomes 39.
    EXPECT_EQ(HexBytes(identity.IdentityMessage()), "09 20 04 01 11 00 41 3D 00 0C 00 00 00");
    EXPECT_EQ(HexBytes(identity.VersionMessage()), "00 20 0C 04 56 45 4C 4B 41 31");
    EXPECT_EQ(HexBytes(identity.StatusMessage()), "01 20 78 00 00 00 00 00 00 00");
    std::string error;
    ASSERT_TRUE(identity.Set("variant=K", error));
    // Numbers may be hex or decimal; the scenario example above writes the same vehicle as 57.
    ASSERT_TRUE(identity.Set("vehicle=0x39", error));
    ASSERT_TRUE(identity.Set("illumination=500", error));
    ASSERT_TRUE(identity.Set("name=AB", error));
    EXPECT_EQ(HexBytes(identity.IdentityMessage()), "09 20 04 01 11 00 4B 39 00 0C 00 00 00");
    // 500 is 0x01F4 and is sent low byte first, as F4 01.
    EXPECT_EQ(HexBytes(identity.StatusMessage()), "01 20 78 00 00 00 01 00 F4 01");
    // The name field is six bytes wide: "AB" is filled up with four zeros, and the seven letters
    // of "TOOLONG" are refused below.
    EXPECT_EQ(HexBytes(identity.VersionMessage()), "00 20 0C 04 41 42 00 00 00 00");
    EXPECT_FALSE(identity.Set("illumination=1001", error));
    EXPECT_FALSE(identity.Set("name=TOOLONG", error));
    EXPECT_FALSE(identity.Set("vehicle", error));
}

TEST(Profiles, EachSaysWhatTheHostsMessagesMean)
{
    const Profile* k7 = FindProfile("KAZNOK72013");
    const Profile* hg = FindProfile("KAZNOHGGRD2013");
    ASSERT_TRUE(k7 && hg);
    // Compares addresses: the default must be the very object that FindProfile returns, not an
    // equal copy.
    EXPECT_EQ(&DefaultProfile(), k7);
    EXPECT_EQ(FindProfile("K5"), nullptr);
    struct Case {
        WORD id;
        Bytes data;
        HostRole k7;
        HostRole hg;
    };
    // The first two rows differ only in the third byte, the vehicle: 0x3D is a configuration for
    // k7 alone, 0x39 for both. With two bytes the message is too short to be one for either.
    const Case cases[] = {
        { 0x1009, { 0x04, 0x01, 0x3D, 0x00, 0x04, 0x96, 0x00 }, HostRole::Configuration, HostRole::Other }, // K73
        { 0x1009, { 0x04, 0x01, 0x39, 0x00, 0x04, 0x96, 0x00 }, HostRole::Configuration, HostRole::Configuration },
        { 0x1009, { 0x04, 0x01 }, HostRole::Other, HostRole::Other },
        { 0x100A, { 0x00 }, HostRole::FirmwareRequest, HostRole::FirmwareRequest },
        { 0x1001, Bytes(8), HostRole::Other, HostRole::Other },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(k7->Interpret(c.id, c.data).role, c.k7) << HexId(c.id) << " " << HexBytes(c.data);
        EXPECT_EQ(hg->Interpret(c.id, c.data).role, c.hg) << HexId(c.id) << " " << HexBytes(c.data);
    }
    // The role Other does not mean the id was unknown: the text still calls the message a
    // configuration, but an invalid one.
    EXPECT_EQ(hg->Interpret(0x1009, cases[0].data).text, " configuration, invalid (ignored)");
    std::vector<Bytes> announcement = k7->Announcement(ModuleIdentity {});
    ASSERT_EQ(announcement.size(), 3u);
    EXPECT_EQ(HexBytes(announcement[1]), "09 20 04 01 11 00 41 3D 00 0C 00 00 00");
}

TEST(Frames, GoodCorruptTruncated)
{
    const Bytes config { 0x09, 0x10, 0x04, 0x01, 0x3D, 0x00, 0x04, 0x96, 0x00 };
    // The payload is followed by two check bytes, BC 35, and the closing 7E.
    EXPECT_EQ(HexBytes(BuildFrame(config)), "09 10 04 01 3D 00 04 96 00 BC 35 7E");
    // Corrupt changes a check byte, BC to BD, and leaves the payload as it was, so the receiver
    // sees a complete frame whose check fails.
    EXPECT_EQ(HexBytes(BuildFrame(config, FrameFault::Corrupt)), "09 10 04 01 3D 00 04 96 00 BD 35 7E");
    EXPECT_EQ(HexBytes(BuildFrame(config, FrameFault::Truncate, 4)), "09 10 04 01 7E");
    // The frame has 11 bytes before its 7E, nine of payload and two of check, so a cut at 100
    // leaves it whole.
    EXPECT_EQ(HexBytes(BuildFrame(config, FrameFault::Truncate, 100)), "09 10 04 01 3D 00 04 96 00 BC 35 7E");
    const Bytes escapes { 0x7E, 0x20, 0x7D };
    // Inside a frame 7E and 7D are sent as 7D and the byte XOR 0x20, giving 7D 5E and 7D 5D. Five
    // bytes take 14 characters as hex text, so the check bytes after them are left out.
    EXPECT_EQ(HexBytes(BuildFrame(escapes)).substr(0, 14), "7D 5E 20 7D 5D");
}

}
}
