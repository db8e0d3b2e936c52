// The decoder: bytes in, record bytes out, per record layout.
#include "KAZNOK5/Main/LCTDisplayDB.h"
#include "tests/KAZNOK5/K5RecordingListener.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;
using velka::test::K5RecordingListener;

template <class Profile>
struct Decoder {
    CK5ScreenAssembly<typename Profile::Limits> assembly;
    CLCTDisplayDB<Profile> db { assembly };
    K5RecordingListener<Profile> listener;
    Decoder() { db.SetListener(&listener); }
    void Send(WORD id, const Bytes& data) { db.OnMessage(id, data.data(), static_cast<int>(data.size())); }
};

// Gives a record as raw memory, so that a comparison pins field offsets, sizes and padding, not
// just values. The record must be trivially copyable for memcpy.
template <class Record>
Bytes BytesOf(const Record& record)
{
    Bytes out(sizeof record);
    std::memcpy(out.data(), &record, sizeof record);
    return out;
}

// Low byte first: 1000 gives E8 03 00 00, and -1 gives four FF.
Bytes Le32(std::int32_t v)
{
    return { static_cast<BYTE>(v), static_cast<BYTE>(v >> 8), static_cast<BYTE>(v >> 16), static_cast<BYTE>(v >> 24) };
}

Bytes DoubleBytes(double value)
{
    Bytes out(8);
    std::memcpy(out.data(), &value, 8);
    return out;
}

Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const auto& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

TEST(K5DisplayDB, StatusRecordsByLayout)
{
    // value 11.9, byte 1 = 0 (first flag 1), flags, level present, E8 03.
    const Bytes message { 119, 0, 1, 0, 9, 1, 0xE8, 0x03 };
    // Three 32-bit flags follow the double, 20 bytes in all. Byte 4 of the message, here 9,
    // appears in none of the four records.
    const Bytes head = Cat({ DoubleBytes(11.9), Le32(1), Le32(1), Le32(0) });

    Decoder<KAZNOALPProfile> s1;
    s1.Send(0x2001, message);
    // 21 bytes: this layout has no level, only a closing FF, and the record must be packed to end
    // there.
    EXPECT_EQ(BytesOf(s1.db.GetStatus()), Cat({ head, Bytes { 0xFF } }));

    Decoder<KAZNOLCTProfile> s2;
    s2.Send(0x2001, message);
    // This build keeps the level as sent, 0x03E8 or 1000; the next two scale the same bytes to
    // 254.
    EXPECT_EQ(BytesOf(s2.db.GetStatus()), Cat({ head, Le32(1), Le32(1000) }));

    Decoder<KAZNOK7LProfile> s3;
    s3.Send(0x2001, message);
    EXPECT_EQ(BytesOf(s3.db.GetStatus()), Cat({ head, Le32(1), Le32(254) }));

    Decoder<KAZNOK5Profile> s4;
    s4.Send(0x2001, message);
    EXPECT_EQ(BytesOf(s4.db.GetStatus()), Cat({ head, Bytes { 0xFF }, Le32(1), Le32(254) }));
}

TEST(K5DisplayDB, LevelScale)
{
    struct Case {
        Bytes tail; // bytes 5-7
        std::int32_t present, level;
    };
    // The rows fit level * 254 / 1000, held at 254: 500 gives 127, while 1000 and 10000 both give
    // 254. With byte 5 at 0 the level stays 0 although the message carries 1000.
    const Case cases[] = {
        { { 1, 0xE8, 0x03 }, 1, 254 },
        { { 1, 0x10, 0x27 }, 1, 254 },
        { { 1, 0xF4, 0x01 }, 1, 127 },
        { { 0, 0xE8, 0x03 }, 0, 0 },
    };
    for (const auto& c : cases) {
        Decoder<KAZNOK5Profile> d;
        d.Send(0x2001, Cat({ Bytes { 10, 7, 0, 0, 0 }, c.tail }));
        // Unary plus makes a copy, because EXPECT_EQ takes references and a field of a packed
        // record may be misaligned.
        EXPECT_EQ(+d.db.GetStatus().LevelPresent, c.present);
        EXPECT_EQ(+d.db.GetStatus().Level, c.level);
        EXPECT_EQ(+d.db.GetStatus().FirstFlag, 0);
    }
}

