// Audio screen state, clock tick, invalidators, the full-screen audio
// dispatcher and the 100x100 picture.
#include "Tavrin/VelkaGUI/DrawMain.h"
#include "Tavrin/DisplayData.h"
#include "Tavrin/VelkaGUI/Layout.h"
#include "platform/Trace.h"
#include "platform/graphics/Gdi.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <mutex>

namespace {

// The picture buffer starts in the key colour (red 0x72, green 0xFF, blue 0).
constexpr COLORREF kPictureFill = 0x0000FF72;

// Audio modes whose screens show the picture: disc, USB, My Music and iPod
// play and list screens (not their reading screens).
bool IsPictureKind(int kind)
{
    // The ranges need the AUDIO_MODE constants in order, with the reading modes outside them.
    // RenderPicture uses the answer to decide whether m_nPictureKind changes.
    return (kind >= AUDIO_MODE_CD_PLAY && kind <= AUDIO_MODE_MP3CD_LIST_2)
        || (kind >= AUDIO_MODE_USB_PLAY && kind <= AUDIO_MODE_USB_LIST_2)
        || (kind >= AUDIO_MODE_MYMUSIC_PLAY && kind <= AUDIO_MODE_IPOD_LIST_2);
}

// Setup categories of the head unit's menu; 3 has no page.
constexpr int kSetupDisplay = 1;
constexpr int kSetupSound = 2;
constexpr int kSetupPhone = 4;
constexpr int kSetupSystem = 5;

}

// ---- the full screen ----

// Only the clock, or a popup, while no source is on. Every other mode
// draws the header, the centre of its screen and the footer; the centre
// painters may ask the button bar for another look during this paint.
void CDrawMain::DrawAudio(CDC* pDC)
{
    DEBUGCHK(pDC && m_pDisplayData && m_pStringData);
    if (!pDC || !m_pDisplayData || !m_pStringData)
        return;
    // The values are copied out before the first draw, so the choices below stay consistent with
    // one another if the record changes during the paint.
    const AudioNormalInfo& info = *m_pDisplayData->GetAudioNormalInfo();
    const int popup = info.PopupActive;
    const int mode = info.AudioMode;
    const int modeChoice = info.Indicator2;
    const int mediaChoice = info.Indicator3;
    const int screen = m_nAudioScreen;

    // Off is decided by the mode, whatever m_nAudioScreen holds, and returns before the status
    // icons, volume and button bar.
    if (mode == AUDIO_MODE_OFF) {
        if (popup == 1)
            DrawPopup(pDC);
        else
            DrawClockScreen(pDC);
        return;
    }

    DrawSmallClock(pDC);
    DrawUSBIcon(pDC);
    DrawAuxIcon(pDC);
    DrawDiscIcon(pDC);
    DrawBluetooth(pDC);
    // Reset before the centre is painted, because the centre may set it for the button bar. Left
    // out, a look asked for by the last screen would stay; done later, it would wipe the one asked
    // for now.
    m_nButtonBarVariant = 0;

    if (screen == SCREEN_SOURCE) {
        DrawSourceTitle(pDC);
        // The first match wins: the popup, then a choice screen, then the source. Indicator2 opens
        // two choice screens, told apart by the mode: the phone menu in AUDIO_MODE_PHONE_MENU and
        // the radio bands otherwise.
        if (popup == 1)
            DrawPopup(pDC);
        else if (modeChoice == 1 && mode == AUDIO_MODE_PHONE_MENU)
            DrawPhoneMenuScreen(pDC);
        else if (modeChoice == 1)
            DrawRadioModeScreen(pDC);
        else if (mediaChoice == 1)
            DrawMediaModeScreen(pDC);
        else
            DrawSourceScreen(pDC, mode);
    } else if (screen == SCREEN_SETUP) {
        DrawSourceTitle(pDC);
        // ShowPopupScreen stores this screen too, so the popup is tested before the mode, which
        // may still be that of a source.
        if (popup == 1)
            DrawPopup(pDC);
        else if (mode == AUDIO_MODE_SETUP)
            DrawSetupPage(pDC);
    }

    DrawVolume(pDC);
    if (popup == 0)
        DrawButtonBar(pDC);
    DrawLockIcon(pDC);
}

