/*
 * Tabulates the menu, popup, list and phone painters, many of which need arguments besides the
 * buffer. Fixed texts are written into the rows, while numbers come from the global records
 * through four small readers or directly. Those reads sit inside each row's function, so they
 * happen at the call and see what the current input stored, not what was there when the table was
 * built.
 */
#include "fuzz/Tavrin/paint/DirectPainters.h"

#include "Tavrin/DisplayData.h"
#include "Tavrin/VelkaGUI/DrawMain.h"

namespace {

// Painters whose rows, kinds, frames or positions come from records get
// record values, which the input fills; a list header's frame is always a
// constant of its list.
int Selection() { return g_AudioNormalInfo.SoundField3; }
// Not among the fields the target folds into ranges, so a painter may get a row that is negative
// or far past the end of its list.
int Highlighted() { return g_AudioNormalInfo.SoundField2; }
// Filled independently of Count(), so a position beyond the count, or a count of zero, can reach
// the scroll bar and the menu position.
int Position() { return g_AudioDiscInfo.DiscWord2; }
int Count() { return g_AudioDiscInfo.DiscWord0; }

// Menus, popups, lists and phone screens, which Paint does not reach yet.
constexpr DirectPainter kPainters[] = {
    // Menus and popups.
    VELKA_PAINTER(DrawCentreFrameTall(dc)),
    VELKA_PAINTER(DrawSetupTop(dc)),
    VELKA_PAINTER(DrawSetupCategoryHighlight(dc)),
    VELKA_PAINTER(DrawMenuFrame(dc)),
    VELKA_PAINTER(DrawMenuListFrame(dc)),
    VELKA_PAINTER(DrawMenuPath(dc, u"fuzz")),
    VELKA_PAINTER(DrawMenuHighlight(dc, Selection())),
    VELKA_PAINTER(DrawMenuPosition(dc, Position(), Count())),
    VELKA_PAINTER(DrawMenuRowText(dc, u"row", Highlighted(), Selection())),
    VELKA_PAINTER(DrawCheckBox(dc, Selection(), Highlighted(), Position())),
    VELKA_PAINTER(DrawNarrowToggleButton(dc, u"on", Highlighted(), Selection())),
    VELKA_PAINTER(DrawToggleButton(dc, u"off", Highlighted(), Selection())),
    VELKA_PAINTER(DrawPopup(dc)),
    VELKA_PAINTER(DrawPopupIcon(dc, g_AudioNormalInfo.PopupIcon)),
    VELKA_PAINTER(DrawDialogButtons(dc, g_AudioNormalInfo.PopupButtons)),
    VELKA_PAINTER(DrawLevelBar(dc)),
    VELKA_PAINTER(DrawSetupMemoryInfo(dc)),
    VELKA_PAINTER(DrawSetupVoiceMode(dc)),
    VELKA_PAINTER(DrawSetupLanguage(dc)),

    // Browsing lists, information and reading screens.
    VELKA_PAINTER(DrawListRowText(dc, u"row", Highlighted(), Selection())),
    VELKA_PAINTER(DrawSelectionMark(dc, Selection(), Highlighted(), Position())),
    VELKA_PAINTER(DrawCDList(dc)),
    VELKA_PAINTER(DrawMP3CDList(dc)),
    VELKA_PAINTER(DrawMP3CDList2(dc)),
    VELKA_PAINTER(DrawUSBList(dc)),
    VELKA_PAINTER(DrawUSBList2(dc)),
    VELKA_PAINTER(DrawMyMusicList(dc)),
    VELKA_PAINTER(DrawMyMusicList2(dc)),
    VELKA_PAINTER(DrawIPODList(dc)),
    VELKA_PAINTER(DrawInfoScreen(dc)),
    VELKA_PAINTER(DrawLoadingScreen(dc, u"loading")),
    VELKA_PAINTER(DrawListRowIcon(dc, Highlighted(), Selection())),
    VELKA_PAINTER(DrawScrollBar(dc, Position(), Count())),

    // Phone screens.
    VELKA_PAINTER(DrawRecentCalls(dc)),
    VELKA_PAINTER(DrawPhoneBook(dc)),
    VELKA_PAINTER(DrawPhoneBookEntry(dc)),
    VELKA_PAINTER(DrawIncomingCall(dc)),
    VELKA_PAINTER(DrawOutgoingCall(dc)),
    VELKA_PAINTER(DrawCallText(dc)),
    VELKA_PAINTER(DrawCallKeypad(dc)),
    VELKA_PAINTER(DrawPhoneRowIcon(dc, Highlighted(), Selection())),
    VELKA_PAINTER(DrawPhoneNumberTypeIcon(dc, Highlighted(), Position(), Selection())),
};

}

// These rows are numbered after the setup table's 24, so adding a row there shifts which input
// byte reaches each painter here. Byte value 30, for example, gives 30 - 1 - 24 = 5, the
// DrawMenuPath row.
std::span<const DirectPainter> ListPainters() { return kPainters; }
