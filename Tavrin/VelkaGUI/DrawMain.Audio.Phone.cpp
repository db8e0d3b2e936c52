// Phone screens: recent calls, the phone book and one of its entries, and
// the call screens with their texts and keypad.
//
// Keypad (396x86 at (202, 271)), key indexes of g_rcCallKeys:
//
//   | 0 call | 1 hang up | 2 0+ | 3 1 | 4 2 | 5 3 | 6 4 | 7 5 |   y 271
//   | 8 back | 9 delete  |10 6  |11 7 |12 8 |13 9 |14 * |15 # |   y 313
//
// On the incoming call, places 8 and 9 hold the handset-switch and the
// microphone buttons instead.
#include "Tavrin/VelkaGUI/DrawMain.h"

#include "CECommonFiles/UI/DrawHelper.h"
#include "Tavrin/DisplayData.h"
#include "Tavrin/StringDataStore.h"
#include "Tavrin/VelkaGUI/BitmapIds.h"
#include "Tavrin/VelkaGUI/Layout.h"
#include "Tavrin/VelkaGUI/PaintConstants.h"
#include "platform/Text.h"
#include "platform/Trace.h"

namespace {

constexpr int IDB_CALL_MIC_HINT = 338;
constexpr int IDB_CALL_BUTTON = 356; // two 91x42 frames: highlighted, plain
constexpr int IDB_HANDSET_SWITCH = 357; // two 72-wide frames: plain, highlighted
constexpr int IDB_MICROPHONE = 362; // three 72-wide frames: plain, crossed orange, crossed red
constexpr int IDB_KEYPAD = 364;
constexpr int IDB_KEYPAD_LIT = 365;

constexpr int kMarkColumns = 3;
constexpr int kPhoneIconFrames = 32;
constexpr LONG kPhoneIconSide = 26;
constexpr LONG kKeyFrameWidth = 72;
constexpr LONG kCallButtonWidth = 91;
constexpr int kCallTextHeight = 24;
constexpr int kEntryTextHeight = 20;

constexpr int kHandsetSwitchKey = 8;
constexpr int kMicrophoneKey = 9;

constexpr int kCallTextSlot422 = 24;
constexpr int kCallTextSlotCAN = 14;
constexpr int kRecentCallsSlot = 26;
constexpr int kPhoneBookSlot = 27;
constexpr int kPhoneBookEntrySlot = 28;

// Phone icon frames (symbol s in variant v is frame 4s + v; variant 2 is
// yellow on the key colour).
constexpr int kMobileFrame = 22;
constexpr int kHouseFrame = 18;
constexpr int kOfficeFrame = 26;

// Recent-call kinds 1..4: incoming, outgoing, missed, other.
int RecentCallFrame(int kind)
{
    switch (kind) {
    case 1:
        return 6;
    case 2:
        return 2;
    case 3:
        return 10;
    case 4:
        return 14;
    default:
        return -1;
    }
}

// hh:mm:ss of the head unit's counter, which runs 64 to the minute: t drops
// four of every sixty counts.
std::u16string CallTime(int counter)
{
    const int t = counter - 4 * (counter / 60);
    const int hours = t / 3600;
    const int minutes = t / 60 - 60 * hours;
    const int seconds = t - 3600 * hours - 60 * minutes;
    return platform::FormatText(u"%02d:%02d:%02d", hours, minutes, seconds);
}

}

void CDrawMain::DrawOutgoingCall(CDC* pDC)
{
    DEBUGCHK(pDC && m_pDisplayData && m_pStringData);
    DrawMenuFrame(pDC);
    DrawMenuPath(pDC, u"Phone");
    DrawCallText(pDC);
    DrawCallKeypad(pDC);
}