// What the source screen shows for an audio mode: a frame, a painter or a
// reading text, and the mute icon after it.
void CDrawMain::DrawSourceScreen(CDC* pDC, int mode)
{
    using Painter = void (CDrawMain::*)(CDC*);
    // A row needs either a reading text or a painter, because the painter is called without a null
    // test. A null frame means that nothing is drawn under the painter from here.
    struct SourceScreen {
        int mode;
        Painter frame;
        Painter painter;
        const char16_t* reading; // in place of a painter
        bool mute;
    };
    constexpr Painter kCentre = &CDrawMain::DrawCentreFrame;
    constexpr Painter kTall = &CDrawMain::DrawCentreFrameTall;
    constexpr Painter kMessage = &CDrawMain::DrawMessageFrame;
    // The search takes the first match, so a second row for a mode would have no effect. The two
    // DrawRadioBand rows leave mute false because that painter draws the icon itself.
    static constexpr SourceScreen kScreens[] = {
        { AUDIO_MODE_RADIO, kCentre, &CDrawMain::DrawRadioBand, nullptr, false },
        { AUDIO_MODE_RADIO_PRESETS, kCentre, &CDrawMain::DrawRadioBand, nullptr, false },
        { AUDIO_MODE_RADIO_LIST, nullptr, &CDrawMain::DrawRadioList, nullptr, false },
        { AUDIO_MODE_CD_PLAY, kCentre, &CDrawMain::DrawCDPlay, nullptr, true },
        { AUDIO_MODE_CD_PLAY_2, kCentre, &CDrawMain::DrawCDPlay, nullptr, true },
        { AUDIO_MODE_MP3CD_PLAY, kCentre, &CDrawMain::DrawMP3CDPlay, nullptr, true },
        { AUDIO_MODE_MP3CD_PLAY_2, kCentre, &CDrawMain::DrawMP3CDPlay, nullptr, true },
        { AUDIO_MODE_USB_PLAY, kCentre, &CDrawMain::DrawUSBPlay, nullptr, true },
        { AUDIO_MODE_USB_PLAY_2, kCentre, &CDrawMain::DrawUSBPlay, nullptr, true },
        { AUDIO_MODE_MYMUSIC_PLAY, kCentre, &CDrawMain::DrawMyMusicPlay, nullptr, true },
        { AUDIO_MODE_IPOD_PLAY, kCentre, &CDrawMain::DrawIPODPlay, nullptr, true },
        { AUDIO_MODE_CD_INFO, kTall, &CDrawMain::DrawInfoScreen, nullptr, false },
        { AUDIO_MODE_MP3CD_INFO, kTall, &CDrawMain::DrawInfoScreen, nullptr, false },
        { AUDIO_MODE_MP3CD_INFO_2, kTall, &CDrawMain::DrawInfoScreen, nullptr, false },
        { AUDIO_MODE_USB_INFO, kTall, &CDrawMain::DrawInfoScreen, nullptr, false },
        { AUDIO_MODE_USB_INFO_2, kTall, &CDrawMain::DrawInfoScreen, nullptr, false },
        { AUDIO_MODE_MYMUSIC_INFO, kTall, &CDrawMain::DrawInfoScreen, nullptr, false },
        { AUDIO_MODE_AUX, kMessage, &CDrawMain::DrawAuxScreen, nullptr, true },
        { AUDIO_MODE_BT_AUDIO, kMessage, &CDrawMain::DrawBTAudioScreen, nullptr, true },
        { AUDIO_MODE_CD_LIST, nullptr, &CDrawMain::DrawCDList, nullptr, false },
        { AUDIO_MODE_MP3CD_LIST, nullptr, &CDrawMain::DrawMP3CDList, nullptr, false },
        { AUDIO_MODE_MP3CD_LIST_2, nullptr, &CDrawMain::DrawMP3CDList2, nullptr, false },
        { AUDIO_MODE_USB_LIST, nullptr, &CDrawMain::DrawUSBList, nullptr, false },
        { AUDIO_MODE_USB_LIST_2, nullptr, &CDrawMain::DrawUSBList2, nullptr, false },
        { AUDIO_MODE_MYMUSIC_LIST, nullptr, &CDrawMain::DrawMyMusicList, nullptr, false },
        { AUDIO_MODE_MYMUSIC_LIST_2, nullptr, &CDrawMain::DrawMyMusicList2, nullptr, false },
        { AUDIO_MODE_IPOD_LIST, nullptr, &CDrawMain::DrawIPODList, nullptr, false },
        { AUDIO_MODE_IPOD_LIST_2, nullptr, &CDrawMain::DrawIPODList, nullptr, false },
        { AUDIO_MODE_CD_READING, kMessage, nullptr, u"CD를 읽고 있습니다.", false },
        { AUDIO_MODE_CD_LOADING, kMessage, nullptr, u"CD를 로딩중입니다.", false },
        { AUDIO_MODE_USB_READING, kMessage, nullptr, u"USB를 읽고 있습니다.", false },
        { AUDIO_MODE_IPOD_READING, kMessage, nullptr, u"IPod을 읽고 있습니다.", false },
        { AUDIO_MODE_PHONE_RECENT_CALLS, nullptr, &CDrawMain::DrawRecentCalls, nullptr, false },
        { AUDIO_MODE_PHONE_BOOK, nullptr, &CDrawMain::DrawPhoneBook, nullptr, false },
        { AUDIO_MODE_PHONE_BOOK_2, nullptr, &CDrawMain::DrawPhoneBookEntry, nullptr, false },
        { AUDIO_MODE_PHONE_INCOMING_CALL, nullptr, &CDrawMain::DrawIncomingCall, nullptr, false },
        { AUDIO_MODE_PHONE_OUTGOING_CALL, nullptr, &CDrawMain::DrawOutgoingCall, nullptr, false },
    };
    const auto screen = std::find_if(
        std::begin(kScreens), std::end(kScreens), [mode](const SourceScreen& row) { return row.mode == mode; });
    // Modes without a row draw no centre. AUDIO_MODE_PHONE_MENU is one: its screen is reached in
    // DrawAudio through Indicator2.
    if (screen == std::end(kScreens))
        return;
    if (screen->frame)
        (this->*screen->frame)(pDC);
    if (screen->reading)
        DrawLoadingScreen(pDC, screen->reading);
    else
        (this->*screen->painter)(pDC);
    if (screen->mute)
        DrawMuteIcon(pDC);
}

