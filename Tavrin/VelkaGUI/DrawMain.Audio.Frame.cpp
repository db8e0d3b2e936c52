// What surrounds every source screen: the clock screen and the small clock,
// the source title, the centre frames, the bottom button bar, the header
// icons, the volume bar and the lock icon.
//
// Painters run inside the paint, which holds the data lock; each reads the
// record fields it needs once, by value (the records are packed).
#include "Tavrin/VelkaGUI/DrawMain.h"

#include "CECommonFiles/UI/DigitCells.h"
#include "CECommonFiles/UI/DrawHelper.h"
#include "Tavrin/DisplayData.h"
#include "Tavrin/VelkaGUI/Layout.h"
#include "Tavrin/VelkaGUI/PaintConstants.h"
#include "platform/Text.h"
#include "platform/Trace.h"

#include <algorithm>

namespace {

// Turns the display records and the stored clock time into copies from picture sheets. Small
// functions without a device context decide first, naming a title frame, a kind of bar or a
// numbered button row, and the CDrawMain painters then map the answer to a sheet, a place and a
// source offset. Both clocks share one cell painter and differ only in their sheets and
// rectangles. The button bar has the longest path: it may be suppressed, shown as a single
// picture, or shown as a row with one pressed button laid over it. Where pictures overlap, the one
// underneath is copied first.
constexpr int IDB_AUX_ICON = 281;
constexpr int IDB_CENTRE_FRAME = 285;
constexpr int IDB_DISC_ICON = 292;
constexpr int IDB_MESSAGE_FRAME = 300;
constexpr int IDB_VOLUME_BACK = 305;
constexpr int IDB_VOLUME_MIN_MAX = 306; // MIN over MAX, 13 rows each
constexpr int IDB_VOLUME_SCALE = 307;
constexpr int IDB_MENU_BUTTON = 313;
constexpr int IDB_BACK_MENU_BUTTON = 334;
constexpr int IDB_SMALL_DIGITS = 341; // 0..9 of 13, colon of 9
constexpr int IDB_VOLUME_DIGITS = 346; // 0..9 of 9
constexpr int IDB_CLOCK_AM_PM = 348;
constexpr int IDB_CLOCK_PANEL = 349;
constexpr int IDB_CLOCK_DIGITS = 354; // 0..9 of 65, colon of 34
constexpr int IDB_CLOCK_TITLE = 355;
constexpr int IDB_LOCK_ICON = 392;
constexpr int IDB_SMALL_AM_PM = 436;
constexpr int IDB_SOURCE_TITLES = 438; // twelve 143x37 frames stacked
constexpr int IDB_USB_ICON = 439;
constexpr int IDB_VOICE_RECOGNITION = 440; // three 83x28 frames stacked
constexpr int IDB_MUTE_ICON = 441;

constexpr int kDateHeight = 23;
constexpr COLORREF kDateColour = RGB(255, 126, 0);

// Positions in the six clock cells: 0 and 1 hold the hour, 2 the colon, 3 and 4 the minutes, 5 the
// AM/PM mark. The colon glyph follows the ten digits in the sheet, hence its index 10.
constexpr int kColonCell = 2;
constexpr int kAmPmCell = 5;
constexpr int kColonGlyph = 10;

constexpr LONG kTitleHeight = 37;
constexpr LONG kVoiceFrameHeight = 28;
constexpr int kVoiceFrames = 3;

// Pixels of bar for one volume level, so level 10 fills 30 pixels.
constexpr LONG kVolumeStep = 3;
constexpr LONG kMinMaxHeight = 13;
constexpr LONG kVolumeGlyphWidth = 9;

// The registered-phone page's own rows; 4 asks for no numbered row.
constexpr int kLookByMode = 0;
// NumberedRow looks at these two values in setup mode alone. In DrawButtonBar, though, a value
// other than kLookByMode skips the suppression tests in each mode.
constexpr int kLookConnect = 2;
constexpr int kLookDisconnect = 3;

constexpr int kPhoneCategory = 4;
constexpr int kPhoneEntryItem = 2;
constexpr int kMicrophoneItem = 6;

// Sunday first, as CTime counts.
const char16_t* WeekdayName(int day)
{
    static const char16_t* const kNames[]
        = { u"일요일", u"월요일", u"화요일", u"수요일", u"목요일", u"금요일", u"토요일" };
    // CTime numbers the days 1 to 7. Other numbers give an empty text instead of reading outside
    // the table.
    if (day < 1 || day > 7)
        return u"";
    return kNames[day - 1];
}

// Five characters "hh:mm" of a twelve-hour clock, and whether it is PM.
std::u16string TwelveHourText(const CTime& time, bool* pm)
{
    int hour = time.GetHour();
    *pm = false;
    // Hours 13 to 23 lose twelve, so 15:07 reads 03:07 PM, while noon keeps its 12 and only
    // becomes PM.
    if (hour > 12) {
        *pm = true;
        hour -= 12;
    } else if (hour == 12) {
        *pm = true;
    }
    // Midnight is hour 0 and must read 12 while staying AM: 00:05 becomes 12:05.
    if (time.GetHour() == 0)
        hour = 12;
    return platform::FormatText(u"%02d:%02d", hour, time.GetMinute());
}

// Digits of five cells and the AM/PM cell; source offsets follow the
// cells' widths, which equal the sheets' glyph widths.
void DrawClockCells(CDC* pDC, const CTime& time, CBitmap* digits, CBitmap* amPm, const std::array<RECT, 6>& cells)
{
    bool pm = false;
    const std::u16string text = TwelveHourText(time, &pm);
    // The second condition keeps the loop inside the text should it come back shorter than five
    // characters.
    for (std::size_t i = 0; i < 5 && i < text.size(); ++i) {
        if (i == kColonCell) {
            // The colon's offset is counted in digit widths, because ten digits precede it. With
            // 65-pixel digits it starts at 650; the colon cell's own narrower width would point
            // into the digits.
            DrawSpriteFrame(pDC, digits, cells[i], POINT { WidthOf(cells[0]) * kColonGlyph, 0 });
            continue;
        }
        DrawSpriteFrame(pDC, digits, cells[i], GlyphSource(cells[i], DigitGlyph(text[i])));
    }
    // AM and PM lie side by side, so PM starts one cell width to the right.
    DrawBitmapFrame(pDC, amPm, cells[kAmPmCell], POINT { pm ? WidthOf(cells[kAmPmCell]) : 0, 0 });
}

// Title frames: 0 CD, 1 iPOD, 2 RADIO, 3 AM, 4 FM 1, 5 FM 2, 6 USB, 7 AUX,
// 8 PHONE, 9 SETUP, 10 BT Audio, 11 My Music; -1 none.
int SourceTitleFrame(int mode, int band)
{
    // The range tests depend on the numeric order of the AUDIO_MODE constants. A mode inserted
    // between two ends of a range takes that range's title without any change here.
    if (mode >= AUDIO_MODE_RADIO && mode <= AUDIO_MODE_RADIO_LIST) {
        switch (band) {
        case 1:
            return 3;
        case 2:
            return 4;
        case 3:
            return 5;
        // A radio mode with an unknown band gets no title at all.
        default:
            return -1;
        }
    }
    if (mode >= AUDIO_MODE_CD_PLAY && mode <= AUDIO_MODE_CD_LOADING)
        return 0;
    if (mode >= AUDIO_MODE_USB_PLAY && mode <= AUDIO_MODE_USB_READING)
        return 6;
    if (mode >= AUDIO_MODE_MYMUSIC_PLAY && mode <= AUDIO_MODE_MYMUSIC_INFO)
        return 11;
    if (mode >= AUDIO_MODE_IPOD_PLAY && mode <= AUDIO_MODE_IPOD_READING)
        return 1;
    if (mode == AUDIO_MODE_AUX)
        return 7;
    if (mode == AUDIO_MODE_BT_AUDIO)
        return 10;
    if (mode >= AUDIO_MODE_PHONE_MENU && mode <= AUDIO_MODE_PHONE_OUTGOING_CALL)
        return 8;
    if (mode == AUDIO_MODE_SETUP)
        return 9;
    return -1;
}

// A numbered button row: the normal and the pressed picture and its cells.
struct ButtonRow {
    int normal;
    int pressed;
    // Points into the layout array given to Row and owns nothing, so that array must outlive the
    // row.
    const RECT* cells;
    int count;
};

template <std::size_t N>
constexpr ButtonRow Row(int normal, int pressed, const std::array<RECT, N>& cells)
{
    // The count is taken from the array type, so it cannot disagree with the cells it bounds.
    return ButtonRow { normal, pressed, cells.data(), static_cast<int>(N) };
}

// The numbered row of a mode with the bar active; false: none.
bool NumberedRow(int mode, int look, ButtonRow* row)
{
    // The row is written only where true is returned. Each entry names the normal picture, the
    // pressed picture and the cells, and the cell count later limits which button may be pressed.
    switch (mode) {
    case AUDIO_MODE_RADIO:
    case AUDIO_MODE_RADIO_PRESETS:
        *row = Row(332, 333, g_rcButtonsOf3);
        return true;
    case AUDIO_MODE_CD_PLAY:
    case AUDIO_MODE_CD_PLAY_2:
        *row = Row(336, 337, g_rcButtonsOf4);
        return true;
    case AUDIO_MODE_MP3CD_PLAY:
    case AUDIO_MODE_MP3CD_PLAY_2:
    case AUDIO_MODE_USB_PLAY:
    case AUDIO_MODE_USB_PLAY_2:
        *row = Row(317, 318, g_rcButtonsOf5);
        return true;
    case AUDIO_MODE_MYMUSIC_PLAY:
        *row = Row(319, 325, g_rcButtonsOf5);
        return true;
    case AUDIO_MODE_MYMUSIC_LIST:
        *row = Row(320, 321, g_rcButtonsOf2);
        return true;
    case AUDIO_MODE_MYMUSIC_LIST_2:
        *row = Row(322, 324, g_rcButtonsOf4);
        return true;
    case AUDIO_MODE_IPOD_PLAY:
        *row = Row(315, 316, g_rcButtonsOf3);
        return true;
    case AUDIO_MODE_PHONE_RECENT_CALLS:
    case AUDIO_MODE_PHONE_BOOK:
        *row = Row(328, 329, g_rcButtonsOf2);
        return true;
    case AUDIO_MODE_SETUP:
        if (look == kLookConnect) {
            *row = Row(326, 327, g_rcButtonsOf3);
            return true;
        }
        if (look == kLookDisconnect) {
            *row = Row(330, 331, g_rcButtonsOf3);
            return true;
        }
        // Setup has a numbered row only for the connect and disconnect looks, whatever the
        // indicator says.
        return false;
    default:
        return false;
    }
}

// BackToMenu has one fixed picture. ByIndicator leaves the choice between a single button and a
// numbered row to the record's Indicator1.
enum class BarKind { None, BackToMenu, ByIndicator };

BarKind BarKindOf(int mode)
{
    switch (mode) {
    case AUDIO_MODE_RADIO_LIST:
    case AUDIO_MODE_CD_LIST:
    case AUDIO_MODE_MP3CD_LIST:
    case AUDIO_MODE_MP3CD_LIST_2:
    case AUDIO_MODE_USB_LIST:
    case AUDIO_MODE_IPOD_LIST:
    case AUDIO_MODE_IPOD_LIST_2:
    case AUDIO_MODE_PHONE_MENU:
    case AUDIO_MODE_PHONE_BOOK_2:
        return BarKind::BackToMenu;
    case AUDIO_MODE_RADIO:
    case AUDIO_MODE_RADIO_PRESETS:
    case AUDIO_MODE_CD_PLAY:
    case AUDIO_MODE_CD_PLAY_2:
    case AUDIO_MODE_MP3CD_PLAY:
    case AUDIO_MODE_MP3CD_PLAY_2:
    case AUDIO_MODE_USB_PLAY:
    case AUDIO_MODE_USB_PLAY_2:
    case AUDIO_MODE_USB_LIST_2:
    case AUDIO_MODE_MYMUSIC_PLAY:
    case AUDIO_MODE_MYMUSIC_LIST:
    case AUDIO_MODE_MYMUSIC_LIST_2:
    case AUDIO_MODE_IPOD_PLAY:
    case AUDIO_MODE_PHONE_RECENT_CALLS:
    case AUDIO_MODE_PHONE_BOOK:
    case AUDIO_MODE_SETUP:
        return BarKind::ByIndicator;
    // A mode not listed above has no bar, so a new screen that needs one must be added here, and
    // in NumberedRow too if it has numbered buttons.
    default:
        return BarKind::None;
    }
}

}