TEST(K5DisplayDB, ResendSlotOnlyOnAChangeAndFirst)
{
    Decoder<KAZNOK5Profile> d;
    const Bytes busy { 0, 7, 0, 0, 0, 0, 0, 0 };
    d.Send(0x2001, busy);
    d.Send(0x2001, busy);
    const Bytes idle { 0, 0, 0, 0, 0, 0, 0, 0 };
    d.Send(0x2001, idle);
    // Byte 1 is 7, 7, 0, so the flag runs 0, 0, 1. The first message and the change bring a
    // resend, the repeat does not, and the resend comes before the status call.
    EXPECT_EQ(d.listener.calls, (std::vector<std::string> { "resend", "status", "status", "resend", "status" }));
}

TEST(K5DisplayDB, KeyLayouts)
{
    Decoder<KAZNOALPProfile> k1;
    k1.Send(0x2003, { 0x15, 1, 0xFF });
    // The third byte is read as signed, so 0xFF becomes -1.
    EXPECT_EQ(BytesOf(k1.db.GetKey()), Cat({ Le32(0x15), Le32(1), Le32(-1) }));

    Decoder<KAZNOK5Profile> k2;
    k2.Send(0x2003, { 0x15, 1, 2, 3, 4 });
    // Bytes 5-7 zero: no stale memory for the host.
    EXPECT_EQ(BytesOf(k2.db.GetKey()), Cat({ Le32(0x15), Bytes { 1, 0, 0, 0 }, Le32(2), Le32(3), Bytes { 4 } }));
    EXPECT_EQ(k2.listener.calls, std::vector<std::string> { "key" });
}

TEST(K5DisplayDB, VersionNameCutAtFifteenAndTenths)
{
    Decoder<KAZNOK5Profile> d;
    Bytes message { 25, 0x42 };
    for (char c : std::string("ABCDEFGHIJKLMNOPQRST"))
        message.push_back(static_cast<BYTE>(c));
    message.push_back(0);
    d.Send(0x2000, message);
    // Fills only the sub version: the name and version from 0x2000 remain, and the listener gets a
    // second version call.
    d.Send(0x2004, { 0 });
    const auto& v = d.db.GetVersion();
    // Twenty letters arrive and fifteen are kept, so that the sixteenth place can hold the closing
    // zero.
    EXPECT_EQ(velka::test::FieldText(v.ModuleName), u"ABCDEFGHIJKLMNO");
    EXPECT_EQ(+v.ModuleName[15], 0);
    EXPECT_EQ(velka::test::FieldText(v.Version), u"2.5");
    EXPECT_EQ(velka::test::FieldText(v.SubVersion), u"0.0");
    EXPECT_EQ(v.Extra, 0x42);
    EXPECT_EQ(d.listener.calls, (std::vector<std::string> { "version", "version" }));

    // Layout A keeps byte 1 at offset 64 and has no 0x2004.
    Decoder<KAZNOALPProfile> a;
    a.Send(0x2000, { 0, 0x42, 'X' }); // name without its zero: ends with the message
    a.Send(0x2004, { 7 });
    EXPECT_EQ(BytesOf(a.db.GetVersion())[64], 0x42);
    EXPECT_EQ(velka::test::FieldText(a.db.GetVersion().ModuleName), u"X");
    EXPECT_EQ(velka::test::FieldText(a.db.GetVersion().Version), u"0.0");
    EXPECT_EQ(a.listener.calls, std::vector<std::string> { "version" });
}

