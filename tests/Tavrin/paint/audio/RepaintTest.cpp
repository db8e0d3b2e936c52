// A paint reaches the screen only through the update region. On a shown
// headless window whose WM_PAINT paints the whole work buffer and copies it
// through the paint DC (which clips to the update region, as the dialog
// does): after a data change and the invalidators its handler calls, the
// window must equal a full paint of the new state. One row per invalidator
// and screen setter, and the clock tick.
#include "platform/afx/CWndDC.h"
#include "platform/window/Display.h"
#include "tests/Tavrin/paint/audio/AudioFixture.h"

#include <functional>
#include <mutex>

using namespace velka::test;

namespace {

using AudioScreenRepaintTest = AudioFixture;

// One case for both tests. `before` brings up the starting screen and is painted in full; `change`
// alters the global records; `invalidate` marks what has to be painted again. What `invalidate`
// leaves unmarked keeps the old pixels and fails the row.
struct Row {
    std::string name;
    std::function<void(CDrawMain&)> before;
    // Gets no painter, so it can alter nothing but global data. A step that needs the painter
    // belongs in `invalidate`.
    std::function<void()> change;
    // Takes a lambda or a pointer to a member function without arguments; std::function calls the
    // latter on the painter it is given.
    std::function<void(CDrawMain&)> invalidate;
};

// The parameter points to a whole array, so its length is part of the type and a buffer of another
// size does not compile.
void Text(char16_t (*field)[kTextSlotLength], const std::u16string& text) { platform::CopyText(field, text); }

std::vector<Row> Rows()
{
    // The start states write only what their screen needs. They rely on the tests having reset the
    // records before, so no value from an earlier row remains.
    auto fm = [](CDrawMain& d) {
        d.ShowSourceScreen();
        g_AudioNormalInfo.AudioMode = 1;
        g_AudioRadioInfo.RadioBand = 2;
        g_AudioRadioInfo.RadioPreset = 3;
        platform::CopyText(&g_AudioRadioInfo.RadioTexts[0], u"97.3");
        g_K7422StringHistory[0].m_nCount = 1;
        Text(&g_K7422StringHistory[0].m_szTexts[0], u"Radio text");
    };
    // Holds a copy of `fm`, as the rows below hold copies of the states they use. The rows outlive
    // this function, so a capture by reference would dangle.
    auto presets = [fm](CDrawMain& d) {
        fm(d);
        g_AudioNormalInfo.AudioMode = 2;
        // Entry 0 is left alone: it holds the frequency that `fm` has just set. The presets fill
        // entries 1 to 12.
        for (int i = 1; i <= 12; ++i)
            platform::CopyText(&g_AudioRadioInfo.RadioTexts[i], u"88.1");
    };
    auto usb = [](CDrawMain& d) {
        d.ShowSourceScreen();
        g_AudioNormalInfo.AudioMode = 16;
        g_AudioNormalInfo.Indicator1 = 1;
        g_AudioUSBPlayInfo.PlayState = 2;
        g_AudioUSBPlayInfo.PlayMode = 1;
        g_AudioUSBPlayInfo.PlayValue = 10;
        g_AudioUSBPlayInfo.NumberB = 12;
        platform::CopyText(&g_AudioUSBPlayInfo.PlayTime, u"0:01:02");
        // Text 0 is the folder and text 1 the song. The two track text rows below change one of
        // them each, so each invalidator is tested on its own.
        g_K7CANStringHistory[3].m_nCount = 2;
        Text(&g_K7CANStringHistory[3].m_szTexts[0], u"Folder");
        Text(&g_K7CANStringHistory[3].m_szTexts[1], u"Song.mp3");
    };
    auto iPod = [](CDrawMain& d) {
        d.ShowSourceScreen();
        g_AudioNormalInfo.AudioMode = 27;
        g_AudioIPODPlayInfo.NumberA = 100;
        g_AudioIPODPlayInfo.NumberB = 7;
    };
    auto cd = [](CDrawMain& d) {
        d.ShowSourceScreen();
        g_AudioNormalInfo.AudioMode = 4;
        g_AudioNormalInfo.Indicator1 = 1;
    };
    auto setup = [](CDrawMain& d) {
        d.ShowSetupScreen();
        g_AudioNormalInfo.AudioMode = 39;
        g_AudioNormalInfo.SetupCategory = 5;
        g_AudioNormalInfo.SetupItem = 3;
        g_AudioNormalInfo.SetupRawValue = 1;
    };
    // For rows where the records stay as they are and the call in `invalidate` brings the new
    // picture by itself.
    auto nothing = [] {};
    // Each row must change at least one visible pixel, since UpdateRegionEqualsFullPaint fails a
    // row that shows nothing. A new row needs a start value that differs from the changed one.
    return {
        { "clock screen", cd, [] { g_AudioNormalInfo.AudioMode = 0; }, &CDrawMain::ShowClockScreen },
        { "source from the clock", [](CDrawMain& d) { d.ShowClockScreen(); },
            [] {
                g_AudioNormalInfo.AudioMode = 4;
                g_AudioNormalInfo.Indicator0 = 1;
                g_AudioNormalInfo.Volume = 20;
            },
            &CDrawMain::ShowSourceScreenFromClock },
        { "source screen",
            [cd](CDrawMain& d) {
                // The source data is set first and the setup screen shown over it, so that
                // ShowSourceScreen has a screen to replace.
                cd(d);
                d.ShowSetupScreen();
            },
            nothing, &CDrawMain::ShowSourceScreen },
        { "setup screen",
            [](CDrawMain& d) {
                d.ShowSourceScreen();
                // The mode is already the setup one while the source screen is still up, so the
                // switch of the screen is all that happens between the two paints.
                g_AudioNormalInfo.AudioMode = 39;
            },
            nothing, &CDrawMain::ShowSetupScreen },
        { "popup screen", cd, [] { g_AudioNormalInfo.PopupActive = 1; }, &CDrawMain::ShowPopupScreen },
        { "firmware notice", cd, nothing, [](CDrawMain& d) { d.SetFirmwareNotice(1); } },
        { "source area", usb, [] { g_AudioNormalInfo.AudioMode = 4; }, &CDrawMain::InvalidateSourceArea },
        // The preset number hides while scanning: its own invalidator too.
        { "radio scan", fm,
            [] {
                g_AudioRadioInfo.RadioPreset = 0;
                g_AudioRadioInfo.RadioScanMode = 2;
            },
            [](CDrawMain& d) {
                // The change touches two fields, preset 3 to 0 and scan mode to 2, and each has
                // its own region. With one of the calls left out, part of the old picture could
                // remain.
                d.InvalidateRadioPreset();
                d.InvalidateRadioScanMode();
            } },
        { "radio preset", fm, [] { g_AudioRadioInfo.RadioPreset = 5; }, &CDrawMain::InvalidateRadioPreset },
        { "stereo mark", fm, [] { g_AudioRadioInfo.RadioStereo = 1; }, &CDrawMain::InvalidateRadioStereo },
        // A new source, as the main record's handler marks it: nothing of
        // the preset screen (its "ST", its lines) stays on the Bluetooth one.
        { "preset screen to Bluetooth audio",
            [presets](CDrawMain& d) {
                presets(d);
                // Turned on at the start, so the mark is on the preset screen and has to be gone
                // after the switch.
                g_AudioRadioInfo.RadioStereo = 1;
            },
            [] { g_AudioNormalInfo.AudioMode = AUDIO_MODE_BT_AUDIO; },
            [](CDrawMain& d) {
                d.ShowSourceScreen();
                d.InvalidateButtonBar();
                d.InvalidateFullScreen();
                d.InvalidateTrackCounter();
                d.InvalidateSourceArea();
                d.InvalidateInfoLine();
            } },
        { "radio text", fm, [] { Text(&g_K7422StringHistory[0].m_szTexts[0], u"Another text"); },
            &CDrawMain::InvalidateRadioText },
        { "AM frequency",
            [fm](CDrawMain& d) {
                fm(d);
                // Only the band differs from `fm`; the text is still 97.3 until the change sets
                // 1008.
                g_AudioRadioInfo.RadioBand = 1;
            },
            [] { platform::CopyText(&g_AudioRadioInfo.RadioTexts[0], u"1008"); }, &CDrawMain::InvalidateAMFrequency },
        { "FM frequency", fm, [] { platform::CopyText(&g_AudioRadioInfo.RadioTexts[0], u"107.9"); },
            &CDrawMain::InvalidateFMFrequency },
        { "preset list", presets, [] { platform::CopyText(&g_AudioRadioInfo.RadioTexts[9], u"101.1"); },
            &CDrawMain::InvalidateRadioPresetList },
        { "play time", usb, [] { platform::CopyText(&g_AudioUSBPlayInfo.PlayTime, u"0:01:03"); },
            &CDrawMain::InvalidatePlayTime },
        { "track counter", iPod, [] { g_AudioIPODPlayInfo.NumberB = 8; }, &CDrawMain::InvalidateTrackCounter },
        { "track number", usb, [] { g_AudioUSBPlayInfo.NumberB = 13; }, &CDrawMain::InvalidateTrackCounter },
        { "play state", usb, [] { g_AudioUSBPlayInfo.PlayState = 1; }, &CDrawMain::InvalidatePlayState },
        { "play progress", usb, [] { g_AudioUSBPlayInfo.PlayValue = 20; }, &CDrawMain::InvalidatePlayProgress },
        { "play progress in thirds",
            [usb](CDrawMain& d) {
                usb(d);
                // The same field as the row above in another play state, so that the progress is
                // also tested the way state 3 draws it.
                g_AudioUSBPlayInfo.PlayState = 3;
            },
            [] { g_AudioUSBPlayInfo.PlayValue = 31; }, &CDrawMain::InvalidatePlayProgress },
        { "picture", usb, nothing,
            [](CDrawMain& d) {
                // The picture is handed to the painter, not kept in a global record, so it is sent
                // here and not in `change`. It must be there before the region is marked and
                // painted.
                static const std::array<BYTE, kPicturePixels> black {};
                d.RenderPicture(black.data(), 5, AUDIO_MODE_USB_PLAY);
                d.InvalidatePicture();
            } },
        { "play mode", usb, [] { g_AudioUSBPlayInfo.PlayMode = 4; }, &CDrawMain::InvalidatePlayMode },
        { "track text", usb, [] { Text(&g_K7CANStringHistory[3].m_szTexts[1], u"Another song"); },
            &CDrawMain::InvalidateTrackText },
        { "track text, second form", usb, [] { Text(&g_K7CANStringHistory[3].m_szTexts[0], u"Other folder"); },
            &CDrawMain::InvalidateTrackTextAlt },
        { "USB icon", cd, [] { g_AudioDiscInfo.UsbIcon = 1; }, &CDrawMain::InvalidateUSBIcon },
        { "AUX icon", cd, [] { g_AudioDiscInfo.AuxIconState = 1; }, &CDrawMain::InvalidateAuxIcon },
        { "disc icon", cd, [] { g_AudioDiscInfo.DiscIcon = 1; }, &CDrawMain::InvalidateDiscIcon },
        { "volume", cd,
            [] {
                g_AudioNormalInfo.Indicator0 = 1;
                g_AudioNormalInfo.Volume = 30;
            },
            &CDrawMain::InvalidateVolume },
        { "button bar", cd, [] { g_AudioNormalInfo.SoundField = 3; }, &CDrawMain::InvalidateButtonBar },
        { "reading animation",
            [](CDrawMain& d) {
                d.ShowSourceScreen();
                // No record changes between the two paints. The row passes because the animation
                // moves on to another step with the second paint.
                g_AudioNormalInfo.AudioMode = 14;
            },
            nothing, &CDrawMain::InvalidateLoadingAnimation },
        { "voice recognition", fm, [] { g_AudioDiscInfo.VoiceRecognition = 2; },
            &CDrawMain::InvalidateVoiceRecognition },
        { "setup area", setup, [] { g_AudioNormalInfo.SetupItem = 4; }, &CDrawMain::InvalidateSetupArea },
        { "mute", fm, [] { g_AudioNormalInfo.Mute = 1; }, &CDrawMain::InvalidateMuteIcon },
        { "lock", fm, [] { g_AudioNormalInfo.Lock = 1; }, &CDrawMain::InvalidateLockIcon },
        { "clock tick on the clock screen", [](CDrawMain& d) { d.ShowClockScreen(); }, nothing,
            [](CDrawMain& d) { d.OnClockTick(CTime(2014, 1, 2, 23, 59, 0)); } },
        { "clock tick on a source", cd, nothing, [](CDrawMain& d) { d.OnClockTick(CTime(2013, 9, 11, 0, 45, 0)); } },
    };
}

// The dialog's paint: the screen into the work buffer (whole, or clipped to
// the update region as the dialog does), then copied to the window through
// the paint DC.
class PaintingWindow : public CWnd {
public:
    // Keeps references, so the drawing object and the buffer must outlive the window; both tests
    // declare them before it. `clipped` chooses between painting the whole buffer and painting the
    // update region only.
    PaintingWindow(CDrawMain& draw, CDrawingMemoryBuffer& work, bool clipped = false)
        : m_draw(draw)
        , m_work(work)
        , m_bClipped(clipped)
    {
        // The window starts 48 rows above the screen, so its bar part is out of sight and screen
        // row 0 shows row 48 of the buffer. Differences depends on this offset.
        CreateEx(WS_EX_TOPMOST, nullptr, u"audio", WS_POPUP, 0, -48, kFullWidth, kFullHeight, nullptr, 0);
        // Shown before the drawing object is initialised, because Init needs the window. The tests
        // therefore call UpdateWindow only after Init.
        ShowWindow(SW_SHOW);
    }
    ~PaintingWindow() override { DestroyWindow(); }