// ---- clock and frames ----

void CDrawMain::DrawClockScreen(CDC* pDC)
{
    // The panel goes first, since later copies cover earlier ones where they meet.
    DrawBitmapFrame(pDC, Bitmap(IDB_CLOCK_PANEL), g_rcClockPanel);
    DrawBitmapFrame(pDC, Bitmap(IDB_CLOCK_TITLE), g_rcClockTitle);
    DrawClockTimeAndDate(pDC);
}

void CDrawMain::DrawClockTimeAndDate(CDC* pDC)
{
    // One copy serves both the digits and the date, so they cannot come from different moments
    // around midnight.
    const CTime time = m_LastClockTime;
    DrawClockCells(pDC, time, Bitmap(IDB_CLOCK_DIGITS), Bitmap(IDB_CLOCK_AM_PM), g_rcClockDigits);
    const std::u16string date = platform::FormatText(
        u"%04d.%02d.%02d %s", time.GetYear(), time.GetMonth(), time.GetDay(), WeekdayName(time.GetDayOfWeek()));
    DrawTextInRect(pDC, date, g_rcClockDate, kDateHeight, kTextWeight, TA_CENTER, kDateColour);
}

void CDrawMain::DrawSmallClock(CDC* pDC)
{
    DrawClockCells(pDC, m_LastClockTime, Bitmap(IDB_SMALL_DIGITS), Bitmap(IDB_SMALL_AM_PM), g_rcSmallClockDigits);
}

