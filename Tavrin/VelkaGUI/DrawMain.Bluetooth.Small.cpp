// The Bluetooth icons and text of the audio bar.
#include "Tavrin/VelkaGUI/DrawMain.h"
#include "CECommonFiles/UI/DrawHelper.h"
#include "Tavrin/DisplayData.h"
#include "Tavrin/StringDataStore.h"
#include "Tavrin/VelkaGUI/Layout.h"
#include "Tavrin/VelkaGUI/PaintConstants.h"
#include "platform/Text.h"
#include "platform/Trace.h"

namespace {

constexpr LONG kBarIconFrameHeight = 23; // bitmap 450: Bluetooth symbol, then the handset
constexpr int kBTAudioSlot = 24; // the 422-side slot of the Bluetooth audio text
constexpr int kBTAudioTextHeight = 18;
constexpr COLORREF kBTAudioTextColour = RGB(0, 0, 0);

}

void CDrawMain::InvalidateAudioBarBTIcon() { Invalidate(g_rcAudioBarBTIcon); }

void CDrawMain::DrawAudioBarBTIcon(CDC* pDC)
{
    if (Misses(pDC, g_rcAudioBarBTIcon))
        return;
    const int state = BluetoothState();
    if (state < kFirstBTState || state > kCallBTState)
        return;
    DrawBitmapFrame(pDC, Bitmap(IDB_AUDIO_BAR_BT_ICONS), g_rcAudioBarBTIcon);
}

void CDrawMain::DrawAudioBarCallIcon(CDC* pDC)
{
    if (Misses(pDC, g_rcAudioBarCallIcon))
        return;
    if (BluetoothState() != kCallBTState)
        return;
    DrawBitmapFrame(pDC, Bitmap(IDB_AUDIO_BAR_BT_ICONS), g_rcAudioBarCallIcon, POINT { 0, kBarIconFrameHeight });
}

// The slot's first text when it holds any (even an empty one), else "MP3 Play".
void CDrawMain::DrawAudioBarBTAudio(CDC* pDC)
{
    DEBUGCHK(pDC && m_pStringData);
    const CK7422StringData* slot = Text422Slot(kBTAudioSlot);
    if (!pDC || !slot)
        return;
    // A slot's text may fill its 512 units without a terminator.
    const std::u16string text = slot->m_nCount >= 1 ? SlotText(slot->m_szTexts[0]) : std::u16string(u"MP3 Play");
    DrawTextInRect(pDC, text, g_rcAudioBarBTText, kBTAudioTextHeight, kTextWeight, TA_CENTER, kBTAudioTextColour);
}
