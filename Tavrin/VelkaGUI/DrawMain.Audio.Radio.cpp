// The head unit's three choice screens (radio band, media source, phone
// menu) and the radio: frequency screens, preset panels and station list.
//
// A cursor from the head unit is 1-based; one that names no tile of its
// screen highlights nothing.
#include "Tavrin/VelkaGUI/DrawMain.h"

#include "CECommonFiles/UI/DrawHelper.h"
#include "Tavrin/DisplayData.h"
#include "Tavrin/StringDataStore.h"
#include "Tavrin/VelkaGUI/Layout.h"
#include "Tavrin/VelkaGUI/PaintConstants.h"
#include "platform/Text.h"
#include "platform/Trace.h"

#include <algorithm>

namespace {

constexpr int IDB_MEDIA_PANEL = 308;
constexpr int IDB_MEDIA_DIMMED = 309; // six 153x82 frames stacked
constexpr int IDB_MEDIA_LIT = 310;
constexpr int IDB_USB_LABEL = 312;
constexpr int IDB_PHONE_MENU_PANEL = 359;
constexpr int IDB_PHONE_MENU_LIT = 361; // four 153x82 frames stacked
constexpr int IDB_PRESETS_LEFT = 382;
constexpr int IDB_PRESETS_LEFT_LIT = 383; // three 136x49 frames stacked
constexpr int IDB_PRESETS_RIGHT = 384;
constexpr int IDB_PRESETS_RIGHT_LIT = 385;
constexpr int IDB_BAND_PANEL = 386;
constexpr int IDB_BAND_LIT = 388; // FM 1, FM 2, AM stacked
constexpr int IDB_BAND_MARKS = 389; // 55x37 each, same order
constexpr int IDB_STEREO = 391;

// Heights double as strides into the stacked sheets: frame n starts at row n times the height, so
// the third preset frame starts at row 98.
constexpr LONG kTileHeight = 82;
constexpr LONG kMarkHeight = 37;
constexpr LONG kPresetRowHeight = 49;
// The iPod has no tile of its own; it shares tile 1 and takes the sixth lit frame, which starts at
// row 410.
constexpr int kIPodFrame = 5;

constexpr int kFrequencyHeight = 46;
constexpr int kPresetNumberHeight = 26;
constexpr int kRadioTextHeight = 20;
constexpr int kPresetTextHeight = 23;
constexpr COLORREF kPresetNumberColour = RGB(255, 156, 0);
constexpr COLORREF kPresetTextColour = RGB(235, 205, 208);

constexpr int kRadioTextSlot = 0; // 422 side
constexpr int kRadioListSlot = 1;
constexpr int kPresets = 6;

// Band tiles: 0 FM 1, 1 FM 2, 2 AM.
int BandTile(int band)
{
    // The result stays within 0 to 2 whatever value comes in, because band 2 and unknown values
    // both end at tile 0. DrawRadioModeScreen relies on that and indexes the band marks without a
    // test.
    if (band == 1)
        return 2;
    if (band == 3)
        return 1;
    return 0;
}

// The media tile of the current source: 0 CD, 1 USB or iPod, 2 AUX,
// 3 My Music, 4 Bluetooth audio; -1 none.
int MediaTileOfMode(int mode)
{
    // The ranges lean on the order of the AUDIO_MODE constants, so a mode inserted between two
    // ends takes that tile too. Loading and reading modes close the disc, USB and iPod ranges, so
    // a source keeps its tile while it starts up.
    if (mode >= AUDIO_MODE_CD_PLAY && mode <= AUDIO_MODE_CD_LOADING)
        return 0;
    if ((mode >= AUDIO_MODE_USB_PLAY && mode <= AUDIO_MODE_USB_READING)
        || (mode >= AUDIO_MODE_IPOD_PLAY && mode <= AUDIO_MODE_IPOD_READING))
        return 1;
    if (mode == AUDIO_MODE_AUX)
        return 2;
    if (mode >= AUDIO_MODE_MYMUSIC_PLAY && mode <= AUDIO_MODE_MYMUSIC_INFO)
        return 3;
    if (mode == AUDIO_MODE_BT_AUDIO)
        return 4;
    return -1;
}

// A 1-based cursor as an index, -1 for none or a value below it.
int CursorIndex(int cursor) { return cursor >= 1 ? cursor - 1 : -1; }

template <std::size_t N>
bool IsTile(int index, const std::array<RECT, N>&)
{
    return index >= 0 && static_cast<std::size_t>(index) < N;
}

std::size_t At(int index) { return static_cast<std::size_t>(index); }

// The index is not checked here. Callers use 0 for the frequency, 1 to 6 for the AM presets and 7
// to 12 for the FM presets.
std::u16string RadioText(const AudioRadioInfo& radio, int index)
{
    return platform::ReadText(&radio.RadioTexts[index]);
}

}