void CDrawMain::DrawSourceTitle(CDC* pDC)
{
    if (Misses(pDC, g_rcSourceTitle))
        return;
    DEBUGCHK(pDC && m_pDisplayData && m_pStringData);
    const int mode = m_pDisplayData->GetAudioNormalInfo()->AudioMode;
    const int band = m_pDisplayData->GetAudioRadioInfo()->RadioBand;
    const int frame = SourceTitleFrame(mode, band);
    // Frames are stacked, so the offset runs downwards: USB is frame 6 and starts at 37 * 6 = 222.
    // The -1 answer must be kept out, as it would give a negative offset.
    if (frame >= 0)
        DrawBitmapFrame(pDC, Bitmap(IDB_SOURCE_TITLES), g_rcSourceTitle, POINT { 0, kTitleHeight * frame });
}

void CDrawMain::DrawCentreFrame(CDC* pDC)
{
    DEBUGCHK(pDC && m_pDisplayData && m_pStringData);
    DrawBitmapFrame(pDC, Bitmap(IDB_CENTRE_FRAME), g_rcCentreFrame);
}

void CDrawMain::DrawMessageFrame(CDC* pDC)
{
    DEBUGCHK(pDC && m_pDisplayData && m_pStringData);
    // Uses the same tall rectangle as DrawCentreFrameTall, with a different picture.
    DrawBitmapFrame(pDC, Bitmap(IDB_MESSAGE_FRAME), g_rcCentreFrameTall);
}

