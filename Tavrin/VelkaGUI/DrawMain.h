// The drawing object of the overlay: bitmaps, the picture buffer, the small
// display state the painters need, and the invalidators through which data
// changes reach the screen.
//
// Painting happens on the UI thread only (WM_PAINT: SetTarget, Paint).
// Setters and invalidators are called from any thread: the bridge's thread,
// the picture-render thread, touches and timers. Values that cross threads
// are atomics; the stored records and the picture are read under the data
// lock that the dialog's paint holds.
#pragma once

#include "CECommonFiles/MemoryDC/DrawingMemoryBuffer.h"
#include "CECommonFiles/UI/BitmapTable.h"
#include "CEDLLCommonFiles/KAZNOK7DLL.h"
#include "Tavrin/VelkaGUI/AudioScreen.h"
#include "Tavrin/VelkaGUI/BitmapIds.h"
#include "Tavrin/VelkaGUI/DisplayType.h"
#include "platform/afx/CTime.h"
#include "platform/afx/CWnd.h"

#include <array>
#include <atomic>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class CDisplayData;
class CStringDataStore;
class CK7422StringData;
class CK7CANStringData;

class CDrawMain {
public:
    CDrawMain();
    virtual ~CDrawMain();
    CDrawMain(const CDrawMain&) = delete;
    CDrawMain& operator=(const CDrawMain&) = delete;

    // Set-up, once, on the UI thread.
    BOOL Init(CWnd* pOwner, CDrawingMemoryBuffer* pFullWork, CDrawingMemoryBuffer* pFullBackground,
        CDrawingMemoryBuffer* pBarWork, CDrawingMemoryBuffer* pBarBackground, CDisplayData* pDisplayData,
        CStringDataStore* pStringData);
    BOOL LoadBitmaps();
    // Frees the bitmaps and the picture buffers and forgets the window once
    // the dialog is gone.
    // The graphics layer keeps its tables in globals of its own, which may be
    // gone by the time the exit destructors reach this object.
    void FreeResources();
    void DrawBackground();
    void CopyBackground();
    void DrawBarBackground();
    void CopyBarBackground();

    // Each paint, on the UI thread.
    BOOL SetTarget(CDC* pDC, int width, int height, int barHeight);
    BOOL Paint(CDC* pDC);
    // The same limited to `region`, the window's update region in client
    // coordinates (those of the work buffers): the target is clipped to it
    // for this paint and the painters whose rectangles miss it draw nothing.
    BOOL Paint(CDC* pDC, const std::vector<RECT>& region);

    // Display state.
    void SetDisplayType(int type);
    int GetDisplayType() const { return m_nDisplayType; }
    void SetBarPosition(int barAtTop);
    int GetBarPosition() const { return m_nBarAtTop; }
    void SetAutoHideIndicator(int setting);
    int GetAutoHideIndicator() const { return m_nAutoHideIndicator; }
    int GetAudioScreen() const { return m_nAudioScreen; }
    CTime GetLastClockTime() const { return m_LastClockTime; }
    int GetButtonBarVariant() const { return m_nButtonBarVariant; }
    CBitmap* Bitmap(int id);

    // Audio screen state (DrawMain.Audio).
    void ShowClockScreen();
    void ShowSourceScreenFromClock();
    void ShowSourceScreen();
    void ShowSetupScreen();
    void ShowPopupScreen();
    void SetFirmwareNotice(int shown);
    BOOL IsFirmwareNoticeShown() const { return m_nFirmwareNotice == 1; }
    void OnClockTick(const CTime& now);

    void InvalidateSourceArea();
    void InvalidateRadioScanMode();
    void InvalidateRadioStereo();
    void InvalidateRadioPreset();
    void InvalidateRadioText();
    void InvalidateAMFrequency();
    void InvalidateFMFrequency();
    void InvalidateRadioPresetList();
    void InvalidatePlayTime();
    void InvalidateTrackCounter();
    void InvalidatePlayState();
    void InvalidatePlayProgress();
    void InvalidatePicture();
    void InvalidatePlayMode();
    void InvalidateTrackText();
    void InvalidateTrackTextAlt();
    void InvalidateUSBIcon();
    void InvalidateAuxIcon();
    void InvalidateDiscIcon();
    void InvalidateVolume();
    void InvalidateButtonBar();
    void InvalidateLoadingAnimation();
    void InvalidateVoiceRecognition();
    void InvalidateSetupArea();
    void InvalidateMuteIcon();
    void InvalidateLockIcon();
    void InvalidateInfoLine();
    void InvalidateDownloadAnimation();
    void InvalidateBar();
    // A change of source screen: the new screen shares no pixel with the old.
    void InvalidateFullScreen();

