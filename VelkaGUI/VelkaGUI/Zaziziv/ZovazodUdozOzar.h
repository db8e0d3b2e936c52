// The overlay's drawing object: its 78 bitmaps, pointers to the dialog's
// record copies and the small paint state the records do not hold (display
// mode, audio screen, pressed key, phone-message flag).
//
// Everything that changes the picture goes in two steps: a setter or an
// invalidator marks rectangles of the owner window (no erase); the owner's
// WM_PAINT calls SetTarget and Paint, which composes the whole picture of
// the current mode off screen (CVuvazidMemoryDC, kept from Init on), clipped
// to the update region, and copies that region to the window.
//
// Threads: invalidators, selectors and the phone-message setters run on the
// link thread (from the dialog's listener methods); the key pad and Paint on
// the UI thread. The paint state is atomic; the records are read by Paint
// only under the dialog's record lock, which the listeners hold while they
// copy.
#pragma once

#include "CECommonFiles/UI/BitmapTable.h"
#include "CECommonFiles/UI/DrawTextContext.h"
#include "VelkaGUI/Comm/Zaziziv/VuvazidAHUInfo.h"
#include "VelkaGUI/Comm/Zaziziv/VuvazidAudioInfo.h"
#include "VelkaGUI/Comm/Zaziziv/VuvazidModuleStatusInfo.h"
#include "VelkaGUI/VelkaGUI/Zaziziv/VuvazidMemoryDC.h"
#include "platform/afx/CDC.h"
#include "platform/afx/CWnd.h"

#include <atomic>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The font every VelkaGUI text asks for: character set 0, default quality.
inline constexpr TextFont kVuvazidTextFont { 0, 0 };

// A text of the painters with VelkaGUI's font.
constexpr TextStyle VuvazidTextStyle(int height, int width, int weight, UINT alignment, COLORREF colour)
{
    return TextStyle { height, width, weight, alignment, colour, kVuvazidTextFont };
}

class CZovazodUdozOzar {
public:
    // Display modes, as the dialog's display states.
    static constexpr int kModeFull = 0;
    static constexpr int kModeAHUBar = 1;
    static constexpr int kModeHidden = 2;
    // Audio screens (selectors).
    static constexpr int kAudioScreenOff = 0;
    static constexpr int kAudioScreenSource = 1;
    static constexpr int kAudioScreenMenu = 2;

    CZovazodUdozOzar();
    virtual ~CZovazodUdozOzar();
    CZovazodUdozOzar(const CZovazodUdozOzar&) = delete;
    CZovazodUdozOzar& operator=(const CZovazodUdozOzar&) = delete;

    // Once, on the UI thread, before the link starts. FALSE (a bitmap did not
    // load, its id traced): nothing is kept, invalidators do nothing and
    // Paint draws nothing.
    BOOL Init(
        CWnd* pOwner, VuvazidAudioInfo* pAudioInfo, VuvazidAHUInfo* pAHUInfo, VuvazidModuleStatusInfo* pModuleStatus);
    BOOL LoadBitmaps();
    // The id that failed the last LoadBitmaps; 0 when all loaded.
    int GetFailedBitmap() const { return m_nFailedBitmap; }
    // Forgets the window and frees the bitmaps (the dialog is gone).
    void FreeResources();
    CBitmap* Bitmap(int id) { return m_Bitmaps.Bitmap(id); }

    // Each paint, UI thread, record lock held.
    BOOL SetTarget(CDC* pDC, int cx, int cy);
    BOOL Paint();
    // The same limited to `region` (client coordinates): painters whose
    // rectangles miss it draw nothing.
    BOOL Paint(const std::vector<RECT>& region);

    // Paint state.
    void SetDisplayMode(int mode) { m_nDisplayMode = mode; }
    int GetDisplayMode() const { return m_nDisplayMode; }
    int GetAudioScreen() const { return m_nAudioScreen; }
    int GetPressedKey() const { return m_nPressedKey; }
    int GetPhoneMessage() const { return m_bPhoneMessage; }
    void SetPhoneMessage() { m_bPhoneMessage = 1; }
    void ClearPhoneMessage() { m_bPhoneMessage = 0; }
    BOOL SelectOffScreen();
    BOOL SelectSourceScreen();
    BOOL SelectMenuScreen();