// ---- bottom button bar ----

void CDrawMain::DrawButtonBar(CDC* pDC)
{
    DEBUGCHK(pDC && m_pDisplayData && m_pStringData);
    const AudioNormalInfo& info = *m_pDisplayData->GetAudioNormalInfo();
    const int mode = info.AudioMode;
    const int barActive = info.Indicator1;
    const int look = m_nButtonBarVariant;
    const int pressed = info.SoundField;

    // Only the by-mode look can be suppressed; the other looks go straight on to the bar.
    if (look == kLookByMode) {
        const int category = info.SetupCategory;
        const int item = info.SetupItem;
        const int raw = info.SetupRawValue;
        // Two phone items in setup keep the bar even with a popup or a nonzero raw value. The
        // entry item does so only while the bits above the low four are clear: raw 5 shifts to 0
        // and is kept, raw 18 shifts to 1 and falls through to the tests below.
        const bool keptOnSetupPage = mode == AUDIO_MODE_SETUP && category == kPhoneCategory
            && (item == kMicrophoneItem || (item == kPhoneEntryItem && (raw >> 4) == 0));
        if (!keptOnSetupPage) {
            // Any one of these hides the bar. Indicator2 does not count on the phone menu, and a
            // raw value counts only in setup.
            const bool suppressed = (info.Indicator2 == 1 && mode != AUDIO_MODE_PHONE_MENU) || info.Indicator3 == 1
                || info.PopupActive == 1 || (mode == AUDIO_MODE_SETUP && raw != 0);
            if (suppressed)
                return;
        }
    }

    switch (BarKindOf(mode)) {
    case BarKind::None:
        return;
    case BarKind::BackToMenu:
        DrawBitmapFrame(pDC, Bitmap(IDB_BACK_MENU_BUTTON), g_rcButtonBar);
        return;
    case BarKind::ByIndicator:
        break;
    }
    // An inactive bar shows one button: back and menu in setup, plain menu in the other modes of
    // this kind.
    if (barActive == 0) {
        DrawBitmapFrame(pDC, Bitmap(mode == AUDIO_MODE_SETUP ? IDB_BACK_MENU_BUTTON : IDB_MENU_BUTTON), g_rcButtonBar);
        return;
    }
    // NumberedRow is asked only when the indicator is exactly 1; any other nonzero value draws
    // nothing.
    ButtonRow row {};
    if (barActive != 1 || !NumberedRow(mode, look, &row))
        return;
    // The whole row is painted in its normal state first, and the pressed button then replaces its
    // own cell.
    DrawBitmapFrame(pDC, Bitmap(row.normal), g_rcButtonBar);
    // Only a button of this row: a mode and a pressed button from different
    // moments must not reach outside the cells.
    if (pressed < 1 || pressed > row.count)
        return;
    LONG sourceX = 0;
    // The pressed picture holds the buttons side by side at their cell widths, which may differ,
    // so the offset is a sum. Button 3 starts after the widths of cells 0 and 1, and button 1
    // starts at 0.
    for (int i = 0; i < pressed - 1; ++i)
        sourceX += WidthOf(row.cells[i]);
    DrawBitmapFrame(pDC, Bitmap(row.pressed), row.cells[pressed - 1], POINT { sourceX, 0 });
}

