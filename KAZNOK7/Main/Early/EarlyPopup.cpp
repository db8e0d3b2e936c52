// The earlier libraries' popup, Bluetooth menu and call-state texts: the
// rows every library has and those two share; each library's own rows are
// its profile's and are looked up first.
#include "KAZNOK7/Main/Early/EarlyPopup.h"

#include "platform/Text.h"

#include <algorithm>
#include <span>

namespace early {

namespace {

constexpr PopupRow kCommonPopups[] = {
    { 0x05, ELine::Plain, u"WAIT", nullptr },
    { 0x08, ELine::Plain, u"NO DISC", nullptr },
    { 0x09, ELine::Plain, u"DISC FULL", nullptr },
    { 0x10, ELine::Plain, u"READING USB", nullptr },
    { 0x20, ELine::Plain, u"NO SONG", nullptr },
    { 0x21, ELine::Plain, u"NO FILE", nullptr },
    { 0x23, ELine::Plain, u"LOADING IPOD", u"FOLDER ▲▼ : MENU" },
    { 0x24, ELine::Plain, u"NO MEMORY", nullptr },
    { 0x25, ELine::Plain, u"MEMORY FULL", nullptr },
    { 0x26, ELine::Plain, u"EMPTY USB", nullptr },
    { 0x32, ELine::Plain, u"DELETE ALL MEMORY", nullptr },
    { 0x40, ELine::Plain, u"NO MEDIA", nullptr },
    { 0x41, ELine::Plain, u"NO AUX", nullptr },
    { 0x42, ELine::Plain, u"DISCONNECT", nullptr },
    { 0x50, ELine::Plain, u"NOT READY", nullptr },
    { 0x60, ELine::Plain, u"INITIALIZE ERROR", nullptr },
    { 0x70, ELine::Plain, u"MECHA ERROR", nullptr },
    { 0x80, ELine::Plain, u"READING ERROR", nullptr },
    { 0x81, ELine::Plain, u"DISC ERROR", nullptr },
    { 0xB0, ELine::Plain, u"등록 성공", nullptr },
    { 0xB1, ELine::Plain, u"등록폰 삭제 후 재등록하세요.", nullptr },
    { 0xB2, ELine::Plain, u"등록 모드 취소", nullptr },
    { 0xB3, ELine::Name, nullptr, u"연결 중" },
    { 0xB4, ELine::Plain, u"연결 성공", nullptr },
    { 0xB5, ELine::Plain, u"연결 실패", nullptr },
    { 0xB6, ELine::Plain, u"통화 종료", nullptr },
    { 0xB7, ELine::Plain, u"비밀 통화", nullptr },
    { 0xB8, ELine::Plain, u"수신 거부", nullptr },
    { 0xB9, ELine::Plain, u"운전 중 사용금지", nullptr },
    { 0xBA, ELine::Plain, u"초기화 되었습니다.", nullptr },
    { 0xBC, ELine::Plain, u"휴대폰 연결 후 사용하세요.", nullptr },
    { 0xBD, ELine::Name, nullptr, u"연결 우선 순위 변경" },
    { 0xC2, ELine::Plain, u"전송 완료", nullptr },
    { 0xC3, ELine::Plain, u"전화번호부 전송 중", nullptr },
    { 0xC5, ELine::Plain, u"잠시 후 사용하세요.", nullptr },
};

// A linear search, so rows need no sorting and the first of two equal codes wins. The result
// points into the table behind the span and lives as long as that table does.
const PopupRow* Find(std::span<const PopupRow> rows, BYTE code)
{
    const auto at = std::find_if(rows.begin(), rows.end(), [code](const PopupRow& row) { return row.code == code; });
    return at == rows.end() ? nullptr : &*at;
}

// The first hit ends the search, and an empty span is simply passed over, so a profile without
// rows of its own still reaches the common ones.
const PopupRow* FindPopup(const PopupTables& tables, BYTE code)
{
    for (std::span<const PopupRow> rows : { tables.own, tables.shared, std::span<const PopupRow>(kCommonPopups) }) {
        if (const PopupRow* row = Find(rows, code))
            return row;
    }
    return nullptr;
}

// Null stands for an empty line, which lets a table row omit a line and lets callers blank a
// field.
void SetLine(char16_t* line, const char16_t* text) { platform::CopyText(line, kPopupLineLength, text ? text : u""); }

}

void GetPopupText(const PopupTables& tables, bool discZeroUnnumbered, BYTE code, int discNumber, const char16_t* name,
    char16_t* line1, char16_t* line2)
{
    // Blanked before the lookup, so a code without a row leaves empty lines and not the previous
    // popup's text.
    SetLine(line1, nullptr);
    SetLine(line2, nullptr);
    const PopupRow* row = FindPopup(tables, code);
    if (!row)
        return;
    switch (row->kind) {
    case ELine::Plain:
        SetLine(line1, row->line1);
        break;
    case ELine::Disc:
        // For code 0x01 from the shared disc rows, disc 3 gives "LOADING DISC 3"; disc 0 gives
        // "LOADING DISC" when `discZeroUnnumbered` is set and "LOADING DISC 0" otherwise.
        if (discZeroUnnumbered && discNumber == 0)
            SetLine(line1, row->line1);
        else
            platform::FormatTextTo(line1, kPopupLineLength, u"%s %d", row->line1, discNumber);
        break;
    case ELine::Name:
        SetLine(line1, name);
        break;
    }
    SetLine(line2, row->line2);
}

void GetBtMenuText(BYTE code, char16_t* text1, char16_t* text2, int& menuId)
{
    static constexpr const char16_t* kMenus[]
        = { u"음성인식 중", u"폰 선택", u"연결순서 변경", u"폰 삭제", u"이전 단계" };
    // Both the highest valid nibble and the entry without an id, so it has to match the number of
    // texts in kMenus.
    constexpr int kNoIdMenu = 5;
    menuId = 0;
    SetLine(text1, nullptr);
    SetLine(text2, nullptr);
    // The high nibble is ignored: 0x23 gives the third text and id 3, 0x05 the fifth text and id
    // 0, while 0x06 or 0x10 leaves both texts empty and the id 0.
    const int menu = code & 0x0F;
    if (menu < 1 || menu > kNoIdMenu)
        return;
    SetLine(text1, kMenus[menu - 1]);
    if (menu != kNoIdMenu)
        menuId = menu;
}

void DecodePhoneState(
    std::span<const PhoneRow> rows, int key, const char16_t* name, char16_t* line1, char16_t* line2, int& flag)
{
    SetLine(line1, nullptr);
    SetLine(line2, nullptr);
    flag = 0;
    // Keys must be built as PhoneKey builds them: bits 4-5 of 2 and a low nibble of 8 give 2 * 4 +
    // 2 = 10. An unlisted key ends with empty lines and flag 0.
    const auto row = std::find_if(rows.begin(), rows.end(), [key](const PhoneRow& r) { return r.key == key; });
    if (row == rows.end())
        return;
    SetLine(line1, row->line1);
    if (row->nameBelow)
        SetLine(line2, name);
    flag = row->flag;
}

}
