// The sound setup pages of the audio area: SETUP, TONE, POS, EQ and SUR.
// The overlay mirrors the head unit: cursor, adjusting state and levels all
// come from its messages. Levels place marks and lines as they come; the
// raster clips what falls outside.
#include "VelkaGUI/VelkaGUI/Zaziziv/ZovazodUdozOzar.h"

#include "CECommonFiles/UI/DrawHelper.h"
#include "VelkaGUI/VelkaGUI/Zaziziv/BitmapIds.h"
#include "VelkaGUI/VelkaGUI/Zaziziv/Layout.h"
#include "platform/Text.h"
#include "platform/Trace.h"

#include <algorithm>

namespace {

constexpr COLORREF kLineColour = RGB(47, 22, 5);
constexpr COLORREF kMarkKey = RGB(114, 255, 0);
constexpr COLORREF kSurroundKey = RGB(0, 255, 0);
constexpr CZovazodUdozOzar::ScreenFont kValueFont { 20, 9, 700 };

constexpr int kAdjusting = 16;
constexpr int kOnItem = 0;
constexpr int kSetupButtons = 6;
constexpr int kToneRows = 3;
constexpr int kToneRowFrames = 6;
constexpr LONG kKnobWidth = 9;
constexpr LONG kKnobHeight = 14;
constexpr LONG kKnobStep = 10;
constexpr int kKnobFrames = 2;
constexpr int kPosRowFrames = 4;
constexpr LONG kPadOverhang = 9;
constexpr LONG kFaderStep = 4;
constexpr LONG kFaderOffset = 2;
constexpr LONG kBalanceStep = 8;
constexpr LONG kBalanceOffset = 4;
constexpr LONG kMarkSide = 19;
constexpr LONG kMarkLeft = 9;
constexpr LONG kMarkUp = 8;
constexpr int kEQButtonFrames = 5;
constexpr LONG kSurMarkSide = 16;
constexpr LONG kSurMarkLeft = 18;

// Levels arrive as the head unit sends them; a place is computed from a
// level bounded well outside any screen, so the arithmetic cannot overflow.
constexpr LONG kLevelBound = 10000;
LONG Level(int value) { return std::clamp<LONG>(value, -kLevelBound, kLevelBound); }

// The check box of each EQ preset: the panel's order differs from the
// presets' numbering (0 EQ OFF, 1 Classical, 2 POP, 3 Rock, 4 Jazz).
int EQMark(int preset)
{
    switch (preset) {
    case 1:
        return 4;
    case 2:
        return 2;
    case 3:
        return 3;
    case 4:
        return 1;
    default:
        return 0;
    }
}

// "000", or the side letter and two digits of the distance.
std::u16string SideText(int value, char16_t negative, char16_t positive)
{
    if (value == 0)
        return u"000";
    const LONG level = Level(value);
    return platform::FormatText(
        u"%c%02d", value < 0 ? negative : positive, static_cast<int>(level < 0 ? -level : level));
}

}

void CZovazodUdozOzar::DrawLine(CDC* pDC, int style, int x1, int y1, int x2, int y2, int width)
{
    ::DrawLine(pDC, style, x1, y1, x2, y2, width, kLineColour);
}

void CZovazodUdozOzar::DrawSetupMenu(CDC* pDC)
{
    if (Misses(pDC, g_rcSetupPanel))
        return;
    DrawFrame(pDC, IDB_SETUP_PANEL, g_rcSetupPanel, 0, 1);
    const int item = MenuItemIndex(m_pAudioInfo->MenuItem);
    if (item >= 0 && item < kSetupButtons)
        DrawFrame(pDC, IDB_SETUP_BUTTONS, g_rcSetupButtons[static_cast<std::size_t>(item)], item, kSetupButtons);
}

void CZovazodUdozOzar::DrawToneMenu(CDC* pDC)
{
    if (Misses(pDC, g_rcSetupPanel))
        return;
    const VuvazidAudioInfo& audio = *m_pAudioInfo;
    DrawFrame(pDC, IDB_TONE_PANEL, g_rcSetupPanel, 0, 1);
    const int item = MenuItemIndex(audio.MenuItem);
    if (item >= 0 && item < kToneRows) {
        const RECT& row = g_rcToneItems[static_cast<std::size_t>(item)];
        if (audio.AdjustState == kAdjusting)
            DrawFrame(pDC, IDB_TONE_ROWS, row, item + kToneRows, kToneRowFrames);
        else if (audio.AdjustState == kOnItem)
            DrawFrame(pDC, IDB_TONE_ROWS, row, item, kToneRowFrames);
    } else if (item == 3) {
        DrawFrame(pDC, IDB_DEFAULT_RETURN, g_rcToneItems[3], kDefaultFrame, kDefaultReturnFrames);
    } else if (item == 4) {
        DrawFrame(pDC, IDB_DEFAULT_RETURN, g_rcToneItems[4], kReturnFrame, kDefaultReturnFrames);
    }
    const int levels[kToneRows] = { audio.Bass, audio.Middle, audio.Treble };
    for (int r = 0; r < kToneRows; ++r) {
        const RECT& mark = g_rcToneMarks[static_cast<std::size_t>(r)];
        const LONG x = mark.left + (Level(levels[r]) + 10) * kKnobStep;
        const LONG y = mark.top - kKnobHeight / 2;
        const bool strong = item == r && audio.AdjustState == kAdjusting;
        DrawFrame(pDC, IDB_TONE_KNOB, MakeRect(x, y, kKnobWidth, kKnobHeight), strong ? 1 : 0, kKnobFrames);
    }
    for (int r = 0; r < kToneRows; ++r)
        DrawScreenText(pDC, platform::FormatText(u"%+2d", levels[r]), g_rcToneValues[static_cast<std::size_t>(r)],
            kValueFont, TA_CENTER, kWhite);
}

