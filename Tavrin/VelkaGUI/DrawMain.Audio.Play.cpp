// The play screens of the disc, USB, iPod and My Music sources, the AUX and
// Bluetooth-audio screens, and the elements they share: song rows, digit
// glyphs, play state and mode, play time, progress and the picture.
//
//   (224,328) state  0:03:07  [=====progress=====] 60%
//
// Values come from the head unit: a frame, glyph or picture that its sheet
// does not hold is not drawn, and texts end at their first zero or size.
#include "Tavrin/VelkaGUI/DrawMain.h"

#include "CECommonFiles/UI/DigitCells.h"
#include "CECommonFiles/UI/DrawHelper.h"
#include "Tavrin/DisplayData.h"
#include "Tavrin/StringDataStore.h"
#include "Tavrin/VelkaGUI/Layout.h"
#include "Tavrin/VelkaGUI/PaintConstants.h"
#include "platform/Text.h"
#include "platform/Trace.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <span>

namespace {

constexpr int IDB_ROW_ICONS = 298; // folder over disc, 23x20 each
constexpr int IDB_ARTIST_ICON = 299;
constexpr int IDB_DEVICE_PICTURES = 301; // Bluetooth, external device; 136 wide
constexpr int IDB_COUNTER_DIGITS = 342; // 0..9, slash; 9 wide
constexpr int IDB_TIME_DIGITS = 343; // 0..9 of 12, colon of 6
constexpr int IDB_PLAY_STATES = 366; // five 27x24 side by side
constexpr int IDB_PLAY_PROGRESS = 367; // empty over full, 10 rows each
constexpr int IDB_PLAY_MODES = 368; // six 56x23 stacked
constexpr int IDB_SCAN_ICONS = 390; // three 56x23 stacked
constexpr int IDB_PICTURE_FRAME = 434;
constexpr int IDB_DEFAULT_PICTURES = 435; // four 100x100 side by side

constexpr int kScanFrames = 3;
constexpr int kPlayStateSprites = 5;
constexpr int kPlayModeFrames = 6;
constexpr int kDefaultPictures = 4;
constexpr int kSeparatorGlyph = 10; // slash or colon
constexpr LONG kSpriteHeight = 23;
constexpr LONG kRowIconHeight = 20;
constexpr LONG kPlayStateWidth = 27;
constexpr LONG kProgressRows = 10;
constexpr LONG kProgressWidth = 223;
constexpr LONG kDefaultPictureWidth = 100;
constexpr LONG kDeviceWidth = 136;

constexpr int kRowTextHeight = 20;
constexpr int kTitleTextHeight = 31;
constexpr int kProgressTextHeight = 16;
constexpr int kDeviceTextHeight = 20;
constexpr COLORREF kProgressTextColour = RGB(255, 180, 0);
constexpr COLORREF kDeviceTextColour = RGB(229, 233, 237);
constexpr COLORREF kDeviceNameColour = RGB(252, 255, 0);

constexpr int kScanning = 6;
constexpr int kPercentState = 3; // progress counts thirds of a percent

constexpr int kDiscPictureSlot = 29; // 422 side
constexpr int kUSBPictureSlot = 30;
constexpr int kMyMusicPictureSlot = 31;
constexpr int kIPodPictureSlot = 32;
constexpr int kDeviceNameSlot = 24;

constexpr int kDefaultNote = 0;
constexpr int kDefaultUSB = 1;
constexpr int kDefaultFolderDisc = 2;
constexpr int kDefaultDisc = 3;

std::u16string Ascii(const char* text)
{
    std::u16string out;
    for (; *text; ++text)
        out.push_back(static_cast<char16_t>(static_cast<unsigned char>(*text)));
    return out;
}

// One play record's fields, read once.
struct PlayValues {
    std::u16string time;
    int state;
    int mode;
    int progress;
    int number;
    int total;
};

// Disc records keep the track at +28 and the progress at +32; the others
// the progress at +24, the total at +28 and the number at +32.
PlayValues DiscValues(const AudioPlayInfo& record)
{
    return PlayValues { platform::ReadText(&record.PlayTime), record.PlayState, record.PlayMode, record.NumberB,
        record.NumberA, 0 };
}

PlayValues FileValues(const AudioPlayInfo& record)
{
    return PlayValues { platform::ReadText(&record.PlayTime), record.PlayState, record.PlayMode, record.PlayValue,
        record.NumberB, record.NumberA };
}

std::u16string SlotTextOf(const CK7CANStringData& slot, int n) { return platform::ReadText(&slot.m_szTexts[n]); }

// What every play screen draws alike, in this order: the mode icon, the
// time, the progress and the picture frame.
void DrawModeTimeAndProgress(CDrawMain& draw, CDC* pDC, const PlayValues& play)
{
    draw.DrawPlayModeIcon(pDC, play.mode);
    draw.DrawPlayTime(pDC, play.time);
    draw.DrawPlayProgress(pDC, play.progress, play.state);
    draw.DrawPictureFrame(pDC);
}

// What the disc-file, USB and iPod play screens differ in. A screen's
// second mode shows a tag's three song rows, its first a folder's two; the
// iPod has one mode, a tag's.
struct FilePlayScreen {
    int folderMode;
    int tagMode;
    PlayValues (*values)(CDisplayData& data);
    bool scanTest; // else always the play-state icon
    bool counter; // the counter first, else the track number after the state
    std::span<const int> pictureKinds;
    int pictureSlot; // 422 side
    bool pictureAfterProgress; // the picture waits for playback to begin
    int defaultPicture;
    int folderSlot; // CAN side
    int tagSlot;
};

constexpr int kMP3CDPictures[] = { 8, 11, 9, 13, 10, 12 };
constexpr int kUSBPictures[] = { 16, 19, 17, 21, 18, 20 };
constexpr int kIPodPictures[] = { 27, 29, 28 };

constexpr FilePlayScreen kFilePlayScreens[] = {
    { AUDIO_MODE_MP3CD_PLAY, AUDIO_MODE_MP3CD_PLAY_2,
        [](CDisplayData& data) { return DiscValues(*data.GetAudioMediaPlayInfo()); }, true, false, kMP3CDPictures,
        kDiscPictureSlot, true, kDefaultDisc, 2, 7 },
    { AUDIO_MODE_USB_PLAY, AUDIO_MODE_USB_PLAY_2,
        [](CDisplayData& data) { return FileValues(*data.GetAudioUSBPlayInfo()); }, true, false, kUSBPictures,
        kUSBPictureSlot, true, kDefaultUSB, 3, 8 },
    { AUDIO_MODE_IPOD_PLAY, AUDIO_MODE_IPOD_PLAY,
        [](CDisplayData& data) { return FileValues(*data.GetAudioIPODPlayInfo()); }, false, true, kIPodPictures,
        kIPodPictureSlot, false, kDefaultNote, 9, 9 },
};

}