// AM (band 1) or FM (bands 2 and 3) with the mute icon, then the preset
// panels on the preset screen; another band shows the panels alone.
void CDrawMain::DrawRadioBand(CDC* pDC)
{
    const int mode = m_pDisplayData->GetAudioNormalInfo()->AudioMode;
    const int band = m_pDisplayData->GetAudioRadioInfo()->RadioBand;
    if (band == 1) {
        DrawAMRadioScreen(pDC);
        DrawMuteIcon(pDC);
    } else if (band == 2 || band == 3) {
        DrawFMRadioScreen(pDC);
        DrawMuteIcon(pDC);
    }
    if (mode == AUDIO_MODE_RADIO_PRESETS)
        DrawRadioPresetPanels(pDC);
}

// The top menu at item 0; a category's list while neither a sub-item nor
// the page byte is set; otherwise the item's page.
CDrawMain::SetupPage CDrawMain::ChooseSetupPage(int category, int item, int subItem, int page)
{
    // Item 0 wins over the category, so an unknown category still gets the top menu.
    if (item == 0)
        return SetupPage::Top;
    // The page byte counts as well as the sub-item: item 1 of category 1 with both at 0 is the
    // list, and with either set it is the brightness page.
    const bool list = subItem == 0 && page == 0;
    switch (category) {
    case kSetupDisplay:
        // Items 2 and 3 have no page of their own and stay on the list even with a sub-item set.
        // Items other than 1, 2, 3 and 6 end as None once the list is left.
        if (list || item == 2 || item == 3)
            return SetupPage::DisplayList;
        if (item == 1)
            return SetupPage::Brightness;
        if (item == 6)
            return SetupPage::MP3Info;
        break;
    case kSetupSound:
        if (list)
            return SetupPage::SoundList;
        // Item 1 holds two pages. Sub-items 1 to 3 give Tone; the rest, 4 for instance, give
        // BalanceFader, and so does sub-item 0 when the page byte is set.
        if (item == 1)
            return subItem >= 1 && subItem <= 3 ? SetupPage::Tone : SetupPage::BalanceFader;
        if (item == 3)
            return SetupPage::SpeedVolume;
        if (item == 4)
            return SetupPage::VoiceVolume;
        break;
    case kSetupPhone:
        if (list || item == 4 || item == 5)
            return SetupPage::PhoneList;
        switch (item) {
        case 1:
            return SetupPage::Pairing;
        case 2:
            return SetupPage::PhoneEntry;
        case 3:
            return SetupPage::PhoneBookDownload;
        case 6:
            return SetupPage::MicrophoneLevel;
        case 7:
            return SetupPage::BluetoothOff;
        default:
            break;
        }
        break;
    case kSetupSystem:
        if (list)
            return SetupPage::SystemList;
        if (item == 3)
            return SetupPage::MemoryInfo;
        if (item == 4)
            return SetupPage::VoiceMode;
        if (item == 5)
            return SetupPage::Language;
        break;
    default:
        break;
    }
    // Category 3 ends here, and so does an item that has no page, such as item 1 of the system
    // category with a sub-item set. DrawSetupPage then paints nothing.
    return SetupPage::None;
}

