#include "fuzz/Tavrin/paint/DirectPainters.h"

#include "Tavrin/DisplayData.h"
#include "Tavrin/VelkaGUI/DrawMain.h"

// Menus, popups, lists and phone screens, which Paint does not reach yet.
// Painters whose rows, kinds, frames or positions come from records get record
// values, which the input fills; a list header's frame is always a constant of
// its list.
void PaintListsDirectly(CDrawMain& draw, CDC* fullScreen)
{
    CDC* dc = fullScreen;
    const int selection = g_AudioNormalInfo.SoundField3;
    const int highlighted = g_AudioNormalInfo.SoundField2;
    const int position = g_AudioDiscInfo.DiscWord2;
    const int count = g_AudioDiscInfo.DiscWord0;

    // Menus and popups.
    draw.DrawCentreFrameTall(dc);
    draw.DrawSetupTop(dc);
    draw.DrawSetupCategoryHighlight(dc);
    draw.DrawMenuFrame(dc);
    draw.DrawMenuListFrame(dc);
    draw.DrawMenuPath(dc, u"fuzz");
    draw.DrawMenuHighlight(dc, selection);
    draw.DrawMenuPosition(dc, position, count);
    draw.DrawMenuRowText(dc, u"row", highlighted, selection);
    draw.DrawCheckBox(dc, selection, highlighted, position);
    draw.DrawNarrowToggleButton(dc, u"on", highlighted, selection);
    draw.DrawToggleButton(dc, u"off", highlighted, selection);
    draw.DrawPopup(dc);
    draw.DrawPopupIcon(dc, g_AudioNormalInfo.PopupIcon);
    draw.DrawDialogButtons(dc, g_AudioNormalInfo.PopupButtons);
    draw.DrawLevelBar(dc);
    draw.DrawSetupMemoryInfo(dc);
    draw.DrawSetupVoiceMode(dc);
    draw.DrawSetupLanguage(dc);

    // Browsing lists, information and reading screens.
    draw.DrawListRowText(dc, u"row", highlighted, selection);
    draw.DrawSelectionMark(dc, selection, highlighted, position);
    draw.DrawCDList(dc);
    draw.DrawMP3CDList(dc);
    draw.DrawMP3CDList2(dc);
    draw.DrawUSBList(dc);
    draw.DrawUSBList2(dc);
    draw.DrawMyMusicList(dc);
    draw.DrawMyMusicList2(dc);
    draw.DrawIPODList(dc);
    draw.DrawInfoScreen(dc);
    draw.DrawLoadingScreen(dc, u"loading");
    draw.DrawListRowIcon(dc, highlighted, selection);
    draw.DrawScrollBar(dc, position, count);

    // Phone screens.
    draw.DrawRecentCalls(dc);
    draw.DrawPhoneBook(dc);
    draw.DrawPhoneBookEntry(dc);
    draw.DrawIncomingCall(dc);
    draw.DrawOutgoingCall(dc);
    draw.DrawCallText(dc);
    draw.DrawCallKeypad(dc);
    draw.DrawPhoneRowIcon(dc, highlighted, selection);
    draw.DrawPhoneNumberTypeIcon(dc, highlighted, position, selection);
}
