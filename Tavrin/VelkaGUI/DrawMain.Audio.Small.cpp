// The audio bar: the source title and one line about the current source in
// the text panel, with the volume and voice-recognition overlays.
#include "Tavrin/VelkaGUI/DrawMain.h"
#include "CECommonFiles/UI/DrawHelper.h"
#include "Tavrin/DisplayData.h"
#include "Tavrin/StringDataStore.h"
#include "Tavrin/VelkaGUI/Layout.h"
#include "platform/Text.h"
#include "platform/Trace.h"

// The screen is stored before the invalidation, so the paint it brings
// already sees the new screen.
void CDrawMain::ShowAudioBarOff()
{
    m_nAudioScreen = SCREEN_OFF;
    Invalidate(g_rcAudioBar);
}

void CDrawMain::ShowAudioBarSource()
{
    m_nAudioScreen = SCREEN_SOURCE;
    Invalidate(g_rcAudioBar);
}

void CDrawMain::ShowAudioBarSourceText()
{
    m_nAudioScreen = SCREEN_SOURCE;
    Invalidate(g_rcAudioBarText);
}

void CDrawMain::ShowAudioBarSetup()
{
    m_nAudioScreen = SCREEN_SETUP;
    Invalidate(g_rcAudioBarScreenText);
}

void CDrawMain::ShowAudioBarPhone()
{
    m_nAudioScreen = SCREEN_PHONE;
    Invalidate(g_rcAudioBarScreenText);
}

void CDrawMain::InvalidateAudioBarTitle() { Invalidate(g_rcAudioBarTitle); }

void CDrawMain::InvalidateAudioBarPopupText() { Invalidate(g_rcAudioBarInfoText); }

void CDrawMain::InvalidateAudioBarVolume() { Invalidate(g_rcAudioBarInfoText); }

void CDrawMain::InvalidateAudioBarPreset() { Invalidate(g_rcAudioBarPreset); }

void CDrawMain::InvalidateAudioBarAMFrequency()
{
    Invalidate(g_rcAudioBarFrequency);
    InvalidateAudioBarPreset();
}

void CDrawMain::InvalidateAudioBarFMFrequency()
{
    Invalidate(g_rcAudioBarFrequency);
    InvalidateAudioBarPreset();
}

void CDrawMain::InvalidateAudioBarMute() { Invalidate(g_rcAudioBarMute); }

void CDrawMain::InvalidateAudioBarTrack() { Invalidate(g_rcAudioBarTrack); }

void CDrawMain::InvalidateAudioBarTrackText() { Invalidate(g_rcAudioBarInfoText); }

void CDrawMain::InvalidateAudioBarTrackTextAlt() { Invalidate(g_rcAudioBarInfoText); }

void CDrawMain::InvalidateAudioBarFileNumber() { Invalidate(g_rcAudioBarFileNumber); }

// The volume text's rectangle; the overlay itself clears the whole panel.
void CDrawMain::InvalidateAudioBarVoiceRecognition() { Invalidate(g_rcAudioBarVoiceRecognition); }