    // The 100x100 picture (DrawMain.Audio).
    BOOL CreatePictureBuffer(CWnd* pOwner);
    void RenderPicture(const BYTE* pixels, DWORD tick, int kind);
    void DrawPicture(CDC* pDC);
    void SetPictureTick(DWORD tick) { m_nPictureTick = tick; }
    DWORD GetPictureTick() const { return m_nPictureTick; }
    int GetPictureKind() const { return m_nPictureKind; }
    static WORD Rgb332ToRgb565(BYTE pixel);
    static COLORREF Rgb565ToColorRef(WORD colour);

    // Bluetooth and the timer button (DrawMain.Bluetooth, DrawMain.Bluetooth.Small).
    void InvalidateBTIcon();
    void InvalidateAudioBarBTIcon();
    void DrawBluetooth(CDC* pDC);
    void DrawAudioBarBTIcon(CDC* pDC);
    void DrawAudioBarCallIcon(CDC* pDC);
    void DrawAudioBarBTAudio(CDC* pDC);
    void DrawAutoHideIndicator(CDC* pDC);

    // Climate screen, climate bar and audio bar (DrawMain.AHU, DrawMain.AHU.Small,
    // DrawMain.Audio.Small).
    void InvalidateOutsideTemp();
    void InvalidateOutsideTempOnClock();
    void InvalidateVoltage();
    void InvalidateVoltageOnClock();
    void InvalidateDriverTemp();
    void InvalidatePassengerTemp();
    void InvalidateFanSpeed();
    void InvalidateAirflowMode();
    void InvalidateAC();
    void InvalidateAuto();
    void InvalidateDual();
    void InvalidateAirClean();
    void InvalidateAHUBarAirflowMode();
    void InvalidateAHUBarFanSpeed();
    void InvalidateAHUBarAC();
    void InvalidateAHUBarAirIntake();
    void InvalidateAHUBarAuto();
    void InvalidateAHUBarDual();
    void InvalidateAHUBarDriverTemp();
    void InvalidateAHUBarPassengerTemp();
    void ShowAudioBarOff();
    void ShowAudioBarSource();
    void ShowAudioBarSourceText();
    void ShowAudioBarSetup();
    void ShowAudioBarPhone();
    void InvalidateAudioBarTitle();
    void InvalidateAudioBarPopupText();
    void InvalidateAudioBarVolume();
    void InvalidateAudioBarPreset();
    void InvalidateAudioBarAMFrequency();
    void InvalidateAudioBarFMFrequency();
    void InvalidateAudioBarMute();
    void InvalidateAudioBarTrack();
    void InvalidateAudioBarTrackText();
    void InvalidateAudioBarTrackTextAlt();
    void InvalidateAudioBarFileNumber();
    void InvalidateAudioBarVoiceRecognition();

