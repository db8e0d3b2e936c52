// Browsing lists of the disc, USB, My Music and iPod sources, the information
// and reading screens, the tall centre panel, and the list parts that other
// screens share (type icon, row icon, scroll bar).
//
//   (132,136) +-------------------------------------------+
//             | [type] title                   pos/count  |  header
//   (177,182) | [icon] row 0 ........................ | # |  three rows,
//             | [icon] row 1 ........................ | # |  46 apart;
//             | [icon] row 2 ........................ |   |  scroll track
//             +-------------------------------------------+  at x 625
//
// A slot's text 0 is the title, texts 1..3 are the rows: the three row
// places are all there is, so texts past the third row are not shown.
#include "Tavrin/VelkaGUI/DrawMain.h"

#include "CECommonFiles/UI/DrawHelper.h"
#include "Tavrin/DisplayData.h"
#include "Tavrin/StringDataStore.h"
#include "Tavrin/VelkaGUI/Layout.h"
#include "Tavrin/VelkaGUI/PaintConstants.h"
#include "platform/Text.h"
#include "platform/Trace.h"

#include <algorithm>
#include <cstdint>

namespace {

constexpr int IDB_ROW_ICONS = 302; // forty 26x26 frames side by side
constexpr int IDB_LIST_TYPES = 303; // three 26x24 frames stacked
constexpr int IDB_LOADING = 304; // six 136x118 frames side by side
constexpr int IDB_INFO_ICONS = 339; // three 26x26 frames stacked
constexpr int IDB_INFO_HEADER = 340;
constexpr int IDB_CENTRE_FRAME_TALL = 369; // dark 536x278 panel
constexpr int IDB_SCROLL_THUMB = 393; // 3x25
constexpr int IDB_SCROLL_TRACK = 394; // 5x139

constexpr int kRowIconFrames = 40;
constexpr LONG kRowIconSide = 26;
constexpr LONG kListTypeHeight = 24;
constexpr LONG kInfoIconSide = 26;
constexpr LONG kLoadingFrameWidth = 136;
constexpr int kLoadingFrames = 6;
constexpr int kTitleHeight = 18;
constexpr int kInfoTextHeight = 20;
constexpr int kLoadingTextHeight = 20;
constexpr COLORREF kTitleColour = RGB(231, 205, 207);
constexpr COLORREF kInfoTextColour = RGB(239, 233, 237);
constexpr COLORREF kLoadingTextColour = RGB(229, 233, 237);

// Scroll bar: a 25-pixel thumb on a 139-pixel track.
constexpr LONG kTrackLength = 139;
constexpr LONG kThumbLength = 25;
constexpr LONG kThumbTravel = kTrackLength - kThumbLength; // 114
constexpr LONG kThumbWidth = 3;

// Row icon frames: symbol s in variant v is frame 4s + v.
constexpr int kNoteFrame = 6;
constexpr int kFolderFrame = 10;
constexpr int kRedNoteOnOrangeFrame = 5;

// Type icon frames.
constexpr int kFolderType = 0;
constexpr int kListType = 1;
constexpr int kDiscType = 2;

constexpr int kDialogButtonClose = 1; // the single 닫기 button

constexpr int kIPodSlot = 23;
constexpr int kMyMusicList2Slot = 20;

// The iPod rows say their own kind 1..8.
int IPodRowFrame(int kind)
{
    constexpr int kFrames[] = { 26, 14, 18, 22, 6, 30, 34, 38 };
    if (kind < 1 || kind > static_cast<int>(std::size(kFrames)))
        return kRedNoteOnOrangeFrame;
    return kFrames[kind - 1];
}

struct InfoScreen {
    int mode;
    int firstIcon;
    int rows;
    int slot; // CAN side
};

constexpr InfoScreen kInfoScreens[] = {
    { AUDIO_MODE_CD_INFO, 1, 2, 1 },
    { AUDIO_MODE_MP3CD_INFO, 1, 2, 2 },
    { AUDIO_MODE_USB_INFO, 1, 2, 3 },
    { AUDIO_MODE_MP3CD_INFO_2, 0, 3, 7 },
    { AUDIO_MODE_USB_INFO_2, 0, 3, 8 },
    { AUDIO_MODE_MYMUSIC_INFO, 0, 3, 10 },
};

}

// ---- slots ----

const CK7422StringData* CDrawMain::Text422Slot(int index) const
{
    DEBUGCHK(m_pStringData);
    return m_pStringData ? m_pStringData->Get422Slot(index) : nullptr;
}

const CK7CANStringData* CDrawMain::TextCANSlot(int index) const
{
    DEBUGCHK(m_pStringData);
    return m_pStringData ? m_pStringData->GetCANSlot(index) : nullptr;
}

// A slot that the store does not hold reads as a fresh one.
const CK7422StringData& CDrawMain::Slot422(int index) const
{
    static const CK7422StringData kFresh;
    const CK7422StringData* slot = Text422Slot(index);
    return slot ? *slot : kFresh;
}

