// The earlier libraries' popup, Bluetooth menu and call-state texts. The
// popup rows all three share are kept once; KAZNOK7 and KAZNOYFS share most
// of the rest, each library's own rows are looked up first.
#include "KAZNOK7/Main/Early/EarlyPopup.h"

#include "platform/Text.h"

#include <algorithm>
#include <span>

namespace early {

namespace {

enum class ELine {
    Plain, // line 1 and line 2 as written
    Disc, // line 1 followed by " %d" of the disc number
    Name, // line 1 is the name, line 2 as written
};

struct PopupRow {
    BYTE code;
    ELine kind;
    const char16_t* line1;
    const char16_t* line2;
};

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

constexpr PopupRow kHGGRDPopups[] = {
    { 0x01, ELine::Disc, u"LOADING CD", nullptr },
    { 0x02, ELine::Disc, u"READING CD", nullptr },
    { 0x03, ELine::Disc, u"EJECTING CD", nullptr },
    { 0x04, ELine::Disc, u"INSERT CD", nullptr },
    { 0x06, ELine::Plain, u"DISC CHECK", nullptr },
    { 0x07, ELine::Disc, u"CHANGING CD", nullptr },
    { 0x22, ELine::Plain, u"NO SUPPORT", nullptr },
    { 0x30, ELine::Plain, u"ADD MEMORY X", nullptr },
    { 0x31, ELine::Plain, u"DELETE MEMORY X", nullptr },
    { 0x51, ELine::Plain, u"LOADING SIRIUS", nullptr },
    { 0x52, ELine::Plain, u"SUB UPDATED", u"PRESS ANY KEY" },
    { 0x53, ELine::Plain, u"UPDATING", nullptr },
    { 0x54, ELine::Plain, u"ANTENNA ERROR", nullptr },
    { 0x55, ELine::Plain, u"1-888-539-SIRIUS", nullptr },
    { 0x56, ELine::Plain, u"INVALID CHANNEL", nullptr },
    { 0x57, ELine::Plain, u"ACQUIRING SIGNAL", nullptr },
    { 0x58, ELine::Plain, u"NO CHANNEL", u"IN CATEGORY" },
    { 0x59, ELine::Plain, u"UPDATING SIRIUS", nullptr },
    { 0xBB, ELine::Plain, u"휴대폰 등록 후 사용해주십시요.", nullptr },
    { 0xBE, ELine::Name, nullptr, u"삭제 중" },
    { 0xBF, ELine::Plain, u"PLEASE WAIT", nullptr },
    { 0xC0, ELine::Plain, u"블루투스 시스템 설정", nullptr },
    { 0xC1, ELine::Plain, u"블루투스 시스템 해제", nullptr },
    { 0xC4, ELine::Plain, u"시스템이 준비중입니다.", u"잠시만 기다려 주십시오." },
};

// KAZNOK7 and KAZNOYFS.
constexpr PopupRow kK7FamilyPopups[] = {
    { 0x01, ELine::Disc, u"LOADING DISC", nullptr },
    { 0x02, ELine::Disc, u"READING DISC", nullptr },
    { 0x03, ELine::Disc, u"EJECT DISC", nullptr },
    { 0x04, ELine::Disc, u"INSERT DISC", nullptr },
    { 0x22, ELine::Plain, u"NOT SUPPORT", nullptr },
    { 0x30, ELine::Plain, u"ADD MEMO X", nullptr },
    { 0x31, ELine::Plain, u"DELETE MEMO X", nullptr },
    { 0x51, ELine::Plain, u"CHECK ANTENNA", nullptr },
    { 0x52, ELine::Plain, u"UPDATING", nullptr },
    { 0x53, ELine::Plain, u"NO SIGNAL", nullptr },
    { 0x54, ELine::Plain, u"LOADING", nullptr },
    { 0x55, ELine::Plain, u"0FF AIR", nullptr },
    { 0x56, ELine::Plain, u"CHANNEL UNAVAILABLE", nullptr },
    { 0x57, ELine::Plain, u"NO TITLE INFO", nullptr },
    { 0x58, ELine::Plain, u"NOT FOUND", nullptr },
    { 0x59, ELine::Plain, u"LOADING XM", nullptr },
    { 0xBB, ELine::Plain, u"휴대폰 등록 후 사용하세요.", nullptr },
    { 0xBE, ELine::Name, nullptr, u"삭제 완료" },
    { 0xC4, ELine::Plain, u"블루투스 로딩", nullptr },
};

constexpr PopupRow kK7Popups[] = {
    { 0x06, ELine::Plain, u"CHECK DISC", nullptr },
    { 0x07, ELine::Disc, u"CHANGE DISC", nullptr },
    { 0xC0, ELine::Plain, u"블루투스 시스템", u"설정" },
    { 0xC1, ELine::Plain, u"블루투스 시스템", u"해제" },
};

constexpr PopupRow kYFSPopups[] = {
    { 0x06, ELine::Plain, u"DISC CHECK", nullptr },
    { 0x07, ELine::Disc, u"DISC CHANGE", nullptr },
    { 0xC0, ELine::Plain, u"블루투스 시스템 설정", nullptr },
    { 0xC1, ELine::Plain, u"블루투스 시스템 해제", nullptr },
};

const PopupRow* Find(std::span<const PopupRow> rows, BYTE code)
{
    const auto at = std::find_if(rows.begin(), rows.end(), [code](const PopupRow& row) { return row.code == code; });
    return at == rows.end() ? nullptr : &*at;
}

const PopupRow* FindPopup(ELibrary library, BYTE code)
{
    const PopupRow* row = nullptr;
    if (library == ELibrary::HGGRD) {
        row = Find(kHGGRDPopups, code);
    } else {
        row = Find(library == ELibrary::K7 ? std::span<const PopupRow>(kK7Popups) : kYFSPopups, code);
        if (!row)
            row = Find(kK7FamilyPopups, code);
    }
    return row ? row : Find(kCommonPopups, code);
}

void SetLine(char16_t* line, const char16_t* text) { platform::CopyText(line, kPopupLineLength, text ? text : u""); }

struct PhoneRow {
    int key; // KAZNOHGGRD: the high nibble; else bits 4-5, then the low nibble / 4
    const char16_t* line1;
    bool nameBelow;
    int flag;
};

constexpr PhoneRow kHGGRDPhone[] = {
    { 0x10, u"전화가 왔습니다.", true, 1 },
    { 0x20, u"통화중", true, 1 },
    { 0x30, u"수신거부", false, 0 },
    { 0x40, u"전화 연결 중", false, 1 },
    { 0x50, u"TEL MUTE", false, 0 },
    { 0x60, u"통화 종료", false, 0 },
    { 0x70, u"전화번호부", true, 0 },
    { 0x90, u"전화번호", true, 0 },
};

constexpr int PhoneKey(int hi, int quarter) { return hi * 4 + quarter; }

constexpr PhoneRow kK7Phone[] = {
    { PhoneKey(0, 1), u"전화가 왔습니다.", true, 1 },
    { PhoneKey(0, 2), u"통화중", true, 1 },
    { PhoneKey(0, 3), u"수신거부", false, 0 },
    { PhoneKey(1, 0), u"전화 연결 중", false, 1 },
    { PhoneKey(1, 1), u"TEL MUTE", false, 0 },
    { PhoneKey(1, 2), u"통화 종료", false, 0 },
    { PhoneKey(1, 3), u"전화번호부", true, 0 },
    { PhoneKey(2, 1), u"전화번호", true, 0 },
    { PhoneKey(3, 1), u"전화 연결 중", false, 1 },
};

// KAZNOYFS names the caller on the connecting lines too.
constexpr PhoneRow kYFSPhone[] = {
    { PhoneKey(0, 1), u"전화가 왔습니다.", true, 1 },
    { PhoneKey(0, 2), u"통화중", true, 1 },
    { PhoneKey(0, 3), u"수신거부", false, 0 },
    { PhoneKey(1, 0), u"전화 연결 중", true, 1 },
    { PhoneKey(1, 1), u"TEL MUTE", false, 0 },
    { PhoneKey(1, 2), u"통화 종료", false, 0 },
    { PhoneKey(1, 3), u"전화번호 부", true, 0 },
    { PhoneKey(2, 1), u"전화번호", true, 0 },
    { PhoneKey(3, 1), u"전화 연결 중", true, 1 },
};

}

void GetPopupText(ELibrary library, BYTE code, int discNumber, const char16_t* name, char16_t* line1, char16_t* line2)
{
    SetLine(line1, nullptr);
    SetLine(line2, nullptr);
    const PopupRow* row = FindPopup(library, code);
    if (!row)
        return;
    switch (row->kind) {
    case ELine::Plain:
        SetLine(line1, row->line1);
        break;
    case ELine::Disc:
        if (library == ELibrary::HGGRD && discNumber == 0)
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
    constexpr int kNoIdMenu = 5;
    menuId = 0;
    SetLine(text1, nullptr);
    SetLine(text2, nullptr);
    const int menu = code & 0x0F;
    if (menu < 1 || menu > kNoIdMenu)
        return;
    SetLine(text1, kMenus[menu - 1]);
    if (menu != kNoIdMenu)
        menuId = menu;
}

void DecodePhoneState(ELibrary library, BYTE code, const char16_t* name, char16_t* line1, char16_t* line2, int& flag)
{
    SetLine(line1, nullptr);
    SetLine(line2, nullptr);
    flag = 0;
    std::span<const PhoneRow> rows = kHGGRDPhone;
    int key = code & 0xF0;
    if (library != ELibrary::HGGRD) {
        rows = library == ELibrary::K7 ? std::span<const PhoneRow>(kK7Phone) : kYFSPhone;
        key = PhoneKey((code & 0x30) >> 4, (code & 0x0F) / 4);
    }
    const auto row = std::find_if(rows.begin(), rows.end(), [key](const PhoneRow& r) { return r.key == key; });
    if (row == rows.end())
        return;
    SetLine(line1, row->line1);
    if (row->nameBelow)
        SetLine(line2, name);
    flag = row->flag;
}

}
