// The texts the earlier libraries make from the head unit's codes: popups
// (the source frame), Bluetooth menus and phone call states (0x3102). The
// rows every library shares are kept here, each library's own with its
// profile; the lines are written into 256-unit fields.
#pragma once

#include "KAZNOK7/Main/Early/EarlyDisplayState.h"

#include <span>

namespace early {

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

// A call state: the key it is found by, its first line, whether the name
// is its second, and whether a call is on.
struct PhoneRow {
    int key;
    const char16_t* line1;
    bool nameBelow;
    int flag;
};

// The key of a call state by bits 4-5 and the low nibble / 4.
constexpr int PhoneKey(int hi, int quarter) { return hi * 4 + quarter; }

// A library's popup rows: its own, then rows it shares with another.
struct PopupTables {
    std::span<const PopupRow> own;
    std::span<const PopupRow> shared;
};

// Rows two libraries share after their own (disc, satellite radio and
// Bluetooth texts of 0x01-0x04, 0x22, 0x30, 0x31, 0x51-0x59, 0xBB, 0xBE,
// 0xC4).
inline constexpr PopupRow kDiscAndRadioPopups[] = {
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

// Both lines emptied, then the code's texts from the tables, else from the
// rows every library has: "%d" is the disc number (dropped with its space
// for disc 0 when `discZeroUnnumbered`), a name line is `name`.
void GetPopupText(const PopupTables& tables, bool discZeroUnnumbered, BYTE code, int discNumber, const char16_t* name,
    char16_t* line1, char16_t* line2);
// The low nibble of `code`: 1..4 name a menu (its id), 5 a text without one.
void GetBtMenuText(BYTE code, char16_t* text1, char16_t* text2, int& menuId);
// A call state by its key: its lines and whether a call is on.
void DecodePhoneState(
    std::span<const PhoneRow> rows, int key, const char16_t* name, char16_t* line1, char16_t* line2, int& flag);

}
