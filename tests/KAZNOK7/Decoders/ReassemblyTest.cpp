// CAN text records from 0x3480 frames, 422 text records (0x2016) and the
// picture (0x2017): the worked examples and the limits of each buffer.
#include "KAZNOK7/Main/K7Reassembly.h"
#include "tests/KAZNOK7/Decoders/DecoderTestSupport.h"

#include <algorithm>
#include <memory>

namespace {

using namespace velka::test;

// ---- CAN text records ------------------------------------------------------------

struct TextRecords : testing::Test {
    // gtest builds a new fixture for each test, so a test starts from a fresh state. Parse calls
    // within one test share it, and what is checked after a call is what that call left behind.
    std::unique_ptr<K7DisplayState> state { std::make_unique<K7DisplayState>() };
    // The vector's size is passed as the record length, so a record ends exactly where its bytes
    // end. The result is 1 for a record that was accepted and 0 for one that was refused.
    int Parse(const Bytes& record) { return ParseTextFields(record.data(), static_cast<int>(record.size()), *state); }
};

TEST_F(TextRecords, CodePageAndUtf16Fields)
{
    // Kind 0x30 is followed by a second kind and then the fields. 0x03 announces three code page
    // bytes; in 0x82 the top bit marks UTF-16 and the rest is a length of two bytes, not two
    // characters, so 41 00 is one "A", low byte first.
    ASSERT_EQ(Parse({ 0x30, 0x01, 0x03, 0x41, 0x42, 0x43, 0x82, 0x41, 0x00 }), 1);
    EXPECT_EQ(state->CanTextKind, 0x30);
    EXPECT_EQ(state->CanTextKind2, 1);
    EXPECT_EQ(state->CanTextCount, 2);
    EXPECT_EQ(Text(state->CanTexts[0]), "ABC");
    EXPECT_EQ(Text(state->CanTexts[1]), "A");
}

TEST_F(TextRecords, SecondKindDecidesAndNumbersAreBigEndian)
{
    // The same first kind 0x31 is refused with second kind 0x4A and accepted below with 0x41, so
    // the first kind alone does not decide.
    EXPECT_EQ(Parse({ 0x31, 0x4A, 0x00, 0x01, 0x00, 0x02, 0x01, 'x' }), 0);
    EXPECT_EQ(state->CanTextCount, 0);
    ASSERT_EQ(Parse({ 0x31, 0x41, 0x01, 0x02, 0xFF, 0xFE, 0x01, 'x' }), 1);
    EXPECT_EQ(state->CanTextNumbers[0], 0x0102);
    // The numbers are signed 16-bit values: FF FE is 65534 - 65536 = -2. They take bytes 2 to 5,
    // and the fields begin at byte 6.
    EXPECT_EQ(state->CanTextNumbers[1], -2);
    EXPECT_EQ(Text(state->CanTexts[0]), "x");
    // These are the two ends of four accepted ranges, and the loop below takes values just outside
    // them. The records consist of the six header bytes alone, so a result of 1 does not need a
    // text.
    for (int kind2 : { 0x40, 0x49, 0x50, 0x55, 0x60, 0x63, 0x70, 0x72 })
        EXPECT_EQ(Parse({ 0x21, static_cast<BYTE>(kind2), 0, 0, 0, 0 }), 1) << kind2;
    for (int kind2 : { 0x3F, 0x4A, 0x56, 0x64, 0x73, 0xFE })
        EXPECT_EQ(Parse({ 0x21, static_cast<BYTE>(kind2), 0, 0, 0, 0 }), 0) << kind2;
}

TEST_F(TextRecords, HeadersThatDoNotFitAreRefused)
{
    EXPECT_EQ(Parse({}), 0);
    // Kind 0x30 needs its second kind as well, and 0x21 on the next line needs four number bytes
    // but gets three. Kind 0x23 is complete with the kind alone and is accepted with no text.
    EXPECT_EQ(Parse({ 0x30 }), 0);
    EXPECT_EQ(Parse({ 0x21, 0x41, 0, 0, 0 }), 0);
    EXPECT_EQ(Parse({ 0x23 }), 1);
    EXPECT_EQ(state->CanTextCount, 0);
}

TEST_F(TextRecords, FieldsStopAtFiveAtZeroAndAtTheEnd)
{
    // Kind 0x50 goes straight to its fields, here seven of one letter each, "a" to "g".
    Bytes seven { 0x50 };
    for (char c = 'a'; c < 'a' + 7; ++c)
        seven.insert(seven.end(), { 1, static_cast<BYTE>(c) });
    ASSERT_EQ(Parse(seven), 1);
    // There is room for five texts: "e" is the last one kept, "f" and "g" are dropped, and the
    // record still counts as accepted.
    EXPECT_EQ(state->CanTextCount, 5);
    EXPECT_EQ(Text(state->CanTexts[4]), "e");

    // The count also has to fall from the 5 of the record before to 1, so it starts again with
    // each record. The "no" behind the zero is not read.
    ASSERT_EQ(Parse({ 0x23, 2, 'h', 'i', 0, 3, 'n', 'o', '!' }), 1);
    EXPECT_EQ(state->CanTextCount, 1) << "a zero count ends the list";
    // The field asks for 0x7F = 127 bytes and three are left. A CAN text is shortened in this
    // case, whereas a 422 text that does not fit is dropped.
    ASSERT_EQ(Parse({ 0x23, 0x7F, 'c', 'u', 't' }), 1);
    EXPECT_EQ(state->CanTextCount, 1);
    EXPECT_EQ(Text(state->CanTexts[0]), "cut") << "a field takes what is left";
    // Three UTF-16 bytes make one whole unit, 41 00, and a lone 42, which is taken as a unit with
    // a high byte of zero.
    ASSERT_EQ(Parse({ 0x23, 0x83, 0x41, 0x00, 0x42 }), 1);
    EXPECT_EQ(state->CanTexts[0][1], u'B') << "the odd byte is the last unit";
    // Four bytes give the units D83D and DC00, a surrogate pair: 0x10000 + (0x3D << 10) + 0 =
    // 0x1F400. The field after it is code page text again, B0 A1, so the encoding is chosen per
    // field and not per record.
    ASSERT_EQ(Parse({ 0x23, 0x84, 0x3D, 0xD8, 0x00, 0xDC, 2, 0xB0, 0xA1 }), 1);
    EXPECT_EQ(std::u16string(state->CanTexts[0]), u"\U0001F400");
    EXPECT_EQ(Text(state->CanTexts[1]), "가");
}

// ---- 0x3480 frames ---------------------------------------------------------------

template <class Profile>
class MultiFrame : public DecoderTest<Profile> {
};
// Instantiates the suite once for each library type in BothLibraries, so both have to give the
// same results.
TYPED_TEST_SUITE(MultiFrame, BothLibraries);

TYPED_TEST(MultiFrame, RecordCompletesWithTheFrameOfItsLastByte)
{
    // Declared length 0x0C = 12 is the kind, the field length and ten letters. This frame carries
    // six of them and the next one brings seven, so "J" is byte 12 and completes the record.
    this->Message(0x3480, { 0x10, 0x0C, 0x23, 0x0A, 'A', 'B', 'C', 'D' });
    EXPECT_EQ(this->log.Count("OnCANStringData"), 0);
    this->Message(0x3480, { 0x21, 'E', 'F', 'G', 'H', 'I', 'J', 'Z' });
    EXPECT_EQ(this->log.Count("OnCANStringData"), 1);
    EXPECT_EQ(Text(this->state().CanTexts[0]), "ABCDEFGHIJ");
    EXPECT_EQ(VELKA_FIELD(this->library.strings.CanTexts[0]), "ABCDEFGHIJ");
    // library.strings carries the number 11 for kind byte 0x23 and not the byte itself.
    EXPECT_EQ(+this->library.strings.CanTextKind, 11);
    // The 'Z' behind the record is dropped: no text is open for it.
    this->Message(0x3480, { 0x10, 0x06, 0x23, 0x02, 'O', 'K', 0, 0 });
    EXPECT_EQ(this->log.Count("OnCANStringData"), 1);
    // The six declared bytes had already come with the first frame, yet nothing was notified.
    // Completion happens on a consecutive frame, so even an empty one is needed to finish a short
    // record.
    this->Message(0x3480, { 0x21, 0, 0, 0, 0, 0, 0, 0 });
    EXPECT_EQ(this->log.Count("OnCANStringData"), 2);
    EXPECT_EQ(Text(this->state().CanTexts[0]), "OK");
}

TYPED_TEST(MultiFrame, ConsecutiveFramesWithoutAFirstStayInBounds)
{
    // 300 frames take the first byte through all 256 values, 0x10 among them, with large lengths
    // in the bytes behind it. The single notification counted below shows that none of this is
    // taken for a finished text.
    for (int i = 0; i < 300; ++i)
        this->Message(0x3480, { static_cast<BYTE>(0x21 + i), 0x81, 0xFF, 0x7F, 0xFF, 0x23, 0x30, 0x10 });
    // The largest one-byte length, 255. The first field takes 0x7F = 127 bytes; the next "x" is
    // then read as a length of 120, and so is the one after those 120, which leaves four bytes: 1
    // + 128 + 121 + 1 + 4 = 255.
    this->Message(0x3480, { 0x10, 0xFF, 0x23, 0x7F, 'a', 'b', 'c', 'd' });
    // After the six bytes of the first frame, 36 frames of seven reach byte 255. The last four
    // frames come after completion and must not notify again.
    for (int i = 0; i < 40; ++i)
        this->Message(0x3480, { 0x21, 'x', 'x', 'x', 'x', 'x', 'x', 'x' });
    EXPECT_EQ(this->log.Count("OnCANStringData"), 1);
    EXPECT_EQ(+this->state().CanTextCount, 3) << "the third field takes the four bytes left";
    EXPECT_EQ(Text(this->state().CanTexts[0]).size(), 127u);
}

// ---- 0x2016 ---------------------------------------------------------------------

struct Text422 : testing::Test {
    std::unique_ptr<K7DisplayState> state { std::make_unique<K7DisplayState>() };
    // The record after a marker and five filler bytes.
    int Parse(const Bytes& body)
    {
        // The marker is 0x7F. The 0x55 in front of it makes the parser look for the marker instead
        // of expecting it at byte 0, and the class byte follows the five fillers.
        Bytes record { 0x55, 0x7F, 1, 2, 3, 4, 5 };
        record.insert(record.end(), body.begin(), body.end());
        return Parse422Text(record.data(), static_cast<int>(record.size()), *state);
    }
    // Copies the whole attribute array, so a row's comparison also catches an attribute that
    // should have stayed zero.
    std::vector<int> Attributes() const
    {
        return std::vector<int>(std::begin(state->Text422Attributes), std::end(state->Text422Attributes));
    }
};

TEST_F(Text422, ClassRows)
{
    struct Case {
        Bytes body;
        int result;
        std::vector<int> attributes;
    };
    // The first byte of a body is the class and, for most classes here, the second selects the
    // layout. Digits are often half bytes: 0x33 with 05 67 gives 5, 6 and 7, and 0x24 skips two
    // bytes and takes 1, 2 and 15 from 31 32 3F. The byte after 0x33 also picks the code, 0x34 for
    // 01 and 0x33 for 03. A refused row can leave the class behind, as 0x99 does, while class 0x03
    // leaves nothing.
    const Case cases[] = {
        { { 0x02, 0x04, 2, 'a', 'b' }, 1, { 2, 4, 0, 0, 0, 0, 0, 0, 0, 0 } },
        { { 0x02, 0x06, 0x01, 0x14, 2, 'a', 'b' }, 1, { 2, 6, 3, 0, 0, 0, 0, 0, 0, 0 } },
        { { 0x02, 0x06, 0x02, 2, 'a', 'b' }, 0, { 2, 0, 0, 0, 0, 0, 0, 0, 0, 0 } },
        { { 0x02, 0x21, 0x44, 2, 'a', 'b' }, 1, { 2, 0x44, 0, 0, 0, 0, 0, 0, 0, 0 } },
        { { 0x02, 0x22, 0x45, 0x38, 2, 'a', 'b' }, 1, { 2, 0x45, 8, 0, 0, 0, 0, 0, 0, 0 } },
        { { 0x02, 0x24, 9, 9, 0x31, 0x32, 0x3F, 2, 'a', 'b' }, 1, { 2, 0x71, 0, 1, 2, 15, 0, 0, 0, 0 } },
        { { 0x02, 0x31, 2, 'a', 'b' }, 1, { 2, 0x31, 0, 0, 0, 0, 0, 0, 0, 0 } },
        { { 0x02, 0x32, 0x03, 0x84, 2, 'a', 'b' }, 1, { 2, 0x32, 3, 0, 0, 0, 4, 0, 0, 0 } },
        { { 0x02, 0x33, 0x01, 0x05, 0x67, 2, 'a', 'b' }, 1, { 2, 0x34, 0, 5, 6, 7, 0, 0, 0, 0 } },
        { { 0x02, 0x33, 0x03, 0x05, 0x67, 2, 'a', 'b' }, 1, { 2, 0x33, 0, 5, 6, 7, 0, 0, 0, 0 } },
        { { 0x02, 0x34, 0x02, 0x05, 0x67, 2, 'a', 'b' }, 1, { 2, 0x35, 0, 5, 6, 7, 0, 0, 0, 0 } },
        { { 0x02, 0x99, 2, 'a', 'b' }, 0, { 2, 0, 0, 0, 0, 0, 0, 0, 0, 0 } },
        { { 0x04, 0x73, 2, 'a', 'b' }, 1, { 4, 0xA7, 0, 0, 0, 0, 0, 0, 0, 0 } },
        { { 0x03, 2, 'a', 'b' }, 0, { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 } },
        { { 0x01, 0x05, 2, 'a', 'b' }, 1, { 1, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0 } },
        { { 0x02, 0x04, 0x01, 2, 'h', 'i' }, 1, { 1, 4, 0, 0, 0, 0, 0, 0, 0, 0 } },
    };
    // The state is replaced for each row, since the comparison covers ten attributes and must not
    // see values from the row before.
    for (const Case& c : cases) {
        *state = K7DisplayState {};
        EXPECT_EQ(Parse(c.body), c.result) << testing::PrintToString(c.body);
        EXPECT_EQ(Attributes(), c.attributes) << testing::PrintToString(c.body);
    }
}

TEST_F(Text422, RowsCutShortAreNotUnderstood)
{
    const Bytes full { 0x02, 0x24, 9, 9, 0x31, 0x32, 0x3F };
    // Tries the lengths 0 to 6 of a seven-byte header. The complete header is left out, because it
    // would be accepted even without texts.
    for (std::size_t cut = 0; cut < full.size(); ++cut) {
        *state = K7DisplayState {};
        EXPECT_EQ(Parse(Bytes(full.begin(), full.begin() + static_cast<long>(cut))), 0) << cut;
        EXPECT_EQ(state->Text422Count, 0);
    }
    // Three records without a class to read: a null pointer with length 0, bytes without 0x7F, and
    // a marker that is the last byte.
    EXPECT_EQ(Parse422Text(nullptr, 0, *state), 0);
    const Bytes noMarker { 1, 2, 3 };
    EXPECT_EQ(Parse422Text(noMarker.data(), 3, *state), 0);
    const Bytes markerAtEnd { 1, 2, 0x7F };
    EXPECT_EQ(Parse422Text(markerAtEnd.data(), 3, *state), 0);
}

TEST_F(Text422, FieldsMustFitWhole)
{
    // The last field asks for five bytes and one is left, so it is dropped whole and the count
    // stays at 2. The 0x83 field before it is complete: three bytes, with the odd one as the unit
    // "B".
    ASSERT_EQ(Parse({ 0x02, 0x04, 2, 'h', 'i', 0x83, 0x41, 0x00, 0x42, 5, 'x' }), 1);
    EXPECT_EQ(state->Text422Count, 2);
    EXPECT_EQ(Text(state->Text422Texts[0]), "hi");
    EXPECT_EQ(state->Text422Texts[1][1], u'B');
}

template <class Profile>
class Text422Message : public DecoderTest<Profile> {
};
TYPED_TEST_SUITE(Text422Message, BothLibraries);

TYPED_TEST(Text422Message, LengthFieldBeyondTheBytesOrTheBuffer)
{
    // The first two bytes are the length, low byte first, here 65535 although 11 bytes follow.
    // Parsing has to stop at the bytes that came.
    this->Message(0x2016, { 0xFF, 0xFF, 0x7F, 1, 2, 3, 4, 5, 0x02, 0x04, 2, 'o', 'k' });
    EXPECT_EQ(this->log.Count("On422StringData"), 1);
    EXPECT_EQ(Text(this->state().Text422Texts[0]), "ok");

    // 600 bytes arrive; only 512 are kept, so the fourth field, which would
    // reach byte 519, is dropped.
    Bytes big { 0x58, 0x02, 0x7F, 1, 2, 3, 4, 5, 0x02, 0x04 };
    // Each field is a length byte and 127 letters, 128 bytes in all. Counted from the marker they
    // start at byte 8, so the third ends at 8 + 3 * 128 - 1 = 391 and is kept.
    for (BYTE c : { 'p', 'q', 'r', 's' }) {
        big.push_back(0x7F);
        big.insert(big.end(), 127, c);
    }
    // Pads the message to two length bytes plus the 600 that 0x0258 announces, so that the limit
    // of the buffer decides and not the end of the message.
    big.resize(602, 'z');
    this->Message(0x2016, big);
    EXPECT_EQ(+this->state().Text422Count, 3);
    EXPECT_EQ(Text(this->state().Text422Texts[2]), std::string(127, 'r'));
    EXPECT_EQ(this->log.Count("On422StringData"), 2);

    this->Message(0x2016, { 0x05, 0x00, 0x01, 0x02 });
    EXPECT_EQ(this->log.Count("On422StringData"), 3) << "not understood, still notified";
}

TYPED_TEST(Text422Message, ClassOneFiveGivesScreenCode33)
{
    this->Message(0x2016, { 0x08, 0x00, 0x7F, 0, 0, 0, 0, 0, 0x01, 0x05 });
    EXPECT_EQ(this->log.Count("On422StringData"), 1);
    EXPECT_EQ(+this->state().Text422Attributes[0], 1);
    EXPECT_EQ(+this->state().Text422Attributes[1], 0xFF);
    // The state keeps the parsed 0xFF, while library.strings carries 33 in its place. The record
    // has no texts, which does not stop the notification.
    EXPECT_EQ(+this->library.strings.Text422Attributes[1], 33);
    EXPECT_EQ(+this->library.strings.Text422Count, 0);
}

// ---- run-length decoding -----------------------------------------------------------

TEST(RunLength, EscapesRepeatsAndLimits)
{
    struct Case {
        Bytes input;
        int length;
        Bytes output;
    };
    // The length counts positions from zero, so 1 reads two bytes and 0 still reads one; the bytes
    // present are the other limit. 7E 7E is one literal 0x7E, 7E 42 03 is three times 0x42, and a
    // repeat of 00 writes nothing. An escape cut off by either limit writes nothing.
    const Case cases[] = {
        { { 0x41, 0x7E, 0x7E, 0x7E, 0x42, 0x03 }, 5, { 0x41, 0x7E, 0x42, 0x42, 0x42 } },
        { { 0x41, 0x7E, 0x42, 0x00, 0x43 }, 4, { 0x41, 0x43 } },
        { { 0x41, 0x7E, 0x42 }, 2, { 0x41 } },
        { { 0x41, 0x42, 0x43 }, 1, { 0x41, 0x42 } },
        { { 0x41, 0x42, 0x43 }, 0, { 0x41 } },
        { { 0x41, 0x42, 0x43 }, 65535, { 0x41, 0x42, 0x43 } },
        { {}, 65535, {} },
        { { 0x7E }, 10, {} },
    };
    for (const Case& c : cases) {
        BYTE out[64];
        // The fill value shows a write behind the result: out[n] must still hold it.
        std::fill(std::begin(out), std::end(out), 0xEE);
        // A limit of 60 in a buffer of 64 keeps out[n] inside the array even for a full result.
        const int n = DecodeRunLength(c.input.data(), c.length, static_cast<int>(c.input.size()), out, 60);
        EXPECT_EQ(Bytes(out, out + n), c.output) << testing::PrintToString(c.input) << " L " << c.length;
        EXPECT_EQ(out[n], 0xEE);
    }
}

TEST(RunLength, OutputLimitWithGuards)
{
    constexpr int kGuard = 16;
    // Seven runs of 255, one literal 0x7E and three more runs decode to 2551 bytes. That is more
    // than the largest limit below, so in each round the limit ends the output.
    const Bytes input { 0x7E, 0x11, 0xFF, 0x7E, 0x22, 0xFF, 0x7E, 0x33, 0xFF, 0x7E, 0x44, 0xFF, 0x7E, 0x55, 0xFF, 0x7E,
        0x66, 0xFF, 0x7E, 0x77, 0xFF, 0x7E, 0x7E, 0x7E, 0x77, 0xFF, 0x7E, 0x11, 0xFF, 0x7E, 0x11, 0xFF };
    // 10 stops inside a run, 255 exactly at the end of the first one, and 256 one byte into the
    // second.
    for (int limit : { 0, 1, 10, 255, 256, 2048 }) {
        // The decoder is given the middle of the buffer. The 16 guard bytes on either side must
        // keep 0xA5, which catches a write in front of the output as well as one behind it.
        Bytes out(static_cast<std::size_t>(limit + 2 * kGuard), 0xA5);
        const int n = DecodeRunLength(input.data(), 65535, static_cast<int>(input.size()), out.data() + kGuard, limit);
        EXPECT_EQ(+n, std::min(limit, 7 * 255 + 1 + 3 * 255)) << limit;
        EXPECT_TRUE(std::all_of(out.begin(), out.begin() + kGuard, [](BYTE b) { return b == 0xA5; }));
        EXPECT_TRUE(std::all_of(out.end() - kGuard, out.end(), [](BYTE b) { return b == 0xA5; })) << limit;
    }
}

// ---- 0x2017 -----------------------------------------------------------------------

// One segment: kind, L1, L2, index, count, bytes.
Bytes Segment(BYTE kind, int l1, int l2, int index, int count, const Bytes& bytes)
{
    // L1 and L2 go out low byte first: 3000 is 0x0BB8 and becomes B8 0B. Index and count are cut
    // to one byte each.
    Bytes data { kind, static_cast<BYTE>(l1), static_cast<BYTE>(l1 >> 8), static_cast<BYTE>(l2),
        static_cast<BYTE>(l2 >> 8), static_cast<BYTE>(index), static_cast<BYTE>(count) };
    data.insert(data.end(), bytes.begin(), bytes.end());
    return data;
}
// `n` bytes of `value` run-length coded, in pieces of at most 255.
Bytes Run(BYTE value, int n)
{
    // 2048 becomes eight pieces of 255 and one of 8, 27 bytes in all. The value must not be 0x7E,
    // because 7E 7E means a literal and the count behind it would be read as data.
    Bytes out;
    for (; n > 0; n -= 255)
        out.insert(out.end(), { 0x7E, value, static_cast<BYTE>(std::min(n, 255)) });
    return out;
}

template <class Profile>
class Picture : public DecoderTest<Profile> {
protected:
    void Send(const Bytes& segment) { this->Message(0x2017, segment); }
    const PictureInfo& host() { return this->library.hostPicture; }
};
TYPED_TEST_SUITE(Picture, BothLibraries);

TYPED_TEST(Picture, ThreeSegmentsAndARepeat)
{
    // Index 0 clears the picture and the last index, count - 1, reports it; the segment in between
    // notifies nothing.
    this->Send(Segment(0x50, 3, 3, 0, 3, { 1, 2, 3, 4 }));
    this->Send(Segment(0x50, 3, 3, 1, 3, { 5, 6, 7, 8 }));
    this->Send(Segment(0x51, 3, 3, 2, 3, { 9, 10, 11, 12 }));
    EXPECT_EQ(this->log.entries, (std::vector<std::string> { "OnPictureClear", "OnPictureInfo" }));
    EXPECT_EQ(+this->host().PictureKind, 17) << "the kind of the last segment";
    // L1 3 reads positions 0..3 and the count grows by 3: later segments overlap.
    const Bytes pixels(this->host().Pixels, this->host().Pixels + 11);
    EXPECT_EQ(pixels, (Bytes { 1, 2, 3, 5, 6, 7, 9, 10, 11, 12, 0 }));

    this->ClearLog();
    this->Send(Segment(0x50, 1, 1, 0, 3, { 1 }));
    this->Send(Segment(0x50, 1, 1, 1, 3, { 1 }));
    // Index 1 comes a second time where 2 was due. This discards the picture and logs the second
    // clear, so the index 2 sent afterwards no longer has a picture to complete.
    this->Send(Segment(0x50, 1, 1, 1, 3, { 1 }));
    EXPECT_EQ(this->log.entries, (std::vector<std::string> { "OnPictureClear", "OnPictureClear" }));
    this->Send(Segment(0x50, 1, 1, 2, 3, { 1 }));
    EXPECT_EQ(this->log.Count("OnPictureInfo"), 0) << "index 2 after a reset is out of order";
}

TYPED_TEST(Picture, CountZeroCompletesAtOnceAndBadHeadersReset)
{
    // Count 0 finishes with this one segment, and an L1 of 0 still reads position 0, which is the
    // pixel 0x33.
    this->Send(Segment(0x01, 0, 0, 0, 0, { 0x33 }));
    EXPECT_EQ(this->log.entries, (std::vector<std::string> { "OnPictureClear", "OnPictureInfo" }));
    EXPECT_EQ(+this->host().Pixels[0], 0x33);
    EXPECT_EQ(+this->host().PictureKind, 1);
    // The headers break different rules: an L2 of 2 above an L1 of 1, an L2 of 2049, a count of
    // 11, and index 10 with count 10. An L2 below L1 is not an error by itself, as the segments
    // with L2 0 further down show.
    const Bytes bad[] = { Segment(1, 1, 2, 0, 1, { 0 }), Segment(1, 3000, 2049, 0, 1, { 0 }),
        Segment(1, 1, 1, 0, 11, { 0 }), Segment(1, 1, 1, 10, 10, { 0 }) };
    for (const Bytes& segment : bad) {
        this->ClearLog();
        this->Send(segment);
        EXPECT_EQ(this->log.entries, std::vector<std::string> { "OnPictureClear" });
    }
    this->ClearLog();
    this->Send({ 1, 0, 0, 0, 0, 0 }); // six bytes: no header
    // 2080 zero bytes would otherwise read as a header with index 0 and count 0, which completes
    // at once. The empty log shows that the size is checked first and that such a message does not
    // even clear the picture.
    this->Send(Bytes(2080, 0));
    EXPECT_TRUE(this->log.entries.empty());
}

TYPED_TEST(Picture, LongLengthsReadOnlyWhatCame)
{
    // L1 announces far more than the three bytes present. They are decoded, the fourth pixel stays
    // 0, and the picture still completes.
    this->Send(Segment(0x50, 65535, 0, 0, 1, { 1, 2, 3 }));
    EXPECT_EQ(this->log.Count("OnPictureInfo"), 1);
    const Bytes pixels(this->host().Pixels, this->host().Pixels + 4);
    EXPECT_EQ(pixels, (Bytes { 1, 2, 3, 0 }));
}

TYPED_TEST(Picture, CountAtTheEndOfThePixels)
{
    PictureInfo& picture = this->library.picture;
    // L1 counts, not the bytes written: five segments bring the count to
    // 9990, then one that would write 2048 pixels.
    const int sizes[] = { 2000, 2000, 2000, 2000, 1990 };
    int index = 0;
    for (int size : sizes) {
        // Each run writes 2000 pixels of index + 1, but the next segment starts where the sum of
        // the L1 values points. The fifth one writes from 8000 and moves the count by 1990, so
        // pixel 9989 keeps its 5.
        this->Send(Segment(0x50, size, 0, index, 10, Run(static_cast<BYTE>(index + 1), 2000)));
        ++index;
    }
    // Starting at 9990, ten of the 2048 pixels fit and the rest must be cut. L1 is still added in
    // full: 9990 + 2048 = 12038.
    this->Send(Segment(0x50, 2048, 0, index++, 10, Run(0xAB, 2048)));
    EXPECT_EQ(+picture.Pixels[9989], 5);
    EXPECT_EQ(+picture.Pixels[9990], 0xAB);
    EXPECT_EQ(picture.Pixels[kPicturePixels - 1], 0xAB);
    // The state's tick (right after the pixels) is untouched.
    EXPECT_EQ(+picture.TickCount, 0u);
    EXPECT_EQ(this->library.lastKey051, -1);
    // The count is now above 10000: the next segment resets.
    this->ClearLog();
    // The index is 6, the next one in order, so it is the count and not the order that resets
    // here.
    this->Send(Segment(0x50, 0, 0, index, 10, { 1 }));
    EXPECT_EQ(this->log.entries, std::vector<std::string> { "OnPictureClear" });
}

TYPED_TEST(Picture, FivePlainSegmentsArrivePixelForPixel)
{
    Bytes expected(kPicturePixels);
    // 0x7E is replaced by 0 because the bytes are sent uncoded and it would be read as an escape.
    // The pattern repeats after 251 pixels, which does not divide 2000, so segments written in the
    // wrong place would show.
    for (int i = 0; i < kPicturePixels; ++i)
        expected[static_cast<std::size_t>(i)] = static_cast<BYTE>((i * 7) % 251 == 0x7E ? 0 : (i * 7) % 251);
    for (int s = 0; s < 5; ++s) {
        const Bytes part(expected.begin() + s * 2000, expected.begin() + (s + 1) * 2000);
        // L1 2000 would read positions 0 to 2000, one more than the segment holds, so the received
        // bytes end it. The count also grows by 2000, and the parts therefore join without the
        // overlap of the three-segment test.
        this->Send(Segment(0x44, 2000, 2000, s, 5, part));
    }
    EXPECT_EQ(this->log.entries, (std::vector<std::string> { "OnPictureClear", "OnPictureInfo" }));
    EXPECT_EQ(Bytes(this->host().Pixels, this->host().Pixels + kPicturePixels), expected);
    EXPECT_EQ(+this->host().PictureKind, 8);
}

}
