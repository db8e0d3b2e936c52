// The SM display database's messages: module version, identity and status,
// the CAN frames and their change tests, the display assembly and messages
// shorter than their handler reads.
#include "KAZNOSM2K10/Main/SM2K10DisplayDB.h"
#include "platform/Text.h"
#include "tests/support/TestSupport.h"
#include "tools/velka-sim/ModuleTexts.h"
#include "tools/velka-sim/SmDisplayMessage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using velka::sim::Bytes;
using Profile = KAZNORSM2013Profile;

// Every report as one line: "558 1 flag 0", "status 12.5 ...".
struct Recorder : ISM2K10DisplayListener<Profile> {
    std::vector<std::string> events;
    void Add(std::string line) { events.push_back(std::move(line)); }
    // The comma operator records the line and then returns 1; the other entries do the same.
    int OnModuleVersion(const sm::ModuleVersionInfo*) override { return Add("version"), 1; }
    int OnModuleIdInfo(const sm::ModuleIdInfo*) override { return Add("id"), 1; }
    int OnDisplayText(const TextInfo*) override { return Add("text"), 1; }
    int OnDisplayText2(const sm::DisplayText2Info*) override { return Add("text2"), 1; }
    int OnDisplayText3(const sm::DisplayText3Info*) override { return Add("text3"), 1; }
    int OnDisplayCommand() override { return Add("command"), 1; }
    int OnModuleStatusInfo(const sm::ModuleStatusInfo* r) override
    {
        return Add("status " + std::to_string(r->IlluminationOn) + " " + std::to_string(r->IlluminationLevel)), 1;
    }
    int OnCan558(int state, const sm::ModuleStatusInfo* r) override
    {
        return Add("558 " + std::to_string(state) + " " + std::to_string(r->Flag558)), 1;
    }
    int OnCan5B8() override { return Add("5B8"), 1; }
    int OnCan58F2(int flag, int value) override
    {
        return Add("58F2 " + std::to_string(flag) + " " + std::to_string(value)), 1;
    }
    int OnCan58F(int a, int b) override { return Add("58F " + std::to_string(a) + " " + std::to_string(b)), 1; }
    int OnKeyEvent(int low, int high) override
    {
        return Add("key " + std::to_string(low) + " " + std::to_string(high)), 1;
    }
};

struct DisplayDB : ::testing::Test {
    CSM2K10DisplayDB<Profile> db;
    Recorder listener;
    // The listener is attached before the first message, so a test sees the reports from the
    // start.
    void SetUp() override { db.SetListener(&listener); }
    // Messages go straight into the database, without a serial link or a thread, so the events are
    // complete when Send returns.
    void Send(WORD id, const Bytes& data) { db.OnMessage(id, data.data(), static_cast<int>(data.size())); }
    // The events since the last call.
    std::vector<std::string> Take() { return std::exchange(listener.events, {}); }
    const SMLibrary<Profile>& Records() { return db.Records(); }
};

using Events = std::vector<std::string>;

TEST_F(DisplayDB, Can558ReportsFirstThenOnChange)
{
    Send(0x3558, { 0, 0, 0xFF, 0, 0, 0, 0, 0 });
    Send(0x3558, { 0, 0, 0xFF, 0, 0, 0, 0, 0 });
    Send(0x3558, { 0, 0, 0x10, 0, 0, 0, 0, 0 });
    Send(0x3558, { 1, 0, 0x10, 0, 0, 0, 0, 0 });
    // The second message repeats the first and is silent. Byte 2 gives flag 0 for 0xFF and 1 for
    // 0x10, and byte 0 is the state; a change in either one is reported.
    EXPECT_EQ(Take(), (Events { "558 0 0", "558 0 1", "558 1 1" }));
}

