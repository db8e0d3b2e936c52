// The audio bar: the source title and one line about the current source in
// the text panel, with the volume and voice-recognition overlays.
#include "Tavrin/VelkaGUI/DrawMain.h"
#include "CECommonFiles/UI/DrawHelper.h"
#include "Tavrin/DisplayData.h"
#include "Tavrin/StringDataStore.h"
#include "Tavrin/VelkaGUI/Layout.h"
#include "Tavrin/VelkaGUI/PaintConstants.h"
#include "platform/Text.h"
#include "platform/Trace.h"

// The screen is stored before the invalidation, so the paint it brings
// already sees the new screen.
void CDrawMain::ShowAudioBarOff()
{
    // With this screen DrawAudioBar draws neither title nor source line, yet the icons, a popup
    // and the volume and voice overlays still follow the data. The "AUDIO OFF" text hangs on the
    // audio mode, not on this value.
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
    // The paint also checks the audio mode, so until the mode is AUDIO_MODE_SETUP the text panel
    // comes up empty.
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

// The whole text panel is marked, not just the volume text, because the overlay clears the panel
// and the source line has to come back when it ends.
void CDrawMain::InvalidateAudioBarVolume() { Invalidate(g_rcAudioBarInfoText); }

void CDrawMain::InvalidateAudioBarPreset() { Invalidate(g_rcAudioBarPreset); }

void CDrawMain::InvalidateAudioBarAMFrequency()
{
    // A new frequency can mean another preset, and DrawAudioBarRadio draws the two in separate
    // places.
    Invalidate(g_rcAudioBarFrequency);
    InvalidateAudioBarPreset();
}

void CDrawMain::InvalidateAudioBarFMFrequency()
{
    Invalidate(g_rcAudioBarFrequency);
    InvalidateAudioBarPreset();
}

// On the disc and file lines this place also holds the play time, which gives way to "[MUTE]", so
// a mute change swaps one for the other.
void CDrawMain::InvalidateAudioBarMute() { Invalidate(g_rcAudioBarMute); }

void CDrawMain::InvalidateAudioBarTrack() { Invalidate(g_rcAudioBarTrack); }

void CDrawMain::InvalidateAudioBarTrackText() { Invalidate(g_rcAudioBarInfoText); }

void CDrawMain::InvalidateAudioBarTrackTextAlt() { Invalidate(g_rcAudioBarInfoText); }

void CDrawMain::InvalidateAudioBarFileNumber() { Invalidate(g_rcAudioBarFileNumber); }

// The volume text's rectangle; the overlay itself clears the whole panel.
void CDrawMain::InvalidateAudioBarVoiceRecognition() { Invalidate(g_rcAudioBarVoiceRecognition); }

namespace {

constexpr int IDB_AUDIO_BAR_TEXT_PANEL = 452;
constexpr int IDB_AUDIO_BAR_TITLES = 455;

// Title sprite 455: twelve 28-row frames stacked.
enum TitleFrame : int {
    // The value is the frame number and so fixes the source row: TITLE_FM1 starts at 4 times 28,
    // row 112. Frame 2 has no name here. TITLE_NONE must be tested before a row is worked out from
    // it.
    TITLE_CD = 0,
    TITLE_IPOD = 1,
    TITLE_AM = 3,
    TITLE_FM1 = 4,
    TITLE_FM2 = 5,
    TITLE_USB = 6,
    TITLE_AUX = 7,
    TITLE_SETUP = 8,
    TITLE_PHONE = 9,
    TITLE_BT_AUDIO = 10,
    TITLE_MY_MUSIC = 11,
    TITLE_NONE = -1,
};

// A radio mode with a band outside these three gets neither a title nor a radio line.
enum RadioBand : int { BAND_AM = 1, BAND_FM1 = 2, BAND_FM2 = 3 };

constexpr int kWeightNormal = 400;
constexpr int kWeightHeavy = 900;
constexpr int kMessageHeight = 20;
constexpr int kBarFrequencyHeight = 21;
constexpr int kPresetHeight = 17;
constexpr int kMuteHeight = 18;
constexpr int kTrackHeight = 20;
constexpr int kFileTextHeight = 20;
constexpr int kFileNumberHeight = 17;
constexpr int kFirstPreset = 1;
constexpr int kLastPreset = 6;
constexpr int kFileTextCell = 3; // the fourth member of the file-text rectangles
constexpr int kIncomingCallSlot = 14; // CAN side
constexpr int kOutgoingCallSlot = 24; // 422 side

// Both ends count. The callers depend on the AUDIO_MODE constants keeping their order, so a new
// constant inside a range joins that source.
bool InRange(int value, int first, int last) { return value >= first && value <= last; }

int TitleFrameOf(int mode, int band)
{
    // The radio modes leave through the switch, since the band and not the mode picks the title
    // there. Each later range covers several modes of one source, so the title stays put while
    // that source moves between its screens.
    if (InRange(mode, AUDIO_MODE_RADIO, AUDIO_MODE_RADIO_LIST)) {
        switch (band) {
        case BAND_AM:
            return TITLE_AM;
        case BAND_FM1:
            return TITLE_FM1;
        case BAND_FM2:
            return TITLE_FM2;
        default:
            return TITLE_NONE;
        }
    }
    if (InRange(mode, AUDIO_MODE_CD_PLAY, AUDIO_MODE_CD_LOADING))
        return TITLE_CD;
    if (InRange(mode, AUDIO_MODE_USB_PLAY, AUDIO_MODE_USB_READING))
        return TITLE_USB;
    if (InRange(mode, AUDIO_MODE_MYMUSIC_PLAY, AUDIO_MODE_MYMUSIC_INFO))
        return TITLE_MY_MUSIC;
    if (InRange(mode, AUDIO_MODE_IPOD_PLAY, AUDIO_MODE_IPOD_READING))
        return TITLE_IPOD;
    if (mode == AUDIO_MODE_AUX)
        return TITLE_AUX;
    if (mode == AUDIO_MODE_BT_AUDIO)
        return TITLE_BT_AUDIO;
    if (InRange(mode, AUDIO_MODE_PHONE_MENU, AUDIO_MODE_PHONE_OUTGOING_CALL))
        return TITLE_PHONE;
    if (mode == AUDIO_MODE_SETUP)
        return TITLE_SETUP;
    return TITLE_NONE;
}

void DrawBarText(
    CDC* pDC, std::u16string_view text, const RECT& rect, int height, UINT alignment, int weight = kWeightNormal)
{
    DrawTextInRect(pDC, text, rect, height, weight, alignment, kWhite);
}

void DrawMessage(CDC* pDC, std::u16string_view text)
{
    DrawBarText(pDC, text, g_rcAudioBarMessage, kMessageHeight, TA_CENTER);
}

// Text `index` of a slot, bounded by the field; empty for an index outside 0..4.
template <typename Slot>
std::u16string SlotText(const Slot& slot, int index)
{
    if (index < 0 || index >= kSlotTextCount)
        return {};
    return platform::ReadText(&slot.m_szTexts[index]);
}

// Text `index` of CAN-side slot `kind` when the slot holds at least `minimum` texts.
std::u16string CANText(const CStringDataStore& store, int kind, int index, int minimum)
{
    const CK7CANStringData* slot = store.GetCANSlot(kind);
    if (!slot)
        return {};
    // The count keeps unfilled texts out and SlotText keeps the index inside the array. Callers
    // therefore pass a minimum of index plus one: text 1 needs a count of 2.
    const int count = slot->m_nCount;
    return count >= minimum ? SlotText(*slot, index) : std::u16string {};
}

// The first slot's text when its tick is greater, else the second's; each
// text still needs its slot's count.
std::u16string NewerCANText(const CStringDataStore& store, int first, int firstIndex, int second, int secondIndex)
{
    const CK7CANStringData* firstSlot = store.GetCANSlot(first);
    const CK7CANStringData* secondSlot = store.GetCANSlot(second);
    if (!firstSlot || !secondSlot)
        return {};
    // The choice rests on the ticks alone. Equal ticks go to the second slot, and if the chosen
    // slot has too few texts the result is empty, without a look at the other. With ticks 500 and
    // 400 for slots 2 and 7, slot 2 is used.
    if (firstSlot->m_nTick > secondSlot->m_nTick)
        return CANText(store, first, firstIndex, firstIndex + 1);
    return CANText(store, second, secondIndex, secondIndex + 1);
}

std::u16string HighlightedText(const CStringDataStore& store, int screen, int highlighted)
{
    // Here the screen argument is a 422 slot number, not a value of m_nAudioScreen. The count is
    // not consulted: the highlight serves as the text index as it stands and is held just to the
    // bounds of the array.
    const CK7422StringData* slot = store.Get422Slot(screen);
    return slot ? SlotText(*slot, highlighted) : std::u16string {};
}

// A call's text from its slot: one text alone, two or more as "%s %s",
// otherwise the fallback.
template <typename Slot>
std::u16string CallText(const Slot& slot, const char16_t* fallback)
{
    const int count = slot.m_nCount;
    if (count == 1)
        return SlotText(slot, 0);
    // The temporary strings live until FormatText returns, which keeps both c_str pointers valid.
    // Texts after the second are ignored.
    if (count >= 2)
        return platform::FormatText(u"%s %s", SlotText(slot, 0).c_str(), SlotText(slot, 1).c_str());
    return fallback;
}

// Filled by the mode switch in DrawAudioBarFile and read after it. A default one leaves the text
// and number places empty, and the last place too unless the sound is muted.
struct FileTexts {
    std::u16string text;
    const AudioPlayInfo* play { nullptr }; // number and play time; null in the list modes
    bool numberAtA { false }; // the disc's number is NumberA, the others' NumberB
};

}

void CDrawMain::DrawAudioBarTitle(CDC* pDC)
{
    if (Misses(pDC, g_rcAudioBarTitle))
        return;
    const int mode = m_pDisplayData->GetAudioNormalInfo()->AudioMode;
    const int band = m_pDisplayData->GetAudioRadioInfo()->RadioBand;
    const int frame = TitleFrameOf(mode, band);
    if (frame == TITLE_NONE)
        return;
    // The frame height comes from the layout rectangle, so that rectangle must stay as high as one
    // frame of the sheet, or titles are cut from the wrong row. TITLE_FM2 is at row 140.
    const LONG height = g_rcAudioBarTitle.bottom - g_rcAudioBarTitle.top;
    DrawBitmapFrame(pDC, Bitmap(IDB_AUDIO_BAR_TITLES), g_rcAudioBarTitle, POINT { 0, frame * height });
}

void CDrawMain::DrawAudioBarTextBackground(CDC* pDC)
{
    if (Misses(pDC, g_rcAudioBarInfoText))
        return;
    // The panel bitmap goes over the text area and so wipes the line already drawn there. The
    // overlays in DrawAudioBar depend on this call coming before their text.
    DrawBitmapFrame(pDC, Bitmap(IDB_AUDIO_BAR_TEXT_PANEL), g_rcAudioBarInfoText);
}

void CDrawMain::DrawAudioBarRadio(CDC* pDC, int presetWeight)
{
    const AudioRadioInfo radio = *m_pDisplayData->GetAudioRadioInfo();
    const std::u16string frequency = platform::ReadText(&radio.RadioTexts[0]);
    DrawBarText(pDC, frequency, g_rcAudioBarFrequency, kBarFrequencyHeight, TA_CENTER);
    const int preset = radio.RadioPreset;
    if (radio.RadioScanMode == 0 && InRange(preset, kFirstPreset, kLastPreset))
        DrawBarText(
            pDC, platform::FormatText(u"P%d", preset), g_rcAudioBarPreset, kPresetHeight, TA_LEFT, presetWeight);
    if (m_pDisplayData->GetAudioNormalInfo()->Mute == 1)
        DrawBarText(pDC, u"[MUTE]", g_rcAudioBarMute, kMuteHeight, TA_RIGHT);
}

// The weight of the preset number is the sole difference between AM and FM: 900 here, 400 in
// DrawAudioBarFM.
void CDrawMain::DrawAudioBarAM(CDC* pDC) { DrawAudioBarRadio(pDC, kWeightHeavy); }

void CDrawMain::DrawAudioBarFM(CDC* pDC) { DrawAudioBarRadio(pDC, kWeightNormal); }

void CDrawMain::DrawAudioBarCD(CDC* pDC)
{
    const AudioMediaPlayInfo media = *m_pDisplayData->GetAudioMediaPlayInfo();
    const int track = media.NumberA;
    DrawBarText(pDC, platform::FormatText(u"트랙 %02d", track), g_rcAudioBarTrack, kTrackHeight, TA_LEFT);
    const bool muted = m_pDisplayData->GetAudioNormalInfo()->Mute == 1;
    // Play time and "[MUTE]" use the same place, so one of them is chosen before drawing.
    const std::u16string right = muted ? std::u16string(u"[MUTE]") : platform::ReadText(&media.PlayTime);
    DrawBarText(pDC, right, g_rcAudioBarMute, kMuteHeight, TA_RIGHT);
}

// File sources: the file text, the file number and the play time (or
// "[MUTE]"); the list modes show the highlighted entry and no number.
void CDrawMain::DrawAudioBarFile(CDC* pDC)
{
    const AudioNormalInfo& normal = *m_pDisplayData->GetAudioNormalInfo();
    const int mode = normal.AudioMode;
    const int highlighted = normal.SoundField2;
    const bool muted = normal.Mute == 1;
    FileTexts file;
    // Play modes read a fixed text of one CAN slot, the disc and USB info modes the newer of two
    // slots, and list modes the highlighted text of a 422 slot. List modes leave play null, which
    // suppresses the number and time below.
    switch (mode) {
    case AUDIO_MODE_MP3CD_PLAY:
        file = { CANText(*m_pStringData, 2, 1, 2), m_pDisplayData->GetAudioMediaPlayInfo(), true };
        break;
    case AUDIO_MODE_MP3CD_PLAY_2:
        file = { CANText(*m_pStringData, 7, 2, 3), m_pDisplayData->GetAudioMediaPlayInfo(), true };
        break;
    case AUDIO_MODE_MP3CD_INFO:
    case AUDIO_MODE_MP3CD_INFO_2:
        // The slot of either play mode may hold the newer text here, so the later tick decides:
        // slot 2 with text 1, or slot 7 with text 2.
        file = { NewerCANText(*m_pStringData, 2, 1, 7, 2), m_pDisplayData->GetAudioMediaPlayInfo(), true };
        break;
    case AUDIO_MODE_MP3CD_LIST:
        file.text = HighlightedText(*m_pStringData, 7, highlighted);
        break;
    case AUDIO_MODE_MP3CD_LIST_2:
        file.text = HighlightedText(*m_pStringData, 11, highlighted);
        break;
    case AUDIO_MODE_USB_PLAY:
        file = { CANText(*m_pStringData, 3, 1, 2), m_pDisplayData->GetAudioUSBPlayInfo(), false };
        break;
    case AUDIO_MODE_USB_PLAY_2:
        file = { CANText(*m_pStringData, 8, 2, 3), m_pDisplayData->GetAudioUSBPlayInfo(), false };
        break;
    case AUDIO_MODE_USB_INFO:
    case AUDIO_MODE_USB_INFO_2:
        file = { NewerCANText(*m_pStringData, 3, 1, 8, 2), m_pDisplayData->GetAudioUSBPlayInfo(), false };
        break;
    case AUDIO_MODE_USB_LIST:
        file.text = HighlightedText(*m_pStringData, 13, highlighted);
        break;
    case AUDIO_MODE_USB_LIST_2:
        file.text = HighlightedText(*m_pStringData, 17, highlighted);
        break;
    case AUDIO_MODE_IPOD_PLAY:
        file = { CANText(*m_pStringData, 9, 2, 3), m_pDisplayData->GetAudioIPODPlayInfo(), false };
        break;
    case AUDIO_MODE_IPOD_LIST:
    case AUDIO_MODE_IPOD_LIST_2:
        file.text = HighlightedText(*m_pStringData, 23, highlighted);
        break;
    case AUDIO_MODE_MYMUSIC_PLAY:
    case AUDIO_MODE_MYMUSIC_INFO:
        file = { CANText(*m_pStringData, 5, 1, 2), m_pDisplayData->GetAudioMyMusicPlayInfo(), false };
        break;
    case AUDIO_MODE_MYMUSIC_LIST:
        file.text = HighlightedText(*m_pStringData, 19, highlighted);
        break;
    case AUDIO_MODE_MYMUSIC_LIST_2:
        file.text = HighlightedText(*m_pStringData, 20, highlighted);
        break;
    default:
        break;
    }
    std::u16string number;
    // Mute is put in first so that the list modes show it as well, although they have no play
    // time.
    std::u16string right = muted ? std::u16string(u"[MUTE]") : std::u16string();
    if (file.play) {
        const AudioPlayInfo play = *file.play;
        const int value = file.numberAtA ? play.NumberA : play.NumberB;
        // Zero stands for no number and leaves the place empty; 12 reads "0012".
        if (value != 0)
            number = platform::FormatText(u"%04d", value);
        if (!muted)
            right = platform::ReadText(&play.PlayTime);
    }
    DrawBarText(pDC, file.text, g_rcAudioBarFileText[kFileTextCell], kFileTextHeight, TA_LEFT);
    DrawBarText(pDC, number, g_rcAudioBarFileNumber, kFileNumberHeight, TA_RIGHT);
    DrawBarText(pDC, right, g_rcAudioBarMute, kMuteHeight, TA_RIGHT);
}

void CDrawMain::DrawAudioBarReading(CDC* pDC)
{
    switch (m_pDisplayData->GetAudioNormalInfo()->AudioMode) {
    case AUDIO_MODE_CD_LOADING:
        DrawMessage(pDC, u"CD를 로딩중입니다.");
        break;
    case AUDIO_MODE_CD_READING:
        DrawMessage(pDC, u"CD를 읽고 있습니다.");
        break;
    case AUDIO_MODE_USB_READING:
        DrawMessage(pDC, u"USB를 읽고 있습니다.");
        break;
    case AUDIO_MODE_IPOD_READING:
        DrawMessage(pDC, u"IPod을 읽고 있습니다.");
        break;
    default:
        // DrawAudioBarSource sends just the four modes above here, so this is reached when the
        // mode changes between its reading and this one.
        DrawMessage(pDC, u"");
        break;
    }
}

void CDrawMain::DrawAudioBarAux(CDC* pDC) { DrawMessage(pDC, u"외부기기가 연결되었습니다."); }

void CDrawMain::DrawAudioBarPhone(CDC* pDC)
{
    switch (m_pDisplayData->GetAudioNormalInfo()->AudioMode) {
    case AUDIO_MODE_PHONE_MENU:
        DrawMessage(pDC, u"폰 메뉴");
        break;
    case AUDIO_MODE_PHONE_RECENT_CALLS:
        DrawMessage(pDC, u"최신통화목록");
        break;
    case AUDIO_MODE_PHONE_BOOK:
    case AUDIO_MODE_PHONE_BOOK_2:
        DrawMessage(pDC, u"전화번호부");
        break;
    case AUDIO_MODE_PHONE_INCOMING_CALL:
        // A missing slot draws nothing, while a slot with no texts gives the fallback. An incoming
        // call comes from the CAN side, an outgoing one from the 422 side.
        if (const CK7CANStringData* slot = TextCANSlot(kIncomingCallSlot))
            DrawMessage(pDC, CallText(*slot, u"Received Call.. "));
        break;
    case AUDIO_MODE_PHONE_OUTGOING_CALL:
        if (const CK7422StringData* slot = Text422Slot(kOutgoingCallSlot))
            DrawMessage(pDC, CallText(*slot, u"Sending Call.. "));
        break;
    default:
        break;
    }
}

void CDrawMain::DrawAudioBarSetup(CDC* pDC)
{
    if (m_pDisplayData->GetAudioNormalInfo()->AudioMode == AUDIO_MODE_SETUP)
        DrawMessage(pDC, u"셋업 메뉴가 실행 중입니다.");
}

void CDrawMain::DrawAudioBarPopup(CDC* pDC)
{
    const AudioNormalInfo& normal = *m_pDisplayData->GetAudioNormalInfo();
    const std::u16string first = platform::ReadText(&normal.PopupLines[0]);
    const std::u16string second = platform::ReadText(&normal.PopupLines[1]);
    DrawMessage(pDC, platform::FormatText(u"%s %s", first.c_str(), second.c_str()));
}

void CDrawMain::DrawAudioBarVolume(CDC* pDC)
{
    const int volume = m_pDisplayData->GetAudioNormalInfo()->Volume;
    std::u16string text;
    // The ends are tested first, so the number appears strictly between 0 and kVolumeMax, with 7
    // shown as "VOLUME 07".
    if (volume >= kVolumeMax)
        text = u"VOLUME MAX";
    else if (volume <= 0)
        text = u"VOLUME MIN";
    else
        text = platform::FormatText(u"VOLUME %02d", volume);
    DrawBarText(pDC, text, g_rcAudioBarVoiceRecognition, kMessageHeight, TA_CENTER);
}

void CDrawMain::DrawAudioBarVoiceRecognition(CDC* pDC)
{
    switch (m_pDisplayData->GetAudioDiscInfo()->VoiceRecognition) {
    case 1:
        DrawMessage(pDC, u"인식중");
        break;
    case 2:
        DrawMessage(pDC, u"분석중");
        break;
    case 3:
        DrawMessage(pDC, u"안내중");
        break;
    // DrawAudioBar calls this for a nonzero state outside 1 to 3 as well. The panel has been
    // cleared by then, so an unknown state shows it empty.
    default:
        DrawMessage(pDC, u"");
        break;
    }
}

void CDrawMain::DrawAudioBarOff(CDC* pDC) { DrawMessage(pDC, u"AUDIO OFF"); }

// The source's line by screen, then the overlays: each clears the panel, so
// the last one drawn is the one seen.
void CDrawMain::DrawAudioBar(CDC* pDC)
{
    DEBUGCHK(pDC && m_pDisplayData);
    // DEBUGCHK works in debug builds alone, so the plain test guards the others.
    if (!pDC || !m_pDisplayData)
        return;
    const AudioNormalInfo& normal = *m_pDisplayData->GetAudioNormalInfo();
    const int popup = normal.PopupActive;
    const int mode = normal.AudioMode;
    const int volumeShown = normal.Indicator0;
    const int band = m_pDisplayData->GetAudioRadioInfo()->RadioBand;
    const bool voice = m_pDisplayData->GetAudioDiscInfo()->VoiceRecognition != 0;
    // Off ends the paint here: no icons, title, popup or overlays.
    if (mode == AUDIO_MODE_OFF) {
        DrawAudioBarOff(pDC);
        return;
    }
    DrawAudioBarBTIcon(pDC);
    DrawAudioBarCallIcon(pDC);
    const int screen = m_nAudioScreen;
    // A popup goes before the stored screen and shows even under SCREEN_OFF.
    if (popup == 1) {
        DrawAudioBarTitle(pDC);
        DrawAudioBarPopup(pDC);
    } else if (screen == SCREEN_SOURCE) {
        DrawAudioBarTitle(pDC);
        DrawAudioBarTextBackground(pDC);
        DrawAudioBarSource(pDC, mode, band);
    } else if (screen == SCREEN_PHONE || screen == SCREEN_SETUP) {
        // Title and empty panel are drawn before the mode is checked. If the screen is already
        // setup while the mode is still AUX, the bar shows the AUX title and no text.
        DrawAudioBarTitle(pDC);
        DrawAudioBarTextBackground(pDC);
        if (screen == SCREEN_PHONE && InRange(mode, AUDIO_MODE_PHONE_MENU, AUDIO_MODE_PHONE_OUTGOING_CALL))
            DrawAudioBarPhone(pDC);
        if (screen == SCREEN_SETUP && mode == AUDIO_MODE_SETUP)
            DrawAudioBarSetup(pDC);
    }
    if (volumeShown == 1) {
        DrawAudioBarTextBackground(pDC);
        DrawAudioBarVolume(pDC);
    }
    // Voice recognition is tested last and so hides the volume when both are on.
    if (voice) {
        DrawAudioBarTextBackground(pDC);
        DrawAudioBarVoiceRecognition(pDC);
    }
}

void CDrawMain::DrawAudioBarSource(CDC* pDC, int mode, int band)
{
    // The branches are tried in order, so a reading mode must lie outside the file ranges or it
    // would be drawn as a file. One range spans My Music and iPod together. A mode that matches
    // nothing, the phone test below included, leaves the cleared panel empty.
    if (InRange(mode, AUDIO_MODE_RADIO, AUDIO_MODE_RADIO_LIST)) {
        if (band == BAND_AM)
            DrawAudioBarAM(pDC);
        else if (band == BAND_FM1 || band == BAND_FM2)
            DrawAudioBarFM(pDC);
    } else if (InRange(mode, AUDIO_MODE_CD_PLAY, AUDIO_MODE_CD_PLAY_2)) {
        DrawAudioBarCD(pDC);
    } else if (InRange(mode, AUDIO_MODE_MP3CD_PLAY, AUDIO_MODE_MP3CD_LIST_2)
        || InRange(mode, AUDIO_MODE_USB_PLAY, AUDIO_MODE_USB_LIST_2)
        || InRange(mode, AUDIO_MODE_MYMUSIC_PLAY, AUDIO_MODE_IPOD_LIST_2)) {
        DrawAudioBarFile(pDC);
    } else if (mode == AUDIO_MODE_CD_READING || mode == AUDIO_MODE_CD_LOADING || mode == AUDIO_MODE_USB_READING
        || mode == AUDIO_MODE_IPOD_READING) {
        DrawAudioBarReading(pDC);
    } else if (mode == AUDIO_MODE_AUX) {
        DrawAudioBarAux(pDC);
    } else if (mode == AUDIO_MODE_BT_AUDIO) {
        DrawAudioBarBTAudio(pDC);
    }
    // Phone modes get their line here too, so the bar shows it even while the stored screen is
    // still SCREEN_SOURCE.
    if (InRange(mode, AUDIO_MODE_PHONE_MENU, AUDIO_MODE_PHONE_OUTGOING_CALL))
        DrawAudioBarPhone(pDC);
}