    // Menus, popups, lists and phone screens (DrawMain.Setup,
    // DrawMain.Audio.Lists, DrawMain.Audio.Phone). Rows are 0..2 and a row
    // outside them draws nothing; `selected` is 1 for the highlighted row.
    void DrawCentreFrameTall(CDC* pDC);
    void DrawSetupTop(CDC* pDC);
    void DrawSetupCategoryHighlight(CDC* pDC);
    void DrawMenuFrame(CDC* pDC);
    void DrawMenuListFrame(CDC* pDC);
    void DrawMenuPath(CDC* pDC, std::u16string_view text);
    void DrawMenuHighlight(CDC* pDC, int row);
    void DrawMenuPosition(CDC* pDC, int current, int total);
    void DrawMenuRowText(CDC* pDC, std::u16string_view text, int row, int selected);
    void DrawCheckBox(CDC* pDC, int ticked, int row, int selected);
    void DrawNarrowToggleButton(CDC* pDC, std::u16string_view text, int row, int selected);
    void DrawToggleButton(CDC* pDC, std::u16string_view text, int row, int selected);
    void DrawPopup(CDC* pDC);
    void DrawPopupIcon(CDC* pDC, int frame);
    void DrawDialogButtons(CDC* pDC, int kind);
    void DrawLevelBar(CDC* pDC);
    void DrawSetupMemoryInfo(CDC* pDC);
    void DrawSetupVoiceMode(CDC* pDC);
    void DrawSetupLanguage(CDC* pDC);
    void DrawListRowText(CDC* pDC, std::u16string_view text, int row, int selected);
    void DrawSelectionMark(CDC* pDC, int on, int row, int selected);
    void DrawCDList(CDC* pDC);
    void DrawMP3CDList(CDC* pDC);
    void DrawMP3CDList2(CDC* pDC);
    void DrawUSBList(CDC* pDC);
    void DrawUSBList2(CDC* pDC);
    void DrawMyMusicList(CDC* pDC);
    void DrawMyMusicList2(CDC* pDC);
    void DrawIPODList(CDC* pDC);
    void DrawInfoScreen(CDC* pDC);
    void DrawLoadingScreen(CDC* pDC, std::u16string_view text);
    void DrawListTypeIcon(CDC* pDC, std::u16string_view title, int frame);
    void DrawListRowIcon(CDC* pDC, int row, int frame);
    void DrawScrollBar(CDC* pDC, int position, int count);
    void DrawRecentCalls(CDC* pDC);
    void DrawPhoneBook(CDC* pDC);
    void DrawPhoneBookEntry(CDC* pDC);
    void DrawIncomingCall(CDC* pDC);
    void DrawOutgoingCall(CDC* pDC);
    void DrawCallText(CDC* pDC);
    void DrawCallKeypad(CDC* pDC);
    void DrawPhoneRowIcon(CDC* pDC, int row, int frame);
    void DrawPhoneNumberTypeIcon(CDC* pDC, int row, int column, int frame);
    int GetLoadingFrame() const { return m_nLoadingFrame; }

    // Setup lists and pages (DrawMain.Setup.Pages).
    void DrawSetupDisplayList(CDC* pDC);
    void DrawSetupSoundList(CDC* pDC);
    void DrawSetupPhoneList(CDC* pDC);
    void DrawSetupSystemList(CDC* pDC);
    void DrawSetupBrightness(CDC* pDC);
    void DrawSetupMP3Info(CDC* pDC);
    void DrawSetupTone(CDC* pDC);
    void DrawSetupBalanceFader(CDC* pDC);
    void DrawSetupSpeedVolume(CDC* pDC);
    void DrawSetupVoiceVolume(CDC* pDC);
    void DrawSetupPairing(CDC* pDC);
    void DrawPairingPrompt(CDC* pDC);
    void DrawPairingCode(CDC* pDC);
    void DrawPairingDone(CDC* pDC);
    void DrawSetupPhoneEntry(CDC* pDC);
    void DrawRegisteredPhoneList(CDC* pDC);
    void DrawPhoneConnecting(CDC* pDC);
    void DrawPhoneDeleting(CDC* pDC);
    void DrawPhoneDisconnecting(CDC* pDC);
    void DrawSetupPhoneBookDownload(CDC* pDC);
    void DrawDownloadProgress(CDC* pDC, int kind);
    void DrawSetupBluetoothOff(CDC* pDC);
    void DrawBluetoothOffConfirm(CDC* pDC);
    void DrawBluetoothOffDone(CDC* pDC);
    int GetDownloadFrame() const { return m_nDownloadFrame; }

