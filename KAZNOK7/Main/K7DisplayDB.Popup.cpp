// The head unit's popups: CAN 0x006 carries only a code; the texts and the
// icon and button attributes come from this table.
#include "KAZNOK7/Main/K7Reassembly.h"
#include "platform/Text.h"

#include <algorithm>
#include <charconv>
#include <string_view>

namespace {

enum PopupKind : BYTE {
    kPlain,
    kFileCount, // line 1: PhoneWord3 as a number, then the text
    kCanTexts, // lines 2 and 3: the first two fields of the CAN text record
};

// Must stay equal to the code of the last table row, because GetPopupText compares the code of the
// entry it found with this value.
constexpr int kTimeDisplayCode = 0xF0; // shown once, then the code reads 0 again

// One popup as GetPopupText copies it into the display state. The table fills the fields by
// position, so adding or moving a field here means changing every row to match.
struct PopupEntry {
    BYTE code;
    // On kPlain and kFileCount rows this equals the number of texts that are not null. The
    // kCanTexts rows say 3 with a single text of their own, because the CAN text record supplies
    // the other two.
    BYTE lineCount;
    BYTE icon;
    BYTE buttons;
    // 1 on the rows 0xB0 to 0xE4 and 0 on the rest; a new row in that range needs it set by hand,
    // since nothing derives it from the code.
    BYTE phoneGroup;
    // 1 on 0xCB, 0xCC, 0xCD and 0xD1 only. GetPopupText just passes the flag on and puts no name
    // into the lines itself.
    BYTE nameFirst;
    PopupKind kind;
    const char16_t* lines[kPopupLineCount]; // null: the line is not written
};

// Sorted by code, looked up (never indexed by a code from the wire).
constexpr PopupEntry kPopups[] = {
    { 0x03, 1, 0, 0, 0, 0, kPlain, { u"CD 제거중", nullptr, nullptr, nullptr } },
    { 0x08, 1, 0, 0, 0, 0, kPlain, { u"CD가 없습니다.", nullptr, nullptr, nullptr } },
    { 0x09, 1, 0, 8, 0, 0, kPlain, { u"잠시 후 재부팅 됩니다.", nullptr, nullptr, nullptr } },
    { 0x0A, 1, 0, 0, 0, 0, kPlain, { u"시동중인 상태에서 언어를 변경해 주세요.", nullptr, nullptr, nullptr } },
    { 0x13, 2, 0, 0, 0, 0, kPlain, { u"일부 USB는 호환성 문제로", u"인식되지 않을 수 있습니다.", nullptr, nullptr } },
    { 0x20, 1, 0, 0, 0, 0, kPlain, { u"연결된 미디어가 없습니다.", nullptr, nullptr, nullptr } },
    { 0x23, 3, 0, 0, 0, 0, kPlain,
        { u"메모리가 가득 찼습니다.", u"My Music에서 파일을 삭제하신 후", u"다시 시도하세요.", nullptr } },
    { 0x24, 1, 0, 0, 0, 0, kPlain, { u"재생 가능한 파일이 없습니다.", nullptr, nullptr, nullptr } },
    { 0x25, 1, 0, 0, 0, 0, kPlain, { u"복사 실패하였습니다.", nullptr, nullptr, nullptr } },
    { 0x26, 2, 1, 5, 0, 0, kPlain,
        { u"복사 중에는 해당동작을 수행할 수 없습니다.", u"복사를 취소하고 해당동작을 수행하시겠습니까?", nullptr,
            nullptr } },
    { 0x27, 1, 0, 0, 0, 0, kPlain, { u"복사가 취소되었습니다.", nullptr, nullptr, nullptr } },
    { 0x28, 3, 0, 0, 0, 0, kPlain,
        { u"재생 가능한 파일이 없습니다.", u"USB나 MP3 CD에서 음악을", u"복사할 수 있습니다.", nullptr } },
    { 0x29, 1, 0, 0, 0, 0, kPlain, { u"파일이 없습니다.", nullptr, nullptr, nullptr } },
    { 0x31, 1, 1, 5, 0, 0, kPlain, { u"현재 파일을 삭제하시겠습니까?", nullptr, nullptr, nullptr } },
    { 0x32, 2, 1, 5, 0, 0, kFileCount, { u"개의 파일을", u"삭제하시겠습니까?", nullptr, nullptr } },
    { 0x33, 2, 1, 5, 0, 0, kFileCount, { u"개의 파일을", u"삭제하시겠습니까?", nullptr, nullptr } },
    { 0x35, 1, 0, 0, 0, 0, kPlain, { u"삭제 중입니다.", nullptr, nullptr, nullptr } },
    { 0x36, 1, 0, 0, 0, 0, kPlain, { u"삭제 되었습니다.", nullptr, nullptr, nullptr } },
    { 0x40, 1, 0, 0, 0, 0, kPlain, { u"연결된 미디어가 없습니다.", nullptr, nullptr, nullptr } },
    { 0x41, 2, 0, 0, 0, 0, kPlain, { u"아이팟 연결 해제 후", u"사용하여 주십시오.", nullptr, nullptr } },
    { 0x50, 1, 0, 0, 0, 0, kPlain, { u"Not Available", nullptr, nullptr, nullptr } },
    { 0x70, 2, 0, 0, 0, 0, kPlain, { u"CD Player기기에", u"오류가 발생하였습니다.", nullptr, nullptr } },
    { 0x80, 2, 0, 0, 0, 0, kPlain, { u"CD를 읽는 도중 ", u"오류가 발생하였습니다.", nullptr, nullptr } },
    { 0x81, 2, 0, 0, 0, 0, kPlain, { u"미디어를 읽는 도중", u"오류가 발생하였습니다.", nullptr, nullptr } },
    { 0x82, 2, 0, 0, 0, 0, kPlain, { u"CD를 읽는 도중", u"오류가 발생하였습니다.", nullptr, nullptr } },
    { 0xB0, 2, 0, 0, 1, 0, kPlain, { u"블루투스 기기 준비 중입니다.", u"잠시만 기다려 주십시오.", nullptr, nullptr } },
    { 0xB1, 2, 0, 0, 1, 0, kPlain, { u"블루투스 기능을", u"사용할 수 있습니다.", nullptr, nullptr } },
    { 0xB2, 1, 0, 0, 1, 0, kPlain, { u"통화 종료 후 사용하여 주십시오.", nullptr, nullptr, nullptr } },
    { 0xB3, 2, 0, 0, 1, 0, kPlain,
        { u"블루투스 기능 처리 중입니다.", u"잠시 후 사용하여 주십시오.", nullptr, nullptr } },
    { 0xB4, 2, 1, 5, 1, 0, kPlain, { u"블루투스 기능을", u"사용하시겠습니까?", nullptr, nullptr } },
    { 0xB5, 2, 2, 0, 1, 0, kPlain, { u"등록된 휴대폰이 없습니다.", u"등록 하시겠습니까?", nullptr, nullptr } },
    { 0xB6, 2, 2, 0, 1, 0, kPlain,
        { u"블루투스 통신 오류 입니다.", u"잠시 후 다시 시도하여 주십시오.", nullptr, nullptr } },
    { 0xB7, 2, 2, 0, 1, 0, kPlain, { u"전화번호부 다운로드가", u"완료되었습니다.", nullptr, nullptr } },
    { 0xB8, 2, 2, 0, 1, 0, kPlain, { u"최근통화목록 다운로드가", u"완료되었습니다.", nullptr, nullptr } },
    { 0xB9, 1, 2, 0, 1, 0, kPlain, { u"다운로드가 완료되었습니다.", nullptr, nullptr, nullptr } },
    { 0xBA, 1, 0, 0, 1, 0, kPlain, { u"다운로드가 중지되었습니다.", nullptr, nullptr, nullptr } },
    { 0xBB, 2, 2, 0, 1, 0, kPlain, { u"등록을 위해 먼저 폰에서", u"블루투스 기능을 켜 주십시오.", nullptr, nullptr } },
    { 0xBC, 2, 1, 6, 1, 0, kPlain, { u"블루투스 사용을 위하여", u"등록 또는 연결이 필요합니다.", nullptr, nullptr } },
    { 0xBD, 2, 2, 0, 1, 0, kPlain, { u"다운로드 실패 하였습니다.", u"다시 시도 하시겠습니까?", nullptr, nullptr } },
    { 0xBE, 2, 2, 0, 1, 0, kPlain,
        { u"전화걸기에 실패하였습니다.", u"잠시 후 다시 시도하여 주십시오.", nullptr, nullptr } },
    { 0xBF, 1, 2, 0, 1, 0, kPlain, { u"등록 실패하였습니다.", nullptr, nullptr, nullptr } },
    { 0xC0, 2, 2, 0, 1, 0, kPlain,
        { u"전화번호부 다운로드 기능을", u"지원하지 않는 휴대폰입니다.", nullptr, nullptr } },
    { 0xC1, 2, 2, 0, 1, 0, kPlain, { u"통화목록 다운로드 기능을", u"지원하지 않는 휴대폰입니다.", nullptr, nullptr } },
    { 0xC2, 2, 2, 5, 1, 0, kPlain, { u"전화번호부가 없습니다.", u"다운로드 하시겠습니까?", nullptr, nullptr } },
    { 0xC3, 2, 2, 5, 1, 0, kPlain, { u"최근통화목록이 없습니다.", u"다운로드 하시겠습니까?", nullptr, nullptr } },
    { 0xC4, 2, 2, 0, 1, 0, kPlain, { u"기존의 전화번호부에", u"다운로드 하시겠습니까?", nullptr, nullptr } },
    { 0xC5, 2, 2, 0, 1, 0, kPlain, { u"차량이 주행 중입니다.", u"차량 정지 후 사용하여 주십시오.", nullptr, nullptr } },
    { 0xC6, 2, 2, 3, 1, 0, kPlain, { u"휴대폰 통화 모드 ", u"휴대폰으로 통화가 전환되었습니다.", nullptr, nullptr } },
    { 0xC7, 2, 2, 0, 1, 0, kPlain, { u"블루투스 오디오 연결을", u"새로 하시겠습니까?", nullptr, nullptr } },
    { 0xC8, 1, 0, 0, 1, 0, kPlain, { u"이미 등록된 휴대폰입니다.", nullptr, nullptr, nullptr } },
    { 0xC9, 2, 2, 5, 1, 0, kPlain,
        { u"더 이상 등록할 수 없습니다.", u"등록된 폰을 삭제하시겠습니까?", nullptr, nullptr } },
    { 0xCA, 1, 2, 0, 1, 0, kPlain, { u"폰>마이크 음량 설정", nullptr, nullptr, nullptr } },
    { 0xCB, 2, 0, 0, 1, 1, kPlain, { u"", u"연결 해제 되었습니다.", nullptr, nullptr } },
    { 0xCC, 2, 0, 0, 1, 1, kPlain, { u"", u"연결 되었습니다.", nullptr, nullptr } },
    { 0xCD, 2, 0, 0, 1, 1, kPlain, { u"", u"삭제 되었습니다.", nullptr, nullptr } },
    { 0xCE, 3, 2, 2, 1, 0, kCanTexts, { u"전화가 왔습니다.", nullptr, nullptr, nullptr } },
    { 0xCF, 1, 2, 0, 1, 0, kPlain, { u"다운로드 중… 전화번호부 (0000)", nullptr, nullptr, nullptr } },
    { 0xD0, 1, 2, 0, 1, 0, kPlain, { u"다운로드 중… 최근통화목록 (0000)", nullptr, nullptr, nullptr } },
    { 0xD1, 2, 0, 0, 1, 1, kPlain, { u" ", u" 연결 되었습니다.", nullptr, nullptr } },
    { 0xD2, 2, 1, 5, 1, 0, kPlain, { u"연결 실패하였습니다.", u"다시 시도 하시겠습니까?", nullptr, nullptr } },
    { 0xD3, 1, 2, 0, 1, 0, kPlain, { u"연결 순서가 변경되었습니다.", nullptr, nullptr, nullptr } },
    { 0xD4, 1, 2, 5, 1, 0, kPlain, { u"블루투스 오디오를 재생하시겠습니까?", nullptr, nullptr, nullptr } },
    { 0xD5, 2, 2, 0, 1, 0, kPlain, { u"핸즈프리 통화 기능을", u"지원하지 않는 기기입니다.", nullptr, nullptr } },
    { 0xD6, 1, 2, 5, 1, 0, kPlain, { u"기존의 통화목록에 다운로드 하시겠습니까?", nullptr, nullptr, nullptr } },
    { 0xD8, 1, 2, 0, 1, 0, kPlain, { u"발신자 정보가 없습니다.", nullptr, nullptr, nullptr } },
    { 0xE0, 3, 0, 0, 1, 0, kCanTexts, { u"복사가 완료되었습니다.", nullptr, nullptr, nullptr } },
    { 0xE1, 1, 0, 0, 1, 0, kPlain, { u"음성정보 생성중입니다.", nullptr, nullptr, nullptr } },
    { 0xE2, 1, 0, 0, 1, 0, kPlain, { u"음성정보 생성중입니다.", nullptr, nullptr, nullptr } },
    { 0xE3, 1, 0, 0, 1, 0, kPlain, { u"음성정보 생성중입니다.", nullptr, nullptr, nullptr } },
    { 0xE4, 2, 0, 0, 1, 0, kPlain, { u"음성인식 준비 중입니다.", u"잠시만 기다려 주십시오.", nullptr, nullptr } },
    { 0xE6, 1, 0, 0, 0, 0, kPlain, { u"확인", nullptr, nullptr, nullptr } },
    { 0xE7, 4, 0, 0, 0, 0, kPlain,
        { u"다음과 같이 말하세요", u"도움말 / 전체도움말", u"전화걸기", u"FM / FM \"89.1\"" } },
    { 0xF0, 1, 0, 0, 0, 0, kPlain, { u"시간표시", nullptr, nullptr, nullptr } },
};

// Evaluated by the compiler for the static_assert below, so a misplaced row stops the build and
// costs nothing at run time.
constexpr bool IsSorted()
{
    // Starts at 1 so that i - 1 is a valid row. The >= also rejects equal codes: two rows for 0x32
    // would fail, where a plain > would let the second one in and FindPopup could never return it.
    for (std::size_t i = 1; i < std::size(kPopups); ++i)
        if (kPopups[i - 1].code >= kPopups[i].code)
            return false;
    return true;
}
static_assert(IsSorted(), "the popup table is searched by halves");

// Binary search for the row of a code; null when the table has none. The pointer refers to the
// constant table, so it stays valid and nobody has to free it.
const PopupEntry* FindPopup(BYTE code)
{
    const auto* end = std::end(kPopups);
    // Finds the first row whose code is not below the wanted one, which need not be a match: 0xD7
    // has no row and lands on 0xD8.
    const auto* at = std::lower_bound(
        std::begin(kPopups), end, code, [](const PopupEntry& entry, BYTE wanted) { return entry.code < wanted; });
    // The end test has to come first, as a code above 0xF0 yields end, which must not be read. The
    // equality test then turns a near miss such as 0xD7 into null.
    return at != end && at->code == code ? at : nullptr;
}

// The line index counts from 0 and is not checked here; callers keep it below kPopupLineCount.
void SetLine(K7DisplayState& state, int line, std::u16string_view text)
{
    platform::CopyText(&state.PopupLines[line], text);
}

// "12개의 파일을": the count, then the entry's text.
void SetFileCountLine(K7DisplayState& state, const char16_t* text)
{
    // to_chars writes no terminating zero, so the digits are delimited by the returned end pointer
    // and not by a string length.
    char digits[8];
    const char* end = std::to_chars(digits, digits + sizeof digits, state.PhoneWord3).ptr;
    // Zero-filled, so whatever follows the copied characters already ends the string.
    char16_t line[kPopupLineLength] {};
    int at = 0;
    // Widens the ASCII digits one by one to UTF-16. For a count of 12 it leaves '1' and '2' in the
    // line and at = 2, which is where the text continues.
    for (const char* d = digits; d < end; ++d)
        line[at++] = static_cast<char16_t>(*d);
    const std::u16string_view rest(text);
    // Cuts the text to the space left behind the digits. The 1 taken off keeps the last element
    // zero, and SetLine needs that zero to find the end of the line.
    std::copy_n(rest.begin(), std::min<std::size_t>(rest.size(), kPopupLineLength - 1 - at), line + at);
    SetLine(state, 0, line);
}

// Views a fixed-size text slot without copying it. The search stops at capacity, so a slot filled
// to its last character without a zero gives a view of the full slot instead of reading beyond it.
// The view is valid only while the slot is left unchanged.
std::u16string_view StateText(const char16_t* text, std::size_t capacity)
{
    return { text, static_cast<std::size_t>(std::find(text, text + capacity, u'\0') - text) };
}

}

