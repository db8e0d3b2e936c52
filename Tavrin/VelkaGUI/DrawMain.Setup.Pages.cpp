// The setup menu inside a category: the display, sound, phone and system
// lists, the display and sound pages (brightness, MP3 information, tone,
// balance/fader, speed volume, voice-recognition volume) and the phone pages
// (pairing, registered phones, download, Bluetooth off).
//
// Values from the head unit place knobs, lines and lamps. Lamps and
// highlights are drawn only for indexes inside their tables; knob, line and
// marker positions follow the values as they come, computed wide and skipped
// when they lie wholly off the full-screen buffer (the raster clips the rest).
#include "Tavrin/VelkaGUI/DrawMain.h"

#include "CECommonFiles/UI/DrawHelper.h"
#include "Tavrin/DisplayData.h"
#include "Tavrin/StringDataStore.h"
#include "Tavrin/VelkaGUI/BitmapIds.h"
#include "Tavrin/VelkaGUI/Layout.h"
#include "Tavrin/VelkaGUI/PaintConstants.h"
#include "platform/Text.h"
#include "platform/Trace.h"

#include <algorithm>
#include <cstdint>

namespace {

// Page bitmaps (536x190) and their parts.
constexpr int IDB_BALANCE_MARKER = 294; // 19x19
constexpr int IDB_DOWNLOAD_DOT = 295; // 15x14
constexpr int IDB_DOWNLOAD_KINDS = 296; // two 197x48 frames stacked: recent calls, phone book
constexpr int IDB_BRIGHTNESS_PAGE = 395;
constexpr int IDB_BRIGHTNESS_BAR = 396;
constexpr int IDB_BRIGHTNESS_BUTTONS = 397; // four 100x74 frames
constexpr int IDB_MP3_INFO_PAGE = 408;
constexpr int IDB_MP3_INFO_BUTTONS = 409; // two 100x89 frames
constexpr int IDB_LAMP = 411; // 15x15
constexpr int IDB_BALANCE_GRID = 414;
constexpr int IDB_TONE_PAGE = 415;
constexpr int IDB_TONE_ROWS = 416; // three 41-pixel rows: 68 label + 330 bar
constexpr int IDB_BALANCE_PAGE = 417;
constexpr int IDB_BALANCE_BUTTONS = 418; // three 100x48 frames stacked
constexpr int IDB_SPEED_VOLUME_PAGE = 419;
constexpr int IDB_SPEED_VOLUME_BUTTONS = 420; // four 100x74 frames
constexpr int IDB_KNOB = 421; // 5x19
constexpr int IDB_VOICE_VOLUME_PAGE = 427;
constexpr int IDB_VOICE_VOLUME_FILL = 428; // 270x19, 45 segments
constexpr int IDB_VOICE_VOLUME_BAR = 429;

constexpr int kValueTextHeight = 20;
constexpr int kSpeedTextHeight = 25;
constexpr int kLineTextHeight = 28;
constexpr int kQuestionTextHeight = 25;
constexpr int kVoiceVolumeTextHeight = 45;
constexpr COLORREF kLineColour = RGB(229, 233, 237);
constexpr COLORREF kYellow = RGB(252, 255, 0);
constexpr COLORREF kPinkText = RGB(253, 230, 235);
constexpr COLORREF kBalanceLineColour = RGB(0, 208, 255);

constexpr LONG kKnobWidth = 5;
constexpr LONG kKnobHeight = 19;
constexpr LONG kBrightnessStep = 23;
constexpr LONG kToneStep = 10;
constexpr LONG kToneRowHeight = 41;
constexpr LONG kToneLabelWidth = 68;
// Brightness, MP3 and speed volume sheets hold their button frames side by side, so the source x
// is button * 100. The balance sheet stacks its frames and steps in y by kBalanceButtonHeight
// instead.
constexpr LONG kButtonFrameWidth = 100;
constexpr LONG kBalanceButtonHeight = 48;
constexpr LONG kBalanceStep = 5;
constexpr LONG kMarkerSide = 19;
// Half of 19 rounded down. Subtracting 9 from a position puts the marker's middle pixel, offset 9
// of 0..18, on that position.
constexpr LONG kMarkerHalf = 9;
constexpr int kBalanceLineWidth = 2;
// The fill bitmap is 270 pixels wide for 45 segments, so one volume step is 270 / 45 = 6 pixels.
constexpr LONG kVoiceVolumeSegment = 6;
constexpr LONG kStarFrameX = 30 * 26;
constexpr LONG kDownloadKindHeight = 48;
// DrawDownloadProgress counts 0..5 and uses the count as an index into g_rcDownloadDots, so this
// must not exceed the number of rectangles in that table.
constexpr int kDownloadPlaces = 6;

constexpr int kPhoneNameSlot = 24; // 422 side
constexpr int kRegisteredPhonesSlot = 25; // 422 side
constexpr int kPhonesOnFirstPage = 3;
constexpr int kRegisteredPhonePages = 2;

// Dialog button sets of the popups.
constexpr int kButtonsOk = 0;
constexpr int kButtonsCancel = 4;
constexpr int kButtonsYesNo = 5;
constexpr int kButtonsStop = 7;
constexpr int kQuestionIcon = 1;

// A negative argument would turn into a huge index, so callers test the range or loop over fixed
// bounds before calling.
std::size_t Index(int i) { return static_cast<std::size_t>(i); }

// A w x h piece whose top-left lands at (x, y), computed wide: anything that
// misses the full-screen buffer altogether is not drawn.
bool OnScreen(std::int64_t x, std::int64_t y, std::int64_t w, std::int64_t h)
{
    // The comparisons are strict because the right and bottom edges lie outside the piece: with x
    // = -5 and w = 5 the sum is 0, no pixel is left on the buffer and the result is false. One
    // pixel of overlap is enough for true.
    return x + w > 0 && x < kFullWidth && y + h > 0 && y < kFullHeight;
}

void DrawSpriteAt(CDC* pDC, CBitmap* bitmap, std::int64_t x, std::int64_t y, LONG w, LONG h)
{
    // This test must come before the casts to LONG below. Once it passes, x lies between -w and
    // kFullWidth, and y likewise between its limits, so narrowing from 64 bits loses nothing even
    // if the head unit sent an extreme value.
    if (!OnScreen(x, y, w, h))
        return;
    DrawSpriteFrame(pDC, bitmap, MakeRect(static_cast<LONG>(x), static_cast<LONG>(y), w, h));
}

void DrawCentred(CDrawTextContext& context, std::u16string_view text, const RECT& rect)
{
    // The x passed is the middle of the rectangle, which centres the text only if the context was
    // created with TA_CENTER, as the callers here do. ETO_CLIPPED cuts off what runs past the
    // rectangle.
    context.GetDC()->ExtTextOut(rect.left + (rect.right - rect.left) / 2, rect.top, ETO_CLIPPED, &rect, text);
}

// The magnitude of any int, INT_MIN included.
unsigned Magnitude(int value) { return value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value); }