const CK7CANStringData& CDrawMain::SlotCAN(int index) const
{
    static const CK7CANStringData kFresh;
    const CK7CANStringData* slot = TextCANSlot(index);
    return slot ? *slot : kFresh;
}

// A 1-based selection of the head unit as an index: 0 (none) gives -1, a
// negative value -2, so no value wraps.
int CDrawMain::SelectionIndex(int selection)
{
    if (selection > 0)
        return selection - 1;
    return selection == 0 ? -1 : -2;
}

// A slot keeps the record's count, which may exceed the five texts it holds
// or be negative.
int CDrawMain::SlotTextCount(int count) { return std::clamp(count, 0, kTextSlotCount); }

// Integers 0..4 of a list slot are the record's attribute bytes 2, 6, 3, 4, 5:
// 0 the marked item, 2..4 the kinds or flags of rows 1..3.
int CDrawMain::SlotInteger(const CK7422StringData& slot, int n)
{
    switch (n) {
    case 0:
        return slot.m_nAttribute2;
    case 1:
        return slot.m_nAttribute6;
    case 2:
        return slot.m_nAttribute3;
    case 3:
        return slot.m_nAttribute4;
    case 4:
        return slot.m_nAttribute5;
    default:
        return -1;
    }
}

std::u16string CDrawMain::SlotText(const char16_t (&text)[kTextSlotLength]) { return platform::ReadText(&text); }

// ---- frames and shared parts ----

void CDrawMain::DrawCentreFrameTall(CDC* pDC)
{
    DEBUGCHK(pDC && m_pDisplayData && m_pStringData);
    DrawBitmapFrame(pDC, Bitmap(IDB_CENTRE_FRAME_TALL), g_rcCentreFrameTall);
}

void CDrawMain::DrawListTypeIcon(CDC* pDC, std::u16string_view title, int frame)
{
    DrawBitmapFrame(pDC, Bitmap(IDB_LIST_TYPES), g_rcListHeader[0], POINT { 0, frame * kListTypeHeight });
    DrawTextInRect(pDC, title, g_rcListHeader[1], kTitleHeight, kTextWeight, TA_LEFT, kTitleColour);
}

void CDrawMain::DrawListRowIcon(CDC* pDC, int row, int frame)
{
    if (row < 0 || row >= kListRows || frame < 0 || frame >= kRowIconFrames)
        return;
    DrawSpriteFrame(
        pDC, Bitmap(IDB_ROW_ICONS), g_rcListRowIcons[static_cast<std::size_t>(row)], POINT { frame * kRowIconSide, 0 });
}

// Position and count come from the head unit. Valid positions (1..count)
// give the thumb its steps; a count below 2 keeps it at the top and any
// other position is held on the track.
void CDrawMain::DrawScrollBar(CDC* pDC, int position, int count)
{
    DrawBitmapFrame(pDC, Bitmap(IDB_SCROLL_TRACK), g_rcScrollBar);
    std::int64_t offset = 0;
    if (count >= 2 && position != 1) {
        if (position == count)
            offset = kThumbTravel;
        else
            offset = static_cast<std::int64_t>(kThumbTravel / (count - 1)) * (static_cast<std::int64_t>(position) - 1);
    }
    const LONG y = g_rcScrollBar.top + static_cast<LONG>(std::clamp<std::int64_t>(offset, 0, kThumbTravel));
    const LONG x = g_rcScrollBar.left + 1;
    DrawSpriteFrame(pDC, Bitmap(IDB_SCROLL_THUMB), MakeRect(x, y, kThumbWidth, kThumbLength));
}

// ---- list screens ----

void CDrawMain::DrawCDList(CDC* pDC) { DrawSourceList(pDC, 3, kDiscType, kNoteFrame, SourceListKind::Plain); }

void CDrawMain::DrawMP3CDList(CDC* pDC) { DrawSourceList(pDC, 7, kFolderType, kNoteFrame, SourceListKind::Plain); }

void CDrawMain::DrawMP3CDList2(CDC* pDC) { DrawSourceList(pDC, 11, kFolderType, kFolderFrame, SourceListKind::Plain); }

void CDrawMain::DrawUSBList(CDC* pDC) { DrawSourceList(pDC, 13, kFolderType, kNoteFrame, SourceListKind::Plain); }

void CDrawMain::DrawUSBList2(CDC* pDC) { DrawSourceList(pDC, 17, kFolderType, kFolderFrame, SourceListKind::Plain); }

void CDrawMain::DrawMyMusicList(CDC* pDC) { DrawSourceList(pDC, 19, kListType, kNoteFrame, SourceListKind::Plain); }

void CDrawMain::DrawMyMusicList2(CDC* pDC)
{
    DrawSourceList(pDC, kMyMusicList2Slot, kListType, kNoteFrame, SourceListKind::Checked);
}

