// The Bluetooth phone screens of the audio area: menu, list, one phone's
// actions, registration, messages and calls.
#include "VelkaGUI/VelkaGUI/Zaziziv/ZovazodUdozOzar.h"

#include "CECommonFiles/UI/DrawHelper.h"

#include "VelkaGUI/VelkaGUI/Zaziziv/BitmapIds.h"
#include "VelkaGUI/VelkaGUI/Zaziziv/Layout.h"
#include "platform/Text.h"

namespace {

// Draws the phone screens from the audio record: a panel picture first, then the highlighted item
// and the texts over it. The menu, list and entry screens turn the record's MenuItem into an index
// with MenuItemIndex and use it to choose the highlight. Registration gives way to the message
// line while m_bPhoneMessage is 1. The private call screen puts its own text into the record and
// then reuses the call screen. PhoneTexts is shared, so its first element is a name in the list,
// the PIN during registration and the second line of a call.
constexpr COLORREF kSelected = RGB(46, 49, 146);
constexpr COLORREF kCheckKey = RGB(40, 25, 12);
constexpr CZovazodUdozOzar::ScreenFont kLineFont { 28, 14, 400 };
constexpr CZovazodUdozOzar::ScreenFont kNameFont { 24, 11, 700 };
constexpr CZovazodUdozOzar::ScreenFont kPlaceholderFont { 20, 9, 700 };
constexpr CZovazodUdozOzar::ScreenFont kPINFont { 38, 18, 400 };
constexpr CZovazodUdozOzar::ScreenFont kEntryNameFont { 22, 10, 700 };

constexpr int kMenuButtonFrames = 2;
constexpr int kListEntries = 5;
// The Return button follows the five entries, so its index equals kListEntries and has to move
// with it.
constexpr int kReturnItem = 5;
constexpr LONG kNameInsetX = 20;
constexpr LONG kNameInsetY = 1;
constexpr int kEntryButtonFrames = 3;
constexpr std::u16string_view kPrivateCall = u"비밀 통화";

// Check box of the phone's state: 0 and 3 connected, 7 disconnected, 15 deleted.
int EntryMark(int value)
{
    switch (value) {
    case 0:
    case 3:
        return 0;
    case 7:
        return 1;
    case 15:
        return 2;
    default:
        return -1;
    }
}

}

void CZovazodUdozOzar::DrawPhoneMenu(CDC* pDC)
{
    // Skips all the work when the panel lies outside the area being painted.
    if (Misses(pDC, g_rcPhoneMenuPanel))
        return;
    DrawFrame(pDC, IDB_PHONE_MENU_PANEL, g_rcPhoneMenuPanel, 0, 1);
    // The panel is already drawn, so only the highlighted button is added. An index outside 0 to 2
    // leaves the panel without a highlight.
    switch (MenuItemIndex(m_pAudioInfo->MenuItem)) {
    case 0:
        DrawFrame(pDC, IDB_PHONE_MENU_BUTTONS, g_rcPhoneMenuButtons[0], 0, kMenuButtonFrames);
        break;
    case 1:
        DrawFrame(pDC, IDB_PHONE_MENU_BUTTONS, g_rcPhoneMenuButtons[1], 1, kMenuButtonFrames);
        break;
    case 2:
        DrawFrame(pDC, IDB_DEFAULT_RETURN, g_rcPhoneMenuButtons[2], kReturnFrame, kDefaultReturnFrames);
        break;
    default:
        break;
    }
}

// Always five entries, numbered 1 to 5: the names first, then placeholders.
void CZovazodUdozOzar::DrawPhoneList(CDC* pDC)
{
    if (Misses(pDC, g_rcPhoneListPanel))
        return;
    const VuvazidAudioInfo& audio = *m_pAudioInfo;
    DrawFrame(pDC, IDB_PHONE_LIST_PANEL, g_rcPhoneListPanel, 0, 1);
    const int item = MenuItemIndex(audio.MenuItem);
    if (item == kReturnItem)
        DrawFrame(pDC, IDB_DEFAULT_RETURN, g_rcPhoneListItems[kReturnItem], kReturnFrame, kDefaultReturnFrames);
    for (int i = 0; i < kListEntries; ++i) {
        // A copy, so the insets do not alter the shared table. An item from x 100 to 300 leaves
        // 120 to 280 for its text.
        RECT rect = g_rcPhoneListItems[static_cast<std::size_t>(i)];
        rect.left += kNameInsetX;
        rect.right -= kNameInsetX;
        rect.top += kNameInsetY;
        rect.bottom -= kNameInsetY;
        const COLORREF colour = i == item ? kSelected : kWhite;
        // With PhoneTextCount 2, rows 1 and 2 show names and rows 3 to 5 placeholders. A count
        // above five adds no rows.
        if (i < audio.PhoneTextCount)
            DrawScreenText(pDC,
                platform::FormatText(u"%d. %s", i + 1, audio.PhoneTexts[static_cast<std::size_t>(i)].c_str()), rect,
                kNameFont, TA_LEFT, colour);
        else
            DrawScreenText(
                pDC, platform::FormatText(u"%d. --------------", i + 1), rect, kPlaceholderFont, TA_LEFT, colour);
    }
}