// Only positive values need an explicit sign: 3 gives "+3", 0 gives "0" and -3 gives "-3", where
// %d writes the minus itself.
std::u16string ToneText(int value) { return platform::FormatText(value > 0 ? u"+%d" : u"%d", value); }

std::u16string FaderText(int fader)
{
    // Negative is front and positive is back, so -3 reads "F = 3" and 3 reads "B = 3".
    // DrawSetupBalanceFader uses the same sign for its line, which moves up for negative values;
    // change both together.
    if (fader == 0)
        return u"F = B";
    return platform::FormatText(fader < 0 ? u"F = %u" : u"B = %u", Magnitude(fader));
}

std::u16string BalanceText(int balance)
{
    // Negative is left and positive is right, matching the x direction of the balance line: -4
    // reads "L = 4".
    if (balance == 0)
        return u"L = R";
    return platform::FormatText(balance < 0 ? u"L = %u" : u"R = %u", Magnitude(balance));
}

std::u16string SpeedLevelWord(int level)
{
    switch (level) {
    case 1:
        return u"약";
    case 2:
        return u"중";
    case 3:
        return u"강";
    // Level 0 and any value outside 1..3 share this word, so the list button has a text for every
    // value. The speed volume page differs: it lights no lamp for a level outside 0..3.
    default:
        return u"해제";
    }
}

// Two centred lines in the setup line places, the second in its own colour,
// then the page's buttons (-1: none).
void DrawTwoLinePage(CDrawMain& draw, CDC* pDC, std::u16string_view path, std::u16string_view line1,
    std::u16string_view line2, COLORREF line2Colour, int buttons)
{
    // Painting order matters: the frame goes down first so that the path, the lines and the
    // buttons end up on top of it.
    draw.DrawMenuFrame(pDC);
    draw.DrawMenuPath(pDC, path);
    DrawTextInRect(pDC, line1, g_rcSetupLine1, kLineTextHeight, kTextWeight, TA_CENTER, kLineColour);
    DrawTextInRect(pDC, line2, g_rcSetupLine2, kLineTextHeight, kTextWeight, TA_CENTER, line2Colour);
    // The connecting, deleting and disconnecting pages pass -1, since they report something in
    // progress and offer no key in the dialog.
    if (buttons >= 0)
        draw.DrawDialogButtons(pDC, buttons);
}

}

// Types of CDrawMain::SetupListEntry's fields: a member type may not use the
// file's own.
namespace setup_lists {

// What a list row shows beside its text.
enum class Widget { None, CheckBox, NarrowButton, Button };

// The record value a row reads.
enum class Field {
    None,
    ModePopup,
    TextScroll,
    SpeedLevel,
    VoiceVolume,
    PhoneCount,
    AutoDownload,
    Streaming,
    RearLock,
    VoiceMode,
    Language,
};

}

namespace {

using setup_lists::Field;
using setup_lists::Widget;

// The values the lists show, read once per paint.
struct ListValues {
    int rearLock;
    int voiceVolume;
    int speedLevel;
    int modePopup;
    int textScroll;
    int language;
    int phoneCount;
    int autoDownload;
    int streaming;
    int voiceMode;

    // This is where the record's numbered fields get their meaning for the lists. A row's Field
    // selects one of these copies, so a change in the record's layout needs a change here and not
    // in the entry tables.
    explicit ListValues(const AudioNormalInfo& info)
        : rearLock(info.Lock)
        , voiceVolume(info.SoundVolume)
        , speedLevel(info.SoundMode)
        , modePopup(info.SetupA1)
        , textScroll(info.SetupA2)
        , language(info.SetupA6)
        , phoneCount(info.SetupB1)
        , autoDownload(info.SetupB2)
        , streaming(info.SetupB3)
        , voiceMode(info.SetupA8)
    {
    }