// ---- shared elements ----

void CDrawMain::DrawScanIcon(CDC* pDC, int frame)
{
    if (frame < 0 || frame >= kScanFrames)
        return;
    DrawBitmapFrame(pDC, Bitmap(IDB_SCAN_ICONS), g_rcPlayModeIcon, POINT { 0, kSpriteHeight * frame });
}

// Kind 1 is a folder; any other kind a disc.
void CDrawMain::DrawTrackAlbumRow(CDC* pDC, int kind, std::u16string_view text)
{
    DrawBitmapFrame(pDC, Bitmap(IDB_ROW_ICONS), g_rcTrackTextRows[0], POINT { 0, kind == 1 ? 0 : kRowIconHeight });
    DrawTextInRect(pDC, text, g_rcTrackTextRows[1], kRowTextHeight, kTextWeight, TA_LEFT, kWhite);
}

// The icon is a column narrower than its place; that column keeps what
// was under it.
void CDrawMain::DrawTrackArtistRow(CDC* pDC, std::u16string_view text)
{
    DrawBitmapFrame(pDC, Bitmap(IDB_ARTIST_ICON), g_rcTrackTextRows[2]);
    DrawTextInRect(pDC, text, g_rcTrackTextRows[3], kRowTextHeight, kTextWeight, TA_LEFT, kWhite);
}

