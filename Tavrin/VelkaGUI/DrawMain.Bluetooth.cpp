// The Bluetooth icon of the full screen and the timer button.
#include "Tavrin/VelkaGUI/DrawMain.h"
#include "CECommonFiles/UI/DrawHelper.h"
#include "Tavrin/DisplayData.h"
#include "Tavrin/VelkaGUI/Layout.h"
#include "Tavrin/VelkaGUI/PaintConstants.h"
#include "platform/Trace.h"

namespace {

// Bluetooth states with a picture: 1 linked, 2 linked with a download, 3 call.
constexpr LONG kBTFrameHeight = 27; // bitmap 290: three 27x27 frames, one under another
constexpr LONG kTimerFrameHeight = 51; // bitmap 437: four 95x51 frames

}

int CDrawMain::BluetoothState()
{
    DEBUGCHK(m_pDisplayData);
    return m_pDisplayData ? m_pDisplayData->GetAudioDiscInfo()->BTIcon : 0;
}

void CDrawMain::InvalidateBTIcon() { Invalidate(g_rcBTIcon); }

// The frames are 27 wide and the place 32: the five columns on the right
// show what the sheet holds past the frame (nothing: the copy is clipped).
void CDrawMain::DrawBluetooth(CDC* pDC)
{
    if (Misses(pDC, g_rcBTIcon))
        return;
    const int state = BluetoothState();
    if (state < kFirstBTState || state > kCallBTState)
        return;
    DrawBitmapFrame(pDC, Bitmap(IDB_BT_ICON), g_rcBTIcon, POINT { 0, (state - 1) * kBTFrameHeight });
}

void CDrawMain::DrawAutoHideIndicator(CDC* pDC)
{
    if (Misses(pDC, g_rcTimerButton))
        return;
    const int setting = m_nAutoHideIndicator;
    if (setting < 0 || setting > 3)
        return;
    DrawBitmapFrame(pDC, Bitmap(IDB_TIMER_BUTTON), g_rcTimerButton, POINT { 0, setting * kTimerFrameHeight });
}