    // The full-screen audio screens (DrawMain.Audio, DrawMain.Audio.Frame,
    // DrawMain.Audio.Radio, DrawMain.Audio.Play): the dispatcher, the
    // clock, frames, header, footer and button bar, the choice and radio
    // screens, the play screens and their elements.
    void DrawAudio(CDC* pDC);
    void DrawClockScreen(CDC* pDC);
    void DrawClockTimeAndDate(CDC* pDC);
    void DrawSmallClock(CDC* pDC);
    void DrawSourceTitle(CDC* pDC);
    void DrawCentreFrame(CDC* pDC);
    void DrawMessageFrame(CDC* pDC);
    void DrawButtonBar(CDC* pDC);
    void DrawUSBIcon(CDC* pDC);
    void DrawAuxIcon(CDC* pDC);
    void DrawDiscIcon(CDC* pDC);
    void DrawVoiceRecognition(CDC* pDC);
    void DrawMuteIcon(CDC* pDC);
    void DrawLockIcon(CDC* pDC);
    void DrawVolume(CDC* pDC);
    void DrawRadioModeScreen(CDC* pDC);
    void DrawMediaModeScreen(CDC* pDC);
    void DrawPhoneMenuScreen(CDC* pDC);
    void DrawAMRadioScreen(CDC* pDC);
    void DrawFMRadioScreen(CDC* pDC);
    void DrawRadioFrequency(CDC* pDC);
    void DrawRadioText(CDC* pDC);
    void DrawStereoIcon(CDC* pDC);
    void DrawRadioPresetPanels(CDC* pDC);
    void DrawRadioList(CDC* pDC);
    void DrawScanIcon(CDC* pDC, int frame);
    void DrawTrackAlbumRow(CDC* pDC, int kind, std::u16string_view text);
    void DrawTrackArtistRow(CDC* pDC, std::u16string_view text);
    void DrawTrackTitleRow(CDC* pDC, std::u16string_view text);
    bool DrawFileTextRows(CDC* pDC, int slotIndex, bool tag);
    void DrawTrackCounter(CDC* pDC, int number, int count);
    void DrawTrackNumber(CDC* pDC, int number);
    void DrawPlayStateIcon(CDC* pDC, int state);
    void DrawPlayModeIcon(CDC* pDC, int mode);
    void DrawPlayTime(CDC* pDC, std::u16string_view text);
    void DrawPlayProgress(CDC* pDC, int value, int state);
    void DrawPictureFrame(CDC* pDC);
    void DrawDefaultPicture(CDC* pDC, int kind);
    void DrawCDPlay(CDC* pDC);
    void DrawMP3CDPlay(CDC* pDC);
    void DrawUSBPlay(CDC* pDC);
    void DrawIPODPlay(CDC* pDC);
    void DrawMyMusicPlay(CDC* pDC);
    void DrawAuxScreen(CDC* pDC);
    void DrawBTAudioScreen(CDC* pDC);

    // Painters whose screens come later; each draws its whole element.
    void DrawAHU(CDC* pDC);
    void DrawAHUBar(CDC* pDC);
    void DrawAudioBar(CDC* pDC);
    void DrawFirmwareNotice(CDC* pDC);
    void DrawBarMoveButton(CDC* pDC);

private:
    // Tests set the button-bar look that a setup page would ask for.
    friend struct DrawMainTestAccess;