// ---- choice screens ----

void CDrawMain::DrawRadioModeScreen(CDC* pDC)
{
    const int cursor = CursorIndex(m_pDisplayData->GetAudioNormalInfo()->SoundField);
    const int band = BandTile(m_pDisplayData->GetAudioRadioInfo()->RadioBand);
    DrawBitmapFrame(pDC, Bitmap(IDB_BAND_PANEL), g_rcCentreFrame);
    // Without a cursor the current band is lit. A cursor past the last tile does not fall back to
    // it: IsTile fails and no tile is lit.
    const int lit = cursor < 0 ? band : cursor;
    if (IsTile(lit, g_rcBandTiles))
        DrawBitmapFrame(pDC, Bitmap(IDB_BAND_LIT), g_rcBandTiles[At(lit)], POINT { 0, kTileHeight * lit });
    // The mark tells the current band even while the cursor is on another tile. It comes after the
    // lit tile, which would otherwise cover it where they overlap.
    DrawBitmapFrame(pDC, Bitmap(IDB_BAND_MARKS), g_rcBandMarks[At(band)], POINT { 0, kMarkHeight * band });
}

// The panel is 224 rows high but goes into the 278-row place; the copy
// covers what the panel has.
void CDrawMain::DrawMediaModeScreen(CDC* pDC)
{
    const AudioNormalInfo& info = *m_pDisplayData->GetAudioNormalInfo();
    const AudioDiscInfo& disc = *m_pDisplayData->GetAudioDiscInfo();
    const int soundField = info.SoundField;
    const int mode = info.AudioMode;
    // The flags are in tile order, and the loop below takes its length from g_rcMediaTiles, so a
    // new tile needs a flag here as well.
    const int available[5] = { info.Indicator4, info.Indicator5, info.Indicator6, info.Indicator7, info.Indicator8 };
    const int usb = disc.UsbIcon;
    const int iPod = disc.UsbIcon2;

    DrawBitmapFrame(pDC, Bitmap(IDB_MEDIA_PANEL), g_rcCentreFrameTall);
    const int cursor = soundField >= 1 ? soundField - 1 : MediaTileOfMode(mode);
    if (usb == 1)
        DrawBitmapFrame(pDC, Bitmap(IDB_USB_LABEL), g_rcMediaMarks[1]);
    for (int i = 0; i < static_cast<int>(g_rcMediaTiles.size()); ++i) {
        // Anything but 1 counts as absent. The early continue keeps the lit frame off such a tile,
        // even when the cursor is on it.
        if (available[i] != 1) {
            DrawBitmapFrame(pDC, Bitmap(IDB_MEDIA_DIMMED), g_rcMediaTiles[At(i)], POINT { 0, kTileHeight * i });
            continue;
        }
        if (i == 1 && usb == 1)
            DrawBitmapFrame(pDC, Bitmap(IDB_USB_LABEL), g_rcMediaMarks[1]);
        if (i == cursor) {
            // Lit frames follow the tile number except on tile 1, where UsbIcon2 decides: 1 gives
            // frame 5 at row 410, another value frame 1 at row 82.
            const int frame = i == 1 ? (iPod == 1 ? kIPodFrame : 1) : i;
            DrawBitmapFrame(pDC, Bitmap(IDB_MEDIA_LIT), g_rcMediaTiles[At(i)], POINT { 0, kTileHeight * frame });
        }
    }
}

void CDrawMain::DrawPhoneMenuScreen(CDC* pDC)
{
    // There is no fallback as on the other two choice screens: 0 leaves the plain panel, while 4
    // becomes index 3 and is lit from row 246.
    const int cursor = CursorIndex(m_pDisplayData->GetAudioNormalInfo()->SoundField);
    DrawBitmapFrame(pDC, Bitmap(IDB_PHONE_MENU_PANEL), g_rcCentreFrame);
    if (IsTile(cursor, g_rcPhoneMenuTiles))
        DrawBitmapFrame(
            pDC, Bitmap(IDB_PHONE_MENU_LIT), g_rcPhoneMenuTiles[At(cursor)], POINT { 0, kTileHeight * cursor });
}

// ---- radio ----

void CDrawMain::DrawAMRadioScreen(CDC* pDC)
{
    const AudioRadioInfo& radio = *m_pDisplayData->GetAudioRadioInfo();
    const int scan = radio.RadioScanMode;
    const int stereo = radio.RadioStereo;
    if (scan != 0)
        DrawScanIcon(pDC, scan >= 1 ? scan - 1 : -1);
    if (stereo == 1)
        DrawStereoIcon(pDC);
    DrawRadioFrequency(pDC);
    DrawRadioText(pDC);
    DrawVoiceRecognition(pDC);
}

