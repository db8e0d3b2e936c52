// The source screens of the audio area: radio, CD track, file play and
// lists of CD, USB and iPod, the iPod menu, AUX and the head unit's
// messages.
#include "VelkaGUI/VelkaGUI/Zaziziv/ZovazodUdozOzar.h"

#include "CECommonFiles/UI/DrawHelper.h"

#include "VelkaGUI/Comm/Zaziziv/AudioModes.h"
#include "VelkaGUI/VelkaGUI/Zaziziv/BitmapIds.h"
#include "VelkaGUI/VelkaGUI/Zaziziv/Layout.h"
#include "platform/Text.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace {

// Draws the screen of each audio source from the shared record m_pAudioInfo, which these methods
// only read. Radio joins frequency and unit into one text, while CD track and file play share one
// formatter for play times. File play and the file lists share the two text lines, each giving its
// own rectangles, and the lists share the scroll arrows with the iPod menu. Callers of
// DrawTextLines check TextCount first, as it reads two texts without a check of its own.
constexpr COLORREF kRowKey = RGB(0, 255, 0);
constexpr CZovazodUdozOzar::ScreenFont kLargeFont { 65, 25, 700 };
constexpr CZovazodUdozOzar::ScreenFont kTimeFont { 30, 12, 700 };
constexpr CZovazodUdozOzar::ScreenFont kFirstLineFont { 28, 14, 700 };
constexpr CZovazodUdozOzar::ScreenFont kSecondLineFont { 40, 16, 700 };
constexpr CZovazodUdozOzar::ScreenFont kSmallFont { 20, 8, 700 };
constexpr CZovazodUdozOzar::ScreenFont kRowFont { 24, 10, 700 };
constexpr CZovazodUdozOzar::ScreenFont kAUXFont { 50, 24, 700 };
constexpr CZovazodUdozOzar::ScreenFont kMessageFont { 24, 12, 700 };

constexpr int kBSMStatus = 8;
constexpr int kPresets = 6;
constexpr int kStereo = 24;
constexpr int kPaused = 210;
constexpr int kArrowFrames = 4;
constexpr int kListRows = 3;
constexpr LONG kRowInsetX = 15;
constexpr LONG kRowInsetY = 1;
constexpr LONG kRowTextX = 7;
constexpr LONG kRowTextY = 5;

// The time texts hold four digits MMSS; before a source's first time
// message they hold "00:00", which shows as it is.
constexpr std::u16string_view kNoTime = u"00:00";
constexpr std::size_t kTimeDigits = 4;

int ArrowFrame(int arrows)
{
    // The code for both arrows, 0x67, holds the bits of 0x27 and 0x47 together. The switch
    // compares whole values, so another combination gives frame 0.
    switch (arrows) {
    case 0x27:
        return 1; // up
    case 0x47:
        return 2; // down
    case 0x67:
        return 3; // both
    default:
        return 0;
    }
}

}

void CZovazodUdozOzar::DrawRadioAM(CDC* pDC) { DrawRadio(pDC, u" KHz"); }

void CZovazodUdozOzar::DrawRadioFM(CDC* pDC) { DrawRadio(pDC, u" MHz"); }

void CZovazodUdozOzar::DrawRadio(CDC* pDC, std::u16string_view unit)
{
    DrawBSMLabel(pDC);
    DrawStereoLabel(pDC);
    // Joined on the stack when it fits: a repaint of the frequency allocates nothing.
    const std::u16string_view frequency = m_pAudioInfo->FrequencyText;
    std::array<char16_t, 32> joined;
    // Declared outside the branch because text may point into it: the string has to live until
    // DrawScreenText has used the view.
    std::u16string longer;
    std::u16string_view text;
    // Each unit has four characters, so a frequency of up to 28 fits the 32 places. Filling all of
    // them is fine, since the view carries its length and needs no terminator.
    if (frequency.size() + unit.size() <= joined.size()) {
        const auto end
            = std::copy(unit.begin(), unit.end(), std::copy(frequency.begin(), frequency.end(), joined.begin()));
        text = std::u16string_view(joined.data(), static_cast<std::size_t>(end - joined.begin()));
    } else {
        longer = std::u16string(frequency) + std::u16string(unit);
        text = longer;
    }
    DrawScreenText(pDC, text, g_rcRadioFrequency, kLargeFont, TA_RIGHT, kWhite);
    // Status counts from 1 and frames from 0: status 1 picks frame 0 and status 6 frame 5.
    DrawFrame(pDC, IDB_PRESET_CHANNELS, g_rcPresetChannel, m_pAudioInfo->RadioStatus - 1, kPresets);
}

void CZovazodUdozOzar::DrawBSMLabel(CDC* pDC)
{
    if (m_pAudioInfo->RadioStatus == kBSMStatus)
        DrawFrame(pDC, IDB_BSM_LABEL, g_rcBSMLabel, 0, 1);
}

void CZovazodUdozOzar::DrawStereoLabel(CDC* pDC)
{
    if (m_pAudioInfo->StereoState == kStereo)
        DrawFrame(pDC, IDB_STEREO_LABEL, g_rcStereoLabel, 0, 1);
}

void CZovazodUdozOzar::DrawDiscTrack(CDC* pDC)
{
    DrawScreenText(pDC, u"TRACK", g_rcTrackLabel, kLargeFont, TA_LEFT, kWhite);
    // Pads to three digits, so track 7 shows as "007".
    DrawScreenText(pDC, platform::FormatText(u"%03d", static_cast<int>(m_pAudioInfo->FileNumber)), g_rcTrackNumber,
        kLargeFont, TA_CENTER, kWhite);
    DrawPlayTime(pDC, m_pAudioInfo->CdTimeText);
}