void CDrawMain::DrawTrackTitleRow(CDC* pDC, std::u16string_view text)
{
    DrawTextInRect(pDC, text, g_rcTrackTextRows[5], kTitleTextHeight, kTextWeight, TA_LEFT, kWhite);
}

// A folder's two rows (folder, file) or a tag's three (album, artist,
// title) from one text slot; nothing while the slot holds fewer texts.
bool CDrawMain::DrawFileTextRows(CDC* pDC, int slotIndex, bool tag)
{
    const CK7CANStringData& slot = SlotCAN(slotIndex);
    if (slot.m_nCount < (tag ? 3 : 2))
        return false;
    if (tag) {
        DrawTrackAlbumRow(pDC, 0, SlotTextOf(slot, 0));
        DrawTrackArtistRow(pDC, SlotTextOf(slot, 1));
        DrawTrackTitleRow(pDC, SlotTextOf(slot, 2));
    } else {
        DrawTrackAlbumRow(pDC, 1, SlotTextOf(slot, 0));
        DrawTrackTitleRow(pDC, SlotTextOf(slot, 1));
    }
    return true;
}

// Any int formats; the nine places take the first nine characters.
void CDrawMain::DrawTrackCounter(CDC* pDC, int number, int count)
{
    char text[32] {};
    std::snprintf(text, sizeof text, "%04d/%04d", number, count);
    DrawDigitCells(pDC, Bitmap(IDB_COUNTER_DIGITS), g_rcTrackCounterDigits, Ascii(text), { 4 }, kSeparatorGlyph);
}

// The right-hand four places of the counter.
void CDrawMain::DrawTrackNumber(CDC* pDC, int number)
{
    char text[16] {};
    std::snprintf(text, sizeof text, "%04d", number);
    DrawDigitCells(pDC, Bitmap(IDB_COUNTER_DIGITS), std::span(g_rcTrackCounterDigits).subspan(5, 4), Ascii(text));
}

// "h:mm:ss"; places past the text's end stay empty.
void CDrawMain::DrawPlayTime(CDC* pDC, std::u16string_view text)
{
    DrawDigitCells(pDC, Bitmap(IDB_TIME_DIGITS), g_rcPlayTimeDigits, text, { 1, 4 }, kSeparatorGlyph);
}

// States: 1 pause, 2 play, 3 red dot, 4 rewind, 5 fast forward.
void CDrawMain::DrawPlayStateIcon(CDC* pDC, int state)
{
    if (state < 1)
        return;
    int sprite = state - 1;
    if (state == 1)
        sprite = 1;
    else if (state == 2)
        sprite = 0;
    if (sprite >= kPlayStateSprites)
        return;
    DrawBitmapFrame(pDC, Bitmap(IDB_PLAY_STATES), g_rcPlayStateIcon, POINT { kPlayStateWidth * sprite, 0 });
}

void CDrawMain::DrawPlayModeIcon(CDC* pDC, int mode)
{
    if (mode < 1 || mode > kPlayModeFrames)
        return;
    DrawBitmapFrame(pDC, Bitmap(IDB_PLAY_MODES), g_rcPlayModeIcon, POINT { 0, kSpriteHeight * (mode - 1) });
}

void CDrawMain::DrawPlayProgress(CDC* pDC, int value, int state)
{
    DrawBitmapFrame(pDC, Bitmap(IDB_PLAY_PROGRESS), g_rcProgressBar);
    const std::int64_t scaled = state == kPercentState ? std::int64_t { value } * 3 : std::int64_t { value };
    const std::int64_t filled = std::clamp<std::int64_t>(kProgressWidth * scaled / 100, 0, kProgressWidth);
    if (filled > 0)
        DrawBitmapFrame(pDC, Bitmap(IDB_PLAY_PROGRESS),
            MakeRect(g_rcProgressBar.left, g_rcProgressBar.top, static_cast<LONG>(filled), kProgressRows),
            POINT { 0, kProgressRows });
    if (state != kPercentState)
        return;
    char text[32] {};
    std::snprintf(text, sizeof text, "%lld%%", static_cast<long long>(scaled));
    DrawTextInRect(pDC, Ascii(text), g_rcProgressText, kProgressTextHeight, kTextWeight, TA_LEFT, kProgressTextColour);
}

