// The audio area of the full screen: which picture and which screen's
// painters a paint composes from the audio mode and the audio screen, and
// the drawing idioms the audio, climate and phone painters share.
#include "VelkaGUI/VelkaGUI/Zaziziv/ZovazodUdozOzar.h"

#include "CECommonFiles/UI/DrawHelper.h"
#include "VelkaGUI/VelkaGUI/Zaziziv/BitmapIds.h"
#include "VelkaGUI/VelkaGUI/Zaziziv/Layout.h"
#include "VelkaGUI/VelkaGUI/Zaziziv/VuvazidTextContext.h"

namespace {

constexpr int kModeNone = 0;
constexpr int kModeOff = 172;
constexpr int kModeIPodMenu = 52;

constexpr int kFirstMenuItem = 21; // the head unit's cursor values step by 16 from here
constexpr int kMenuItemStep = 16;
constexpr int kMenuItems = 6;

}

int CZovazodUdozOzar::MenuItemIndex(int menuItem)
{
    for (int i = 0; i < kMenuItems; ++i)
        if (menuItem == kFirstMenuItem + i * kMenuItemStep)
            return i;
    return -1;
}

void CZovazodUdozOzar::DrawFrame(CDC* pDC, int id, const RECT& rect, int frame, int frames)
{
    // A frame outside the stack would copy nothing, or part of a neighbour.
    if (frame >= 0 && frame < frames)
        DrawFrame(pDC, id, rect, frame);
}

void CZovazodUdozOzar::DrawKeyed(CDC* pDC, int id, const RECT& rect, COLORREF key, int frame)
{
    if (!Misses(pDC, rect))
        DrawSpriteFrame(pDC, Bitmap(id), rect, POINT { 0, frame * HeightOf(rect) }, key);
}

void CZovazodUdozOzar::DrawScreenText(
    CDC* pDC, std::u16string_view text, const RECT& rect, const ScreenFont& font, UINT alignment, COLORREF colour)
{
    if (!Misses(pDC, rect))
        DrawTextInRect(pDC, text, rect, VuvazidTextStyle(font.height, font.width, font.weight, alignment, colour));
}

void CZovazodUdozOzar::DrawScreenTextAt(
    CDC* pDC, std::u16string_view text, POINT point, const RECT& clip, const ScreenFont& font, COLORREF colour)
{
    if (Misses(pDC, clip))
        return;
    CVuvazidTextContext context(pDC, font.height, font.width, font.weight, colour);
    context.GetDC()->ExtTextOut(point.x, point.y, ETO_CLIPPED, &clip, text);
}

void CZovazodUdozOzar::DrawAudio(CDC* pDC)
{
    if (!m_pAudioInfo || Misses(pDC, g_rcAudioScreen))
        return;
    const int mode = m_pAudioInfo->AudioMode;
    if (mode == kModeNone || mode == kModeOff) {
        DrawAudioLogo(pDC);
        return;
    }
    switch (m_nAudioScreen) {
    case kAudioScreenSource:
        if (mode == kModeIPodMenu)
            DrawAudioMenuBackground(pDC);
        else
            DrawAudioBackground(pDC);
        DrawAudioHeader(pDC);
        if (mode != kModeIPodMenu) {
            DrawPlayMode(pDC);
            DrawEQMode(pDC);
        }
        DrawSourceScreen(pDC, mode);
        break;
    case kAudioScreenMenu:
        DrawAudioMenuBackground(pDC);
        DrawAudioHeader(pDC);
        DrawMenuScreen(pDC, mode);
        break;
    default:
        // The screen and the mode disagree until the next mode change.
        DrawAudioMenuBackground(pDC);
        DrawAudioHeader(pDC);
        break;
    }
}

void CZovazodUdozOzar::DrawAudioHeader(CDC* pDC)
{
    DrawSourceTitle(pDC);
    DrawVolume(pDC);
    DrawPhoneIcons(pDC);
    DrawDeviceIcons(pDC);
}

void CZovazodUdozOzar::DrawSourceScreen(CDC* pDC, int mode)
{
    switch (mode) {
    case 88:
        DrawMessageText(pDC);
        break;
    case 4:
        if (m_pAudioInfo->Band == 2)
            DrawRadioAM(pDC);
        else if (m_pAudioInfo->Band == 4 || m_pAudioInfo->Band == 6)
            DrawRadioFM(pDC);
        break;
    case 16:
        DrawDiscTrack(pDC);
        break;
    case 20:
    case 36:
    case 44:
        DrawFilePlay(pDC);
        break;
    case 28:
    case 40:
    case 48:
        DrawFileList(pDC);
        break;
    case 32:
        DrawAUXInput(pDC);
        break;
    case kModeIPodMenu:
        DrawIPodMenu(pDC);
        break;
    default:
        break;
    }
}

void CZovazodUdozOzar::DrawMenuScreen(CDC* pDC, int mode)
{
    switch (mode) {
    case 64:
        DrawSetupMenu(pDC);
        break;
    case 68:
        DrawToneMenu(pDC);
        break;
    case 72:
        DrawPositionMenu(pDC);
        break;
    case 76:
        DrawEQMenu(pDC);
        break;
    case 80:
        DrawSurroundMenu(pDC);
        break;
    case 92:
        DrawPhoneMessageScreen(pDC);
        break;
    case 100:
        DrawCallScreen(pDC);
        break;
    case 108:
        DrawPhoneMenu(pDC);
        break;
    case 112:
        DrawPhoneList(pDC);
        break;
    case 116:
        DrawPrivateCall(pDC);
        break;
    case 120:
        DrawPhoneRegistration(pDC);
        break;
    case 124:
        DrawPhoneEntry(pDC);
        break;
    default:
        break;
    }
}

// The logo is two rows shorter than the area: those rows keep the full
// screen's background.
void CZovazodUdozOzar::DrawAudioLogo(CDC* pDC) { DrawFrame(pDC, IDB_LOGO_SCREEN, g_rcAudioScreen); }

void CZovazodUdozOzar::DrawAudioBackground(CDC* pDC)
{
    const int id = m_pAudioInfo->BackgroundType == 1 ? IDB_SOURCE_BACK : IDB_SOURCE_BACK_ALT;
    DrawFrame(pDC, id, g_rcAudioScreen);
}

void CZovazodUdozOzar::DrawAudioMenuBackground(CDC* pDC)
{
    const int id = m_pAudioInfo->BackgroundType == 1 ? IDB_MENU_BACK : IDB_MENU_BACK_ALT;
    DrawFrame(pDC, id, g_rcAudioScreen);
}