    void OnPaint() override
    {
        // Begins the paint: it takes over the update region, which is then in m_ps, and clips
        // drawing to it. The destructor ends the paint, so it must live until the copy is done.
        CPaintDC dc(this);
        {
            // Held while the painter reads the shared data and released before the copy, which
            // needs the work buffer alone.
            std::lock_guard lock(CDisplayData::DataLock());
            m_draw.SetTarget(m_work.GetDC(), kFullWidth, kFullHeight, kBarHeight);
            if (m_bClipped)
                m_draw.Paint(m_work.GetDC(), dc.m_ps.region);
            else
                m_draw.Paint(m_work.GetDC());
        }
        // The whole buffer is offered in both modes, and the clip of the DC decides what arrives.
        // A pixel outside the update region keeps its old value on the screen.
        dc.BitBlt(0, 0, kFullWidth, kFullHeight, m_work.GetDC(), 0, 0, SRCCOPY);
    }

private:
    CDrawMain& m_draw;
    CDrawingMemoryBuffer& m_work;
    bool m_bClipped;
};

// Pixels of the screen that differ from the work buffer's visible rows.
int Differences(CDrawingMemoryBuffer& work, const std::string& name)
{
    // The composed screen holds whatever windows are shown, so the window under test must be the
    // one on top.
    const auto screen = platform::display::ComposeScreen();
    auto buffer = platform::gfx::SurfaceOfDC(work.GetDC()->GetSafeHdc());
    int differ = 0;
    for (int y = 0; y < screen.height; ++y)
        for (int x = 0; x < screen.width; ++x)
            if (screen.At(x, y) != buffer->At(x, y + kBarHeight) && differ++ == 0)
                ADD_FAILURE() << name << ": screen pixel (" << x << ", " << y << ") differs from a full paint";
    return differ;
}

TEST_F(AudioScreenRepaintTest, UpdateRegionEqualsFullPaint)
{
    CDrawMain painter;
    PaintingWindow window(painter, fullWork);
    // Needs the finished window, and must come before the first paint, since OnPaint uses the
    // painter.
    ASSERT_TRUE(painter.Init(
        &window, &fullWork, &fullBackground, &barWork, &barBackground, &g_DisplayData, &g_StringDataStore));
    painter.DrawBackground();
    painter.SetDisplayType(DISPLAY_FULL);
    for (const Row& row : Rows()) {
        // The painter lives through all rows, so besides the records its own state is put back:
        // the firmware notice row leaves a notice and the clock rows another time.
        ResetRecords();
        g_StringDataStore.Clear();
        g_StringDataStore.Init();
        painter.SetFirmwareNotice(0);
        painter.OnClockTick(FixedClock());
        row.before(painter);
        // Marks the whole window, so the start state is painted in full and nothing of the
        // previous row remains.
        window.InvalidateRect(nullptr, FALSE);
        ::UpdateWindow(window.GetSafeHwnd());
        // Taken before the change, to prove afterwards that the row had a visible effect.
        const auto old = platform::display::ComposeScreen();
        row.change();
        row.invalidate(painter);
        ::UpdateWindow(window.GetSafeHwnd());
        // This window paints its buffer whole, so the buffer holds the full new picture while the
        // screen got the marked part. A difference is a place the invalidator left out.
        EXPECT_EQ(Differences(fullWork, row.name), 0) << row.name;
        // Also catches an invalidator that marks nothing. Without an update region UpdateWindow
        // sends no WM_PAINT, so buffer and screen both stay old and the check above finds them
        // equal.
        EXPECT_NE(platform::display::ComposeScreen().pixels, old.pixels) << row.name << ": the change shows nothing";
    }
    painter.FreeResources();
}

// The same rows painted clipped to the update region: after each change the
// screen is the one that whole paints give. Two drawing objects, one painting
// whole and one clipped, take the same steps, so their animations advance
// alike; each shows on its own window while it runs.
TEST_F(AudioScreenRepaintTest, ClippedPaintEqualsWholePaint)
{
    // The clipped painter needs a buffer of its own: what lies outside the region must come from
    // its own earlier paints, not from the whole painter's.
    CDrawingMemoryBuffer clippedWork;
    CDC* windowDC = owner.GetDC();
    ASSERT_TRUE(clippedWork.Create(windowDC, kFullWidth, kFullHeight, RGB(0, 0, 0)));
    owner.ReleaseDC(windowDC);
    CDrawMain whole, clipped;
    PaintingWindow wholeWindow(whole, fullWork, false);
    PaintingWindow clippedWindow(clipped, clippedWork, true);
    ASSERT_TRUE(whole.Init(
        &wholeWindow, &fullWork, &fullBackground, &barWork, &barBackground, &g_DisplayData, &g_StringDataStore));
    ASSERT_TRUE(clipped.Init(
        &clippedWindow, &clippedWork, &fullBackground, &barWork, &barBackground, &g_DisplayData, &g_StringDataStore));
    // Called on one object only, because Init gave both the same background buffers.
    whole.DrawBackground();
    // Takes one painter through one row and returns the screen at the end. It resets the shared
    // records itself, so the second run of a row starts from the same data as the first.
    auto run = [](const Row& row, CDrawMain& painter, PaintingWindow& window, PaintingWindow& other) {
        ResetRecords();
        g_StringDataStore.Clear();
        g_StringDataStore.Init();
        // The two windows cover the same place, so the other one is hidden before the screen is
        // composed.
        other.ShowWindow(SW_HIDE);
        window.ShowWindow(SW_SHOW);
        painter.SetDisplayType(DISPLAY_FULL);
        painter.SetFirmwareNotice(0);
        painter.OnClockTick(FixedClock());
        row.before(painter);
        // Paints the start state over the whole window in both runs. The clipped run gets the full
        // region here and a partial one after the change.
        window.InvalidateRect(nullptr, FALSE);
        ::UpdateWindow(window.GetSafeHwnd());
        row.change();
        row.invalidate(painter);
        ::UpdateWindow(window.GetSafeHwnd());
        return platform::display::ComposeScreen().pixels;
    };
    for (const Row& row : Rows()) {
        const auto expected = run(row, whole, wholeWindow, clippedWindow);
        // Compared inside EXPECT_TRUE, so a failure names the row and prints no pixel values.
        EXPECT_TRUE(run(row, clipped, clippedWindow, wholeWindow) == expected) << row.name;
    }
    whole.FreeResources();
    clipped.FreeResources();
}

}