void CDrawMain::DrawIncomingCall(CDC* pDC)
{
    DEBUGCHK(pDC && m_pDisplayData && m_pStringData);
    if (!m_pDisplayData)
        return;
    DrawMenuFrame(pDC);
    DrawCallText(pDC);
    DrawCallKeypad(pDC);
    DrawBitmapFrame(pDC, Bitmap(IDB_CALL_MIC_HINT), g_rcCallMicHint);
    const AudioBTInfo* phone = m_pDisplayData->GetAudioBTInfo();
    const int state = phone->PhoneState;
    const int counter = phone->PhoneWord1;
    switch (state) {
    case 1:
        DrawMenuPath(pDC, u"통화중 ... ");
        break;
    case 2:
        DrawMenuPath(pDC, CallTime(counter));
        break;
    case 3:
        DrawMenuPath(pDC, u"통화대기");
        break;
    case 4:
        DrawMenuPath(pDC, u"통화 종료");
        break;
    default:
        break;
    }
}

// The incoming call takes its texts from the CAN side, every other screen
// from the 422 side.
void CDrawMain::DrawCallText(CDC* pDC)
{
    DEBUGCHK(pDC && m_pDisplayData && m_pStringData);
    if (!m_pDisplayData)
        return;
    const bool incoming = m_pDisplayData->GetAudioNormalInfo()->AudioMode == AUDIO_MODE_PHONE_INCOMING_CALL;
    int count = 0;
    const char16_t(*texts)[kTextSlotLength] = nullptr;
    if (incoming) {
        if (const CK7CANStringData* slot = TextCANSlot(kCallTextSlotCAN)) {
            count = SlotTextCount(slot->m_nCount);
            texts = slot->m_szTexts;
        }
    } else if (const CK7422StringData* slot = Text422Slot(kCallTextSlot422)) {
        count = SlotTextCount(slot->m_nCount);
        texts = slot->m_szTexts;
    }
    for (int line = 0; line < count && line < static_cast<int>(g_rcCallTextLines.size()); ++line)
        DrawTextInRect(pDC, SlotText(texts[line]), g_rcCallTextLines[static_cast<std::size_t>(line)], kCallTextHeight,
            kTextWeight, TA_LEFT, kWhite);
}

// The selected key is the button selection - 1; with no selection (0, the
// default) or one past the sixteen keys, no key is lit.
void CDrawMain::DrawCallKeypad(CDC* pDC)
{
    if (!m_pDisplayData)
        return;
    DrawBitmapFrame(pDC, Bitmap(IDB_KEYPAD), g_rcCallKeypad);
    const AudioNormalInfo* info = m_pDisplayData->GetAudioNormalInfo();
    const bool incoming = info->AudioMode == AUDIO_MODE_PHONE_INCOMING_CALL;
    const int key = SelectionIndex(info->SoundField3);
    const RECT& switchPlace = g_rcCallKeys[kHandsetSwitchKey];
    const RECT& micPlace = g_rcCallKeys[kMicrophoneKey];
    if (incoming) {
        DrawBitmapFrame(pDC, Bitmap(IDB_HANDSET_SWITCH), switchPlace);
        DrawBitmapFrame(pDC, Bitmap(IDB_MICROPHONE), micPlace);
        if (key == kHandsetSwitchKey) {
            DrawBitmapFrame(pDC, Bitmap(IDB_HANDSET_SWITCH), switchPlace, POINT { kKeyFrameWidth, 0 });
            return;
        }
        if (key == kMicrophoneKey) {
            const int microphone = m_pDisplayData->GetAudioBTInfo()->PhoneBits5;
            DrawBitmapFrame(
                pDC, Bitmap(IDB_MICROPHONE), micPlace, POINT { (microphone == 0 ? 2 : 1) * kKeyFrameWidth, 0 });
            return;
        }
    }
    if (key < 0 || key >= static_cast<int>(g_rcCallKeys.size()))
        return;
    const RECT& place = g_rcCallKeys[static_cast<std::size_t>(key)];
    DrawBitmapFrame(
        pDC, Bitmap(IDB_KEYPAD_LIT), place, POINT { place.left - g_rcCallKeypad.left, place.top - g_rcCallKeypad.top });
}

void CDrawMain::DrawRecentCalls(CDC* pDC) { DrawPhoneList(pDC, kRecentCallsSlot, false); }

void CDrawMain::DrawPhoneBook(CDC* pDC) { DrawPhoneList(pDC, kPhoneBookSlot, true); }