void CDrawMain::DrawSetupPage(CDC* pDC)
{
    const AudioNormalInfo& info = *m_pDisplayData->GetAudioNormalInfo();
    const int category = info.SetupCategory;
    const int item = info.SetupItem;
    const int subItem = info.SetupSubItem;
    const int page = info.SetupRawValue;
    using Painter = void (CDrawMain::*)(CDC*);
    // Indexed by the value of SetupPage, so the entries must keep the order of that enum. The null
    // entry is for None.
    static constexpr Painter kPainters[] = {
        nullptr,
        &CDrawMain::DrawSetupTop,
        &CDrawMain::DrawSetupDisplayList,
        &CDrawMain::DrawSetupBrightness,
        &CDrawMain::DrawSetupMP3Info,
        &CDrawMain::DrawSetupSoundList,
        &CDrawMain::DrawSetupTone,
        &CDrawMain::DrawSetupBalanceFader,
        &CDrawMain::DrawSetupSpeedVolume,
        &CDrawMain::DrawSetupVoiceVolume,
        &CDrawMain::DrawSetupPhoneList,
        &CDrawMain::DrawSetupPairing,
        &CDrawMain::DrawSetupPhoneEntry,
        &CDrawMain::DrawSetupPhoneBookDownload,
        &CDrawMain::DrawLevelBar,
        &CDrawMain::DrawSetupBluetoothOff,
        &CDrawMain::DrawSetupSystemList,
        &CDrawMain::DrawSetupMemoryInfo,
        &CDrawMain::DrawSetupVoiceMode,
        &CDrawMain::DrawSetupLanguage,
    };
    // This catches a missing or surplus entry, not two swapped ones, and it counts on Language
    // being the last page of the enum.
    static_assert(std::size(kPainters) == static_cast<std::size_t>(SetupPage::Language) + 1);
    const SetupPage chosen = ChooseSetupPage(category, item, subItem, page);
    if (const Painter painter = kPainters[static_cast<std::size_t>(chosen)])
        (this->*painter)(pDC);
    // The highlight goes over the finished top menu, so it must follow the painter.
    if (chosen == SetupPage::Top)
        DrawSetupCategoryHighlight(pDC);
}

void CDrawMain::ShowClockScreen()
{
    // The clock itself appears because the mode is AUDIO_MODE_OFF. In another mode this value
    // makes DrawAudio leave out the source title and the centre.
    m_nAudioScreen = SCREEN_OFF;
    Invalidate(g_rcClockPanel);
    Invalidate(g_rcClockTitle);
}

void CDrawMain::ShowSourceScreenFromClock()
{
    // The screen is stored first, so that the paint sees it. The places of the clock are marked
    // because the clock still stands there.
    m_nAudioScreen = SCREEN_SOURCE;
    Invalidate(g_rcClockPanel);
    Invalidate(g_rcClockTitle);
    Invalidate(g_rcVolume);
}

void CDrawMain::ShowSourceScreen()
{
    m_nAudioScreen = SCREEN_SOURCE;
    Invalidate(g_rcCentre);
    Invalidate(g_rcSourceTitle);
    Invalidate(g_rcButtonBar);
    Invalidate(g_rcCentreFrameTall);
    InvalidateVoiceRecognition();
}

void CDrawMain::ShowSetupScreen()
{
    m_nAudioScreen = SCREEN_SETUP;
    Invalidate(g_rcCentre);
    Invalidate(g_rcButtonBar);
}

