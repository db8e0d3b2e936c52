#include "VelkaGUI/VelkaGUI/Zaziziv/ZovazodUdozOzar.h"

#include "CECommonFiles/UI/DrawHelper.h"
#include "VelkaGUI/VelkaGUI/Zaziziv/BitmapIds.h"
#include "VelkaGUI/VelkaGUI/Zaziziv/Layout.h"
#include "VelkaGUI/VelkaGUI/Zaziziv/VuvazidMemoryDC.h"
#include "platform/Trace.h"

namespace {

constexpr int kMinTargetSide = 11;

}

CZovazodUdozOzar::CZovazodUdozOzar()
    : m_Bitmaps(kVelkaBitmapRanges)
{
}

CZovazodUdozOzar::~CZovazodUdozOzar() = default;

BOOL CZovazodUdozOzar::LoadBitmaps()
{
    m_nFailedBitmap = 0;
    if (m_Bitmaps.LoadBitmaps(&m_nFailedBitmap))
        return TRUE;
    Trace("VelkaGUI: bitmap %d did not load\r\n", m_nFailedBitmap);
    return FALSE;
}

BOOL CZovazodUdozOzar::Init(
    CWnd* pOwner, VuvazidAudioInfo* pAudioInfo, VuvazidAHUInfo* pAHUInfo, VuvazidModuleStatusInfo* pModuleStatus)
{
    DEBUGCHK(pOwner && pAudioInfo && pAHUInfo);
    if (!LoadBitmaps())
        return FALSE;
    // The paints' buffer, at the full screen's size (the climate bar's fits in
    // it); a paint makes it again only if this failed or a target is larger.
    m_Buffer.Create(zaziziv::kOverlayWidth, zaziziv::kFullHeight + zaziziv::kTopMargin);
    m_pAudioInfo = pAudioInfo;
    m_pAHUInfo = pAHUInfo;
    m_pModuleStatus = pModuleStatus;
    // Last, so no invalidation reaches the window before the object is whole.
    m_pOwner = pOwner;
    return TRUE;
}

void CZovazodUdozOzar::FreeResources()
{
    m_pOwner = nullptr;
    m_Bitmaps.FreeBitmaps();
    m_Buffer.Free();
}

BOOL CZovazodUdozOzar::SetTarget(CDC* pDC, int cx, int cy)
{
    // The hidden window is 10x10 by design and composes nothing; a paint of it
    // (a second start shows it before asking for the full screen) is no fault.
    DEBUGCHK(pDC && (m_nDisplayMode.load() == kModeHidden || (cx >= kMinTargetSide && cy >= kMinTargetSide)));
    m_pTargetDC = pDC;
    m_cx = cx;
    m_cy = cy;
    return TRUE;
}

BOOL CZovazodUdozOzar::Paint()
{
    // In kept room: a whole paint allocates nothing either.
    m_WholeRegion.assign(1, MakeRect(0, 0, m_cx, m_cy));
    return Paint(m_WholeRegion);
}

BOOL CZovazodUdozOzar::Paint(const std::vector<RECT>& region)
{
    DEBUGCHK(m_pTargetDC);
    // Without the records (a failed Init) there is nothing to draw from.
    if (!m_pTargetDC || !m_pAudioInfo || !m_pAHUInfo)
        return TRUE;
    if (!m_Buffer.Begin(m_pTargetDC->GetSafeHdc(), m_cx, m_cy, region))
        return TRUE;
    CDC* pDC = m_Buffer.GetDC();
    switch (m_nDisplayMode.load()) {
    case kModeFull:
        DrawBackground(pDC);
        DrawPressedKey(pDC);
        DrawAudio(pDC);
        DrawAHU(pDC);
        break;
    case kModeAHUBar:
        DrawAHUBarBackground(pDC);
        DrawAHUBar(pDC);
        break;
    default:
        break;
    }
    m_Buffer.End();
    return TRUE;
}

bool CZovazodUdozOzar::Misses(CDC* pDC, const RECT& rect) { return !pDC || !pDC->RectVisible(&rect); }

void CZovazodUdozOzar::DrawFrame(CDC* pDC, int id, const RECT& rect, int frame)
{
    if (Misses(pDC, rect))
        return;
    DrawBitmapFrame(pDC, Bitmap(id), rect, POINT { 0, frame * HeightOf(rect) });
}

void CZovazodUdozOzar::DrawBackground(CDC* pDC)
{
    const int id = m_pAudioInfo->BackgroundType == 1 ? IDB_VELKA_BACKGROUND : IDB_VELKA_BACKGROUND_ALT;
    DrawFrame(pDC, id, MakeRect(0, 0, m_cx, m_cy));
}

void CZovazodUdozOzar::DrawAHUBarBackground(CDC* pDC)
{
    DrawFrame(pDC, IDB_VELKA_AHU_BAR_BACKGROUND, MakeRect(0, 0, m_cx, m_cy));
}

void CZovazodUdozOzar::Invalidate(const RECT& rect) const
{
    if (CWnd* owner = m_pOwner.load())
        owner->InvalidateRect(&rect, FALSE);
}

void CZovazodUdozOzar::InvalidateEach(std::span<const RECT> rects) const
{
    for (const RECT& rect : rects)
        Invalidate(rect);
}

BOOL CZovazodUdozOzar::SelectOffScreen()
{
    m_nAudioScreen = kAudioScreenOff;
    Invalidate(g_rcAudioScreen);
    return TRUE;
}

BOOL CZovazodUdozOzar::SelectSourceScreen()
{
    m_nAudioScreen = kAudioScreenSource;
    Invalidate(g_rcAudioScreen);
    return TRUE;
}

BOOL CZovazodUdozOzar::SelectMenuScreen()
{
    m_nAudioScreen = kAudioScreenMenu;
    Invalidate(g_rcAudioScreen);
    return TRUE;
}