    int Of(Field field) const
    {
        switch (field) {
        case Field::ModePopup:
            return modePopup;
        case Field::TextScroll:
            return textScroll;
        case Field::SpeedLevel:
            return speedLevel;
        case Field::VoiceVolume:
            return voiceVolume;
        case Field::PhoneCount:
            return phoneCount;
        case Field::AutoDownload:
            return autoDownload;
        case Field::Streaming:
            return streaming;
        case Field::RearLock:
            return rearLock;
        case Field::VoiceMode:
            return voiceMode;
        case Field::Language:
            return language;
        case Field::None:
            break;
        }
        // Reached for Field::None, and for a value that has no case above.
        return 0;
    }

    // The word on a row's button.
    std::u16string Word(Field field) const
    {
        // Words exist for the four fields that the tables pair with a button widget. Another field
        // gives an empty string, so a new button row needs its own case here. For voice mode and
        // language, 2 selects the second word and every other value the first.
        switch (field) {
        case Field::SpeedLevel:
            return SpeedLevelWord(speedLevel);
        case Field::VoiceVolume:
            return platform::FormatText(u"%d", voiceVolume);
        case Field::VoiceMode:
            return voiceMode == 2 ? u"숙련모드" : u"일반모드";
        case Field::Language:
            return language == 2 ? u"English" : u"한국어";
        default:
            return {};
        }
    }
};

}

// One row of a category list. item is matched against the record's SetupItem, page counts from 1
// and row counts from 0 within its page. Both page and highlight are looked up from the matching
// entry, so the head unit's item number alone decides what is shown.
struct CDrawMain::SetupListEntry {
    int item;
    int page;
    int row;
    // The text goes through FormatText for Field::PhoneCount alone; in other rows a percent sign
    // would be drawn as it stands.
    const char16_t* text; // "%d" in it takes the field's value
    Widget widget;
    Field field;
};

// ---- category lists ----

// An item the table does not hold draws nothing at all. pages 0: one page
// without position or scroll bar.
void CDrawMain::DrawSetupList(
    CDC* pDC, std::u16string_view path, const SetupListEntry* entries, std::size_t count, int pages)
{
    DEBUGCHK(pDC && m_pDisplayData);
    if (!m_pDisplayData)
        return;
    const AudioNormalInfo* info = m_pDisplayData->GetAudioNormalInfo();
    const int item = info->SetupItem;
    const ListValues values(*info);
    // The first entry with the item number wins, so the numbers in a table must be unique. In the
    // display list, item 6 is found with page 2 and row 0, which shows the second page with its
    // first row highlighted.
    const SetupListEntry* current
        = std::find_if(entries, entries + count, [&](const SetupListEntry& entry) { return entry.item == item; });
    if (current == entries + count)
        return;
    const int page = current->page;
    const int highlighted = current->row;

    DrawMenuListFrame(pDC);
    DrawMenuPath(pDC, path);
    // pages is also the total shown beside the page number, so it must match the highest page in
    // the table, or be 0 to leave out both position and scroll bar.
    if (pages > 0)
        DrawMenuPosition(pDC, page, pages);
    DrawMenuHighlight(pDC, highlighted);
    if (pages > 0)
        DrawScrollBar(pDC, page, pages);
    // The whole table is walked because entries of other pages are simply skipped; the order of
    // entries does not affect where a row lands, since entry->row gives the place.
    for (const SetupListEntry* entry = entries; entry != entries + count; ++entry) {
        if (entry->page != page)
            continue;
        const int selected = entry->row == highlighted ? 1 : 0;
        // With three registered phones "(%d/5)" becomes "(3/5)".
        const std::u16string text = entry->field == Field::PhoneCount
            ? platform::FormatText(entry->text, values.phoneCount)
            : std::u16string(entry->text);
        DrawMenuRowText(pDC, text, entry->row, selected);
        // A check box takes the field's raw number through Of, while the two button kinds take its
        // word through Word. The field of a row must therefore suit its widget.
        switch (entry->widget) {
        case Widget::CheckBox:
            DrawCheckBox(pDC, values.Of(entry->field), entry->row, selected);
            break;
        case Widget::NarrowButton:
            DrawNarrowToggleButton(pDC, values.Word(entry->field), entry->row, selected);
            break;
        case Widget::Button:
            DrawToggleButton(pDC, values.Word(entry->field), entry->row, selected);
            break;
        case Widget::None:
            break;
        }
    }
}

void CDrawMain::DrawSetupDisplayList(CDC* pDC)
{
    // Item numbers come from the head unit and have gaps: 4 and 5 are not in this table, so the
    // list paints nothing for them. New rows must use the number the head unit sends, not the next
    // free one.
    static constexpr SetupListEntry kEntries[] = {
        { 1, 1, 0, u"밝기조정", Widget::None, Field::None },
        { 2, 1, 1, u"모드변경 팝업표시", Widget::CheckBox, Field::ModePopup },
        { 3, 1, 2, u"문자스크롤", Widget::CheckBox, Field::TextScroll },
        { 6, 2, 0, u"MP3 정보 표시설정", Widget::None, Field::None },
    };
    DrawSetupList(pDC, u"화면", kEntries, std::size(kEntries), 2);
}

void CDrawMain::DrawSetupSoundList(CDC* pDC)
{
    // The three rows fit on one page, hence pages 0 below. Item 2 has no entry here.
    static constexpr SetupListEntry kEntries[] = {
        { 1, 1, 0, u"오디오설정", Widget::None, Field::None },
        { 3, 1, 1, u"차량연동 음량", Widget::NarrowButton, Field::SpeedLevel },
        { 4, 1, 2, u"음성인식 음량", Widget::NarrowButton, Field::VoiceVolume },
    };
    DrawSetupList(pDC, u"사운드", kEntries, std::size(kEntries), 0);
}

