// The setup menu's pieces (top menu, panels, path, position, highlight, rows,
// check boxes, toggles), the head unit's popups with their buttons, the
// microphone level, the system pages and the firmware notice.
//
// Painters run inside the paint, which holds the data lock; each reads the
// record fields it needs once, by value (the records are packed).
#include "Tavrin/VelkaGUI/DrawMain.h"

#include "CECommonFiles/UI/DrawHelper.h"
#include "Tavrin/DisplayData.h"
#include "Tavrin/StringDataStore.h"
#include "Tavrin/VelkaGUI/Layout.h"
#include "Tavrin/VelkaGUI/PaintConstants.h"
#include "platform/Text.h"
#include "platform/Trace.h"

namespace {

// Bitmaps of the setup menu and the popups.
constexpr int IDB_LIST_PANEL = 286; // 536x224, four row separators
constexpr int IDB_MENU_PANEL = 287; // 536x224, plain
constexpr int IDB_NARROW_TOGGLE = 288; // two 47x26 frames: selected, normal
constexpr int IDB_TOGGLE = 289; // two 97x26 frames: selected, normal
constexpr int IDB_SELECTION_MARK = 291; // four 26x26 lamps
constexpr int IDB_CHECK_BOX = 293; // four 26x26 boxes
constexpr int IDB_MENU_BUTTON = 334; // 360x54, return to the menu
constexpr int IDB_POPUP_ICONS = 379; // three 57x57 frames
constexpr int IDB_MENU_HIGHLIGHT = 401; // 446x46 orange bar
constexpr int IDB_SETUP_TOP = 402; // 536x224, four category tiles
constexpr int IDB_SETUP_TILES = 404; // 153x328, the four tiles lit, stacked
constexpr int IDB_MEMORY_PAGE = 405;
constexpr int IDB_LEVEL_PAGE = 406;
constexpr int IDB_LEVEL_BAR = 407;
constexpr int IDB_VOICE_MODE_LAMP = 411; // 15x15 lit lamp
constexpr int IDB_LEVEL_KNOB = 421; // 5x19
constexpr int IDB_VOICE_MODE_PAGE = 425;
constexpr int IDB_VOICE_MODE_TILES = 426; // two 100x89 frames

constexpr int kMenuTextHeight = 18;
constexpr int kRowTextHeight = 20;
constexpr int kButtonTextHeight = 16;
constexpr int kButtonTextDrop = 4; // button labels sit 4 pixels below the button's top
constexpr int kPopupTextHeight = 20;
constexpr int kLevelTextHeight = 45;
constexpr COLORREF kMenuTextColour = RGB(231, 205, 0);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kPopupTextColour = RGB(229, 233, 237);
constexpr COLORREF kLevelTextColour = RGB(253, 230, 235);

constexpr LONG kTileHeight = 82;
constexpr LONG kMarkSide = 26;
constexpr LONG kPopupIconSide = 57;
constexpr int kPopupIconFrames = 3;
constexpr LONG kDialogButtonWidth = 170;
constexpr LONG kVoiceModeTileWidth = 100;

// Microphone level: five marks 66 apart from x 266.
constexpr int kLevelMin = 1;
constexpr int kLevelMax = 5;
constexpr LONG kLevelKnobStep = 66;

constexpr int kPopupNameSlot = 24; // 422 side: the device name of a popup
constexpr int kMemorySlot = 12; // CAN side: capacity in use, total capacity

constexpr char16_t kMicrophonePopup[] = u"폰>마이크 음량 설정";

bool IsRow(int row) { return row >= 0 && row < kListRows; }

std::size_t RowIndex(int row) { return static_cast<std::size_t>(row); }

// Four frames side by side: on/ticked and selected, selected only, on only, neither.
LONG MarkFrameX(int on, int selected)
{
    int frame = 3;
    if (on == 1 && selected == 1)
        frame = 0;
    else if (on == 0 && selected == 1)
        frame = 1;
    else if (on == 1 && selected == 0)
        frame = 2;
    return frame * kMarkSide;
}

// Button labels: white, centred, a little below the top, clipped to the button.
void DrawButtonText(CDC* pDC, std::u16string_view text, const RECT& rect)
{
    CDrawTextContext context(pDC, kButtonTextHeight, 0, kTextWeight, TA_CENTER, kWhite);
    const int x = rect.left + (rect.right - rect.left) / 2;
    context.GetDC()->ExtTextOut(x, rect.top + kButtonTextDrop, ETO_CLIPPED, &rect, text);
}

// A popup line as stored: up to its first zero or its 256 units.
std::u16string PopupLine(const AudioNormalInfo& info, int line) { return platform::ReadText(&info.PopupLines[line]); }

// One dialog button set: its bitmap and place, and for the rows of two or
// three buttons the highlighted buttons and their places.
struct DialogButtons {
    int bitmap;
    const RECT* place;
    int highlightBitmap; // 0: a single button, always shown highlighted
    const RECT* buttons;
    int buttonCount;
};

const DialogButtons* DialogButtonsOf(int kind)
{
    static const DialogButtons kKinds[] = {
        { 375, &g_rcDialogButtonOne, 0, nullptr, 0 }, // 확인 (left half)
        { 373, &g_rcDialogButtonOne, 0, nullptr, 0 }, // 닫기
        { 370, &g_rcDialogButtonRow2, 371, g_rcDialogButtons2.data(), 2 }, // 통화, 수신거부
        { 374, &g_rcDialogButtonOne, 0, nullptr, 0 }, // 핸즈프리 통화전환
        { 372, &g_rcDialogButtonOne, 0, nullptr, 0 }, // 취소 (left half)
        { 377, &g_rcDialogButtonRow2, 378, g_rcDialogButtons2.data(), 2 }, // 예, 아니오
        { 380, &g_rcDialogButtonRow3, 381, g_rcDialogButtons3.data(), 3 }, // 폰 등록, 폰 연결, 취소
        { 376, &g_rcDialogButtonOne, 0, nullptr, 0 }, // 중지 (left half)
    };
    if (kind < 0 || kind >= static_cast<int>(std::size(kKinds)))
        return nullptr;
    return &kKinds[kind];
}

}