void CZovazodUdozOzar::DrawPositionMenu(CDC* pDC)
{
    if (Misses(pDC, g_rcSetupPanel))
        return;
    const VuvazidAudioInfo& audio = *m_pAudioInfo;
    DrawFrame(pDC, IDB_POS_PANEL, g_rcSetupPanel, 0, 1);
    const int item = MenuItemIndex(audio.MenuItem);
    if (item == 0 || item == 1) {
        const RECT& row = g_rcPosItems[static_cast<std::size_t>(item)];
        if (audio.AdjustState == kAdjusting)
            DrawFrame(pDC, IDB_POS_ROWS, row, item + 2, kPosRowFrames);
        else if (audio.AdjustState == kOnItem)
            DrawFrame(pDC, IDB_POS_ROWS, row, item, kPosRowFrames);
    } else if (item == 2) {
        DrawFrame(pDC, IDB_DEFAULT_RETURN, g_rcPosItems[2], kDefaultFrame, kDefaultReturnFrames);
    } else if (item == 3) {
        DrawFrame(pDC, IDB_DEFAULT_RETURN, g_rcPosItems[3], kReturnFrame, kDefaultReturnFrames);
    }
    DrawScreenText(pDC, SideText(audio.Fader, u'F', u'R'), g_rcPosValues[0], kValueFont, TA_CENTER, kWhite);
    DrawScreenText(pDC, SideText(audio.Balance, u'L', u'R'), g_rcPosValues[1], kValueFont, TA_CENTER, kWhite);

    // The pad: a dotted line for each level, crossing on the mark.
    const RECT& pad = g_rcPosGraphic;
    const LONG yF = pad.top + (Level(audio.Fader) + 10) * kFaderStep + kFaderOffset;
    const LONG xB = pad.left + (Level(audio.Balance) + 10) * kBalanceStep + kBalanceOffset;
    DrawLine(pDC, PS_DOT, pad.left - kPadOverhang, yF, pad.right + kPadOverhang, yF, 1);
    DrawLine(pDC, PS_DOT, xB, pad.top - kPadOverhang, xB, pad.bottom + kPadOverhang, 1);
    DrawKeyed(pDC, IDB_POSITION_MARK, MakeRect(xB - kMarkLeft, yF - kMarkUp, kMarkSide, kMarkSide), kMarkKey);
}

void CZovazodUdozOzar::DrawEQMenu(CDC* pDC)
{
    if (Misses(pDC, g_rcSetupPanel))
        return;
    const VuvazidAudioInfo& audio = *m_pAudioInfo;
    DrawFrame(pDC, IDB_EQ_PANEL, g_rcSetupPanel, 0, 1);
    const int menuItem = audio.MenuItem;
    const int k = menuItem / 16 - 1;
    if (menuItem >= 21 && menuItem <= 85)
        DrawFrame(pDC, IDB_EQ_BUTTONS, g_rcEQItems[static_cast<std::size_t>(k)], k, kEQButtonFrames);
    else if (menuItem >= 101 && menuItem <= 111) // past 111 the index leaves the page
        DrawFrame(pDC, IDB_DEFAULT_RETURN, g_rcEQItems[5], kReturnFrame, kDefaultReturnFrames);
    DrawKeyed(pDC, IDB_CHECK_MARK, g_rcEQMarks[static_cast<std::size_t>(EQMark(audio.EqPreset))], kMarkKey);
}

// The cursor copies are as high as their places (30 rows) and so are the
// looks of the ON / OFF picture (then 12 spare rows): each copy shows one
// whole look. The Return copy shows the 83 columns its picture has.
void CZovazodUdozOzar::DrawSurroundMenu(CDC* pDC)
{
    if (Misses(pDC, g_rcSetupPanel))
        return;
    const VuvazidAudioInfo& audio = *m_pAudioInfo;
    DrawFrame(pDC, IDB_SUR_PANEL, g_rcSetupPanel, 0, 1);
    const RECT& on = g_rcSurItems[audio.SurroundMode == 1 ? 0 : 1];
    DrawKeyed(
        pDC, IDB_POSITION_MARK, MakeRect(on.left - kSurMarkLeft, on.top, kSurMarkSide, kSurMarkSide), kSurroundKey);
#ifndef NDEBUG
    Trace("%s(%d) Prev sel : %d\r\n", "ZovazodUdozOzar.Setup.cpp", __LINE__, audio.SurroundMode);
#endif
    const int menuItem = audio.MenuItem;
    const int k = menuItem / 16 - 1;
    if (menuItem >= 21 && menuItem <= 37)
        DrawFrame(pDC, IDB_SUR_BUTTONS, g_rcSurItems[static_cast<std::size_t>(k)], k);
    else if (menuItem >= 53 && menuItem <= 63) // from 64 the index leaves the page
        DrawFrame(pDC, IDB_DEFAULT_RETURN, g_rcSurItems[2], kReturnFrame);
}
