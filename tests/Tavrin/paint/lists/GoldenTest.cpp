// Screens of this family composed on the background, compared exactly with
// checked-in PNGs. Regenerate with
//   VELKA_UPDATE_GOLDEN=1 ctest --test-dir <build> -R PaintListsGoldenTest
// and look at the new files before committing them.
#include "tests/support/Golden.h"
#include "platform/graphics/Resource.h"
#include "tests/Tavrin/paint/lists/PaintListsFixture.h"

#include <cstdlib>
#include <functional>

using namespace velka::test;

namespace {

using PaintListsGoldenTest = PaintListsFixture;

TEST_F(PaintListsGoldenTest, SetupTop)
{
    g_AudioNormalInfo.SetupCategory = 2;
    Fresh();
    // DrawSetupTop lays the page and the highlight goes over it, so swapping the two calls would
    // let the page cover the highlight.
    draw.DrawSetupTop(dc());
    draw.DrawSetupCategoryHighlight(dc());
    ExpectGolden(fullWork, VELKA_GOLDEN_DIR, "setup-top.png");
}

TEST_F(PaintListsGoldenTest, ThreeRowListWithScrollBar)
{
    // The count of 4 takes in the title, which leaves three rows. The trailing 2 lands in
    // m_nAttribute2 and gives the second item the marked icon.
    SetSlot422(7, 4, { u"MP3 폴더", u"01 봄날.mp3", u"02 여름밤.mp3", u"03 가을.mp3" }, { 2 });
    // Position 2 of 5 puts the scroll thumb 28 pixels below the top of its track; SoundField2 is
    // one-based, so 2 highlights the middle row.
    g_AudioDiscInfo.DiscWord0 = 2;
    g_AudioDiscInfo.DiscWord2 = 5;
    g_AudioNormalInfo.SoundField2 = 2;
    Fresh();
    draw.DrawMP3CDList(dc());
    ExpectGolden(fullWork, VELKA_GOLDEN_DIR, "list-three-rows.png");
}

TEST_F(PaintListsGoldenTest, ThreeLinePopupWithThreeButtons)
{
    platform::CopyText(&g_AudioNormalInfo.PopupLines[0], u"등록된 폰이 없습니다.");
    platform::CopyText(&g_AudioNormalInfo.PopupLines[1], u"폰을 등록하시겠습니까?");
    platform::CopyText(&g_AudioNormalInfo.PopupLines[2], u"Bluetooth");
    g_AudioNormalInfo.PopupLineCount = 3;
    g_AudioNormalInfo.PopupIcon = 1;
    // Kind 6 is the row of three buttons, and selection 2 lights the middle one.
    g_AudioNormalInfo.PopupButtons = 6;
    g_AudioNormalInfo.SoundField3 = 2;
    Fresh();
    draw.DrawPopup(dc());
    ExpectGolden(fullWork, VELKA_GOLDEN_DIR, "popup-three-lines.png");
}

TEST_F(PaintListsGoldenTest, IncomingCall)
{
    g_AudioNormalInfo.AudioMode = AUDIO_MODE_PHONE_INCOMING_CALL;
    // Selection 9 is key index 8, which takes its picture from its own sheet instead of the lit
    // keypad. The counter of 94 below appears as 00:01:30.
    g_AudioNormalInfo.SoundField3 = 9;
    g_AudioBTInfo.PhoneState = 2;
    g_AudioBTInfo.PhoneWord1 = 94;
    SetSlotCAN(14, 2, { u"홍길동", u"010-1234-5678" });
    Fresh();
    draw.DrawIncomingCall(dc());
    ExpectGolden(fullWork, VELKA_GOLDEN_DIR, "incoming-call.png");
}

TEST_F(PaintListsGoldenTest, PhoneBookEntry)
{
    // The first text is the name, so a count of 4 fills all three number rows; selection 1 lights
    // the call button of the first.
    SetSlot422(28, 4, { u"홍길동", u"010-1234-5678", u"02-123-4567", u"031-765-4321" });
    g_AudioNormalInfo.SoundField3 = 1;
    Fresh();
    draw.DrawPhoneBookEntry(dc());
    ExpectGolden(fullWork, VELKA_GOLDEN_DIR, "phone-book-entry.png");
}

TEST_F(PaintListsGoldenTest, LanguagePage)
{
    g_AudioNormalInfo.SetupSubItem = 2;
    g_AudioNormalInfo.SetupA6 = 1;
    Fresh();
    draw.DrawSetupLanguage(dc());
    ExpectGolden(fullWork, VELKA_GOLDEN_DIR, "language.png");
}

}