// Turns state.PopupCode into lines and attributes in the same state. PhoneWord3 and the CAN texts
// must already hold their values for this popup, because they are read here and not looked at
// again later.
void GetPopupText(K7DisplayState& state)
{
    // The reset comes before the lookup because an unlisted code returns early; without it the
    // previous popup's icon, buttons and line count would survive.
    SetLine(state, 0, u"");
    SetLine(state, 1, u"");
    state.PopupIcon = 0;
    state.PopupButtons = 0;
    state.PopupPhoneGroup = 0;
    state.PopupNameFirst = 0;
    state.PopupLineCount = 0;

    const PopupEntry* entry = FindPopup(state.PopupCode);
    if (!entry)
        return; // code 0 and unlisted codes: nothing to show
    for (int line = 0; line < kPopupLineCount; ++line)
        if (entry->lines[line])
            SetLine(state, line, entry->lines[line]);
    if (entry->kind == kFileCount)
        SetFileCountLine(state, entry->lines[0]);
    // Both fields are needed; a record with fewer than two supplies neither line.
    if (entry->kind == kCanTexts && state.CanTextCount >= 2) {
        SetLine(state, 1, StateText(state.CanTexts[0], kTextSlotLength));
        SetLine(state, 2, StateText(state.CanTexts[1], kTextSlotLength));
    }
    state.PopupLineCount = entry->lineCount;
    state.PopupIcon = entry->icon;
    state.PopupButtons = entry->buttons;
    state.PopupPhoneGroup = entry->phoneGroup;
    state.PopupNameFirst = entry->nameFirst;
    // Cleared only after the row has been copied, so this call still delivers the text with a line
    // count of 1. If the code is not set again, the next call finds no row and reports 0 lines.
    if (entry->code == kTimeDisplayCode)
        state.PopupCode = 0;
}