// Unlike the setup screen, a popup changes nothing before Init.
void CDrawMain::ShowPopupScreen()
{
    if (m_pOwner.load())
        ShowSetupScreen();
}

void CDrawMain::SetFirmwareNotice(int shown)
{
    m_nFirmwareNotice = shown;
    Invalidate(g_rcFirmwareNotice);
}

void CDrawMain::OnClockTick(const CTime& now)
{
    DEBUGCHK(m_pDisplayData);
    // A repeated time returns early, so one second brings one repaint however often the tick
    // comes.
    if (now == m_LastClockTime)
        return;
    // Stored before the owner test: a time that comes before there is an owner counts as seen and
    // is not repainted when it comes again.
    m_LastClockTime = now;
    if (!m_pOwner.load() || !m_pDisplayData)
        return;
    // The large clock and its date belong to off mode and the small digits to the other modes, so
    // just the clock on show is marked.
    if (m_pDisplayData->GetAudioMode() == AUDIO_MODE_OFF) {
        Invalidate(g_rcClockDigits);
        Invalidate(g_rcClockDate);
    } else {
        Invalidate(g_rcSmallClockDigits);
    }
}

// Besides what depends on the audio mode, two spare places that nothing
// draws into; the icon lies below the buffer and repaints nothing.
void CDrawMain::InvalidateSourceArea()
{
    Invalidate(g_rcSourceTitle);
    Invalidate(g_rcCentre);
    Invalidate(g_rcButtonBar);
    Invalidate(g_rcVolume);
    Invalidate(g_rcSourceSpareIcon);
    Invalidate(g_rcSourceSpareText);
}

void CDrawMain::InvalidateRadioScanMode() { Invalidate(g_rcPlayModeIcon); }

// The stereo icon is redrawn with the frequency; nothing of its own.
void CDrawMain::InvalidateRadioStereo() { Invalidate(g_rcStereoIcon); }

void CDrawMain::InvalidateRadioPreset() { Invalidate(g_rcPresetNumber); }

void CDrawMain::InvalidateRadioText() { Invalidate(g_rcRadioText); }

void CDrawMain::InvalidateAMFrequency()
{
    // A change of frequency may also change the preset number and the station text, so their
    // places are marked with it.
    Invalidate(g_rcFrequency);
    InvalidateRadioPreset();
    InvalidateRadioText();
}

void CDrawMain::InvalidateFMFrequency() { InvalidateAMFrequency(); }

void CDrawMain::InvalidateRadioPresetList()
{
    // Both sides are marked because a step from preset 3 to 4 moves the lit row from the left
    // panel to the right.
    Invalidate(g_rcPresetPanelRight);
    Invalidate(g_rcPresetPanelLeft);
}

void CDrawMain::InvalidatePlayTime() { Invalidate(g_rcPlayTimeDigits); }

void CDrawMain::InvalidateTrackCounter() { Invalidate(g_rcTrackCounter); }

void CDrawMain::InvalidatePlayState() { Invalidate(g_rcPlayStateIcon); }

void CDrawMain::InvalidatePlayProgress()
{
    Invalidate(g_rcProgressText);
    Invalidate(g_rcProgressBar);
}

void CDrawMain::InvalidatePicture() { Invalidate(g_rcPicture); }

void CDrawMain::InvalidatePlayMode() { Invalidate(g_rcPlayModeIcon); }

void CDrawMain::InvalidateTrackText() { Invalidate(g_rcTrackTextRows); }

void CDrawMain::InvalidateTrackTextAlt() { Invalidate(g_rcTrackTextRows); }

void CDrawMain::InvalidateUSBIcon() { Invalidate(g_rcUSBIcon); }

void CDrawMain::InvalidateAuxIcon() { Invalidate(g_rcAuxIcon); }

void CDrawMain::InvalidateDiscIcon() { Invalidate(g_rcDiscIcon); }

void CDrawMain::InvalidateVolume() { Invalidate(g_rcVolume); }

void CDrawMain::InvalidateButtonBar() { Invalidate(g_rcButtonBar); }

void CDrawMain::InvalidateLoadingAnimation() { Invalidate(g_rcLoadingAnimation); }

void CDrawMain::InvalidateVoiceRecognition() { Invalidate(g_rcVoiceRecognition); }

