// The data handlers: for a stored and a delivered record, the rectangles
// invalidated in order, the drawing object's audio screen, the display type,
// the animation timer, and the shows and broadcasts that follow; closed gates
// store nothing.
#include "tests/Tavrin/BridgeFixture.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using namespace velka::test;

namespace {

using Calls = std::vector<std::string>;
using D = CDrawMain;

AudioNormalInfo Normal(int mode, const std::function<void(AudioNormalInfo&)>& edit = {})
{
    AudioNormalInfo record;
    record.AudioMode = mode;
    if (edit)
        edit(record);
    return record;
}

class TavrinHandlerTest : public BridgeFixture {
protected:
    // Delivers the records of `before` and forgets what they did.
    template <typename Record>
    void Prepare(void (CTavrinDlg::*handler)(const Record*), const std::vector<Record>& before, int displayType)
    {
        for (const Record& record : before)
            (dialog.*handler)(&record);
        Display(displayType);
        invalidations.Clear();
        calls.Clear();
    }
    void ExpectOutcome(const std::string& name, const std::vector<RECT>& invalidated, const Calls& seen,
        const std::vector<Invalidator>& wantInvalidated, const Calls& wantCalls)
    {
        const std::vector<RECT> want = RectsOf(wantInvalidated);
        // A show that follows marks what it changes (the bar, its move
        // button) after the handler's own rectangles.
        const bool shows = std::any_of(
            wantCalls.begin(), wantCalls.end(), [](const std::string& call) { return call.rfind("Show", 0) == 0; });
        if (shows)
            EXPECT_GE(invalidated.size(), want.size()) << name;
        else
            EXPECT_EQ(invalidated.size(), want.size()) << name;
        for (std::size_t i = 0; i < std::min(invalidated.size(), want.size()); ++i)
            EXPECT_EQ(invalidated[i], want[i]) << name << ": rectangle " << i;
        EXPECT_EQ(seen, wantCalls) << name;
    }
};

TEST_F(TavrinHandlerTest, MainRecordCases)
{
    struct Case {
        const char* name;
        std::vector<AudioNormalInfo> before;
        int displayType;
        AudioNormalInfo delivered;
        std::vector<Invalidator> invalidated;
        Calls calls;
        int audioScreen;
        bool animation;
    };
    const auto phonePopup = [](AudioNormalInfo& r) {
        r.PopupActive = 1;
        platform::CopyText(&r.PopupLines[0], u"CD");
    };
    const Case cases[] = {
        { "clock to USB play", {}, DISPLAY_HIDDEN, Normal(AUDIO_MODE_USB_PLAY),
            { &D::ShowSourceScreenFromClock, &D::ShowAudioBarSource, &D::InvalidateFullScreen,
                &D::InvalidateTrackCounter, &D::InvalidateSourceArea, &D::InvalidateAudioBarTitle,
                &D::InvalidateInfoLine },
            { "ShowAudioBar", "UpdateAutoHideForMode 16", "BroadcastSpeakerOn", "BroadcastAuxOnOff 0" }, SCREEN_SOURCE,
            false },
        { "USB reading arms the animation", { Normal(AUDIO_MODE_USB_PLAY) }, DISPLAY_AUDIO_BAR,
            Normal(AUDIO_MODE_USB_READING),
            { &D::ShowSourceScreen, &D::InvalidateButtonBar, &D::ShowAudioBarSourceText, &D::InvalidateLoadingAnimation,
                &D::InvalidateFullScreen, &D::InvalidateTrackCounter, &D::InvalidateSourceArea,
                &D::InvalidateAudioBarTitle, &D::InvalidateInfoLine },
            { "ShowAudioBar", "UpdateAutoHideForMode 22", "BroadcastSpeakerOn", "BroadcastAuxOnOff 0" }, SCREEN_SOURCE,
            true },
        { "setup download page arms it too", { Normal(AUDIO_MODE_USB_PLAY) }, DISPLAY_HIDDEN,
            Normal(AUDIO_MODE_SETUP,
                [](AudioNormalInfo& r) {
                    r.SetupCategory = 4;
                    r.SetupItem = 3;
                }),
            { &D::ShowSourceScreen, &D::InvalidateButtonBar, &D::ShowAudioBarSourceText, &D::InvalidateLoadingAnimation,
                &D::ShowSetupScreen, &D::InvalidateButtonBar, &D::ShowAudioBarSetup, &D::InvalidateFullScreen,
                &D::InvalidateTrackCounter, &D::InvalidateSourceArea, &D::InvalidateAudioBarTitle,
                &D::InvalidateInfoLine, &D::ShowSetupScreen, &D::InvalidateSetupArea },
            { "ShowFull", "UpdateAutoHideForMode 39", "BroadcastSpeakerOn", "BroadcastAuxOnOff 0" }, SCREEN_SETUP,
            true },
        { "other setup pages do not", { Normal(AUDIO_MODE_USB_PLAY) }, DISPLAY_HIDDEN, Normal(AUDIO_MODE_SETUP),
            { &D::ShowSourceScreen, &D::InvalidateButtonBar, &D::ShowAudioBarSourceText, &D::ShowSetupScreen,
                &D::InvalidateButtonBar, &D::ShowAudioBarSetup, &D::InvalidateFullScreen, &D::InvalidateTrackCounter,
                &D::InvalidateSourceArea, &D::InvalidateAudioBarTitle, &D::InvalidateInfoLine, &D::ShowSetupScreen,
                &D::InvalidateSetupArea },
            { "ShowFull", "UpdateAutoHideForMode 39", "BroadcastSpeakerOn", "BroadcastAuxOnOff 0" }, SCREEN_SETUP,
            false },
        { "to AUX: speaker off, AUX on", { Normal(AUDIO_MODE_USB_PLAY) }, DISPLAY_AUDIO_BAR, Normal(AUDIO_MODE_AUX),
            { &D::ShowSourceScreen, &D::InvalidateButtonBar, &D::ShowAudioBarSourceText, &D::InvalidateFullScreen,
                &D::InvalidateTrackCounter, &D::InvalidateSourceArea, &D::InvalidateAudioBarTitle,
                &D::InvalidateInfoLine },
            { "ShowAudioBar", "UpdateAutoHideForMode 31", "BroadcastSpeakerOff", "BroadcastAuxOnOff 1" }, SCREEN_SOURCE,
            false },
        { "AUX to off: speaker on", { Normal(AUDIO_MODE_AUX) }, DISPLAY_AUDIO_BAR, Normal(AUDIO_MODE_OFF),
            { &D::ShowClockScreen, &D::ShowAudioBarOff, &D::InvalidateFullScreen, &D::InvalidateTrackCounter,
                &D::InvalidateSourceArea, &D::InvalidateAudioBarTitle, &D::InvalidateInfoLine },
            { "ShowAudioBar", "UpdateAutoHideForMode 0", "BroadcastSpeakerOn", "BroadcastAuxOnOff 0" }, SCREEN_OFF,
            false },
        { "AUX to the phone menu: speaker off", { Normal(AUDIO_MODE_AUX) }, DISPLAY_AUDIO_BAR,
            Normal(AUDIO_MODE_PHONE_MENU),
            { &D::ShowSourceScreen, &D::InvalidateButtonBar, &D::ShowAudioBarSourceText, &D::ShowSourceScreen,
                &D::InvalidateButtonBar, &D::ShowAudioBarPhone, &D::InvalidateFullScreen, &D::InvalidateTrackCounter,
                &D::InvalidateSourceArea, &D::InvalidateAudioBarTitle, &D::InvalidateInfoLine },
            { "ShowFull", "UpdateAutoHideForMode 33", "BroadcastSpeakerOff", "BroadcastAuxOnOff 0" }, SCREEN_PHONE,
            false },
        { "a popup while the source changes", { Normal(AUDIO_MODE_USB_PLAY) }, DISPLAY_AUDIO_BAR,
            Normal(AUDIO_MODE_CD_PLAY, phonePopup),
            { &D::InvalidateSourceArea, &D::ShowSourceScreen, &D::InvalidateButtonBar, &D::ShowAudioBarSourceText,
                &D::ShowPopupScreen, &D::InvalidateTrackCounter, &D::InvalidateInfoLine, &D::InvalidateAudioBarTitle,
                &D::InvalidateAudioBarPopupText },
            { "ShowFull", "UpdateAutoHideForMode 4", "BroadcastSpeakerOn", "BroadcastAuxOnOff 0" }, SCREEN_SETUP,
            false },
        { "its end runs the remembered change", { Normal(AUDIO_MODE_USB_PLAY), Normal(AUDIO_MODE_CD_PLAY, phonePopup) },
            DISPLAY_FULL, Normal(AUDIO_MODE_CD_PLAY),
            { &D::ShowSourceScreen, &D::InvalidateButtonBar, &D::ShowAudioBarSourceText, &D::InvalidateFullScreen,
                &D::InvalidateTrackCounter, &D::InvalidateSourceArea, &D::InvalidateAudioBarTitle,
                &D::InvalidateInfoLine },
            { "ShowFull", "UpdateAutoHideForMode 4" }, SCREEN_SOURCE, false },
        { "a popup that stays as it was", { Normal(AUDIO_MODE_CD_PLAY, phonePopup) }, DISPLAY_FULL,
            Normal(AUDIO_MODE_CD_PLAY, phonePopup), {}, {}, SCREEN_OFF, false },
        { "the volume display already up", { Normal(AUDIO_MODE_USB_PLAY, [](auto& r) { r.Indicator0 = 1; }) },
            DISPLAY_AUDIO_BAR,
            Normal(AUDIO_MODE_USB_PLAY,
                [](auto& r) {
                    r.Indicator0 = 1;
                    r.Mute = 1;
                }),
            { &D::InvalidateSourceArea, &D::InvalidateAudioBarTitle, &D::InvalidateInfoLine, &D::InvalidateMuteIcon,
                &D::InvalidateAudioBarMute },
            {}, SCREEN_OFF, false },
        { "lock under the audio bar", { Normal(AUDIO_MODE_USB_PLAY) }, DISPLAY_AUDIO_BAR,
            Normal(AUDIO_MODE_USB_PLAY, [](auto& r) { r.Lock = 1; }),
            { &D::InvalidateSourceArea, &D::InvalidateAudioBarTitle, &D::InvalidateInfoLine }, {}, SCREEN_OFF, false },
        { "lock on the full screen", { Normal(AUDIO_MODE_USB_PLAY) }, DISPLAY_FULL,
            Normal(AUDIO_MODE_USB_PLAY, [](auto& r) { r.Lock = 1; }),
            { &D::InvalidateSourceArea, &D::InvalidateAudioBarTitle, &D::InvalidateInfoLine, &D::InvalidateLockIcon },
            { "ShowFull", "UpdateAutoHideForMode 16" }, SCREEN_OFF, false },
        { "a list stays a list", { Normal(AUDIO_MODE_USB_LIST) }, DISPLAY_HIDDEN, Normal(AUDIO_MODE_USB_LIST),
            { &D::ShowSourceScreen, &D::ShowAudioBarSourceText, &D::InvalidateSourceArea, &D::InvalidateAudioBarTitle,
                &D::InvalidateInfoLine },
            { "ShowAudioBar", "UpdateAutoHideForMode 17" }, SCREEN_SOURCE, false },
        { "volume and LCD", { Normal(AUDIO_MODE_RADIO) }, DISPLAY_HIDDEN,
            Normal(AUDIO_MODE_RADIO,
                [](auto& r) {
                    r.Volume = 12;
                    r.SourceFlagClear = 0;
                }),
            { &D::InvalidateSourceArea, &D::InvalidateAudioBarTitle, &D::InvalidateInfoLine, &D::InvalidateVolume,
                &D::InvalidateAudioBarVolume },
            { "ShowAudioBar", "UpdateAutoHideForMode 1", "BroadcastLcdOnOff 0" }, SCREEN_OFF, false },
    };
    for (const Case& c : cases) {
        Prepare(&CTavrinDlg::OnAudioNormalInfo, c.before, c.displayType);
        g_DrawMain.ShowClockScreen();
        invalidations.Clear();
        dialog.OnAudioNormalInfo(&c.delivered);
        const auto invalidated = Invalidated();
        const int screen = g_DrawMain.GetAudioScreen();
        EXPECT_EQ(screen, c.audioScreen) << c.name;
        EXPECT_EQ(dialog.GetAnimationTimer() != 0, c.animation) << c.name;
        EXPECT_EQ(+CDisplayData::Snapshot(&g_AudioNormalInfo).AudioMode, +c.delivered.AudioMode) << c.name;
        ExpectOutcome(c.name, invalidated, calls.Calls(), c.invalidated, c.calls);
        // The next case starts from the defaults: two records without a popup
        // end any popup and a remembered change, and the timer stops.
        const AudioNormalInfo off;
        dialog.OnAudioNormalInfo(&off);
        dialog.OnAudioNormalInfo(&off);
        ResetStoredData();
        dialog.OnTimer(TIMER_ANIMATION);
    }
}

TEST_F(TavrinHandlerTest, VoiceRecognitionSilencesAtEachModeChange)
{
    AudioDiscInfo disc;
    disc.VoiceRecognition = 2;
    dialog.OnAudioDiscInfo(&disc);
    const AudioNormalInfo radio = Normal(AUDIO_MODE_RADIO);
    dialog.OnAudioNormalInfo(&radio);
    calls.Clear();
    const AudioNormalInfo usb = Normal(AUDIO_MODE_USB_PLAY);
    dialog.OnAudioNormalInfo(&usb);
    EXPECT_EQ(calls.Calls(),
        (Calls { "ShowAudioBar", "UpdateAutoHideForMode 16", "BroadcastSpeakerOff", "BroadcastSpeakerOn",
            "BroadcastAuxOnOff 0" }));
}

TEST_F(TavrinHandlerTest, PopupCheckNeedsTheLibrarysTextRecord)
{
    dialog.StopBridge(); // loaded, but no object to ask
    const AudioNormalInfo popup = Normal(AUDIO_MODE_OFF, [](auto& r) {
        r.PopupActive = 1;
        platform::CopyText(&r.PopupLines[0], u"BT");
    });
    dialog.OnAudioNormalInfo(&popup);
    // Only what the full screen's show marks: nothing of the popup's own.
    const std::vector<RECT> seen = Invalidated();
    for (const RECT& popupText : RectsOf({ &D::InvalidateAudioBarPopupText, &D::InvalidateTrackCounter }))
        EXPECT_EQ(std::count(seen.begin(), seen.end(), popupText), 0);
    EXPECT_EQ(g_DrawMain.GetAudioScreen(), SCREEN_OFF);
    EXPECT_EQ(calls.Calls(), (Calls { "ShowFull", "UpdateAutoHideForMode 0" })); // the popup flag changed
}

TEST_F(TavrinHandlerTest, RadioCases)
{
    const auto radio = [](int band, const char16_t* frequency, const std::function<void(AudioRadioInfo&)>& edit = {}) {
        AudioRadioInfo record;
        record.RadioBand = band;
        platform::CopyText(&record.RadioTexts[0], frequency);
        if (edit)
            edit(record);
        return record;
    };
    struct Case {
        const char* name;
        int mode;
        AudioRadioInfo stored, delivered;
        std::vector<Invalidator> invalidated;
        bool bringUp;
    };
    AudioRadioInfo unterminated = radio(2, u"");
    for (auto& c : unterminated.RadioTexts[0])
        c = u'9';
    const Case cases[] = {
        { "FM frequency in radio mode", AUDIO_MODE_RADIO, radio(2, u"93.1"), radio(2, u"93.3"),
            { &D::InvalidateFMFrequency, &D::InvalidateRadioPresetList, &D::InvalidateAudioBarFMFrequency }, true },
        { "FM frequency while USB plays", AUDIO_MODE_USB_PLAY, radio(2, u"93.1"), radio(2, u"93.3"),
            { &D::InvalidateFMFrequency, &D::InvalidateRadioPresetList, &D::InvalidateAudioBarFMFrequency }, false },
        { "AM frequency", AUDIO_MODE_RADIO_PRESETS, radio(1, u"603"), radio(1, u"711"),
            { &D::InvalidateAMFrequency, &D::InvalidateRadioPresetList, &D::InvalidateAudioBarAMFrequency }, true },
        { "frequency of an unknown band", AUDIO_MODE_RADIO, radio(5, u"1"), radio(5, u"2"), {}, true },
        { "band", AUDIO_MODE_RADIO, radio(2, u"93.1"), radio(3, u"93.1"),
            { &D::InvalidateSourceArea, &D::InvalidateAudioBarTitle }, true },
        { "preset", AUDIO_MODE_RADIO_LIST, radio(2, u"93.1"), radio(2, u"93.1", [](auto& r) { r.RadioPreset = 3; }),
            { &D::InvalidateAMFrequency, &D::InvalidateFMFrequency, &D::InvalidateRadioPreset,
                &D::InvalidateRadioPresetList, &D::InvalidateAudioBarPreset },
            true },
        { "scan", AUDIO_MODE_RADIO, radio(2, u"93.1"), radio(2, u"93.1", [](auto& r) { r.RadioScanMode = 1; }),
            { &D::InvalidateRadioScanMode }, true },
        { "stereo alone", AUDIO_MODE_RADIO, radio(2, u"93.1"), radio(2, u"93.1", [](auto& r) { r.RadioStereo = 1; }),
            { &D::InvalidateRadioStereo }, false },
        { "same text without a terminator", AUDIO_MODE_RADIO, unterminated, unterminated, {}, false },
    };
    for (const Case& c : cases) {
        const AudioNormalInfo normal = Normal(c.mode);
        CDisplayData::Store(&g_AudioNormalInfo, normal);
        CDisplayData::Store(&g_AudioRadioInfo, c.stored);
        calls.Clear();
        invalidations.Clear();
        dialog.OnAudioRadioInfo(&c.delivered);
        const Calls want
            = c.bringUp ? Calls { "ShowAudioBar", "UpdateAutoHideForMode " + std::to_string(c.mode) } : Calls {};
        ExpectOutcome(c.name, Invalidated(), calls.Calls(), c.invalidated, want);
        EXPECT_EQ(std::memcmp(&g_AudioRadioInfo, &c.delivered, sizeof c.delivered), 0) << c.name;
        Display(DISPLAY_HIDDEN);
    }
}

TEST_F(TavrinHandlerTest, PlayRecordCases)
{
    enum Kind { IPod, USB, MyMusic, Media };
    // Stores the defaults, then delivers `delivered` as the record of `kind`.
    const auto deliver = [&](Kind kind, const AudioPlayInfo& delivered) {
        const auto as = [&](auto record) {
            static_cast<AudioPlayInfo&>(record) = delivered;
            return record;
        };
        switch (kind) {
        case IPod: {
            CDisplayData::Store(&g_AudioIPODPlayInfo, AudioIPODPlayInfo {});
            const auto record = as(AudioIPODPlayInfo {});
            dialog.OnAudioIPODPlayInfo(&record);
            break;
        }
        case USB: {
            CDisplayData::Store(&g_AudioUSBPlayInfo, AudioUSBPlayInfo {});
            const auto record = as(AudioUSBPlayInfo {});
            dialog.OnAudioUSBPlayInfo(&record);
            break;
        }
        case MyMusic: {
            CDisplayData::Store(&g_AudioMyMusicPlayInfo, AudioMyMusicPlayInfo {});
            const auto record = as(AudioMyMusicPlayInfo {});
            dialog.OnAudioMyMusicPlayInfo(&record);
            break;
        }
        case Media: {
            CDisplayData::Store(&g_AudioMediaPlayInfo, AudioMediaPlayInfo {});
            const auto record = as(AudioMediaPlayInfo {});
            dialog.OnAudioMediaPlayInfo(&record);
            break;
        }
        }
    };
    const auto play = [](const std::function<void(AudioPlayInfo&)>& edit) {
        AudioPlayInfo record;
        edit(record);
        return record;
    };
    struct Case {
        const char* name;
        Kind kind;
        int mode;
        AudioPlayInfo delivered;
        std::vector<Invalidator> invalidated;
        bool bringUp;
    };
    const Case cases[] = {
        { "USB play state while the radio plays", USB, AUDIO_MODE_RADIO, play([](auto& r) { r.PlayState = 1; }),
            { &D::InvalidatePlayState }, true },
        { "play time", IPod, AUDIO_MODE_IPOD_PLAY, play([](auto& r) { platform::CopyText(&r.PlayTime, u"0:00:01"); }),
            { &D::InvalidatePlayTime, &D::InvalidatePlayState, &D::InvalidatePlayProgress, &D::InvalidateAudioBarMute },
            false },
        { "iPod track is NumberB", IPod, AUDIO_MODE_IPOD_PLAY, play([](auto& r) { r.NumberB = 2; }),
            { &D::InvalidateTrackCounter }, false },
        { "iPod ignores NumberA", IPod, AUDIO_MODE_IPOD_PLAY, play([](auto& r) { r.NumberA = 2; }), {}, false },
        { "USB progress", USB, AUDIO_MODE_USB_PLAY, play([](auto& r) { r.PlayValue = 40; }),
            { &D::InvalidatePlayProgress }, false },
        { "My Music track by either number", MyMusic, AUDIO_MODE_MYMUSIC_PLAY, play([](auto& r) { r.NumberA = 2; }),
            { &D::InvalidateTrackCounter }, false },
        { "media track in mode 4", Media, AUDIO_MODE_CD_PLAY, play([](auto& r) { r.NumberA = 7; }),
            { &D::InvalidateTrackCounter, &D::InvalidateAudioBarTrack }, false },
        { "media track in another mode", Media, AUDIO_MODE_MP3CD_PLAY, play([](auto& r) { r.NumberA = 7; }),
            { &D::InvalidateTrackCounter }, false },
        { "media progress is NumberB", Media, AUDIO_MODE_CD_PLAY, play([](auto& r) { r.NumberB = 30; }),
            { &D::InvalidatePlayProgress }, false },
        { "play mode", MyMusic, AUDIO_MODE_MYMUSIC_PLAY, play([](auto& r) { r.PlayMode = 2; }),
            { &D::InvalidatePlayMode }, true },
    };
    for (const Case& c : cases) {
        CDisplayData::Store(&g_AudioNormalInfo, Normal(c.mode));
        calls.Clear();
        invalidations.Clear();
        deliver(c.kind, c.delivered);
        const Calls want
            = c.bringUp ? Calls { "ShowAudioBar", "UpdateAutoHideForMode " + std::to_string(c.mode) } : Calls {};
        ExpectOutcome(c.name, Invalidated(), calls.Calls(), c.invalidated, want);
        Display(DISPLAY_HIDDEN);
    }
}

TEST_F(TavrinHandlerTest, DiscRecordCases)
{
    const auto disc = [](const std::function<void(AudioDiscInfo&)>& edit) {
        AudioDiscInfo record;
        edit(record);
        return record;
    };
    struct Case {
        const char* name;
        int displayType;
        AudioDiscInfo stored, delivered;
        std::vector<Invalidator> invalidated;
        Calls calls;
    };
    const AudioDiscInfo voice = disc([](auto& r) { r.VoiceRecognition = 2; });
    const Case cases[] = {
        { "voice recognition starts", DISPLAY_HIDDEN, {}, voice,
            { &D::InvalidateVoiceRecognition, &D::InvalidateAudioBarVoiceRecognition },
            { "BroadcastSpeakerOff", "ShowAudioBar", "UpdateAutoHideForMode 16" } },
        { "and again, unchanged", DISPLAY_AUDIO_BAR, voice, voice, {}, { "BroadcastSpeakerOff" } },
        { "icons", DISPLAY_HIDDEN, {}, disc([](auto& r) {
             r.DiscIcon = 1;
             r.UsbIcon2 = 1;
             r.AuxIconState = 1;
             r.BTIcon = 1;
         }),
            { &D::InvalidateDiscIcon, &D::InvalidateUSBIcon, &D::InvalidateAuxIcon, &D::InvalidateBTIcon,
                &D::InvalidateAudioBarBTIcon },
            {} },
        { "disc words on the full screen", DISPLAY_FULL, {}, disc([](auto& r) { r.DiscWord2 = 1; }),
            { &D::ShowSourceScreen }, { "ShowFull", "UpdateAutoHideForMode 16" } },
        { "disc words while hidden", DISPLAY_HIDDEN, {}, disc([](auto& r) { r.DiscWord0 = 1; }), {}, {} },
    };
    CDisplayData::Store(&g_AudioNormalInfo, Normal(AUDIO_MODE_USB_PLAY));
    for (const Case& c : cases) {
        CDisplayData::Store(&g_AudioDiscInfo, c.stored);
        Display(c.displayType);
        calls.Clear();
        invalidations.Clear();
        dialog.OnAudioDiscInfo(&c.delivered);
        ExpectOutcome(c.name, Invalidated(), calls.Calls(), c.invalidated, c.calls);
        Display(DISPLAY_HIDDEN);
    }
}

TEST_F(TavrinHandlerTest, SetupClockAndBluetoothCases)
{
    CDisplayData::Store(&g_AudioNormalInfo, Normal(AUDIO_MODE_SETUP));
    const Calls bringUp { "ShowAudioBar", "UpdateAutoHideForMode 39" };

    AudioSetupValueInfo setup;
    setup.SetupValue7 = 5; // not compared
    setup.SetupValue9 = 5;
    dialog.OnAudioSetupValueInfo(&setup);
    ExpectOutcome("setup values 7 and 9", Invalidated(), calls.Calls(), {}, {});
    setup.SetupValue1 = 20;
    setup.SetupValue8 = 1;
    dialog.OnAudioSetupValueInfo(&setup);
    ExpectOutcome("setup values 1 and 8", Invalidated(), calls.Calls(),
        { &D::InvalidateVolume, &D::InvalidateAudioBarVolume, &D::InvalidateSetupArea }, bringUp);

    calls.Clear();
    AudioClockSettingInfo clock;
    clock.ClockFlagsIndex = 3; // not compared
    dialog.OnAudioClockSettingInfo(&clock);
    EXPECT_TRUE(Invalidated().empty());
    clock.ClockYear = 2026;
    clock.ClockHour = 9;
    dialog.OnAudioClockSettingInfo(&clock);
    ExpectOutcome("clock year and hour", Invalidated(), calls.Calls(),
        { &D::InvalidateSetupArea, &D::InvalidateSetupArea }, { "ShowAudioBar", "UpdateAutoHideForMode 39" });

    calls.Clear();
    AudioBTInfo bluetooth;
    bluetooth.PhoneState = 3;
    CDisplayData::Store(&g_AudioNormalInfo, Normal(AUDIO_MODE_USB_PLAY));
    dialog.OnAudioBTInfo(&bluetooth);
    ExpectOutcome("Bluetooth while USB plays", Invalidated(), calls.Calls(), {}, {});
    EXPECT_EQ(+CDisplayData::Snapshot(&g_AudioBTInfo).PhoneState, 3);
    CDisplayData::Store(&g_AudioNormalInfo, Normal(AUDIO_MODE_PHONE_BOOK));
    Display(DISPLAY_HIDDEN);
    calls.Clear();
    dialog.OnAudioBTInfo(&bluetooth);
    ExpectOutcome("Bluetooth in the phone book", Invalidated(), calls.Calls(),
        { &D::ShowSourceScreen, &D::InvalidateButtonBar, &D::ShowAudioBarSourceText }, { "ShowAudioBar" });
}

TEST_F(TavrinHandlerTest, TextRecordCases)
{
    AudioStringData can;
    can.CanTextKind = 8;
    can.CanTextCount = 1;
    can.CanTextNumber1 = 3;
    platform::CopyText(&can.CanTexts[0], u"TRACK");

    CDisplayData::Store(&g_AudioNormalInfo, Normal(AUDIO_MODE_USB_PLAY));
    dialog.OnCANStringData(&can);
    ExpectOutcome("CAN text while USB plays", Invalidated(), calls.Calls(),
        { &D::InvalidateTrackText, &D::InvalidateAudioBarTrackText, &D::InvalidateTrackCounter,
            &D::InvalidateAudioBarFileNumber },
        {});
    {
        std::lock_guard lock(CDisplayData::DataLock());
        EXPECT_EQ(g_K7CANStringHistory[8].m_nNumber1, 3);
        EXPECT_EQ(+g_AudioStringData.CanTextNumber1, 3);
    }

    CDisplayData::Store(&g_AudioNormalInfo, Normal(AUDIO_MODE_RADIO));
    can.CanTextKind = 15; // no slot, but the record is still kept
    can.CanTextNumber2 = 4;
    dialog.OnCANStringData(&can);
    ExpectOutcome("CAN text of no kind under the radio", Invalidated(), calls.Calls(),
        { &D::InvalidateTrackCounter, &D::InvalidateAudioBarFileNumber }, {});
    EXPECT_EQ(+CDisplayData::Snapshot(&g_AudioStringData).CanTextKind, 15);

    AudioStringData text422;
    text422.Text422Count = 1;
    text422.Text422Attributes[1] = 34;
    CDisplayData::Store(&g_AudioNormalInfo, Normal(AUDIO_MODE_RADIO));
    dialog.On422StringData(&text422);
    ExpectOutcome("422 text of screen 34", Invalidated(), calls.Calls(), {}, {});
    text422.Text422Attributes[1] = 33;
    dialog.On422StringData(&text422);
    ExpectOutcome("422 text under the radio", Invalidated(), calls.Calls(),
        { &D::InvalidateAMFrequency, &D::InvalidateFMFrequency, &D::InvalidateAudioBarAMFrequency,
            &D::InvalidateAudioBarTrackTextAlt },
        { "ShowAudioBar", "UpdateAutoHideForMode 1" });
    calls.Clear();
    CDisplayData::Store(&g_AudioNormalInfo, Normal(AUDIO_MODE_IPOD_LIST));
    dialog.On422StringData(&text422);
    ExpectOutcome("422 text in a list", Invalidated(), calls.Calls(),
        { &D::ShowSourceScreen, &D::InvalidateAudioBarTrackText }, {});
    EXPECT_EQ(+CDisplayData::Snapshot(&g_AudioStringData).Text422Count, 0); // the stored record is not touched
}

TEST_F(TavrinHandlerTest, ClimateAndModuleStatusCases)
{
    const std::vector<Invalidator> whole { &D::InvalidateAC, &D::InvalidateAirflowMode, &D::InvalidateFanSpeed,
        &D::InvalidateDual, &D::InvalidateAuto, &D::InvalidateDriverTemp, &D::InvalidatePassengerTemp,
        &D::InvalidateOutsideTemp, &D::InvalidateOutsideTempOnClock, &D::InvalidateAirClean,
        &D::InvalidateAHUBarAirflowMode, &D::InvalidateAHUBarFanSpeed, &D::InvalidateAHUBarAC,
        &D::InvalidateAHUBarAirIntake, &D::InvalidateAHUBarAuto, &D::InvalidateAHUBarDual,
        &D::InvalidateAHUBarDriverTemp, &D::InvalidateAHUBarPassengerTemp };
    ASSERT_EQ(whole.size(), 18u);

    ModuleStatusInfo status;
    status.Voltage = 12.3;
    CDisplayData::Store(&g_ModuleStatusInfo, status);
    status.Voltage = 12.4;
    dialog.OnModuleStatusInfo(&status);
    ExpectOutcome("voltage", Invalidated(), calls.Calls(), { &D::InvalidateVoltage, &D::InvalidateVoltageOnClock }, {});
    status.IlluminationOn = 1;
    dialog.OnModuleStatusInfo(&status);
    ExpectOutcome("illumination on", Invalidated(), calls.Calls(), {}, { "BroadcastIllumination 1" });
    calls.Clear();
    status.IlluminationLevel = 100;
    dialog.OnModuleStatusInfo(&status);
    ExpectOutcome("level alone", Invalidated(), calls.Calls(), {}, { "BroadcastIllumination 1" });
    calls.Clear();

    AHUSetTempInfo temps;
    temps.LeftSetTemperature = 17.5;
    temps.SetTemperatureFlag = 1; // not compared
    dialog.OnAHUSetTempInfo(&temps);
    ExpectOutcome("driver's set point from LO", Invalidated(), calls.Calls(),
        { &D::InvalidateDriverTemp, &D::InvalidateAHUBarDriverTemp }, {});

    struct StatusCase {
        const char* name;
        std::function<void(AHUStatusInfo&)> edit;
        std::vector<Invalidator> invalidated;
    };
    const StatusCase statusCases[] = {
        { "intake", [](auto& r) { r.AirIntake = 1; }, { &D::InvalidateAHUBarAirIntake } },
        { "A/C and fan",
            [](auto& r) {
                r.ACOn = 1;
                r.FanSpeed = 3;
            },
            { &D::InvalidateAC, &D::InvalidateAHUBarAC, &D::InvalidateFanSpeed, &D::InvalidateAHUBarFanSpeed } },
        { "air clean", [](auto& r) { r.AirClean = 1; }, { &D::InvalidateAirClean } },
        { "climate on", [](auto& r) { r.ClimateOn = 1; }, whole },
    };
    for (const StatusCase& c : statusCases) {
        CDisplayData::Store(&g_AHUStatusInfo, AHUStatusInfo {});
        AHUStatusInfo record;
        c.edit(record);
        dialog.OnAHUStatusInfo(&record);
        ExpectOutcome(c.name, Invalidated(), calls.Calls(), c.invalidated, {});
    }

    AHUExternaltempInfo outside;
    outside.OutsideTemperature = 21;
    dialog.OnAHUExternaltempInfo(&outside);
    ExpectOutcome("outside temperature", Invalidated(), calls.Calls(),
        { &D::InvalidateOutsideTemp, &D::InvalidateOutsideTempOnClock }, {});
    AHUModeInfo mode;
    mode.AHUDisplayModeFlag = 1; // not compared
    dialog.OnAHUModeInfo(&mode);
    ExpectOutcome("display mode flag", Invalidated(), calls.Calls(), {}, {});
    mode.AHUDisplayMode = 2;
    dialog.OnAHUModeInfo(&mode);
    ExpectOutcome("display mode", Invalidated(), calls.Calls(), whole, {});

    AHUCurrentTime time;
    time.ClockHour = 9;
    dialog.OnAHUCurrentTime(&time);
    const AHUCurrentTime fresh;
    EXPECT_EQ(std::memcmp(&g_AHUCurrentTime, &fresh, sizeof fresh), 0);
}

TEST_F(TavrinHandlerTest, ShowRequestTakesTheClimateBarUnlessFull)
{
    CDisplayData::Store(&g_AudioNormalInfo, Normal(AUDIO_MODE_USB_PLAY));
    for (int type : { DISPLAY_HIDDEN, DISPLAY_AUDIO_BAR, DISPLAY_AHU_BAR, DISPLAY_FULL }) {
        Display(type);
        calls.Clear();
        dialog.OnAHUShowRequest();
        const int want = type == DISPLAY_FULL ? DISPLAY_FULL : DISPLAY_AHU_BAR;
        EXPECT_EQ(dialog.GetDisplayType(), want) << type;
        EXPECT_EQ(g_DrawMain.GetDisplayType(), want) << type;
        EXPECT_EQ(
            calls.Calls(), (Calls { type == DISPLAY_FULL ? "ShowFull" : "ShowAHUBar", "UpdateAutoHideForMode 16" }))
            << type;
    }
}

TEST_F(TavrinHandlerTest, AudioBringUpReplacesTheClimateBar)
{
    CDisplayData::Store(&g_AudioNormalInfo, Normal(AUDIO_MODE_USB_PLAY));
    Display(DISPLAY_AHU_BAR);
    AudioUSBPlayInfo usb;
    usb.PlayState = 1;
    dialog.OnAudioUSBPlayInfo(&usb);
    EXPECT_EQ(dialog.GetDisplayType(), DISPLAY_AUDIO_BAR);
    EXPECT_EQ(g_DrawMain.GetDisplayType(), DISPLAY_AUDIO_BAR);
}

TEST_F(TavrinHandlerTest, PictureClearAndPicture)
{
    g_DrawMain.SetPictureTick(42);
    dialog.OnPictureClear();
    EXPECT_EQ(g_DrawMain.GetPictureTick(), 0u);
    ExpectOutcome("picture clear", Invalidated(), calls.Calls(), { &D::InvalidatePicture }, {});

    // Not gated: a refused module's picture is drawn too.
    Accept('C');
    CImageRenderThread& thread = dialog.ImageRenderThread();
    thread.SetTarget(&g_DrawMain);
    ASSERT_TRUE(thread.Start());
    PictureInfo picture;
    picture.PictureKind = AUDIO_MODE_USB_PLAY;
    picture.TickCount = 777;
    dialog.OnPictureInfo(nullptr);
    dialog.OnPictureInfo(&picture);
    for (int waited = 0; waited < 5000 && g_DrawMain.GetPictureTick() != 777u; waited += 5)
        Sleep(5);
    EXPECT_EQ(g_DrawMain.GetPictureTick(), 777u);
    EXPECT_EQ(g_DrawMain.GetPictureKind(), AUDIO_MODE_USB_PLAY);
    thread.Stop();
}

// With the gates closed nothing is stored, drawn or shown; the module's
// status, the show request and the picture need no acceptance.
TEST_F(TavrinHandlerTest, ClosedGatesStoreNothing)
{
    const std::function<void()> gated[] = {
        [&] {
            const AudioNormalInfo r = Normal(AUDIO_MODE_USB_PLAY);
            dialog.OnAudioNormalInfo(&r);
        },
        [&] {
            const AudioNormalInfo r = Normal(AUDIO_MODE_USB_PLAY);
            dialog.OnAudioSoundInfo(&r);
            dialog.OnReserved1(&r);
            dialog.OnReserved2(&r);
            dialog.OnReserved3(&r);
        },
        [&] {
            AudioRadioInfo r;
            r.RadioBand = 2;
            dialog.OnAudioRadioInfo(&r);
        },
        [&] {
            AudioIPODPlayInfo r;
            r.PlayState = 1;
            dialog.OnAudioIPODPlayInfo(&r);
        },
        [&] {
            AudioUSBPlayInfo r;
            r.PlayState = 1;
            dialog.OnAudioUSBPlayInfo(&r);
        },
        [&] {
            AudioMyMusicPlayInfo r;
            r.PlayState = 1;
            dialog.OnAudioMyMusicPlayInfo(&r);
        },
        [&] {
            AudioMediaPlayInfo r;
            r.PlayState = 1;
            dialog.OnAudioMediaPlayInfo(&r);
        },
        [&] {
            AudioDiscInfo r;
            r.VoiceRecognition = 2;
            dialog.OnAudioDiscInfo(&r);
        },
        [&] {
            AudioSetupValueInfo r;
            r.SetupValue1 = 9;
            dialog.OnAudioSetupValueInfo(&r);
        },
        [&] {
            AudioClockSettingInfo r;
            r.ClockYear = 2026;
            dialog.OnAudioClockSettingInfo(&r);
        },
        [&] {
            AudioBTInfo r;
            r.PhoneState = 1;
            dialog.OnAudioBTInfo(&r);
        },
        [&] {
            AudioStringData r;
            r.CanTextNumber1 = 4;
            r.Text422Attributes[1] = 2;
            dialog.OnCANStringData(&r);
            dialog.On422StringData(&r);
        },
        [&] {
            AHUSetTempInfo r;
            r.LeftSetTemperature = 20.0;
            dialog.OnAHUSetTempInfo(&r);
        },
        [&] {
            AHUStatusInfo r;
            r.ClimateOn = 1;
            dialog.OnAHUStatusInfo(&r);
        },
        [&] {
            AHUExternaltempInfo r;
            r.OutsideTemperature = 5;
            dialog.OnAHUExternaltempInfo(&r);
        },
        [&] {
            AHUModeInfo r;
            r.AHUDisplayMode = 3;
            dialog.OnAHUModeInfo(&r);
        },
    };
    const auto storedBytes = [] {
        std::lock_guard lock(CDisplayData::DataLock());
        std::string bytes;
        const auto add
            = [&](const auto& record) { bytes.append(reinterpret_cast<const char*>(&record), sizeof record); };
        add(g_AudioNormalInfo);
        add(g_AudioRadioInfo);
        add(g_AudioIPODPlayInfo);
        add(g_AudioUSBPlayInfo);
        add(g_AudioMyMusicPlayInfo);
        add(g_AudioMediaPlayInfo);
        add(g_AudioDiscInfo);
        add(g_AudioSetupValueInfo);
        add(g_AudioClockSettingInfo);
        add(g_AudioBTInfo);
        add(g_AudioStringData);
        add(g_AHUSetTempInfo);
        add(g_AHUStatusInfo);
        add(g_AHUExternaltempInfo);
        add(g_AHUModeInfo);
        for (int i = 0; i < 34; ++i)
            bytes += std::to_string(g_K7422StringHistory[static_cast<std::size_t>(i)].m_nScreenCode);
        for (int i = 0; i < 15; ++i)
            bytes += std::to_string(g_K7CANStringHistory[static_cast<std::size_t>(i)].m_nTick);
        return bytes;
    };
    const std::string before = storedBytes();

    Accept('C'); // refused: loaded, not accepted
    invalidations.Clear();
    for (const auto& deliver : gated)
        deliver();
    EXPECT_EQ(storedBytes(), before);
    EXPECT_TRUE(Invalidated().empty());
    EXPECT_TRUE(calls.Calls().empty());
    EXPECT_EQ(dialog.GetDisplayType(), DISPLAY_HIDDEN);

    ModuleStatusInfo status;
    status.Voltage = 13.1;
    dialog.OnModuleStatusInfo(&status);
    EXPECT_DOUBLE_EQ(+CDisplayData::Snapshot(&g_ModuleStatusInfo).Voltage, 13.1);
    dialog.OnAHUShowRequest();
    EXPECT_EQ(dialog.GetDisplayType(), DISPLAY_AHU_BAR);

    // Accepted but not loaded: not even the status.
    Accept('A');
    dialog.StopBridge();
    g_BridgeDll.Free();
    invalidations.Clear();
    for (const auto& deliver : gated)
        deliver();
    status.Voltage = 14.2;
    dialog.OnModuleStatusInfo(&status);
    EXPECT_EQ(storedBytes(), before);
    EXPECT_DOUBLE_EQ(+CDisplayData::Snapshot(&g_ModuleStatusInfo).Voltage, 13.1);
    EXPECT_TRUE(Invalidated().empty());
}

}