TEST_F(DisplayDB, Can58FPairsAndValues)
{
    Send(0x358F, { 0x89, 0x00, 0x09, 0, 0, 0, 0, 0 }); // value 9: stored, silent
    // Byte 2 is 0x35 and the reported value is 5, its low nibble.
    Send(0x358F, { 0x89, 0x01, 0x35, 0, 0, 0, 0, 0 });
    Send(0x35B8, { 0x11, 0, 0, 0, 0, 0, 0, 0 });
    Send(0x358F, { 0x80, 0x01, 0, 0, 0, 0, 0, 0 });
    Send(0x358F, { 0x80, 0x01, 0, 0, 0, 0, 0, 0 }); // the same pair: silent
    // This message reports nothing itself, but it changes what the next 0x358F says: the same
    // 0x80, 0x01 gave 1 1 after 0x11 and gives 1 0 after 0x00. It also makes the repeated pair
    // count as new.
    Send(0x35B8, { 0x00, 0, 0, 0, 0, 0, 0, 0 });
    Send(0x358F, { 0x80, 0x01, 0, 0, 0, 0, 0, 0 });
    Send(0x358F, { 0x80, 0x07, 0, 0, 0, 0, 0, 0 }); // no such pair
    Send(0x358F, { 0x80, 0x02, 0, 0, 0, 0, 0, 0 });
    // The key is in the last byte, reported low nibble first: 0x4A gives 10 and 4.
    Send(0x363D, { 0, 0, 0, 0, 0, 0, 0, 0x4A });
    EXPECT_EQ(Take(), (Events { "58F2 0 5", "5B8", "58F 1 1", "58F 1 0", "58F 0 1", "key 10 4" }));
}

TEST_F(DisplayDB, StatusByTheModulesArithmetic)
{
    Send(0x2001, { 125, 7, 0, 0, 3, 1, 0xF4, 0x01 });
    // The unary plus hands gtest a copy of the field instead of a reference into the record. The
    // voltage is 125 / 10 + (125 % 10) * 0.1, that is 12 + 0.5.
    EXPECT_DOUBLE_EQ(+Records().moduleStatus.Voltage, 12.5);
    EXPECT_EQ(+Records().moduleStatus.Byte1, 7);
    EXPECT_EQ(+Records().moduleStatus.Byte4, 3);
    Send(0x2001, { 125, 7, 0, 0, 3, 1, 0xF4, 0x01 }); // nothing changed
    for (BYTE b : { 3, 6, 7, 17 }) {
        Send(0x2001, { b, 7, 0, 0, 3, 1, 0xF4, 0x01 });
        // An exact comparison on purpose: 3 * 0.1 is not the same double as 3 / 10.0, and
        // EXPECT_DOUBLE_EQ would accept either. Simplifying the decoder to one division would
        // change the last bits that a host receives.
        EXPECT_EQ(+Records().moduleStatus.Voltage, (b / 10) + (b % 10) * 0.1);
        EXPECT_NE(+Records().moduleStatus.Voltage, b / 10.0) << int(b);
    }
    // Drops the events of the steps above, so that the next check sees just the two messages that
    // follow.
    Take();
    // Off with a level: the stored level becomes 0, so each message reports.
    Send(0x2001, { 17, 7, 0, 0, 3, 0, 5, 0 });
    // The level 5 in the message is compared with the stored 0, so an identical repeat still
    // counts as a change.
    Send(0x2001, { 17, 7, 0, 0, 3, 0, 5, 0 });
    EXPECT_EQ(Take(), (Events { "status 0 0", "status 0 0" }));
}

TEST_F(DisplayDB, VersionAndIdentity)
{
    // The first byte holds the version in tenths: 15 becomes 1.5. The name has no terminator here,
    // so its end comes from the message length.
    Send(0x2000, { 15, 2, 'S', 'M', '6' }); // the name runs to the end
    EXPECT_EQ(platform::ReadText(&Records().moduleVersion.ModuleName), u"SM6");
    EXPECT_EQ(platform::ReadText(&Records().moduleVersion.ModuleVersionText), u"1.5");
    EXPECT_EQ(+Records().moduleVersion.ModuleInfoByte, 2);
    Send(0x2009, { 9, 1, 17, 0, 'A', 21, 0, 12, 3 }); // vehicle 21: not the family's
    // The vehicle is byte 5, and bytes 7 and 8 are the two versions in tenths: 12 gives 1.2 and 0
    // gives 0.0. The single id event below shows that the message before this one was not
    // reported.
    Send(0x2009, { 9, 1, 17, 0, 'A', 20, 0, 12, 0 });
    EXPECT_EQ(+Records().moduleId.VehicleIndex, 20);
    EXPECT_EQ(platform::ReadText(&Records().moduleId.VersionText), u"1.2");
    EXPECT_EQ(platform::ReadText(&Records().moduleId.SubVersionText), u"0.0");
    EXPECT_EQ(Take(), (Events { "version", "id" }));
}