void CZovazodUdozOzar::DrawPlayTime(CDC* pDC, const std::u16string& time)
{
    std::u16string shown(kNoTime);
    // "0345" becomes "03:45". Any other length, an empty text included, shows "00:00", and the
    // test also keeps the four index reads within the string.
    if (time.size() == kTimeDigits)
        shown = platform::FormatText(u"%c%c:%c%c", time[0], time[1], time[2], time[3]);
    DrawScreenText(pDC, shown, g_rcPlayTime, kTimeFont, TA_RIGHT, kWhite);
}

void CZovazodUdozOzar::DrawTextLines(CDC* pDC, const RECT& first, const RECT& second)
{
    DrawScreenText(pDC, m_pAudioInfo->Texts[0], first, kFirstLineFont, TA_LEFT, kWhite);
    DrawScreenText(pDC, m_pAudioInfo->Texts[1], second, kSecondLineFont, TA_LEFT, kWhite);
}

void CZovazodUdozOzar::DrawFilePlay(CDC* pDC)
{
    const VuvazidAudioInfo& audio = *m_pAudioInfo;
    // Icons and lines need both texts; with fewer than two, only the counter, the time and perhaps
    // "Pause" are drawn.
    if (audio.TextCount >= 2) {
        DrawFrame(pDC, IDB_FOLDER_ICON, g_rcFolderIcon, 0, 1);
        DrawFrame(pDC, IDB_FILE_ICON, g_rcFileIcon, 0, 1);
        DrawTextLines(pDC, g_rcFileLine1, g_rcFileLine2);
    }
    // The paused state is shown for the iPod only; other sources draw no text for it.
    if (audio.AudioMode == kAudioModeIPodFilePlay && audio.FilePlayState == kPaused)
        DrawScreenText(pDC, u"Pause", g_rcPauseText, kSmallFont, TA_LEFT, kWhite);
    DrawScreenText(pDC,
        platform::FormatText(u"File %03d/%03d", static_cast<int>(audio.FileNumber), static_cast<int>(audio.FileCount)),
        g_rcFileCounter, kSmallFont, TA_RIGHT, kWhite);
    // Each kind of source has its own time text, and reading the wrong one would show another
    // source's time. Modes not named here use the same text as the CD track screen.
    switch (audio.AudioMode) {
    case 36:
        DrawPlayTime(pDC, audio.DiscTimeText);
        break;
    case kAudioModeIPodFilePlay:
        DrawPlayTime(pDC, audio.FileTimeText);
        break;
    default:
        DrawPlayTime(pDC, audio.CdTimeText);
        break;
    }
}

void CZovazodUdozOzar::DrawFileList(CDC* pDC)
{
    // The arrows do not depend on the texts and are drawn even when the lines are left out.
    if (m_pAudioInfo->TextCount >= 2)
        DrawTextLines(pDC, g_rcListLine1, g_rcListLine2);
    DrawScrollArrows(pDC);
}

void CZovazodUdozOzar::DrawScrollArrows(CDC* pDC)
{
    DrawFrame(pDC, IDB_SCROLL_ARROWS, g_rcScrollArrows, ArrowFrame(m_pAudioInfo->ListArrows), kArrowFrames);
}

// Only the highlighted row comes from the picture; the others show the
// background.
void CZovazodUdozOzar::DrawIPodMenu(CDC* pDC)
{
    const VuvazidAudioInfo& audio = *m_pAudioInfo;
    int row = MenuItemIndex(audio.MenuItem);
    // An index outside the three rows falls back to the first, so one row is always highlighted
    // and the table access stays in range.
    if (row < 0 || row >= kListRows)
        row = 0;
    const RECT& rowRect = g_rcListRows[static_cast<std::size_t>(row)];
    // The row index serves twice, for the place on screen and for the part of the picture. It is
    // drawn before the texts so that it does not cover them.
    DrawKeyed(pDC, IDB_LIST_ROWS, rowRect, kRowKey, row);
    // Stops at the shorter of the two limits: two texts fill two rows, and five texts still fill
    // only three.
    for (int j = 0; j < audio.TextCount && j < kListRows; ++j) {
        // Works on a copy, so the row table stays unchanged. The clip starts 15 and 1 inside the
        // row and the text 7 and 5 further, which puts the text 22 right of and 6 below the row's
        // corner.
        RECT clip = g_rcListRows[static_cast<std::size_t>(j)];
        clip.left += kRowInsetX;
        clip.right -= kRowInsetX;
        clip.top += kRowInsetY;
        clip.bottom -= kRowInsetY;
        DrawScreenTextAt(pDC, audio.Texts[static_cast<std::size_t>(j)],
            POINT { clip.left + kRowTextX, clip.top + kRowTextY }, clip, kRowFont, kWhite);
    }
    DrawScrollArrows(pDC);
}

void CZovazodUdozOzar::DrawAUXInput(CDC* pDC)
{
    // Uses the same line as the head unit's messages but a much larger font, 50 high against 24.
    DrawScreenText(pDC, u"AUX Input", g_rcMessageLine, kAUXFont, TA_CENTER, kWhite);
}

void CZovazodUdozOzar::DrawMessageText(CDC* pDC)
{
    DrawScreenText(pDC, m_pAudioInfo->MessageText, g_rcMessageLine, kMessageFont, TA_CENTER, kWhite);
}