// ---- header icons, volume and lock ----

void CDrawMain::DrawUSBIcon(CDC* pDC)
{
    if (Misses(pDC, g_rcUSBIcon))
        return;
    const AudioDiscInfo& disc = *m_pDisplayData->GetAudioDiscInfo();
    const int usb = disc.UsbIcon;
    const int usb2 = disc.UsbIcon2;
    // Either of the two flags is enough to show the icon.
    if (usb2 == 1 || usb == 1)
        DrawBitmapFrame(pDC, Bitmap(IDB_USB_ICON), g_rcUSBIcon);
}

void CDrawMain::DrawAuxIcon(CDC* pDC)
{
    if (Misses(pDC, g_rcAuxIcon))
        return;
    const int aux = m_pDisplayData->GetAudioDiscInfo()->AuxIconState;
    if (aux == 1)
        DrawBitmapFrame(pDC, Bitmap(IDB_AUX_ICON), g_rcAuxIcon);
}

// The sheet is 27 wide in a 32-wide place; the copy covers what it has.
void CDrawMain::DrawDiscIcon(CDC* pDC)
{
    if (Misses(pDC, g_rcDiscIcon))
        return;
    const int disc = m_pDisplayData->GetAudioDiscInfo()->DiscIcon;
    if (disc == 1)
        DrawBitmapFrame(pDC, Bitmap(IDB_DISC_ICON), g_rcDiscIcon);
}

