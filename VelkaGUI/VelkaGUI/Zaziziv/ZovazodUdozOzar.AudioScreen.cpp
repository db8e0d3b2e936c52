// The audio area of the full screen: which picture and which screen's
// painters a paint composes from the audio mode and the audio screen, and
// the drawing idioms the audio, climate and phone painters share.
#include "VelkaGUI/VelkaGUI/Zaziziv/ZovazodUdozOzar.h"

#include "CECommonFiles/UI/DrawHelper.h"
#include "VelkaGUI/Comm/Zaziziv/AudioModes.h"
#include "VelkaGUI/VelkaGUI/Zaziziv/BitmapIds.h"
#include "VelkaGUI/VelkaGUI/Zaziziv/Layout.h"
#include "VelkaGUI/VelkaGUI/Zaziziv/VuvazidTextContext.h"

namespace {

constexpr int kModeNone = 0;

// The accepted values are 21, 37, 53, 69, 85 and 101.
constexpr int kFirstMenuItem = 21; // the head unit's cursor values step by 16 from here
constexpr int kMenuItemStep = 16;
constexpr int kMenuItems = 6;

}

// Turns a cursor value into an index from 0 to 5: 53 is 21 + 2 * 16 and gives 2. A value between
// two steps, such as 54, or past 101 gives -1, so callers have to test the result before using it
// as an array index.
int CZovazodUdozOzar::MenuItemIndex(int menuItem)
{
    for (int i = 0; i < kMenuItems; ++i)
        if (menuItem == kFirstMenuItem + i * kMenuItemStep)
            return i;
    return -1;
}

// The checked form of DrawFrame for frame numbers that come from received state. The climate
// painter relies on it to drop a fan speed beyond the picture's frames.
void CZovazodUdozOzar::DrawFrame(CDC* pDC, int id, const RECT& rect, int frame, int frames)
{
    // A frame outside the stack would copy nothing, or part of a neighbour.
    if (frame >= 0 && frame < frames)
        DrawFrame(pDC, id, rect, frame);
}

// Frames are stacked downwards, each as high as the target rectangle: for a height of 23, frame 2
// starts at source row 46. The frame is not checked here, so the caller must pass one the bitmap
// has.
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

// Places text at a point instead of aligning it within a rectangle; what passes the edges of the
// clip rectangle is cut off. There is no alignment parameter: the text context keeps the DC's
// current one, which decides what the point means.
void CZovazodUdozOzar::DrawScreenTextAt(
    CDC* pDC, std::u16string_view text, POINT point, const RECT& clip, const ScreenFont& font, COLORREF colour)
{
    if (Misses(pDC, clip))
        return;
    // The context has to outlive the output call, since it holds the font and colour selected for
    // it.
    CVuvazidTextContext context(pDC, font.height, font.width, font.weight, colour);
    context.GetDC()->ExtTextOut(point.x, point.y, ETO_CLIPPED, &clip, text);
}

// Composes the area from back to front: background, header, then the screen's own content. The
// backgrounds are drawn into the whole audio rectangle, so painting one later would cover what is
// already there.
void CZovazodUdozOzar::DrawAudio(CDC* pDC)
{
    // This is the null check for the helpers below, which read m_pAudioInfo without testing it.
    if (!m_pAudioInfo || Misses(pDC, g_rcAudioScreen))
        return;
    const int mode = m_pAudioInfo->AudioMode;
    // Without a source the logo replaces everything, header included, whatever m_nAudioScreen
    // holds.
    if (mode == kModeNone || mode == kAudioModeNoSource) {
        DrawAudioLogo(pDC);
        return;
    }
    switch (m_nAudioScreen) {
    case kAudioScreenSource:
        // The iPod menu belongs to the source screen but looks like a menu: it takes the menu
        // background and leaves out the play mode and equalizer pictures.
        if (mode == kAudioModeIPodMenu)
            DrawAudioMenuBackground(pDC);
        else
            DrawAudioBackground(pDC);
        DrawAudioHeader(pDC);
        if (mode != kAudioModeIPodMenu) {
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

// A mode that belongs to no source screen adds nothing, which leaves the background and header
// already drawn.
void CZovazodUdozOzar::DrawSourceScreen(CDC* pDC, int mode)
{
    switch (mode) {
    case kAudioModeMessage:
        DrawMessageText(pDC);
        break;
    case kAudioModeRadio:
        // Band 2 is AM, 4 and 6 are FM; another value leaves the radio screen without content.
        if (m_pAudioInfo->Band == 2)
            DrawRadioAM(pDC);
        else if (m_pAudioInfo->Band == 4 || m_pAudioInfo->Band == 6)
            DrawRadioFM(pDC);
        break;
    case kAudioModeCdTrack:
        DrawDiscTrack(pDC);
        break;
    // Disc, USB and iPod share one painter for playing files, and another for file lists.
    case kAudioModeCdFilePlay:
    case kAudioModeUsbFilePlay:
    case kAudioModeIPodFilePlay:
        DrawFilePlay(pDC);
        break;
    case kAudioModeCdFileList:
    case kAudioModeUsbFileList:
    case kAudioModeIPodFileList:
        DrawFileList(pDC);
        break;
    case kAudioModeAux:
        DrawAUXInput(pDC);
        break;
    case kAudioModeIPodMenu:
        DrawIPodMenu(pDC);
        break;
    default:
        break;
    }
}

// Handles the sound setup pages and also the phone and call screens, which use the same menu
// background. A source mode arriving here draws no content.
void CZovazodUdozOzar::DrawMenuScreen(CDC* pDC, int mode)
{
    switch (mode) {
    case kAudioModeSetup:
        DrawSetupMenu(pDC);
        break;
    case kAudioModeTone:
        DrawToneMenu(pDC);
        break;
    case kAudioModePosition:
        DrawPositionMenu(pDC);
        break;
    case kAudioModeEqualizer:
        DrawEQMenu(pDC);
        break;
    case kAudioModeSurround:
        DrawSurroundMenu(pDC);
        break;
    case kAudioModePhoneMessage:
        DrawPhoneMessageScreen(pDC);
        break;
    case kAudioModeCall:
        DrawCallScreen(pDC);
        break;
    case kAudioModePhoneMenu:
        DrawPhoneMenu(pDC);
        break;
    case kAudioModePhoneList:
        DrawPhoneList(pDC);
        break;
    case kAudioModePrivateCall:
        DrawPrivateCall(pDC);
        break;
    case kAudioModePhoneRegistration:
        DrawPhoneRegistration(pDC);
        break;
    case kAudioModePhoneEntry:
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
    // Only type 1 selects the first picture; every other value, 0 included, takes the alternative.
    const int id = m_pAudioInfo->BackgroundType == 1 ? IDB_SOURCE_BACK : IDB_SOURCE_BACK_ALT;
    DrawFrame(pDC, id, g_rcAudioScreen);
}

void CZovazodUdozOzar::DrawAudioMenuBackground(CDC* pDC)
{
    // Follows the same rule as the source background, so both change together with BackgroundType.
    const int id = m_pAudioInfo->BackgroundType == 1 ? IDB_MENU_BACK : IDB_MENU_BACK_ALT;
    DrawFrame(pDC, id, g_rcAudioScreen);
}