    void Invalidate(const RECT& rect) const;
    // TRUE when nothing of `rect` (or of any of `rects`) is to be repainted.
    static bool Misses(CDC* pDC, const RECT& rect);
    template <std::size_t N>
    static bool Misses(CDC* pDC, const std::array<RECT, N>& rects)
    {
        for (const RECT& rect : rects)
            if (!Misses(pDC, rect))
                return false;
        return true;
    }
    template <std::size_t N>
    void Invalidate(const std::array<RECT, N>& rects) const
    {
        for (const RECT& rect : rects)
            Invalidate(rect);
    }
    void CopyBackgroundToTarget(CDC* pDC);
    void DrawAHUBarBackground(CDC* pDC);
    void DrawAudioBarBackground(CDC* pDC);
    int BluetoothState();
    // Climate and audio bar painters (DrawMain.AHU, DrawMain.AHU.Small,
    // DrawMain.Audio.Small); each reads the records it needs afresh.
    void DrawOutsideTemp(CDC* pDC);
    void DrawOutsideTempOnClock(CDC* pDC);
    void DrawOutsideTempIn(CDC* pDC, const std::array<RECT, 3>& digits, const RECT& unit);
    void DrawVoltage(CDC* pDC);
    void DrawVoltageOnClock(CDC* pDC);
    void DrawVoltageIn(CDC* pDC, const std::array<RECT, 4>& digits);
    void DrawAirflowMode(CDC* pDC);
    void DrawFanSpeed(CDC* pDC);
    void DrawACLamp(CDC* pDC);
    void DrawAutoLamp(CDC* pDC);
    void DrawDualLamp(CDC* pDC);
    void DrawAirCleanLamp(CDC* pDC);
    void DrawDriverTemp(CDC* pDC);
    void DrawPassengerTemp(CDC* pDC);
    void DrawDriverTempOff(CDC* pDC);
    void DrawPassengerTempOff(CDC* pDC);
    void DrawAHUBarAirflowMode(CDC* pDC);
    void DrawAHUBarAirIntake(CDC* pDC);
    void DrawAHUBarFanSpeed(CDC* pDC);
    void DrawAHUBarAC(CDC* pDC);
    void DrawAHUBarAuto(CDC* pDC);
    void DrawAHUBarDual(CDC* pDC);
    void DrawAHUBarDriverTemp(CDC* pDC);
    void DrawAHUBarPassengerTemp(CDC* pDC);
    void DrawAHUBarDriverTempOff(CDC* pDC);
    void DrawAHUBarPassengerTempOff(CDC* pDC);
    void DrawAudioBarTitle(CDC* pDC);
    void DrawAudioBarTextBackground(CDC* pDC);
    void DrawAudioBarAM(CDC* pDC);
    void DrawAudioBarFM(CDC* pDC);
    void DrawAudioBarRadio(CDC* pDC, int presetWeight);
    void DrawAudioBarCD(CDC* pDC);
    void DrawAudioBarFile(CDC* pDC);
    void DrawAudioBarReading(CDC* pDC);
    void DrawAudioBarAux(CDC* pDC);
    void DrawAudioBarPhone(CDC* pDC);
    void DrawAudioBarSetup(CDC* pDC);
    void DrawAudioBarPopup(CDC* pDC);
    void DrawAudioBarVolume(CDC* pDC);
    void DrawAudioBarVoiceRecognition(CDC* pDC);
    void DrawAudioBarOff(CDC* pDC);
    void DrawAudioBarSource(CDC* pDC, int mode, int band);
    // How a set point shows (DrawMain.AHU), shared by both climate layouts.
    enum class SetPointLook { None, Digits, Low, High };
    static SetPointLook ClassifySetPoint(double value, int flag, int* tenths);
    static int AirflowFrame(int mode);
    struct SetPointPlaces {
        const std::array<RECT, 4>& digits;
        const RECT& unit;
        const RECT& hiLo;
        int hiLoSheet;
    };
    void DrawSetPoint(CDC* pDC, const SetPointPlaces& places, double value, int flag);
    void DrawAHUBarSetPoint(CDC* pDC, const std::array<RECT, 4>& digits, const RECT& hiLo, double value, int flag);

    // Audio dispatcher helpers (DrawMain.Audio, DrawMain.Audio.Play).
    enum class SetupPage {
        None,
        Top,
        DisplayList,
        Brightness,
        MP3Info,
        SoundList,
        Tone,
        BalanceFader,
        SpeedVolume,
        VoiceVolume,
        PhoneList,
        Pairing,
        PhoneEntry,
        PhoneBookDownload,
        MicrophoneLevel,
        BluetoothOff,
        SystemList,
        MemoryInfo,
        VoiceMode,
        Language,
    };
    static SetupPage ChooseSetupPage(int category, int item, int subItem, int page);
    void DrawSourceScreen(CDC* pDC, int mode);
    void DrawRadioBand(CDC* pDC);
    void DrawSetupPage(CDC* pDC);
    void DrawPlayStateOrScan(CDC* pDC, int state);
    void DrawPlayPicture(CDC* pDC, std::span<const int> kinds, int slot, bool progressed, int defaultKind);
    static bool MissesPlayScreen(CDC* pDC);
    // The disc-file, USB or iPod play screen, named by its first mode.
    void DrawFilePlay(CDC* pDC, int folderMode);