void CDrawMain::DrawPictureFrame(CDC* pDC) { DrawBitmapFrame(pDC, Bitmap(IDB_PICTURE_FRAME), g_rcPictureFrame); }

void CDrawMain::DrawDefaultPicture(CDC* pDC, int kind)
{
    if (kind < 0 || kind >= kDefaultPictures)
        return;
    DrawBitmapFrame(pDC, Bitmap(IDB_DEFAULT_PICTURES), g_rcPicture, POINT { kDefaultPictureWidth * kind, 0 });
}

// ---- play screens ----

// Scanning shows the scan icon where the play mode goes; the play-state
// place stays empty.
void CDrawMain::DrawPlayStateOrScan(CDC* pDC, int state)
{
    if (state == kScanning)
        DrawScanIcon(pDC, 1);
    else
        DrawPlayStateIcon(pDC, state);
}

// The received picture when it is of this screen's kinds, newer than the
// source's picture slot and (where asked) playback has begun; else the
// screen's default.
void CDrawMain::DrawPlayPicture(CDC* pDC, std::span<const int> kinds, int slot, bool progressed, int defaultKind)
{
    const int kind = m_nPictureKind;
    const DWORD tick = m_nPictureTick;
    const DWORD slotTick = Slot422(slot).m_nTick;
    if (std::find(kinds.begin(), kinds.end(), kind) != kinds.end() && tick > slotTick && progressed)
        DrawPicture(pDC);
    else
        DrawDefaultPicture(pDC, defaultKind);
}

// Every place of a play screen lies in the centre frame but the
// voice-recognition sprite.
bool CDrawMain::MissesPlayScreen(CDC* pDC) { return Misses(pDC, g_rcCentreFrame) && Misses(pDC, g_rcVoiceRecognition); }

void CDrawMain::DrawCDPlay(CDC* pDC)
{
    DEBUGCHK(m_pDisplayData && m_pStringData);
    if (MissesPlayScreen(pDC))
        return;
    const int mode = m_pDisplayData->GetAudioNormalInfo()->AudioMode;
    if (mode != AUDIO_MODE_CD_PLAY && mode != AUDIO_MODE_CD_PLAY_2)
        return;
    const PlayValues play = DiscValues(*m_pDisplayData->GetAudioMediaPlayInfo());
    char track[32] {};
    std::snprintf(track, sizeof track, "%02d", play.number);
    DrawTrackAlbumRow(pDC, 0, u"트랙 " + Ascii(track));
    DrawPlayStateOrScan(pDC, play.state);
    DrawModeTimeAndProgress(*this, pDC, play);
    static constexpr int kKinds[] = { 4, 7, 5, 6 };
    DrawPlayPicture(pDC, kKinds, kDiscPictureSlot, play.progress > 0, kDefaultDisc);
    if (mode == AUDIO_MODE_CD_PLAY_2) {
        const CK7CANStringData& slot = SlotCAN(6);
        if (slot.m_nCount < 3)
            return;
        DrawTrackArtistRow(pDC, SlotTextOf(slot, 0));
        DrawTrackTitleRow(pDC, SlotTextOf(slot, 2));
    }
    DrawVoiceRecognition(pDC);
}

void CDrawMain::DrawMP3CDPlay(CDC* pDC) { DrawFilePlay(pDC, AUDIO_MODE_MP3CD_PLAY); }

void CDrawMain::DrawUSBPlay(CDC* pDC) { DrawFilePlay(pDC, AUDIO_MODE_USB_PLAY); }

// A scanning iPod shows an empty state place.
void CDrawMain::DrawIPODPlay(CDC* pDC) { DrawFilePlay(pDC, AUDIO_MODE_IPOD_PLAY); }