void CDrawMain::DrawSetupPhoneList(CDC* pDC)
{
    // Seven items over three pages: item 5, for example, shows rows 4, 5 and 6 with the middle one
    // highlighted.
    static constexpr SetupListEntry kEntries[] = {
        { 1, 1, 0, u"신규 폰 등록", Widget::None, Field::None },
        { 2, 1, 1, u"등록 폰 목록 (%d/5)", Widget::None, Field::PhoneCount },
        { 3, 1, 2, u"전화번호부 다운로드", Widget::None, Field::None },
        { 4, 2, 0, u"전화번호부 자동 다운로드", Widget::CheckBox, Field::AutoDownload },
        { 5, 2, 1, u"블루투스 오디오 스트리밍", Widget::CheckBox, Field::Streaming },
        { 6, 2, 2, u"마이크 음량 설정", Widget::None, Field::None },
        { 7, 3, 0, u"블루투스 모드 해제", Widget::None, Field::None },
    };
    DrawSetupList(pDC, u"폰", kEntries, std::size(kEntries), 3);
}

void CDrawMain::DrawSetupSystemList(CDC* pDC)
{
    // Numbering starts at 2 here, so SetupItem 1 leaves the screen untouched by this list.
    static constexpr SetupListEntry kEntries[] = {
        { 2, 1, 0, u"후석 잠금", Widget::CheckBox, Field::RearLock },
        { 3, 1, 1, u"메모리 정보", Widget::None, Field::None },
        { 4, 1, 2, u"음성인식모드", Widget::Button, Field::VoiceMode },
        { 5, 2, 0, u"언어선택", Widget::Button, Field::Language },
    };
    DrawSetupList(pDC, u"시스템", kEntries, std::size(kEntries), 2);
}

// ---- display and sound pages ----

void CDrawMain::DrawSetupBrightness(CDC* pDC)
{
    DEBUGCHK(pDC && m_pDisplayData);
    if (!m_pDisplayData)
        return;
    const AudioNormalInfo* info = m_pDisplayData->GetAudioNormalInfo();
    const int subItem = info->SetupSubItem;
    const int mode = info->SetupA4;
    const int brightness = info->SetupA5;

    DrawMenuFrame(pDC);
    DrawBitmapFrame(pDC, Bitmap(IDB_BRIGHTNESS_PAGE), g_rcSetupPage);
    DrawMenuPath(pDC, u"화면>밝기조정");
    // Sub-item 1 is the brightness bar and 2..5 are the buttons below, so at most one part of the
    // page is highlighted.
    if (subItem == 1)
        DrawBitmapFrame(pDC, Bitmap(IDB_BRIGHTNESS_BAR), g_rcBrightnessBar);
    // Brightness counts from 1: value 1 leaves the knob at the rectangle's left edge and value 5
    // moves it 4 * 23 = 92 pixels right. The value is widened before the subtraction and the
    // product, so an extreme int cannot overflow.
    DrawSpriteAt(pDC, Bitmap(IDB_KNOB),
        g_rcBrightnessKnob.left + (static_cast<std::int64_t>(brightness) - 1) * kBrightnessStep, g_rcBrightnessKnob.top,
        kKnobWidth, kKnobHeight);
    // Sub-item 4 gives button 2, whose frame starts at x = 200 in the sheet. The range test also
    // keeps the index inside the four button places.
    if (subItem >= 2 && subItem <= 5) {
        const int button = subItem - 2;
        DrawBitmapFrame(pDC, Bitmap(IDB_BRIGHTNESS_BUTTONS), g_rcBrightnessButtons[Index(button)],
            POINT { button * kButtonFrameWidth, 0 });
    }
    // The lamp shows the mode in force and the highlight above shows the cursor, so the two can
    // stand at different places. Mode counts from 1, hence the - 1.
    if (mode >= 1 && mode <= 3)
        DrawSpriteFrame(pDC, Bitmap(IDB_LAMP), g_rcBrightnessMarks[Index(mode - 1)]);
}

void CDrawMain::DrawSetupMP3Info(CDC* pDC)
{
    DEBUGCHK(pDC && m_pDisplayData);
    if (!m_pDisplayData)
        return;
    const AudioNormalInfo* info = m_pDisplayData->GetAudioNormalInfo();
    const int subItem = info->SetupSubItem;
    const int value = info->SetupA3;

    DrawMenuFrame(pDC);
    DrawBitmapFrame(pDC, Bitmap(IDB_MP3_INFO_PAGE), g_rcSetupPage);
    DrawMenuPath(pDC, u"화면>MP3 정보 표시설정");
    if (subItem == 1 || subItem == 2) {
        const int button = subItem - 1;
        DrawBitmapFrame(pDC, Bitmap(IDB_MP3_INFO_BUTTONS), g_rcMP3InfoButtons[Index(button)],
            POINT { button * kButtonFrameWidth, 0 });
    }
    // This value counts from 0 and is used directly as the index, while the sub-item above counts
    // from 1.
    if (value == 0 || value == 1)
        DrawSpriteFrame(pDC, Bitmap(IDB_LAMP), g_rcMP3InfoMarks[Index(value)]);
}