// Recent calls and the phone book: path (text 0), position, highlight, up to
// three rows, scroll bar. Recent-call rows carry a kind icon, phone-book rows
// up to three number-type marks standing right-aligned.
void CDrawMain::DrawPhoneList(CDC* pDC, int slotIndex, bool phoneBook)
{
    const ListPage list = OpenList(pDC, slotIndex, 2);
    if (!list.slot)
        return;
    const CK7422StringData& slot = *list.slot;
    DrawMenuPath(pDC, SlotText(slot.m_szTexts[0]));
    DrawListRows(pDC, list, [&](int row, int selected) {
        const int i = row + 1;
        const std::u16string text = SlotText(slot.m_szTexts[i]);
        const int value = SlotInteger(slot, i + 1);
        if (!phoneBook) {
            DrawListRowText(pDC, text, row, selected);
            DrawPhoneRowIcon(pDC, row, RecentCallFrame(value));
            return;
        }
        DrawMenuRowText(pDC, text, row, selected);
        // Bits 0..2: mobile, home, office.
        constexpr int frames[kMarkColumns] = { kMobileFrame, kHouseFrame, kOfficeFrame };
        int marks[kMarkColumns] = {};
        int n = 0;
        for (int bit = 0; bit < kMarkColumns; ++bit)
            if (value & (1 << bit))
                marks[n++] = frames[bit];
        for (int k = 0; k < n; ++k)
            DrawPhoneNumberTypeIcon(pDC, row, kMarkColumns - n + k, marks[k]);
    });
}

// An entry: mobile, home and office numbers, each with its call button.
void CDrawMain::DrawPhoneBookEntry(CDC* pDC)
{
    const ListPage list = OpenList(pDC, kPhoneBookEntrySlot, 2);
    if (!list.slot)
        return;
    const CK7422StringData& slot = *list.slot;
    DrawMenuPath(pDC, SlotText(slot.m_szTexts[0]));
    const int selectedRow = SelectionIndex(m_pDisplayData->GetAudioNormalInfo()->SoundField3);
    constexpr int kIcons[kListRows] = { kMobileFrame, kHouseFrame, kOfficeFrame };
    constexpr const char16_t* kLabels[kListRows] = { u"휴대폰", u"집", u"사무실" };
    for (std::size_t r = 0; r < kListRows; ++r) {
        const int row = static_cast<int>(r);
        DrawSpriteFrame(pDC, Bitmap(IDB_PHONE_ICONS), g_rcPhoneRowIcons[r], POINT { kIcons[r] * kPhoneIconSide, 0 });
        DrawTextInRect(pDC, platform::FormatText(u"%s", kLabels[r]), g_rcPhoneRowLabels[r], kEntryTextHeight,
            kTextWeight, TA_LEFT, kWhite);
        if (list.texts > row + 1)
            DrawTextInRect(pDC, SlotText(slot.m_szTexts[r + 1]), g_rcPhoneRowTexts[r], kEntryTextHeight, kTextWeight,
                TA_LEFT, kWhite);
        DrawSpriteFrame(pDC, Bitmap(IDB_CALL_BUTTON), g_rcPhoneRowCallButtons[r],
            POINT { row == selectedRow ? 0 : kCallButtonWidth, 0 });
    }
}

void CDrawMain::DrawPhoneRowIcon(CDC* pDC, int row, int frame)
{
    if (row < 0 || row >= kListRows || frame < 0 || frame >= kPhoneIconFrames)
        return;
    DrawSpriteFrame(pDC, Bitmap(IDB_PHONE_ICONS), g_rcListRowIcons[static_cast<std::size_t>(row)],
        POINT { frame * kPhoneIconSide, 0 });
}

void CDrawMain::DrawPhoneNumberTypeIcon(CDC* pDC, int row, int column, int frame)
{
    if (row < 0 || row >= kListRows || column < 0 || column >= kMarkColumns || frame < 0 || frame >= kPhoneIconFrames)
        return;
    const RECT& mark = g_rcPhoneRowMarks[static_cast<std::size_t>(row)];
    const LONG dx = column * (mark.right - mark.left);
    DrawSpriteFrame(pDC, Bitmap(IDB_PHONE_ICONS), RECT { mark.left + dx, mark.top, mark.right + dx, mark.bottom },
        POINT { frame * kPhoneIconSide, 0 });
}