void CZovazodUdozOzar::DrawPhoneEntry(CDC* pDC)
{
    // The name has its own rectangle, so the screen is skipped only when both it and the panel are
    // missed.
    if (Misses(pDC, g_rcPhoneEntryPanel) && Misses(pDC, g_rcPhoneEntryName))
        return;
    const VuvazidAudioInfo& audio = *m_pAudioInfo;
    DrawFrame(pDC, IDB_PHONE_ENTRY_PANEL, g_rcPhoneEntryPanel, 0, 1);
    const int listItem = audio.PhoneListItem;
    // The high part of PhoneListItem tells which phone was chosen: 21 >> 4 is 1, giving index 0,
    // and 85 >> 4 is 5, giving index 4. The range test keeps the index within the five list
    // entries; outside it no name is drawn.
    if (listItem > 20 && listItem <= 85)
        DrawScreenText(pDC, audio.PhoneTexts[static_cast<std::size_t>((listItem >> 4) - 1)], g_rcPhoneEntryName,
            kEntryNameFont, TA_CENTER, kWhite);
    const int item = MenuItemIndex(audio.MenuItem);
    // The same index picks the button's place and its frame, so the table and the picture must
    // keep the same order.
    if (item >= 0 && item < kEntryButtonFrames)
        DrawFrame(pDC, IDB_PHONE_ENTRY_BUTTONS, g_rcPhoneEntryButtons[static_cast<std::size_t>(item)], item,
            kEntryButtonFrames);
    else if (item == kEntryButtonFrames)
        DrawFrame(pDC, IDB_DEFAULT_RETURN, g_rcPhoneEntryButtons[3], kReturnFrame, kDefaultReturnFrames);
    // EntryMark gives -1 for an unlisted state, and then no box is checked.
    if (const int mark = EntryMark(audio.PhoneValue); mark >= 0)
        DrawKeyed(pDC, IDB_CHECK_MARK, g_rcPhoneEntryMarks[static_cast<std::size_t>(mark)], kCheckKey);
}

void CZovazodUdozOzar::DrawPhoneRegistration(CDC* pDC)
{
    // A message replaces the whole registration page. It is tested before the panel check because
    // its line has a rectangle of its own.
    if (m_bPhoneMessage == 1) {
        DrawPhoneMessage(pDC);
        return;
    }
    if (Misses(pDC, g_rcPhoneRegPanel))
        return;
    DrawFrame(pDC, IDB_PHONE_REG_PANEL, g_rcPhoneRegPanel, 0, 1);
    DrawScreenText(pDC, m_pAudioInfo->PhoneTexts[0], g_rcPhonePIN, kPINFont, TA_LEFT, kWhite);
}

void CZovazodUdozOzar::DrawPhoneMessageScreen(CDC* pDC) { DrawPhoneMessage(pDC); }

void CZovazodUdozOzar::DrawPhoneMessage(CDC* pDC)
{
    DrawScreenText(pDC, m_pAudioInfo->PhoneText, g_rcPhoneMessageLine, kLineFont, TA_CENTER, kWhite);
}

void CZovazodUdozOzar::DrawCallScreen(CDC* pDC)
{
    const VuvazidAudioInfo& audio = *m_pAudioInfo;
    DrawScreenText(pDC, audio.PhoneText, g_rcCallLines[0], kLineFont, TA_CENTER, kWhite);
    // The second line appears only when the count is exactly 1; several texts left from a list do
    // not show here.
    if (audio.PhoneTextCount == 1)
        DrawScreenText(pDC, audio.PhoneTexts[0], g_rcCallLines[1], kLineFont, TA_CENTER, kWhite);
}

// The text stays in the record copy until the next phone status replaces
// it; Paint holds the record lock, so the listeners never write it meanwhile.
void CZovazodUdozOzar::DrawPrivateCall(CDC* pDC)
{
    // The text must be stored before the call, because DrawCallScreen reads its first line from
    // the record.
    m_pAudioInfo->PhoneText = kPrivateCall;
    DrawCallScreen(pDC);
}