// The screen of `folderMode`'s row of kFilePlayScreens.
void CDrawMain::DrawFilePlay(CDC* pDC, int folderMode)
{
    DEBUGCHK(m_pDisplayData && m_pStringData);
    if (MissesPlayScreen(pDC))
        return;
    const auto row = std::find_if(std::begin(kFilePlayScreens), std::end(kFilePlayScreens),
        [folderMode](const FilePlayScreen& candidate) { return candidate.folderMode == folderMode; });
    if (row == std::end(kFilePlayScreens))
        return;
    const FilePlayScreen& screen = *row;
    const int mode = m_pDisplayData->GetAudioNormalInfo()->AudioMode;
    const bool tag = mode == screen.tagMode;
    if (!tag && mode != screen.folderMode)
        return;
    const PlayValues play = screen.values(*m_pDisplayData);
    if (screen.counter)
        DrawTrackCounter(pDC, play.number, play.total);
    if (screen.scanTest)
        DrawPlayStateOrScan(pDC, play.state);
    else
        DrawPlayStateIcon(pDC, play.state);
    if (!screen.counter)
        DrawTrackNumber(pDC, play.number);
    DrawModeTimeAndProgress(*this, pDC, play);
    DrawPlayPicture(pDC, screen.pictureKinds, screen.pictureSlot, !screen.pictureAfterProgress || play.progress > 0,
        screen.defaultPicture);
    if (DrawFileTextRows(pDC, tag ? screen.tagSlot : screen.folderSlot, tag))
        DrawVoiceRecognition(pDC);
}

void CDrawMain::DrawMyMusicPlay(CDC* pDC)
{
    DEBUGCHK(m_pDisplayData && m_pStringData);
    if (MissesPlayScreen(pDC))
        return;
    const int mode = m_pDisplayData->GetAudioNormalInfo()->AudioMode;
    if (mode != AUDIO_MODE_MYMUSIC_PLAY)
        return;
    const CK7CANStringData& slot = SlotCAN(5);
    if (slot.m_nCount < 2)
        return;
    const PlayValues play = FileValues(*m_pDisplayData->GetAudioMyMusicPlayInfo());
    DrawPlayStateOrScan(pDC, play.state);
    DrawModeTimeAndProgress(*this, pDC, play);
    static constexpr int kKinds[] = { 23, 24, 26, 25 };
    DrawPlayPicture(pDC, kKinds, kMyMusicPictureSlot, play.progress > 0, kDefaultFolderDisc);
    DrawTrackArtistRow(pDC, SlotTextOf(slot, 0));
    DrawTrackTitleRow(pDC, SlotTextOf(slot, 1));
    DrawTrackCounter(pDC, play.number, play.total);
    DrawVoiceRecognition(pDC);
}

void CDrawMain::DrawAuxScreen(CDC* pDC)
{
    DrawBitmapFrame(pDC, Bitmap(IDB_DEVICE_PICTURES), g_rcDeviceAnimation, POINT { kDeviceWidth, 0 });
    DrawTextInRect(pDC, u"외부기기가 연결되었습니다.", g_rcLoadingText, kDeviceTextHeight, kTextWeight, TA_CENTER,
        kDeviceTextColour);
    DrawVoiceRecognition(pDC);
}

void CDrawMain::DrawBTAudioScreen(CDC* pDC)
{
    DEBUGCHK(pDC && m_pStringData);
    DrawBitmapFrame(pDC, Bitmap(IDB_DEVICE_PICTURES), g_rcDeviceAnimation);
    DrawTextInRect(pDC, u"튠 노브를 누르면 재생/정지 됩니다.", g_rcDeviceTextLines[1], kDeviceTextHeight, kTextWeight,
        TA_CENTER, kDeviceTextColour);
    const CK7422StringData& slot = Slot422(kDeviceNameSlot);
    if (slot.m_nCount < 1)
        return;
    DrawTextInRect(pDC, SlotText(slot.m_szTexts[0]), g_rcDeviceTextLines[0], kDeviceTextHeight, kTextWeight, TA_CENTER,
        kDeviceNameColour);
    DrawVoiceRecognition(pDC);
}