// ---- the setup menu frame ----

void CDrawMain::DrawSetupTop(CDC* pDC) { DrawBitmapFrame(pDC, Bitmap(IDB_SETUP_TOP), g_rcSetupFrame); }

// Category 3 has no tile of its own.
void CDrawMain::DrawSetupCategoryHighlight(CDC* pDC)
{
    DEBUGCHK(pDC && m_pDisplayData);
    if (!m_pDisplayData)
        return;
    const int category = m_pDisplayData->GetAudioNormalInfo()->SetupCategory;
    int tile = -1;
    switch (category) {
    case 1:
        tile = 0;
        break;
    case 2:
        tile = 1;
        break;
    case 4:
        tile = 2;
        break;
    case 5:
        tile = 3;
        break;
    default:
        return;
    }
    DrawBitmapFrame(pDC, Bitmap(IDB_SETUP_TILES), g_rcSetupCategoryTiles[static_cast<std::size_t>(tile)],
        POINT { 0, tile * kTileHeight });
}

void CDrawMain::DrawFirmwareNotice(CDC* pDC)
{
    if (Misses(pDC, g_rcFirmwareNotice))
        return;
    DrawBitmapFrame(pDC, Bitmap(IDB_FIRMWARE_NOTICE), g_rcFirmwareNotice);
}

void CDrawMain::DrawMenuFrame(CDC* pDC) { DrawBitmapFrame(pDC, Bitmap(IDB_MENU_PANEL), g_rcSetupFrame); }

void CDrawMain::DrawMenuListFrame(CDC* pDC) { DrawBitmapFrame(pDC, Bitmap(IDB_LIST_PANEL), g_rcSetupFrame); }

void CDrawMain::DrawMenuPath(CDC* pDC, std::u16string_view text)
{
    DrawTextInRect(pDC, text, g_rcMenuPath, kMenuTextHeight, kTextWeight, TA_LEFT, kMenuTextColour);
}

void CDrawMain::DrawMenuHighlight(CDC* pDC, int row)
{
    if (!IsRow(row))
        return;
    DrawBitmapFrame(pDC, Bitmap(IDB_MENU_HIGHLIGHT), g_rcMenuRows[RowIndex(row)]);
}

void CDrawMain::DrawMenuPosition(CDC* pDC, int current, int total)
{
    DrawTextInRect(pDC, platform::FormatText(u"%d/%d", current, total), g_rcMenuPosition, kMenuTextHeight, kTextWeight,
        TA_RIGHT, kMenuTextColour);
}

void CDrawMain::DrawMenuRowText(CDC* pDC, std::u16string_view text, int row, int selected)
{
    if (!IsRow(row))
        return;
    DrawTextInRect(pDC, text, g_rcMenuRowTexts[RowIndex(row)], kRowTextHeight, kTextWeight, TA_LEFT,
        selected == 1 ? kBlack : kWhite);
}

void CDrawMain::DrawCheckBox(CDC* pDC, int ticked, int row, int selected)
{
    if (!IsRow(row))
        return;
    DrawSpriteFrame(
        pDC, Bitmap(IDB_CHECK_BOX), g_rcCheckBoxes[RowIndex(row)], POINT { MarkFrameX(ticked, selected), 0 });
}

