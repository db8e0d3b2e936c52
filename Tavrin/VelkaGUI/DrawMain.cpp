/*
 * Holds the painter's life cycle, the choice of what a paint draws and the requests for repaints.
 * Init loads the bitmaps and stores the buffers and data it is given; SetTarget supplies the
 * sizes, and Paint refuses to draw until both have succeeded. Paint then draws one of three
 * layouts, background first and content over it. The setters store a value and mark a rectangle of
 * the owner window as stale, so the change shows at a later paint.
 */
#include "Tavrin/VelkaGUI/DrawMain.h"

#include "CECommonFiles/UI/DrawHelper.h"
#include "Tavrin/DisplayData.h"
#include "Tavrin/StringDataStore.h"
#include "Tavrin/VelkaGUI/Layout.h"
#include "platform/Trace.h"
#include "platform/graphics/Gdi.h"

namespace {

constexpr RECT kBarArea = MakeRect(0, 0, kBarWidth, kBarHeight);
constexpr RECT kFullArea = MakeRect(0, 0, kFullWidth, kFullHeight);
// Smallest width or height SetTarget accepts: 10 is refused, 11 passes.
constexpr int kMinTargetSide = 11;
// The timer button's frames, one under the other: 3 s, 5 s, 7 s, OFF.
constexpr int kAutoHideSettings = 4;

}

bool IsBitmapId(int id) { return CBitmapTable::InRanges(kBitmapRanges, id); }

// The last clock time starts at the current time, so the clock screen never
// shows the epoch before the first tick.
CDrawMain::CDrawMain()
    : m_LastClockTime(CTime::GetCurrentTime())
{
}

CDrawMain::~CDrawMain() = default;

CBitmap* CDrawMain::Bitmap(int id) { return m_Bitmaps.Bitmap(id); }

// The owner goes first, so an Invalidate that starts later finds null and does nothing. The
// buffers handed to Init are not freed here.
void CDrawMain::FreeResources()
{
    m_pOwner = nullptr; // the window is gone too
    m_Bitmaps.FreeBitmaps();
    m_RenderBuffer.Destroy();
    m_PictureBuffer.Destroy();
}

BOOL CDrawMain::LoadBitmaps() { return m_Bitmaps.LoadBitmaps(); }

BOOL CDrawMain::Init(CWnd* pOwner, CDrawingMemoryBuffer* pFullWork, CDrawingMemoryBuffer* pFullBackground,
    CDrawingMemoryBuffer* pBarWork, CDrawingMemoryBuffer* pBarBackground, CDisplayData* pDisplayData,
    CStringDataStore* pStringData)
{
    DEBUGCHK(pOwner && pFullWork && pFullBackground && pDisplayData && pStringData);
    if (!LoadBitmaps())
        return FALSE;
    m_pFullWorkBuffer = pFullWork;
    m_pFullBackgroundBuffer = pFullBackground;
    m_pBarWorkBuffer = pBarWork;
    m_pBarBackgroundBuffer = pBarBackground;
    // Takes the window as an argument because m_pOwner is still unset here. A failure on a first
    // Init also leaves m_pDisplayData unset, which is what makes Paint return FALSE.
    if (!CreatePictureBuffer(pOwner))
        return FALSE;
    m_pDisplayData = pDisplayData;
    m_pStringData = pStringData;
    // Last, so no invalidation reaches the window before the object is whole.
    m_pOwner = pOwner;
    return TRUE;
}

void CDrawMain::DrawBackground()
{
    DEBUGCHK(m_pFullBackgroundBuffer);
    if (!m_pFullBackgroundBuffer)
        return;
    DrawBitmapFrame(m_pFullBackgroundBuffer->GetDC(), Bitmap(IDB_BACKGROUND), MakeRect(0, 0, kFullWidth, kFullHeight));
}

void CDrawMain::CopyBackground()
{
    if (!m_pFullWorkBuffer || !m_pFullBackgroundBuffer || !m_pFullWorkBuffer->GetDC())
        return;
    m_pFullWorkBuffer->GetDC()->BitBlt(0, 0, kFullWidth, kFullHeight, m_pFullBackgroundBuffer->GetDC(), 0, 0, SRCCOPY);
}

// The bar background keeps its fill colour.
void CDrawMain::DrawBarBackground() { }

void CDrawMain::CopyBarBackground()
{
    if (!m_pBarWorkBuffer || !m_pBarBackgroundBuffer || !m_pBarWorkBuffer->GetDC() || !m_pBarBackgroundBuffer->GetDC())
        return;
    // Pixels of the key colour are skipped, so the work buffer keeps what it had there.
    TransparentImage(m_pBarWorkBuffer->GetDC()->GetSafeHdc(), 0, 0, kBarWidth, kBarHeight,
        m_pBarBackgroundBuffer->GetDC()->GetSafeHdc(), 0, 0, kBarWidth, kBarHeight, kTransparentColour);
}

// A refused size leaves the previous target and sizes in force.
BOOL CDrawMain::SetTarget(CDC* pDC, int width, int height, int barHeight)
{
    DEBUGCHK(pDC);
    if (width < kMinTargetSide || height < kMinTargetSide)
        return FALSE;
    m_pTargetDC = pDC;
    m_nTargetWidth = width;
    m_nTargetHeight = height;
    m_nBarHeight = barHeight;
    return TRUE;
}