// The dispatcher sends sub-items 1..3 here; any other highlights no row.
void CDrawMain::DrawSetupTone(CDC* pDC)
{
    DEBUGCHK(pDC && m_pDisplayData);
    if (!m_pDisplayData)
        return;
    const AudioNormalInfo* info = m_pDisplayData->GetAudioNormalInfo();
    const int subItem = info->SetupSubItem;
    const int adjusting = info->SetupOption;
    // SoundLevels holds balance at 0 and fader at 1, which the balance page reads; the three tone
    // rows start at 2, in the order they are drawn.
    const int values[3] = { info->SoundLevels[2], info->SoundLevels[3], info->SoundLevels[4] };

    DrawMenuFrame(pDC);
    DrawBitmapFrame(pDC, Bitmap(IDB_TONE_PAGE), g_rcSetupPage);
    DrawMenuPath(pDC, u"사운드>오디오설정");
    if (subItem >= 1 && subItem <= 3) {
        const int row = subItem - 1;
        // While the user is only choosing a row its label is highlighted; while adjusting, its bar
        // is. Both come from the same sheet: for the third row the label is cut from (0, 82) and
        // the bar from (68, 82).
        if (adjusting == 0)
            DrawBitmapFrame(pDC, Bitmap(IDB_TONE_ROWS), g_rcToneLabels[Index(row)], POINT { 0, row * kToneRowHeight });
        else
            DrawBitmapFrame(
                pDC, Bitmap(IDB_TONE_ROWS), g_rcToneBars[Index(row)], POINT { kToneLabelWidth, row * kToneRowHeight });
    }
    CDrawTextContext context(pDC, kValueTextHeight, 0, kTextWeight, TA_CENTER, kWhite);
    for (int i = 0; i < 3; ++i) {
        const RECT& knob = g_rcToneKnobs[Index(i)];
        // Tone is signed around 0: the knob rectangle marks the zero place, and -4 puts the knob
        // 40 pixels to its left.
        DrawSpriteAt(pDC, Bitmap(IDB_KNOB), knob.left + static_cast<std::int64_t>(values[i]) * kToneStep, knob.top,
            kKnobWidth, kKnobHeight);
        DrawCentred(context, ToneText(values[i]), g_rcToneValues[Index(i)]);
    }
    // Tone is the first and balance/fader the second half of one audio setting, so both pages use
    // the same path and differ in position, 1 of 2 here and 2 of 2 there.
    DrawMenuPosition(pDC, 1, 2);
}

// Buttons 전후, 좌우, 초기화 are sub-items 4..6; the page also shows for
// other sub-items (0 with a page open), which highlight no button.
void CDrawMain::DrawSetupBalanceFader(CDC* pDC)
{
    DEBUGCHK(pDC && m_pDisplayData);
    if (!m_pDisplayData)
        return;
    const AudioNormalInfo* info = m_pDisplayData->GetAudioNormalInfo();
    const int subItem = info->SetupSubItem;
    const int adjusting = info->SetupOption;
    const int balance = info->SoundLevels[0];
    const int fader = info->SoundLevels[1];

    DrawMenuFrame(pDC);
    DrawBitmapFrame(pDC, Bitmap(IDB_BALANCE_PAGE), g_rcSetupPage);
    DrawMenuPath(pDC, u"사운드>오디오설정");
    // Unlike the tone page, adjusting removes the button highlight altogether and draws the grid
    // instead, whichever sub-item is set.
    if (adjusting == 0) {
        if (subItem >= 4 && subItem <= 6) {
            const int button = subItem - 4;
            DrawBitmapFrame(pDC, Bitmap(IDB_BALANCE_BUTTONS), g_rcBalanceButtons[Index(button)],
                POINT { 0, button * kBalanceButtonHeight });
        }
    } else {
        DrawBitmapFrame(pDC, Bitmap(IDB_BALANCE_GRID), g_rcBalanceGrid);
    }
    {
        // The inner block ends the text context before the lines and the marker are drawn.
        CDrawTextContext context(pDC, kValueTextHeight, 0, kTextWeight, TA_CENTER, kWhite);
        DrawCentred(context, FaderText(fader), g_rcBalanceValues[0]);
        DrawCentred(context, BalanceText(balance), g_rcBalanceValues[1]);
    }
    // Both lines span the square; their zero point is the centre's top-left.
    const std::int64_t y = g_rcBalanceCentre.top + static_cast<std::int64_t>(fader) * kBalanceStep;
    // Five pixels per step from the centre: balance 4 puts x 20 pixels to the right and fader -3
    // puts y 15 pixels up. Both stay 64 bits wide until OnScreen has accepted them.
    const std::int64_t x = g_rcBalanceCentre.left + static_cast<std::int64_t>(balance) * kBalanceStep;
    const RECT& square = g_rcBalanceSquare;
    // The tested area is widened by the pen width, since a line two pixels thick covers more than
    // its end points. Passing the test also guarantees that y fits the casts to int.
    if (OnScreen(square.left, y, square.right - square.left + kBalanceLineWidth, kBalanceLineWidth))
        DrawLine(pDC, PS_SOLID, square.left, static_cast<int>(y), square.right, static_cast<int>(y), kBalanceLineWidth,
            kBalanceLineColour);
    if (OnScreen(x, square.top, kBalanceLineWidth, square.bottom - square.top + kBalanceLineWidth))
        DrawLine(pDC, PS_SOLID, static_cast<int>(x), square.top, static_cast<int>(x), square.bottom, kBalanceLineWidth,
            kBalanceLineColour);
    // Drawn after the lines so that it covers their crossing. Each line and the marker is tested
    // separately, so one may be missing while another still shows.
    DrawSpriteAt(pDC, Bitmap(IDB_BALANCE_MARKER), x - kMarkerHalf, y - kMarkerHalf, kMarkerSide, kMarkerSide);
    DrawMenuPosition(pDC, 2, 2);
}

