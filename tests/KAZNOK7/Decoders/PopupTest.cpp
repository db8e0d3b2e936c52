// Popup codes of CAN 0x006: the table's texts and attributes, the codes that
// borrow the CAN text record or the file count, and the codes not listed.
#include "tests/KAZNOK7/Decoders/DecoderTestSupport.h"

#include <fstream>
#include <sstream>

namespace {

using namespace velka::test;

// Show and Line are the two ends of these tests: a code goes in as byte 1 of CAN 0x006, and the
// text comes back from state().PopupLines. CAN texts and the file count are sent before the code
// that borrows them.
template <class Profile>
class Popup : public DecoderTest<Profile> {
protected:
    void Show(BYTE code) { this->Can(0x006, { 0, code, 0, 0, 0, 0, 0, 0xFF }); }
    std::string Line(int i) { return Text(this->state().PopupLines[i]); }
};
TYPED_TEST_SUITE(Popup, BothLibraries);

TYPED_TEST(Popup, CodeZeroAndUnlistedCodesShowNothing)
{
    for (BYTE code : { 0x00, 0x01, 0x51, 0xFF, 0xD7, 0xE5 }) {
        // 0x23 fills three lines first, so a line found empty afterwards was cleared and not
        // merely unset.
        this->Show(0x23);
        this->Show(code);
        const auto& s = this->state();
        EXPECT_EQ(s.PopupLineCount, 0) << int(code);
        EXPECT_EQ(this->Line(0), "") << int(code);
        EXPECT_EQ(this->Line(1), "") << int(code);
        EXPECT_EQ(this->Line(2), "다시 시도하세요.") << "line 3 is left as it was";
        // One sum covers four attributes; as long as none is negative, zero means that each of
        // them is zero.
        EXPECT_EQ(s.PopupIcon + s.PopupButtons + s.PopupPhoneGroup + s.PopupNameFirst, 0);
        // PopupActive follows the raw code and not the table: 0x51 has no text but still gives 1.
        // The unary plus hands EXPECT_EQ a promoted copy instead of a reference to the field.
        EXPECT_EQ(+this->normal().PopupActive, code != 0 ? 1 : 0);
    }
}

TYPED_TEST(Popup, FileCountFromPhoneWord3)
{
    // The count is the word in bytes 3 and 4, high byte first: 0 * 256 + 12 = 12.
    this->Can(0x102, { 0, 0, 0, 0, 12, 0, 0, 0 });
    this->Show(0x32);
    EXPECT_EQ(this->Line(0), "12개의 파일을");
    EXPECT_EQ(this->Line(1), "삭제하시겠습니까?");
    EXPECT_EQ(+this->normal().PopupIcon, 1);
    EXPECT_EQ(+this->normal().PopupButtons, 5);
    // FF FF has to read as 65535; taken as a signed word it would print -1.
    this->Can(0x102, { 0, 0, 0, 0xFF, 0xFF, 0, 0, 0 });
    this->Show(0x33);
    EXPECT_EQ(this->Line(0), "65535개의 파일을");
}

TYPED_TEST(Popup, CopyDoneWithoutTextKeepsLineThree)
{
    this->Show(0x23);
    this->Show(0xE0);
    // The count is 3 although this popup supplied one text, so the third line kept from 0x23 still
    // belongs to what is shown.
    EXPECT_EQ(+this->state().PopupLineCount, 3);
    EXPECT_EQ(this->Line(0), "복사가 완료되었습니다.");
    EXPECT_EQ(this->Line(1), "");
    EXPECT_EQ(this->Line(2), "다시 시도하세요.");
    EXPECT_EQ(VELKA_FIELD(this->normal().PopupLines[2]), "다시 시도하세요.");
}

TYPED_TEST(Popup, IncomingCallShowsTwoCanTexts)
{
    // Kind 0x23: no header beyond the kind; fields "KIM" and "010".
    this->Message(0x3480, { 0x10, 9, 0x23, 3, 'K', 'I', 'M', 3 });
    this->Message(0x3480, { 0x21, '0', '1', '0', 0, 0, 0, 0 });
    ASSERT_EQ(this->state().CanTextCount, 2);
    this->Show(0xCE);
    EXPECT_EQ(this->Line(0), "전화가 왔습니다.");
    EXPECT_EQ(this->Line(1), "KIM");
    EXPECT_EQ(this->Line(2), "010");
    EXPECT_EQ(+this->normal().PopupLineCount, 3);
    EXPECT_EQ(+this->normal().PopupIcon, 2);
    EXPECT_EQ(+this->normal().PopupButtons, 2);
    EXPECT_EQ(+this->normal().PopupPhoneGroup, 1);
}

TYPED_TEST(Popup, TimeDisplayResetsTheCode)
{
    this->Show(0xF0);
    EXPECT_EQ(this->Line(0), "시간표시");
    // The text stays but the code is back at 0, so the second 0xF0 finds 0, not 0xF0, as its
    // previous code.
    EXPECT_EQ(+this->state().PopupCode, 0);
    this->Show(0xF0);
    EXPECT_EQ(+this->state().PreviousPopupCode, 0);
}

// Every listed code against a copy of the table typed separately (UTF-8).
TYPED_TEST(Popup, EveryListedTextAndAttribute)
{
    std::ifstream file(VELKA_DECODERS_DATA "/popup_texts.tsv");
    ASSERT_TRUE(file) << "popup_texts.tsv";
    // Two CAN texts ready for 0xCE and 0xE0.
    this->Message(0x3480, { 0x10, 7, 0x23, 2, 'A', 'A', 2, 'B' });
    this->Message(0x3480, { 0x21, 'B', 0, 0, 0, 0, 0, 0 });
    this->Can(0x102, { 0, 0, 0, 0, 7, 0, 0, 0 });
    int rows = 0;
    std::string row;
    while (std::getline(file, row)) {
        if (row.empty() || row[0] == '#')
            continue;
        std::istringstream cells(row);
        std::string code, cell;
        int count, icon, buttons, phone, nameFirst;
        // The code is hexadecimal and is read as text up to its tab; the five numbers after it are
        // decimal.
        std::getline(cells, code, '\t');
        cells >> count >> icon >> buttons >> phone >> nameFirst;
        // Extraction stops in front of the tab after nameFirst. Without this skip the first
        // getline would return an empty cell and shift the four texts by one.
        cells.ignore(1);
        const BYTE raw = static_cast<BYTE>(std::stoi(code, nullptr, 16));
        // A known text in the four lines tells a line that the code empties from one that it
        // leaves alone.
        for (int i = 0; i < 4; ++i)
            platform::CopyText(&this->state().PopupLines[i], u"stale");
        this->Show(raw);
        const auto& s = this->state();
        EXPECT_EQ(s.PopupLineCount, count) << code;
        EXPECT_EQ(s.PopupIcon, icon) << code;
        EXPECT_EQ(s.PopupButtons, buttons) << code;
        EXPECT_EQ(s.PopupPhoneGroup, phone) << code;
        EXPECT_EQ(s.PopupNameFirst, nameFirst) << code;
        for (int i = 0; i < 4; ++i) {
            std::getline(cells, cell, '\t');
            std::string expected;
            if (cell == "<can>")
                expected = i == 1 ? "AA" : "BB";
            else if (cell == "-")
                expected = i < 2 ? "" : "stale";
            else
                expected = cell.substr(1, cell.size() - 2);
            const auto at = expected.find("%d");
            if (at != std::string::npos)
                expected.replace(at, 2, "7");
            EXPECT_EQ(this->Line(i), expected) << code << " line " << i + 1;
        }
        ++rows;
    }
    // Guards against a shortened table, which would otherwise pass with fewer rows compared.
    EXPECT_EQ(+rows, 73);
}

}