TEST_F(DisplayDB, ShortMessagesAreDroppedAndTraced)
{
    // The recorder has to exist before the short messages are sent, as it counts the traces they
    // cause.
    velka::test::TraceRecorder traces;
    Send(0x2000, { 15 });
    // Seven bytes where the status handler reads eight; the level's high byte would be missing.
    Send(0x2001, { 125, 7, 0, 0, 3, 1, 0xF4 });
    Send(0x2009, { 9, 1, 17, 0, 'A', 20, 0, 12 });
    Send(0x3558, { 0, 0, 0xFF, 0, 0, 0, 0 });
    Send(0x3121, { 0x03, 0x31 });
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(traces.count("ignored"), 5);
    // A stream of them (a module of another layout): each id's first only.
    for (int i = 0; i < 345; ++i)
        Send(0x2009, { 9, 1, 17, 0, 'A', 20, 0, 12 });
    EXPECT_TRUE(Take().empty());
    // The 345 repeats add no trace, since 0x2009 was already traced once above. This keeps a
    // module that sends such messages steadily from flooding the trace.
    EXPECT_EQ(traces.count("ignored"), 5);
    EXPECT_EQ(traces.count("Message 0x2009 of 8 bytes is ignored: 9 needed."), 1);
}

TEST_F(DisplayDB, DisplayFramesTotals13And10)
{
    const auto send = [this](const Bytes& frame) { Send(0x3121, frame); };
    // 13: the first frame's six bytes and all seven of one consecutive frame.
    send({ 0x10, 13, ' ', 0, 0, 0, 0, 0 });
    // The message is complete with this frame's last byte, since 6 + 7 = 13; one byte fewer and
    // text2 would not come.
    send({ 0x21, 0, 0, 0, 0, 0, 0, 0 });
    EXPECT_EQ(Take(), (Events { "text2" }));
    // 10: complete when the frame's fifth byte comes; the rest is dropped.
    send({ 0x10, 10, '5', 'A', 1, 2, 0, 0 });
    // Six bytes came with the first frame, so four are taken here and the three 0xEE lie beyond
    // the total.
    send({ 0x21, 0, 0, 0, 0, 0xEE, 0xEE, 0xEE });
    send({ 0x22, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE }); // no first frame: dropped
    // A single frame: its first byte, 3, is the length and no consecutive frame follows.
    send({ 0x03, 0x31, 0, 0, 0, 0, 0, 0 });
    EXPECT_EQ(Take(), (Events { "text3", "command" }));
    EXPECT_EQ(+Records().displayText3.Byte2, 1);
}

TEST_F(DisplayDB, FramesFromTheSimulatorAndEndlessConsecutiveFrames)
{
    // The 17 zero bytes stand behind opcode and type, so the lines begin at byte 19. The first
    // field is empty and the name is in the second, which still makes kind 1.
    const Bytes message = velka::sim::SmDisplayMessage('%', 'A', Bytes(17, 0), { { { u"", {} }, { u"RADIO", {} } } });
    for (const Bytes& frame : velka::sim::CanTextFrames(message))
        Send(0x3121, frame);
    EXPECT_EQ(Take(), (Events { "text" }));
    EXPECT_EQ(+Records().displayText.Kind, 1);
    // A first frame below 6 and then frames far past 2048 bytes: nothing.
    Send(0x3121, { 0x10, 3, '%', 'A', 0, 0, 0, 0 });
    // 400 frames of seven bytes make 2800, more than the 2048 named above. Their bytes repeat the
    // codes of % and A, so wrongly started assembly would find something that looks like a display
    // message.
    for (int i = 0; i < 400; ++i)
        Send(0x3121, { 0x21, 0x25, 0x41, 0x25, 0x41, 0x25, 0x41, 0x25 });
    EXPECT_TRUE(Take().empty());
}

TEST(SmRecords, ConstructorValuesAndSizes)
{
    // These sizes are checked when the test is compiled: the table has one pointer for each of the
    // 12 entries, and an added field would shift what a host reads through the pointers it is
    // given.
    static_assert(sizeof(sm::SM2K10CallbackTable) == 12 * sizeof(void*));
    static_assert(sizeof(sm::ModuleStatusInfo) == 28 && sizeof(sm::DisplayTextLine) == 2072);
    const sm::ModuleStatusInfo status;
    // A new record starts at -1, so it can be told from one whose message said off with level 0.
    EXPECT_EQ(+status.IlluminationOn, -1);
    EXPECT_EQ(+status.IlluminationLevel, -1);
    EXPECT_EQ(+status.Voltage, 0.0);
}

}