void CDrawMain::DrawFMRadioScreen(CDC* pDC) { DrawAMRadioScreen(pDC); }

void CDrawMain::DrawRadioFrequency(CDC* pDC)
{
    // Both places must be missed before the work is skipped: InvalidateRadioPreset marks the
    // preset number alone, and testing just the frequency would lose that repaint.
    if (Misses(pDC, g_rcFrequency) && Misses(pDC, g_rcPresetNumber))
        return;
    const AudioRadioInfo& radio = *m_pDisplayData->GetAudioRadioInfo();
    const int scan = radio.RadioScanMode;
    const int preset = radio.RadioPreset;
    DrawTextInRect(pDC, RadioText(radio, 0), g_rcFrequency, kFrequencyHeight, kTextWeight, TA_CENTER, kWhite);
    if (scan == 0 && preset >= 1 && preset <= kPresets)
        DrawTextInRect(pDC, platform::FormatText(u"P%d", preset), g_rcPresetNumber, kPresetNumberHeight, kTextWeight,
            TA_CENTER, kPresetNumberColour);
}

void CDrawMain::DrawRadioText(CDC* pDC)
{
    const CK7422StringData& slot = Slot422(kRadioTextSlot);
    // The count decides, so a text left in the slot is not shown once the count is 0.
    const int count = slot.m_nCount;
    const std::u16string text = count > 0 ? SlotText(slot.m_szTexts[0]) : std::u16string();
    DrawTextInRect(pDC, text, g_rcRadioText, kRadioTextHeight, kTextWeight, TA_CENTER, kWhite);
}

void CDrawMain::DrawStereoIcon(CDC* pDC) { DrawBitmapFrame(pDC, Bitmap(IDB_STEREO), g_rcStereoIcon); }

void CDrawMain::DrawRadioPresetPanels(CDC* pDC)
{
    const AudioRadioInfo& radio = *m_pDisplayData->GetAudioRadioInfo();
    const int preset = radio.RadioPreset;
    const int band = radio.RadioBand;
    DrawBitmapFrame(pDC, Bitmap(IDB_PRESETS_LEFT), g_rcPresetPanelLeft);
    DrawBitmapFrame(pDC, Bitmap(IDB_PRESETS_RIGHT), g_rcPresetPanelRight);
    // Both panels are down already, so the lit row covers its dark one. Rows are numbered through
    // both panels, but each lit sheet starts again at 0: preset 5 goes to row index 4 and comes
    // from row 49.
    if (preset >= 1 && preset <= 3)
        DrawBitmapFrame(pDC, Bitmap(IDB_PRESETS_LEFT_LIT), g_rcPresetRows[At(preset - 1)],
            POINT { 0, kPresetRowHeight * (preset - 1) });
    else if (preset >= 4 && preset <= kPresets)
        DrawBitmapFrame(pDC, Bitmap(IDB_PRESETS_RIGHT_LIT), g_rcPresetRows[At(preset - 1)],
            POINT { 0, kPresetRowHeight * (preset - 4) });
    for (int i = 1; i <= kPresets; ++i) {
        // The FM presets follow the AM ones, and both FM bands read the same six: preset 2 is text
        // 2 on AM and text 8 on FM.
        const std::u16string text = RadioText(radio, band == 1 ? i : kPresets + i);
        DrawTextInRect(pDC, text, g_rcPresetTexts[At(i - 1)], kPresetTextHeight, kTextWeight, TA_CENTER,
            i == preset ? kWhite : kPresetTextColour);
    }
}

// Text 0 is the path, texts 1..3 the three rows; a count past them shows
// no more rows.
void CDrawMain::DrawRadioList(CDC* pDC)
{
    if (m_pDisplayData->GetAudioNormalInfo()->AudioMode != AUDIO_MODE_RADIO_LIST)
        return;
    const ListPage list = OpenList(pDC, kRadioListSlot, 2);
    if (!list.slot)
        return;
    const CK7422StringData& slot = *list.slot;
    // m_nAttribute2 counts rows from 1: a value of 2 marks row index 1, and 0 marks none.
    const int marked = slot.m_nAttribute2;
    DrawMenuPath(pDC, SlotText(slot.m_szTexts[0]));
    DrawListRows(pDC, list, [&](int row, int selected) {
        DrawListRowText(pDC, SlotText(slot.m_szTexts[row + 1]), row, selected);
        DrawSelectionMark(pDC, row + 1 == marked ? 1 : 0, row, selected);
    });
}