void CDrawMain::DrawIPODList(CDC* pDC) { DrawSourceList(pDC, kIPodSlot, kFolderType, 0, SourceListKind::IPod); }

CDrawMain::ListPage CDrawMain::OpenList(CDC* pDC, int slotIndex, int minTexts)
{
    DEBUGCHK(pDC && m_pDisplayData && m_pStringData);
    ListPage list;
    if (!m_pDisplayData || Misses(pDC, g_rcSetupFrame))
        return list;
    DrawMenuListFrame(pDC);
    const CK7422StringData* slot = Text422Slot(slotIndex);
    if (!slot || SlotTextCount(slot->m_nCount) < minTexts)
        return list;
    list.slot = slot;
    list.texts = SlotTextCount(slot->m_nCount);
    while (list.rows < kListRows && list.rows + 1 < list.texts && slot->m_szTexts[list.rows + 1][0] != u'\0')
        ++list.rows;
    const AudioDiscInfo* disc = m_pDisplayData->GetAudioDiscInfo();
    list.position = disc->DiscWord0;
    list.total = disc->DiscWord2;
    list.selectedRow = SelectionIndex(m_pDisplayData->GetAudioNormalInfo()->SoundField2);
    return list;
}

// Frame, title, position, highlight, rows (text, icon and for the checked
// list its box), scroll bar. A slot without a title draws the frame only.
void CDrawMain::DrawSourceList(CDC* pDC, int slotIndex, int typeFrame, int unmarkedFrame, SourceListKind kind)
{
    const ListPage list = OpenList(pDC, slotIndex, kind == SourceListKind::Checked ? 2 : 1);
    if (!list.slot)
        return;
    const CK7422StringData& slot = *list.slot;
    DrawListTypeIcon(pDC, SlotText(slot.m_szTexts[0]), typeFrame);
    if (list.texts < 2)
        return;
    const int checks = m_pDisplayData->GetAudioDiscInfo()->DiscByte5;
    const int marked = SlotInteger(slot, 0);
    DrawListRows(pDC, list, [&](int row, int selected) {
        const int i = row + 1;
        DrawListRowText(pDC, SlotText(slot.m_szTexts[i]), row, selected);
        if (kind == SourceListKind::IPod)
            DrawListRowIcon(pDC, row, IPodRowFrame(SlotInteger(slot, i + 1)));
        else
            DrawListRowIcon(pDC, row, i == marked ? kPlayMarkFrame : unmarkedFrame);
        if (kind == SourceListKind::Checked)
            DrawCheckBox(pDC, (checks >> row) & 1, row, selected);
    });
}

// ---- information and reading screens ----

// Too few texts leave the icons alone on the header, without a button.
void CDrawMain::DrawInfoScreen(CDC* pDC)
{
    DEBUGCHK(pDC && m_pDisplayData && m_pStringData);
    if (!m_pDisplayData)
        return;
    const int mode = m_pDisplayData->GetAudioNormalInfo()->AudioMode;
    const InfoScreen* screen = nullptr;
    for (const InfoScreen& candidate : kInfoScreens)
        if (candidate.mode == mode)
            screen = &candidate;
    if (!screen)
        return;
    DrawBitmapFrame(pDC, Bitmap(IDB_INFO_HEADER), g_rcInfoHeader);
    for (int k = screen->firstIcon; k <= 2; ++k) {
        const std::size_t row = static_cast<std::size_t>(k - screen->firstIcon);
        DrawBitmapFrame(pDC, Bitmap(IDB_INFO_ICONS), g_rcInfoRows[2 * row], POINT { 0, k * kInfoIconSide });
    }
    const CK7CANStringData* slot = TextCANSlot(screen->slot);
    if (!slot || SlotTextCount(slot->m_nCount) < screen->rows)
        return;
    for (int r = 0; r < screen->rows; ++r)
        DrawTextInRect(pDC, SlotText(slot->m_szTexts[r]), g_rcInfoRows[static_cast<std::size_t>(2 * r + 1)],
            kInfoTextHeight, kTextWeight, TA_LEFT, kInfoTextColour);
    DrawDialogButtons(pDC, kDialogButtonClose);
}

// Each paint shows the next of the six frames, so the first paint shows frame 1.
void CDrawMain::DrawLoadingScreen(CDC* pDC, std::u16string_view text)
{
    DEBUGCHK(pDC && m_pDisplayData && m_pStringData);
    m_nLoadingFrame = (m_nLoadingFrame + 1) % kLoadingFrames;
    DrawBitmapFrame(pDC, Bitmap(IDB_LOADING), g_rcLoadingAnimation, POINT { m_nLoadingFrame * kLoadingFrameWidth, 0 });
    DrawTextInRect(pDC, text, g_rcLoadingText, kLoadingTextHeight, kTextWeight, TA_CENTER, kLoadingTextColour);
}