namespace {

// A painter holding the data lock never sees a record half copied, nor the
// drawing object's screen half switched, while the bridge's thread delivers.
TEST_F(TavrinHandlerTest, PainterNeverSeesHalfARecord)
{
    calls.StopProbingTheDataLock();
    CDisplayData::Store(&g_AudioNormalInfo, Normal(AUDIO_MODE_RADIO));
    std::atomic<bool> done { false };
    std::thread bridge([&] {
        for (int i = 0; i < 2000; ++i) {
            AudioRadioInfo record;
            record.RadioBand = 1 + i % 3;
            record.RadioPreset = record.RadioBand;
            for (auto& text : record.RadioTexts)
                platform::CopyText(
                    &text, std::u16string(static_cast<std::size_t>(1 + i % 15), u'0' + record.RadioBand));
            dialog.OnAudioRadioInfo(&record);
        }
        done = true;
    });
    int torn = 0;
    int looks = 0;
    while (!done) {
        std::lock_guard lock(CDisplayData::DataLock());
        const int band = g_AudioRadioInfo.RadioBand;
        torn += g_AudioRadioInfo.RadioPreset != band;
        const std::u16string first = platform::ReadText(&g_AudioRadioInfo.RadioTexts[0]);
        const std::u16string last = platform::ReadText(&g_AudioRadioInfo.RadioTexts[kRadioTextCount - 1]);
        torn += first != last || (!first.empty() && first[0] != u'0' + band);
        ++looks;
    }
    bridge.join();
    EXPECT_EQ(torn, 0) << looks << " looks";
}

}