    // Key pad (UI thread): each marks its key pressed and invalidates it.
    BOOL PressKey(int index);
    BOOL PressKey1() { return PressKey(0); }
    BOOL PressKey2() { return PressKey(1); }
    BOOL PressKey3() { return PressKey(2); }
    BOOL PressKey4() { return PressKey(3); }
    BOOL PressKey5() { return PressKey(4); }
    BOOL PressKey6() { return PressKey(5); }
    BOOL PressKeyFM() { return PressKey(8); }
    BOOL PressKeyAM() { return PressKey(9); }
    BOOL PressKeySeekUp() { return PressKey(11); }
    BOOL PressKeyTrackDown() { return PressKey(12); }
    BOOL PressKeyCD() { return PressKey(13); }
    BOOL PressKeyAUX() { return PressKey(14); }
    BOOL PressKeyFolderUp() { return PressKey(16); }
    BOOL PressKeyFolderDown() { return PressKey(17); }
    BOOL PressKeyBSM() { return PressKey(18); }
    BOOL PressKeyInfo() { return PressKey(19); }
    BOOL PressKeyPower() { return PressKey(21); }
    BOOL PressKeyVolDown() { return PressKey(22); }
    BOOL PressKeyVolUp() { return PressKey(23); }
    BOOL PressKeyTuneUp() { return PressKey(25); }
    BOOL PressKeyTuneDown() { return PressKey(26); }
    BOOL PressKeySetup() { return PressKey(27); }
    BOOL ReleaseKey();

    // Invalidators (any thread; nothing before Init).
    // Climate screen and bar (ZovazodUdozOzar.Invalidate.cpp).
    BOOL InvalidateLeftTemp();
    BOOL InvalidateRightTemp();
    BOOL InvalidateFanSpeed();
    BOOL InvalidateOutsideTemp();
    BOOL InvalidateAirDirection();
    BOOL InvalidateAutoAC();
    BOOL InvalidateAHU();
    BOOL InvalidateAHUBarLeftTemp();
    BOOL InvalidateAHUBarRightTemp();
    BOOL InvalidateAHUBarFanSpeed();
    BOOL InvalidateAHUBarOutsideTemp();
    BOOL InvalidateAHUBarAirDirection();
    BOOL InvalidateAHUBarAutoAC();
    BOOL InvalidateAHUBar();
    // Phone screens.
    BOOL InvalidatePhoneMenuButtons();
    BOOL InvalidatePIN();
    BOOL InvalidatePhoneList();
    BOOL InvalidatePhoneActionButtons();
    BOOL InvalidatePhoneText();
    // The phone entry's three check-box marks.
    BOOL InvalidatePhoneEntryMarks();
    // Audio area.
    BOOL InvalidateKeypadArea();
    BOOL InvalidateRadioBand();
    BOOL InvalidateRadioFrequency();
    BOOL InvalidateRadioFrequencyAlt();
    BOOL InvalidateBSMLabel();
    BOOL InvalidateStereoLabel();
    BOOL InvalidatePresetChannel();
    BOOL InvalidateTrackNumber();
    BOOL InvalidateSourceTitle();
    BOOL InvalidateMessageText();
    BOOL InvalidateDeviceIcons();
    BOOL InvalidateVolume();
    BOOL InvalidateBTIcon();
    BOOL InvalidateCallIcon();
    BOOL InvalidateSetupPanel();
    BOOL InvalidateEQMode();
    BOOL InvalidatePlayMode();
    BOOL InvalidatePlayTime();
    BOOL InvalidatePauseText();
    BOOL InvalidateFileText();
    BOOL InvalidateFileCounter();
    BOOL InvalidateListText();
    BOOL InvalidateListRows();
    BOOL InvalidateScrollArrows();

    // Painters: each draws into the paint's memory DC, clipped to the update
    // region, and returns at once when its rectangles miss it.
    void DrawBackground(CDC* pDC);
    void DrawAHUBarBackground(CDC* pDC);
    void DrawPressedKey(CDC* pDC);
    // Audio area (ZovazodUdozOzar.AudioScreen.cpp and the files beside it).
    void DrawAudio(CDC* pDC);
    // Climate screen and bar (ZovazodUdozOzar.AHU.cpp).
    void DrawAHU(CDC* pDC);
    void DrawAHUBar(CDC* pDC);