// Three frames; a state past them shows nothing.
void CDrawMain::DrawVoiceRecognition(CDC* pDC)
{
    const int state = m_pDisplayData->GetAudioDiscInfo()->VoiceRecognition;
    if (state < 1 || state > kVoiceFrames)
        return;
    // States count from 1 and frames from 0, so states 1, 2 and 3 start at rows 0, 28 and 56.
    DrawSpriteFrame(
        pDC, Bitmap(IDB_VOICE_RECOGNITION), g_rcVoiceRecognition, POINT { 0, kVoiceFrameHeight * (state - 1) });
}

void CDrawMain::DrawMuteIcon(CDC* pDC)
{
    if (Misses(pDC, g_rcMuteIcon))
        return;
    const int mute = m_pDisplayData->GetAudioNormalInfo()->Mute;
    // Any nonzero value shows the icon, whereas the lock icon needs exactly 1.
    if (mute != 0)
        DrawSpriteFrame(pDC, Bitmap(IDB_MUTE_ICON), g_rcMuteIcon);
}

void CDrawMain::DrawLockIcon(CDC* pDC)
{
    if (Misses(pDC, g_rcLockIcon))
        return;
    const int lock = m_pDisplayData->GetAudioNormalInfo()->Lock;
    if (lock == 1) {
        DrawSpriteFrame(pDC, Bitmap(IDB_LOCK_ICON), g_rcLockIcon);
        return;
    }
    // Without a background buffer to copy from, the place is left as it is.
    if (!m_pFullBackgroundBuffer || !m_pFullBackgroundBuffer->GetDC())
        return;
    // Unlike the other icons, an absent lock is actively painted over. The buffer uses the
    // screen's coordinates, so the same rectangle serves as source and target.
    pDC->BitBlt(g_rcLockIcon.left, g_rcLockIcon.top, WidthOf(g_rcLockIcon), g_rcLockIcon.bottom - g_rcLockIcon.top,
        m_pFullBackgroundBuffer->GetDC(), g_rcLockIcon.left, g_rcLockIcon.top, SRCCOPY);
}

void CDrawMain::DrawVolume(CDC* pDC)
{
    const AudioNormalInfo& info = *m_pDisplayData->GetAudioNormalInfo();
    const int shown = info.Indicator0;
    const int volume = info.Volume;
    if (shown == 0)
        return;
    // The level goes into a bar width and glyph offsets below, so it is held to 0..kVolumeMax
    // first.
    const int v = std::clamp(volume, 0, kVolumeMax);
    DrawBitmapFrame(pDC, Bitmap(IDB_VOLUME_BACK), g_rcVolume);
    if (v > 0) {
        // The scale picture is uncovered from the left by narrowing the target to the current
        // level. Level 0 is skipped, as its rectangle would have no width.
        const RECT filled = MakeRect(
            g_rcVolumeLevel.left, g_rcVolumeLevel.top, kVolumeStep * v, g_rcVolumeLevel.bottom - g_rcVolumeLevel.top);
        DrawBitmapFrame(pDC, Bitmap(IDB_VOLUME_SCALE), filled);
    }
    // At either end the word MIN or MAX stands in place of the number.
    if (v == 0 || v == kVolumeMax) {
        DrawBitmapFrame(
            pDC, Bitmap(IDB_VOLUME_MIN_MAX), g_rcVolumeMinMax, POINT { 0, v == kVolumeMax ? kMinMaxHeight : 0 });
        return;
    }
    // A single digit goes into the first cell, without a leading zero, and the second cell stays
    // empty.
    if (v < 10) {
        DrawSpriteFrame(pDC, Bitmap(IDB_VOLUME_DIGITS), g_rcVolumeDigits[0], POINT { kVolumeGlyphWidth * v, 0 });
        return;
    }
    // Level 12 takes glyph 1 at offset 9 and glyph 2 at offset 18. There are only two cells, so
    // kVolumeMax must not exceed 100.
    DrawSpriteFrame(pDC, Bitmap(IDB_VOLUME_DIGITS), g_rcVolumeDigits[0], POINT { kVolumeGlyphWidth * (v / 10), 0 });
    DrawSpriteFrame(pDC, Bitmap(IDB_VOLUME_DIGITS), g_rcVolumeDigits[1], POINT { kVolumeGlyphWidth * (v % 10), 0 });
}