void CDrawMain::DrawNarrowToggleButton(CDC* pDC, std::u16string_view text, int row, int selected)
{
    if (!IsRow(row))
        return;
    const RECT& rect = g_rcRowSmallButtons[RowIndex(row)];
    DrawSpriteFrame(pDC, Bitmap(IDB_NARROW_TOGGLE), rect, POINT { selected == 1 ? 0 : rect.right - rect.left, 0 });
    DrawButtonText(pDC, text, rect);
}

void CDrawMain::DrawToggleButton(CDC* pDC, std::u16string_view text, int row, int selected)
{
    if (!IsRow(row))
        return;
    const RECT& rect = g_rcToggleButtons[RowIndex(row)];
    DrawSpriteFrame(pDC, Bitmap(IDB_TOGGLE), rect, POINT { selected == 1 ? 0 : rect.right - rect.left, 0 });
    DrawButtonText(pDC, text, rect);
}

// ---- popups and dialog buttons ----

void CDrawMain::DrawPopup(CDC* pDC)
{
    DEBUGCHK(pDC && m_pDisplayData && m_pStringData);
    if (!m_pDisplayData)
        return;
    const AudioNormalInfo* info = m_pDisplayData->GetAudioNormalInfo();
    std::u16string first = PopupLine(*info, 0);
    if (first == kMicrophonePopup) {
        DrawLevelBar(pDC);
        DrawBitmapFrame(pDC, Bitmap(IDB_MENU_BUTTON), g_rcButtonBar);
        return;
    }
    DrawCentreFrameTall(pDC);
    DrawPopupIcon(pDC, info->PopupIcon);
    DrawDialogButtons(pDC, info->PopupButtons);

    if (info->PopupNameFirst == 1) {
        const CK7422StringData* slot = Text422Slot(kPopupNameSlot);
        if (slot)
            first += SlotText(slot->m_szTexts[0]);
    }
    DrawTextInRect(pDC, first, g_rcPopupLine1, kPopupTextHeight, kTextWeight, TA_CENTER, kPopupTextColour);
    // The fourth line is never shown.
    const int lineCount = info->PopupLineCount;
    const RECT* const lines[] = { &g_rcPopupLine2, &g_rcPopupLine3 };
    for (int line = 1; line <= 2 && line < lineCount; ++line)
        DrawTextInRect(
            pDC, PopupLine(*info, line), *lines[line - 1], kPopupTextHeight, kTextWeight, TA_CENTER, kPopupTextColour);
}

// Frames 0..2 only: the sheet holds three. Copied whole, key colour and all:
// the icon's artwork fills its square.
void CDrawMain::DrawPopupIcon(CDC* pDC, int frame)
{
    if (frame < 0 || frame >= kPopupIconFrames)
        return;
    DrawBitmapFrame(pDC, Bitmap(IDB_POPUP_ICONS), g_rcPopupIcon, POINT { frame * kPopupIconSide, 0 });
}

void CDrawMain::DrawDialogButtons(CDC* pDC, int kind)
{
    const DialogButtons* buttons = DialogButtonsOf(kind);
    if (!buttons)
        return;
    DrawBitmapFrame(pDC, Bitmap(buttons->bitmap), *buttons->place);
    if (buttons->highlightBitmap != 0)
        DrawButtonHighlight(pDC, kind);
}

// The selected button of a row of two or three: the button selection, else
// the second one. Both are 0 by default, so the row often has no highlight;
// a selection beyond the row's buttons has none either.
void CDrawMain::DrawButtonHighlight(CDC* pDC, int kind)
{
    const DialogButtons* buttons = DialogButtonsOf(kind);
    if (!buttons || !m_pDisplayData)
        return;
    const AudioNormalInfo* info = m_pDisplayData->GetAudioNormalInfo();
    const int selection = info->SoundField3;
    const int second = info->SoundField3Previous;
    int index = SelectionIndex(selection);
    if (index == -1)
        index = SelectionIndex(second);
    if (index < 0 || index >= buttons->buttonCount)
        return;
    DrawBitmapFrame(
        pDC, Bitmap(buttons->highlightBitmap), buttons->buttons[index], POINT { index * kDialogButtonWidth, 0 });
}