// Drawing goes to pDC; m_pTargetDC only shows that SetTarget has run. An unknown display type
// draws nothing but still returns TRUE.
BOOL CDrawMain::Paint(CDC* pDC)
{
    // After a failed Init the painters' data is missing: draw nothing.
    if (!m_pTargetDC || !m_pDisplayData || !pDC)
        return FALSE;
    switch (m_nDisplayType) {
    case DISPLAY_FULL:
        CopyBackgroundToTarget(pDC);
        DrawAudio(pDC);
        DrawAutoHideIndicator(pDC);
        DrawAHU(pDC);
        // Comes last so that the notice lies over everything else.
        if (m_nFirmwareNotice == 1)
            DrawFirmwareNotice(pDC);
        break;
    case DISPLAY_AHU_BAR:
        DrawAHUBarBackground(pDC);
        DrawAHUBar(pDC);
        DrawBarMoveButton(pDC);
        break;
    case DISPLAY_AUDIO_BAR:
        DrawAudioBarBackground(pDC);
        DrawAudioBar(pDC);
        DrawBarMoveButton(pDC);
        break;
    default:
        break;
    }
    return TRUE;
}

BOOL CDrawMain::Paint(CDC* pDC, const std::vector<RECT>& region)
{
    // If the clip cannot be set, the whole area is painted instead; a null pDC also ends here and
    // gets FALSE.
    if (!pDC || !platform::gfx::SelectClipRects(pDC->GetSafeHdc(), region))
        return Paint(pDC);
    const BOOL painted = Paint(pDC);
    // Without this the clip would stay on the device context and cut off later drawing.
    platform::gfx::ResetClip(pDC->GetSafeHdc());
    return painted;
}

// True when the rectangle lies wholly outside the clip, which lets painters skip work in a region
// paint. A null pDC counts as not missed.
bool CDrawMain::Misses(CDC* pDC, const RECT& rect) { return pDC && !pDC->RectVisible(&rect); }

void CDrawMain::CopyBackgroundToTarget(CDC* pDC)
{
    if (m_pFullBackgroundBuffer)
        pDC->BitBlt(0, 0, m_nTargetWidth, m_nTargetHeight, m_pFullBackgroundBuffer->GetDC(), 0, 0, SRCCOPY);
}

void CDrawMain::DrawAHUBarBackground(CDC* pDC)
{
    DrawBitmapFrame(pDC, Bitmap(IDB_AHU_BAR_BACKGROUND), MakeRect(0, 0, m_nTargetWidth, m_nBarHeight));
}

void CDrawMain::DrawAudioBarBackground(CDC* pDC)
{
    DrawBitmapFrame(pDC, Bitmap(IDB_AUDIO_BAR_BACKGROUND), MakeRect(0, 0, m_nTargetWidth, m_nBarHeight));
}

// Frame 0 (arrow down) moves a bar at the top down; frame 1 (arrow up) the
// other way. The sheet is 65 wide but shown 60 wide.
void CDrawMain::DrawBarMoveButton(CDC* pDC)
{
    if (Misses(pDC, g_rcBarMoveButton))
        return;
    // The second frame starts one button height down the sheet.
    const LONG frameY = m_nBarAtTop == 1 ? 0 : g_rcBarMoveButton.bottom - g_rcBarMoveButton.top;
    DrawBitmapFrame(pDC, Bitmap(IDB_BAR_MOVE_BUTTON), g_rcBarMoveButton, POINT { 0, frameY });
}

void CDrawMain::SetDisplayType(int type)
{
    // Only the bar types mark an area here; for a change to full screen the caller needs
    // InvalidateFullScreen.
    if (m_pTargetDC && (type == DISPLAY_AHU_BAR || type == DISPLAY_AUDIO_BAR))
        InvalidateBar();
    m_nDisplayType = type;
}

void CDrawMain::SetBarPosition(int barAtTop)
{
    m_nBarAtTop = barAtTop;
    Invalidate(g_rcBarMoveButton);
}

void CDrawMain::SetAutoHideIndicator(int setting)
{
    // Settings 0 to 3 match the four frames; 4 or -1 keeps the old one.
    if (setting < 0 || setting >= kAutoHideSettings)
        return;
    m_nAutoHideIndicator = setting;
    Invalidate(g_rcTimerButton);
}

void CDrawMain::Invalidate(const RECT& rect) const
{
    // Loaded once into a local, so the pointer tested is the pointer used even if FreeResources
    // clears the member in between. FALSE skips the background erase.
    if (CWnd* owner = m_pOwner.load())
        owner->InvalidateRect(&rect, FALSE);
}

void CDrawMain::InvalidateBar() { Invalidate(kBarArea); }

void CDrawMain::InvalidateFullScreen() { Invalidate(kFullArea); }

void CDrawMain::InvalidateInfoLine() { Invalidate(g_rcInfoLine); }

void CDrawMain::InvalidateDownloadAnimation() { Invalidate(g_rcDownloadAnimation); }
