// Audio screen state, clock tick, invalidators and the 100x100 picture.
#include "Tavrin/VelkaGUI/DrawMain.h"
#include "Tavrin/DisplayData.h"
#include "Tavrin/VelkaGUI/Layout.h"
#include "platform/Trace.h"

#include <mutex>

namespace {

// The picture buffer starts in the key colour (red 0x72, green 0xFF, blue 0).
constexpr COLORREF kPictureFill = 0x0000FF72;

// Audio modes whose screens show the picture: disc, USB, My Music and iPod
// play and list screens (not their reading screens).
bool IsPictureKind(int kind)
{
    return (kind >= AUDIO_MODE_CD_PLAY && kind <= AUDIO_MODE_MP3CD_LIST_2)
        || (kind >= AUDIO_MODE_USB_PLAY && kind <= AUDIO_MODE_USB_LIST_2)
        || (kind >= AUDIO_MODE_MYMUSIC_PLAY && kind <= AUDIO_MODE_IPOD_LIST_2);
}

}

void CDrawMain::ShowClockScreen()
{
    m_nAudioScreen = SCREEN_OFF;
    Invalidate(g_rcClockPanel);
    Invalidate(g_rcClockTitle);
}

void CDrawMain::ShowSourceScreenFromClock()
{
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
    if (now == m_LastClockTime)
        return;
    m_LastClockTime = now;
    if (!m_pOwner.load() || !m_pDisplayData)
        return;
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
void CDrawMain::InvalidateRadioStereo() { }

void CDrawMain::InvalidateRadioPreset() { Invalidate(g_rcPresetNumber); }

void CDrawMain::InvalidateRadioText() { Invalidate(g_rcRadioText); }

void CDrawMain::InvalidateAMFrequency()
{
    Invalidate(g_rcFrequency);
    InvalidateRadioPreset();
    InvalidateRadioText();
}

void CDrawMain::InvalidateFMFrequency() { InvalidateAMFrequency(); }

void CDrawMain::InvalidateRadioPresetList()
{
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
    return RGB(
        static_cast<BYTE>(red * 255 / 31), static_cast<BYTE>(green * 255 / 63), static_cast<BYTE>(blue * 255 / 31));
}

// Drawn into a private buffer first and published whole under the data lock,
// so a paint copies either the old picture or the new one, never a mix.
void CDrawMain::RenderPicture(const BYTE* pixels, DWORD tick, int kind)
{
    if (!pixels || !m_PictureBuffer.GetDC() || !m_RenderBuffer.GetDC())
        return;
    CDC* render = m_RenderBuffer.GetDC();
    for (int y = 0; y < kPictureSide; ++y)
        for (int x = 0; x < kPictureSide; ++x)
            render->FillSolidRect(x, y, 1, 1, Rgb565ToColorRef(Rgb332ToRgb565(pixels[y * kPictureSide + x])));

    std::lock_guard lock(CDisplayData::DataLock());
    m_PictureBuffer.GetDC()->BitBlt(0, 0, kPictureSide, kPictureSide, render, 0, 0, SRCCOPY);
    if (IsPictureKind(kind))
        m_nPictureKind = kind;
    m_nPictureTick = tick;
}

void CDrawMain::DrawPicture(CDC* pDC)
{
    pDC->BitBlt(g_rcPicture.left, g_rcPicture.top, kPictureSide, kPictureSide, m_PictureBuffer.GetDC(), 0, 0, SRCCOPY);
}