// The level comes from the setup record in the setup menu, from the phone
// record elsewhere. Any level is written; the knob only stands on the marks.
void CDrawMain::DrawLevelBar(CDC* pDC)
{
    DEBUGCHK(pDC && m_pDisplayData);
    if (!m_pDisplayData)
        return;
    DrawMenuFrame(pDC);
    DrawBitmapFrame(pDC, Bitmap(IDB_LEVEL_PAGE), g_rcSetupPage);
    DrawMenuPath(pDC, kMicrophonePopup);
    const AudioNormalInfo* info = m_pDisplayData->GetAudioNormalInfo();
    const int mode = info->AudioMode;
    const int level = mode == AUDIO_MODE_SETUP ? info->SetupB4 : m_pDisplayData->GetAudioBTInfo()->PhoneNibble5;
    DrawBitmapFrame(pDC, Bitmap(IDB_LEVEL_BAR), g_rcLevelBar);
    if (level >= kLevelMin && level <= kLevelMax) {
        const LONG dx = (level - kLevelMin) * kLevelKnobStep;
        DrawSpriteFrame(pDC, Bitmap(IDB_LEVEL_KNOB),
            RECT { g_rcLevelKnob.left + dx, g_rcLevelKnob.top, g_rcLevelKnob.right + dx, g_rcLevelKnob.bottom });
    }
    DrawTextInRect(pDC, platform::FormatText(u"%d", level), g_rcLevelValue, kLevelTextHeight, kTextWeight, TA_CENTER,
        kLevelTextColour);
}

// ---- system pages and list rows ----

// Values without a "B" (no unit) are left out.
void CDrawMain::DrawSetupMemoryInfo(CDC* pDC)
{
    DrawMenuFrame(pDC);
    DrawBitmapFrame(pDC, Bitmap(IDB_MEMORY_PAGE), g_rcSetupPage);
    DrawMenuPath(pDC, u"시스템>메모리 정보");
    const CK7CANStringData* slot = TextCANSlot(kMemorySlot);
    if (!slot || SlotTextCount(slot->m_nCount) < 2)
        return;
    for (std::size_t i = 0; i < g_rcMemoryInfoValues.size(); ++i) {
        const std::u16string value = SlotText(slot->m_szTexts[i]);
        if (value.find(u'B') == std::u16string::npos)
            continue;
        DrawTextInRect(pDC, value, g_rcMemoryInfoValues[i], kRowTextHeight, kTextWeight, TA_RIGHT, kWhite);
    }
}

// The mode in force is 0 until the head unit sends one: no lamp then.
void CDrawMain::DrawSetupVoiceMode(CDC* pDC)
{
    DEBUGCHK(pDC && m_pDisplayData);
    if (!m_pDisplayData)
        return;
    DrawMenuFrame(pDC);
    DrawBitmapFrame(pDC, Bitmap(IDB_VOICE_MODE_PAGE), g_rcSetupPage);
    DrawMenuPath(pDC, u"시스템>음성인식모드");
    const AudioNormalInfo* info = m_pDisplayData->GetAudioNormalInfo();
    const int subItem = info->SetupSubItem;
    const int mode = info->SetupA8;
    if (subItem == 1 || subItem == 2) {
        const int tile = subItem - 1;
        DrawBitmapFrame(pDC, Bitmap(IDB_VOICE_MODE_TILES), g_rcVoiceModeButtons[static_cast<std::size_t>(tile)],
            POINT { tile * kVoiceModeTileWidth, 0 });
    }
    if (mode == 1 || mode == 2)
        DrawSpriteFrame(pDC, Bitmap(IDB_VOICE_MODE_LAMP), g_rcVoiceModeMarks[static_cast<std::size_t>(mode - 1)]);
}

void CDrawMain::DrawSetupLanguage(CDC* pDC)
{
    DEBUGCHK(pDC && m_pDisplayData);
    if (!m_pDisplayData)
        return;
    DrawMenuListFrame(pDC);
    DrawMenuPath(pDC, u"시스템>언어선택");
    const AudioNormalInfo* info = m_pDisplayData->GetAudioNormalInfo();
    const int subItem = info->SetupSubItem;
    const int language = info->SetupA6;
    const int sel = (subItem == 1 || subItem == 2) ? subItem - 1 : 0;
    DrawMenuHighlight(pDC, sel);
    DrawListRowText(pDC, u"한국어", 0, sel == 0 ? 1 : 0);
    DrawSelectionMark(pDC, language == 1 ? 1 : 0, 0, sel == 0 ? 1 : 0);
    DrawListRowText(pDC, u"English", 1, sel == 1 ? 1 : 0);
    DrawSelectionMark(pDC, language == 2 ? 1 : 0, 1, sel == 1 ? 1 : 0);
}

void CDrawMain::DrawListRowText(CDC* pDC, std::u16string_view text, int row, int selected)
{
    if (!IsRow(row))
        return;
    DrawTextInRect(pDC, text, g_rcListRowTexts[RowIndex(row)], kRowTextHeight, kTextWeight, TA_LEFT,
        selected == 1 ? kBlack : kWhite);
}

void CDrawMain::DrawSelectionMark(CDC* pDC, int on, int row, int selected)
{
    if (!IsRow(row))
        return;
    DrawSpriteFrame(
        pDC, Bitmap(IDB_SELECTION_MARK), g_rcListRowIcons[RowIndex(row)], POINT { MarkFrameX(on, selected), 0 });
}