    // List and phone helpers (DrawMain.Audio.Lists, DrawMain.Audio.Phone).
    // A list screen's slot as OpenList reads it: the rows are texts 1..3 up
    // to the first empty one; position, count and the selected row (0-based)
    // come from the head unit's records.
    struct ListPage {
        const CK7422StringData* slot { nullptr };
        int texts { 0 };
        int rows { 0 };
        int position { 0 };
        int total { 0 };
        int selectedRow { -1 };
    };
    // The list frame, then the 422-side slot; no slot (nothing more to draw)
    // when the update region misses the list, the store lacks the slot or it
    // holds fewer than `minTexts` texts.
    ListPage OpenList(CDC* pDC, int slotIndex, int minTexts);
    // Position, highlight, each row through `drawRow`(row, selected), scroll bar.
    template <class DrawRow>
    void DrawListRows(CDC* pDC, const ListPage& list, DrawRow&& drawRow)
    {
        DrawMenuPosition(pDC, list.position, list.total);
        DrawMenuHighlight(pDC, list.selectedRow);
        for (int row = 0; row < list.rows; ++row)
            drawRow(row, row == list.selectedRow ? 1 : 0);
        DrawScrollBar(pDC, list.position, list.total);
    }
    enum class SourceListKind { Plain, IPod, Checked };
    void DrawSourceList(CDC* pDC, int slotIndex, int typeFrame, int unmarkedFrame, SourceListKind kind);
    void DrawPhoneList(CDC* pDC, int slotIndex, bool phoneBook);
    void DrawButtonHighlight(CDC* pDC, int kind);
    const CK7422StringData* Text422Slot(int index) const;
    const CK7CANStringData* TextCANSlot(int index) const;
    const CK7422StringData& Slot422(int index) const;
    const CK7CANStringData& SlotCAN(int index) const;
    static int SelectionIndex(int selection);
    static int SlotTextCount(int count);
    static int SlotInteger(const CK7422StringData& slot, int n);
    static std::u16string SlotText(const char16_t (&text)[kTextSlotLength]);
    // Setup page helpers (DrawMain.Setup.Pages).
    struct SetupListEntry;
    void DrawSetupList(CDC* pDC, std::u16string_view path, const SetupListEntry* entries, std::size_t count, int pages);
    std::u16string PairedPhoneName(std::u16string_view prefix, std::u16string_view fallback) const;

    std::atomic<CWnd*> m_pOwner { nullptr };
    // Set on the UI thread, tested by SetDisplayType from any thread.
    std::atomic<CDC*> m_pTargetDC { nullptr };
    int m_nTargetWidth { 800 };
    int m_nTargetHeight { 480 };
    int m_nBarHeight { 48 };
    std::atomic<int> m_nDisplayType { DISPLAY_FULL };
    std::atomic<int> m_nAudioScreen { SCREEN_OFF };
    std::atomic<int> m_nPictureKind { 0 };
    std::atomic<DWORD> m_nPictureTick { 0 };
    std::atomic<int> m_nAutoHideIndicator { 0 };
    CTime m_LastClockTime;
    CDisplayData* m_pDisplayData { nullptr };
    std::atomic<int> m_nBarAtTop { 0 };
    std::atomic<int> m_nFirmwareNotice { 0 };
    CStringDataStore* m_pStringData { nullptr };
    CDrawingMemoryBuffer* m_pFullWorkBuffer { nullptr };
    CDrawingMemoryBuffer* m_pFullBackgroundBuffer { nullptr };
    CDrawingMemoryBuffer* m_pBarWorkBuffer { nullptr };
    CDrawingMemoryBuffer* m_pBarBackgroundBuffer { nullptr };
    CDrawingMemoryBuffer m_PictureBuffer;
    // Where a picture is drawn before it is published whole.
    CDrawingMemoryBuffer m_RenderBuffer;
    int m_nLoadingFrame { 0 };
    int m_nDownloadFrame { 0 };
    int m_nButtonBarVariant { 0 };
    CBitmapTable m_Bitmaps { kBitmapRanges };
};