void CDrawMain::InvalidateSetupArea()
{
    Invalidate(g_rcCentreFrameTall);
    Invalidate(g_rcButtonBar);
}

void CDrawMain::InvalidateMuteIcon() { Invalidate(g_rcMuteIcon); }

void CDrawMain::InvalidateLockIcon() { Invalidate(g_rcLockIcon); }

BOOL CDrawMain::CreatePictureBuffer(CWnd* pOwner)
{
    DEBUGCHK(pOwner);
    CDC* windowDC = pOwner ? pOwner->GetDC() : nullptr;
    // The second buffer is not attempted when the first fails. The result is kept in a variable so
    // that the window DC is released on success and failure alike.
    const BOOL created = m_PictureBuffer.Create(windowDC, kPictureSide, kPictureSide, kPictureFill)
        && m_RenderBuffer.Create(windowDC, kPictureSide, kPictureSide, kPictureFill);
    if (windowDC)
        pOwner->ReleaseDC(windowDC);
    return created;
}

//   byte:   r r r g g g b b
//   RGB565: r r r 0 0 g g g 0 0 0 b b 0 0 0
WORD CDrawMain::Rgb332ToRgb565(BYTE pixel)
{
    // The bits go to the top of the wider fields and the low bits stay 0, so full brightness is
    // not reached: byte 0xFF becomes 0xE718, which Rgb565ToColorRef turns into red 230, green 226,
    // blue 197.
    const unsigned red = (pixel >> 5) & 0x07;
    const unsigned green = (pixel >> 2) & 0x07;
    const unsigned blue = pixel & 0x03;
    return static_cast<WORD>(red << 13 | green << 8 | blue << 3);
}

COLORREF CDrawMain::Rgb565ToColorRef(WORD colour)
{
    const unsigned red = (colour & 0xF800u) >> 11;
    const unsigned green = (colour & 0x07E0u) >> 5;
    const unsigned blue = colour & 0x1Fu;
    // Multiplying before dividing keeps the integer scale: 16 of 31 gives 131, where dividing
    // first would give 0. The ends map exactly, 31 and 63 to 255.
    return RGB(
        static_cast<BYTE>(red * 255 / 31), static_cast<BYTE>(green * 255 / 63), static_cast<BYTE>(blue * 255 / 31));
}

// Drawn into a private buffer first and published whole under the data lock,
// so a paint copies either the old picture or the new one, never a mix.
void CDrawMain::RenderPicture(const BYTE* pixels, DWORD tick, int kind)
{
    // Without pixels or either buffer the old picture, kind and tick stay. The input must hold
    // kPictureSide squared bytes, row after row without padding.
    if (!pixels || !m_PictureBuffer.GetDC() || !m_RenderBuffer.GetDC())
        return;
    // A row to a call: one lock and one walk of the clip per row, not per pixel.
    CDC* render = m_RenderBuffer.GetDC();
    // The render buffer is filled outside the lock, so two calls must not overlap or their rows
    // would mix.
    std::array<COLORREF, kPictureSide> row;
    for (int y = 0; y < kPictureSide; ++y) {
        for (int x = 0; x < kPictureSide; ++x)
            row[x] = Rgb565ToColorRef(Rgb332ToRgb565(pixels[y * kPictureSide + x]));
        platform::gfx::DrawPixelRow(render->GetSafeHdc(), 0, y, row);
    }

    // The lock covers the copy and the two fields but not the colour conversion above, so
    // converting the pixels holds up no painter.
    std::lock_guard lock(CDisplayData::DataLock());
    m_PictureBuffer.GetDC()->BitBlt(0, 0, kPictureSide, kPictureSide, render, 0, 0, SRCCOPY);
    // Another kind leaves m_nPictureKind as it was, although the picture and the tick still
    // change.
    if (IsPictureKind(kind))
        m_nPictureKind = kind;
    m_nPictureTick = tick;
}

void CDrawMain::DrawPicture(CDC* pDC)
{
    if (Misses(pDC, g_rcPicture))
        return;
    // No lock is taken here, so the rule of RenderPicture rests on the painting caller holding
    // CDisplayData::DataLock.
    pDC->BitBlt(g_rcPicture.left, g_rcPicture.top, kPictureSide, kPictureSide, m_PictureBuffer.GetDC(), 0, 0, SRCCOPY);
}