    // The audio area's pictures and the screens DrawAudio chooses
    // (ZovazodUdozOzar.AudioScreen.cpp).
    void DrawAudioLogo(CDC* pDC);
    void DrawAudioBackground(CDC* pDC);
    void DrawAudioMenuBackground(CDC* pDC);
    // Header and status sprites (ZovazodUdozOzar.Header.cpp).
    void DrawSourceTitle(CDC* pDC);
    void DrawVolume(CDC* pDC);
    void DrawPhoneIcons(CDC* pDC);
    void DrawDeviceIcons(CDC* pDC);
    void DrawPlayMode(CDC* pDC);
    void DrawEQMode(CDC* pDC);
    // Source screens (ZovazodUdozOzar.Sources.cpp).
    void DrawRadioAM(CDC* pDC);
    void DrawRadioFM(CDC* pDC);
    void DrawBSMLabel(CDC* pDC);
    void DrawStereoLabel(CDC* pDC);
    void DrawDiscTrack(CDC* pDC);
    void DrawFilePlay(CDC* pDC);
    void DrawFileList(CDC* pDC);
    void DrawIPodMenu(CDC* pDC);
    void DrawAUXInput(CDC* pDC);
    void DrawMessageText(CDC* pDC);
    // Sound setup pages (ZovazodUdozOzar.Setup.cpp).
    void DrawSetupMenu(CDC* pDC);
    void DrawToneMenu(CDC* pDC);
    void DrawPositionMenu(CDC* pDC);
    void DrawEQMenu(CDC* pDC);
    void DrawSurroundMenu(CDC* pDC);
    // Phone screens (ZovazodUdozOzar.Phone.cpp). DrawPrivateCall writes its
    // text into the record copy, under the record lock Paint holds.
    void DrawPhoneMenu(CDC* pDC);
    void DrawPhoneList(CDC* pDC);
    void DrawPhoneEntry(CDC* pDC);
    void DrawPhoneRegistration(CDC* pDC);
    void DrawPhoneMessageScreen(CDC* pDC);
    void DrawPhoneMessage(CDC* pDC);
    void DrawCallScreen(CDC* pDC);
    void DrawPrivateCall(CDC* pDC);

    // A screen text's Arial font: height, width, weight.
    struct ScreenFont {
        int height;
        int width;
        int weight;
    };
    // The index 0..5 of the head unit's cursor values 21, 37, ... 101; -1
    // for any other value.
    static int MenuItemIndex(int menuItem);

protected:
    // TRUE when `rect` lies wholly outside what this paint may change.
    static bool Misses(CDC* pDC, const RECT& rect);
    // Frame `frame` of bitmap `id` (frames stacked, each rect's height) into `rect`.
    void DrawFrame(CDC* pDC, int id, const RECT& rect, int frame = 0);
    // The same when `frame` is one of the `frames` the bitmap holds; nothing
    // otherwise (the place keeps what lies under it).
    void DrawFrame(CDC* pDC, int id, const RECT& rect, int frame, int frames);
    // A frame copied without the pixels of colour `key`.
    void DrawKeyed(CDC* pDC, int id, const RECT& rect, COLORREF key, int frame = 0);
    // Clipped to `rect`, at its left, centre or right edge by `alignment`.
    void DrawScreenText(
        CDC* pDC, std::u16string_view text, const RECT& rect, const ScreenFont& font, UINT alignment, COLORREF colour);
    // Left-aligned at `point`, clipped to `clip`.
    void DrawScreenTextAt(
        CDC* pDC, std::u16string_view text, POINT point, const RECT& clip, const ScreenFont& font, COLORREF colour);
    // One line in the pad's colour (sound setup pages).
    static void DrawLine(CDC* pDC, int style, int x1, int y1, int x2, int y2, int width);
    void Invalidate(const RECT& rect) const;
    void InvalidateEach(std::span<const RECT> rects) const;

    const VuvazidAudioInfo* AudioInfo() const { return m_pAudioInfo; }
    const VuvazidAHUInfo* AHUInfo() const { return m_pAHUInfo; }

private:
    // The audio area's parts and the climate elements of one layout.
    void DrawAudioHeader(CDC* pDC);
    void DrawSourceScreen(CDC* pDC, int mode);
    void DrawMenuScreen(CDC* pDC, int mode);
    void DrawClimate(CDC* pDC, bool bar);
    void DrawRadio(CDC* pDC, std::u16string_view unit);
    void DrawPlayTime(CDC* pDC, const std::u16string& time);
    void DrawTextLines(CDC* pDC, const RECT& first, const RECT& second);
    void DrawScrollArrows(CDC* pDC);

    std::atomic<CWnd*> m_pOwner { nullptr };
    CDC* m_pTargetDC { nullptr };
    int m_cx { 799 };
    int m_cy { 480 };
    CBitmapTable m_Bitmaps;
    CVuvazidMemoryDC m_Buffer; // made at Init, reused by every paint
    std::vector<RECT> m_WholeRegion; // the region of a whole paint
    int m_nFailedBitmap { 0 };
    std::atomic<int> m_nPressedKey { -1 };
    std::atomic<int> m_nAudioScreen { kAudioScreenOff };
    std::atomic<int> m_bPhoneMessage { 0 };
    VuvazidAudioInfo* m_pAudioInfo { nullptr };
    VuvazidAHUInfo* m_pAHUInfo { nullptr };
    VuvazidModuleStatusInfo* m_pModuleStatus { nullptr }; // kept; no painter reads it
    std::atomic<int> m_nDisplayMode { kModeFull };
};