void CDrawMain::DrawSetupSpeedVolume(CDC* pDC)
{
    DEBUGCHK(pDC && m_pDisplayData);
    if (!m_pDisplayData)
        return;
    const AudioNormalInfo* info = m_pDisplayData->GetAudioNormalInfo();
    const int subItem = info->SetupSubItem;
    const int level = info->SoundMode;

    DrawMenuFrame(pDC);
    DrawBitmapFrame(pDC, Bitmap(IDB_SPEED_VOLUME_PAGE), g_rcSetupPage);
    DrawMenuPath(pDC, u"사운드>차량연동 음량");
    {
        CDrawTextContext context(pDC, kSpeedTextHeight, 0, kTextWeight, TA_CENTER, kPinkText);
        DrawCentred(context, u"차량의 속도에 따라 자동으로", g_rcSpeedVolumeTexts[0]);
        DrawCentred(context, u"볼륨크기를 조절합니다.", g_rcSpeedVolumeTexts[1]);
    }
    // The sub-item counts from 1 and the level below from 0: sub-item 3 highlights button 2 from x
    // = 200, while level 2 lights the lamp with the same index.
    if (subItem >= 1 && subItem <= 4) {
        const int button = subItem - 1;
        DrawBitmapFrame(pDC, Bitmap(IDB_SPEED_VOLUME_BUTTONS), g_rcSpeedVolumeButtons[Index(button)],
            POINT { button * kButtonFrameWidth, 0 });
    }
    if (level >= 0 && level <= 3)
        DrawSpriteFrame(pDC, Bitmap(IDB_LAMP), g_rcSpeedVolumeMarks[Index(level)]);
}

// The number shows the value as it comes; the fill stays on its bar.
void CDrawMain::DrawSetupVoiceVolume(CDC* pDC)
{
    DEBUGCHK(pDC && m_pDisplayData);
    if (!m_pDisplayData)
        return;
    const int volume = m_pDisplayData->GetAudioNormalInfo()->SoundVolume;

    DrawMenuFrame(pDC);
    DrawBitmapFrame(pDC, Bitmap(IDB_VOICE_VOLUME_PAGE), g_rcSetupPage);
    DrawMenuPath(pDC, u"사운드>음성인식 음량");
    DrawBitmapFrame(pDC, Bitmap(IDB_VOICE_VOLUME_BAR), g_rcVoiceVolumeBar);
    DrawTextInRect(pDC, platform::FormatText(u"%d", volume), g_rcVoiceVolumeValue, kVoiceVolumeTextHeight, kTextWeight,
        TA_CENTER, kPinkText);
    const RECT& level = g_rcVoiceVolumeLevel;
    // Volume 20 fills 120 pixels. A negative volume gives 0, and 60 would give 360 but is held to
    // the width of the level rectangle. The product is taken in 64 bits so that a huge value is
    // clamped rather than wrapped.
    const auto width = static_cast<LONG>(
        std::clamp<std::int64_t>(static_cast<std::int64_t>(volume) * kVoiceVolumeSegment, 0, level.right - level.left));
    // At width 0 there is nothing to fill, so no empty rectangle is passed on.
    if (width > 0)
        DrawBitmapFrame(
            pDC, Bitmap(IDB_VOICE_VOLUME_FILL), MakeRect(level.left, level.top, width, level.bottom - level.top));
}

// ---- phone pages ----

// The phone's name from slot 24 after `prefix`, else the fallback.
std::u16string CDrawMain::PairedPhoneName(std::u16string_view prefix, std::u16string_view fallback) const
{
    const CK7422StringData* slot = Text422Slot(kPhoneNameSlot);
    if (!slot)
        return std::u16string(fallback);
    const int count = slot->m_nCount;
    // The fallback is returned as it is, without the prefix, so a caller that passes a prefix must
    // repeat it in the fallback, as DrawPairingCode does. A slot that counts a text but holds an
    // empty one gives the prefix alone.
    if (count < 1)
        return std::u16string(fallback);
    return std::u16string(prefix) + SlotText(slot->m_szTexts[0]);
}

void CDrawMain::DrawSetupPairing(CDC* pDC)
{
    DEBUGCHK(pDC && m_pDisplayData);
    if (!m_pDisplayData)
        return;
    // The whole byte is compared here, not a nibble: 17 is 0x11, and 33 and 34 are 0x21 and 0x22.
    // Other values paint nothing.
    switch (m_pDisplayData->GetAudioNormalInfo()->SetupRawValue) {
    case 1:
        DrawPairingPrompt(pDC);
        break;
    case 17:
        DrawPairingCode(pDC);
        break;
    case 33:
    case 34:
        DrawPairingDone(pDC);
        break;
    default:
        break;
    }
}

void CDrawMain::DrawPairingPrompt(CDC* pDC)
{
    DrawTwoLinePage(*this, pDC, u"폰>폰 등록", u"등록을 위해 먼저 폰에서", u"블루투스 기능을 켜 주십시오.", kLineColour,
        kButtonsOk);
}

void CDrawMain::DrawPairingCode(CDC* pDC)
{
    DrawTwoLinePage(*this, pDC, u"폰>폰 등록", PairedPhoneName(u"기기명: ", u"기기명: K7"), u"인증번호: 5183", kYellow,
        kButtonsCancel);
}