TEST(K5DisplayDB, IdentityCheckedAgainstTheBuildsTables)
{
    Decoder<KAZNOK5Profile> d; // 19 makers, 32 vehicles
    // Maker is at byte 0, type at 2 and 3, variant at 4, vehicle at 5 and 6, with maker and
    // vehicle at their highest accepted index. The last two bytes are versions in tenths: 12 reads
    // 1.2 and 34 reads 3.4.
    d.Send(0x2009, { 18, 2, 17, 0, 'B', 31, 0, 12, 34 });
    ASSERT_EQ(d.listener.ids.size(), 1u);
    const auto& id = d.db.GetIdInfo();
    EXPECT_EQ(+id.MakerIndex, 18);
    EXPECT_EQ(+id.ModuleTypeIndex, 17);
    EXPECT_EQ(id.Variant, 'B');
    EXPECT_EQ(+id.VehicleIndex, 31);
    EXPECT_EQ(velka::test::FieldText(id.Version), u"1.2");
    EXPECT_EQ(velka::test::FieldText(id.SubVersion), u"3.4");
    // One field is out of bounds in each: maker 19, type 32, vehicle 32. A refused message must
    // neither reach the listener nor touch the record already held.
    for (const Bytes& refused : { Bytes { 19, 2, 17, 0, 'B', 31, 0, 12, 34 }, Bytes { 1, 2, 32, 0, 'B', 1, 0, 1, 1 },
             Bytes { 1, 2, 1, 0, 'B', 32, 0, 1, 1 } })
        d.Send(0x2009, refused);
    EXPECT_EQ(d.listener.ids.size(), 1u);
    EXPECT_EQ(+d.db.GetIdInfo().MakerIndex, 18);
}

TEST(K5DisplayDB, ShortMessagesDroppedRecordsKept)
{
    Decoder<KAZNOK5Profile> d;
    d.Send(0x2001, { 119, 7, 1, 1, 0, 1, 0xE8 }); // one byte short
    d.Send(0x2003, { 1, 2, 3, 4 });
    d.Send(0x2009, { 1, 2, 1, 0, 'B', 1, 0, 1 });
    d.Send(0x2000, { 5 });
    d.Send(0x2004, {});
    // Enough length but no data: dropped like a short message.
    d.db.OnMessage(0x2001, nullptr, 8);
    EXPECT_TRUE(d.listener.calls.empty());
    // Byte 1 of the short status was 7, which would have made this flag 0; 1 is the value the
    // record started with.
    EXPECT_EQ(+d.db.GetStatus().FirstFlag, 1);
    EXPECT_EQ(d.db.GetStatus().Reserved, 0xFF);
}

// A module of another layout sends its short identity at the line's rate:
// the first of each id is traced, the rest are not.
TEST(K5DisplayDB, AStreamOfShortMessagesTracesTheFirstOfEachId)
{
    velka::test::TraceRecorder traces;
    Decoder<KAZNOK5Profile> d;
    for (int i = 0; i < 345; ++i) {
        d.Send(0x2009, { 1, 2, 1, 0, 'B', 1, 0, 1 });
        d.Send(0x2003, { 1, 2, 3, 4 });
    }
    // The 690 short messages leave two lines, one for each id.
    EXPECT_EQ(traces.count("is ignored"), 2);
    EXPECT_EQ(traces.count("SB_LCT_DB : Message 0x2009 of 8 bytes is ignored: 9 needed."), 1);
    EXPECT_EQ(traces.count("SB_LCT_DB : Message 0x2003 of 4 bytes is ignored: 5 needed."), 1);
    EXPECT_TRUE(d.listener.calls.empty());
}

TEST(K5DisplayDB, DisplayCodeOnlyWhereBuilt)
{
    Decoder<KAZNORAYCProfile> rayc;
    rayc.Send(0x200E, { 5 });
    EXPECT_EQ(rayc.listener.codes, std::vector<int> { 5 });
    Decoder<KAZNOK5Profile> k5;
    k5.Send(0x200E, { 5 });
    EXPECT_TRUE(k5.listener.calls.empty());
}

TEST(K5DisplayDB, NoListenerRecordsStillKept)
{
    // SetListener is not called here: the decoder must skip the notification and still write the
    // record.
    CK5ScreenAssembly<KAZNOK5Profile::Limits> assembly;
    CLCTDisplayDB<KAZNOK5Profile> db(assembly);
    const Bytes key { 9, 1, 0, 0, 0 };
    db.OnMessage(0x2003, key.data(), 5);
    EXPECT_EQ(+db.GetKey().Key, 9u);
}

}