void CDrawMain::DrawPairingDone(CDC* pDC)
{
    DrawTwoLinePage(
        *this, pDC, u"폰>폰 등록", PairedPhoneName(u"", u"휴대폰"), u"등록되었습니다.", kYellow, kButtonsOk);
}

// High nibble: the page kind; 0xF0 is the list of registered phones.
void CDrawMain::DrawSetupPhoneEntry(CDC* pDC)
{
    DEBUGCHK(pDC && m_pDisplayData && m_pStringData);
    if (!m_pDisplayData)
        return;
    const BYTE page = m_pDisplayData->GetAudioNormalInfo()->SetupRawValue;
    // The full byte must be 0xF0. The values 0xF1 to 0xFF fall through to the switch, where their
    // high nibble has no case, and paint nothing.
    if (page == 0xF0) {
        DrawMenuListFrame(pDC);
        DrawMenuPath(pDC, u"폰>등록 폰 목록");
        // A starting value for the button bar: DrawRegisteredPhoneList replaces it with 2 or 3 as
        // soon as the slot holds a text, so 4 remains when there is no phone to list.
        m_nButtonBarVariant = 4;
        DrawRegisteredPhoneList(pDC);
        return;
    }
    switch (page & 0xF0) {
    case 0x10:
        DrawMenuListFrame(pDC);
        DrawMenuPath(pDC, u"폰>폰 연결");
        m_nButtonBarVariant = 4;
        DrawRegisteredPhoneList(pDC);
        break;
    case 0x20:
        DrawPhoneConnecting(pDC);
        break;
    case 0x30:
        DrawPhoneDeleting(pDC);
        break;
    case 0x40:
        DrawPhoneDisconnecting(pDC);
        break;
    case 0x50:
        DrawMenuListFrame(pDC);
        DrawMenuPath(pDC, u"폰>폰 삭제");
        // The list is drawn before the variant is set because it writes 2 or 3 itself; in the
        // opposite order that would replace the 4.
        DrawRegisteredPhoneList(pDC);
        m_nButtonBarVariant = 4; // no connect or disconnect keys while deleting
        break;
    default:
        break;
    }
}

// Five phones at most: three on page 1, two on page 2. The low nibble of the
// page byte is the highlighted phone (1-based); above 5 highlights none.
void CDrawMain::DrawRegisteredPhoneList(CDC* pDC)
{
    DEBUGCHK(pDC && m_pDisplayData && m_pStringData);
    if (!m_pDisplayData)
        return;
    const CK7422StringData* slot = Text422Slot(kRegisteredPhonesSlot);
    if (!slot)
        return;
    const AudioNormalInfo* info = m_pDisplayData->GetAudioNormalInfo();
    // Turns the 1-based nibble into a 0-based index: page byte 0x12 gives sel 1, the second phone.
    // A nibble of 0 gives -1, which matches no row.
    const int sel = (info->SetupRawValue & 0x0F) - 1;
    const int phones = info->SetupB1;
    const int textCount = SlotTextCount(slot->m_nCount);
    const int connected = SlotInteger(*slot, 0); // 1-based
    const int starred = SlotInteger(*slot, 1); // 1-based
    if (textCount < 1)
        return;
    // 3 when the highlighted phone is the connected one, else 2. With page byte 0x12 and connected
    // 2, sel + 1 is 2 and the result is 3. The early returns above leave the caller's value in
    // place.
    m_nButtonBarVariant = connected == sel + 1 ? 3 : 2;

    constexpr int kLastPhone = 4;
    int page = 1;
    // The highlighted phone decides the page, not the number of phones: sel 0..2 shows the first
    // three and sel 3 or more the rest.
    if (sel < kPhonesOnFirstPage) {
        DrawMenuHighlight(pDC, sel);
        for (int i = 0; i < kPhonesOnFirstPage; ++i) {
            const std::u16string text = SlotText(slot->m_szTexts[i]);
            // The list stops at the first missing or empty text instead of skipping it, so there
            // are no gaps between rows.
            if (i >= textCount || i >= phones || text.empty())
                break;
            DrawListRowText(pDC, text, i, sel == i ? 1 : 0);
            if (connected == i + 1)
                DrawListRowIcon(pDC, i, kPlayMarkFrame);
            if (starred == i + 1)
                DrawSpriteFrame(pDC, Bitmap(IDB_PHONE_ICONS), g_rcCheckBoxes[Index(i)], POINT { kStarFrameX, 0 });
        }
    } else {
        page = 2;
        // Indexes 3 and 4 become rows 0 and 1. A nibble above 5 still shows page 2, only without a
        // highlight.
        if (sel <= kLastPhone)
            DrawMenuHighlight(pDC, sel - kPhonesOnFirstPage);
        for (int i = kPhonesOnFirstPage; i <= kLastPhone; ++i) {
            const int row = i - kPhonesOnFirstPage;
            const std::u16string text = SlotText(slot->m_szTexts[i]);
            if (i >= textCount || text.empty())
                break;
            DrawListRowText(pDC, text, row, sel - kPhonesOnFirstPage == row ? 1 : 0);
            if (connected == i + 1)
                DrawListRowIcon(pDC, row, kPlayMarkFrame);
        }
    }
    // With three phones or fewer a single page holds them, so neither position nor scroll bar is
    // drawn.
    if (phones > kPhonesOnFirstPage) {
        DrawMenuPosition(pDC, page, kRegisteredPhonePages);
        DrawScrollBar(pDC, page, kRegisteredPhonePages);
    }
}

void CDrawMain::DrawPhoneConnecting(CDC* pDC)
{
    DrawTwoLinePage(
        *this, pDC, u"...>폰 목록>폰 연결", PairedPhoneName(u"", u"휴대폰"), u"연결 중입니다.", kLineColour, -1);
}

void CDrawMain::DrawPhoneDeleting(CDC* pDC)
{
    DrawTwoLinePage(
        *this, pDC, u"...>폰 목록>폰 삭제", PairedPhoneName(u"", u"휴대폰"), u"삭제 중입니다.", kLineColour, -1);
}

void CDrawMain::DrawPhoneDisconnecting(CDC* pDC)
{
    DrawTwoLinePage(*this, pDC, u"...>폰 목록>폰 연결 해제", PairedPhoneName(u"", u"휴대폰"), u"연결 해제 중입니다.",
        kLineColour, -1);
}

// Low nibble: 1 and 2 the phone book, 3 the recent calls.
void CDrawMain::DrawSetupPhoneBookDownload(CDC* pDC)
{
    DEBUGCHK(pDC && m_pDisplayData && m_pStringData);
    if (!m_pDisplayData)
        return;
    // Only the low nibble counts, so 0x11 and 0x21 both show the phone book. A nibble of 0 or
    // above 3 paints nothing, and the dot does not advance.
    switch (m_pDisplayData->GetAudioNormalInfo()->SetupRawValue & 0x0F) {
    case 1:
    case 2:
        DrawDownloadProgress(pDC, 1);
        break;
    case 3:
        DrawDownloadProgress(pDC, 0);
        break;
    default:
        break;
    }
}

// kind 0 recent calls, any other the phone book (its picture only for 1).
// The lit dot moves one place on every paint.
void CDrawMain::DrawDownloadProgress(CDC* pDC, int kind)
{
    DEBUGCHK(pDC && m_pDisplayData && m_pStringData);
    if (!m_pDisplayData)
        return;
    const int downloaded = m_pDisplayData->GetAudioNormalInfo()->SetupB5;

    DrawMenuFrame(pDC);
    DrawMenuPath(pDC, u"폰>다운로드");
    const std::u16string title = kind == 0 ? u"최근 통화 목록" : u"전화번호부";
    DrawTextInRect(pDC, u"다운로드 중...", g_rcDownloadTexts[0], kLineTextHeight, kTextWeight, TA_CENTER, kLineColour);
    DrawTextInRect(pDC, title, g_rcDownloadTexts[2], kLineTextHeight, kTextWeight, TA_CENTER, kLineColour);
    // No count is shown until something has arrived. %04d pads to four digits: 37 becomes "(0037)"
    // for recent calls.
    if (downloaded > 0) {
        const std::u16string count = kind == 0 ? platform::FormatText(u"(%04d)", downloaded)
                                               : platform::FormatText(u"%04d (최대:1000개)", downloaded);
        DrawTextInRect(pDC, count, g_rcDownloadTexts[3], kLineTextHeight, kTextWeight, TA_CENTER, kYellow);
    }
    if (kind == 0 || kind == 1)
        DrawBitmapFrame(pDC, Bitmap(IDB_DOWNLOAD_KINDS), g_rcDownloadTexts[1], POINT { 0, kind * kDownloadKindHeight });
    // Steps 0, 1, 2, 3, 4, 5 and back to 0. A value outside 0..4, a negative one included, also
    // restarts at 0, so the index used below stays in 0..5. The speed of the animation follows how
    // often the page is painted.
    m_nDownloadFrame = m_nDownloadFrame >= 0 && m_nDownloadFrame < kDownloadPlaces - 1 ? m_nDownloadFrame + 1 : 0;
    DrawSpriteFrame(pDC, Bitmap(IDB_DOWNLOAD_DOT), g_rcDownloadDots[Index(m_nDownloadFrame)]);
    DrawDialogButtons(pDC, kButtonsStop);
}

void CDrawMain::DrawSetupBluetoothOff(CDC* pDC)
{
    DEBUGCHK(pDC && m_pDisplayData);
    if (!m_pDisplayData)
        return;
    // Compared as a whole byte: 1 asks the question and 17 (0x11) reports the result.
    switch (m_pDisplayData->GetAudioNormalInfo()->SetupRawValue) {
    case 1:
        DrawBluetoothOffConfirm(pDC);
        break;
    case 17:
        DrawBluetoothOffDone(pDC);
        break;
    default:
        break;
    }
}

void CDrawMain::DrawBluetoothOffConfirm(CDC* pDC)
{
    // The question is a popup with its own frame and no menu path, so it does not go through
    // DrawTwoLinePage. The frame comes first because icon, buttons and text are painted over it.
    DrawCentreFrameTall(pDC);
    DrawPopupIcon(pDC, kQuestionIcon);
    DrawDialogButtons(pDC, kButtonsYesNo);
    DrawTextInRect(pDC, u"블루투스 기능을", g_rcSetupLine1, kQuestionTextHeight, kTextWeight, TA_CENTER, kLineColour);
    DrawTextInRect(pDC, u"해제하시겠습니까?", g_rcSetupLine2, kQuestionTextHeight, kTextWeight, TA_CENTER, kLineColour);
}

void CDrawMain::DrawBluetoothOffDone(CDC* pDC)
{
    DrawTwoLinePage(
        *this, pDC, u"폰>폰 블루투스 기능 해제", u"블루투스 기능이", u"사용 해제되었습니다.", kLineColour, kButtonsOk);
}
