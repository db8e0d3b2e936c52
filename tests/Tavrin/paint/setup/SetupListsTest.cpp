// The display, sound, phone and system lists: for each item of each list,
// the page and pages, the highlighted row, the row texts and the widgets.
#include "tests/Tavrin/paint/setup/SetupPagesFixture.h"

#include <climits>
#include <functional>

using namespace velka::test;

namespace {

using SetupListsTest = SetupPagesFixture;
using Painter = void (CDrawMain::*)(CDC*);

// Runs the four list painters through a table of menu items and checks what each item brings up:
// page, highlighted row, texts, scroll thumb and row widgets. Each case resets the shared
// g_AudioNormalInfo record, sets the item, lets the case adjust further fields, and then paints on
// a new canvas with a recorder listening. Items that belong to no row must leave the canvas and
// the recorder empty. A second test pins the exact position, size and colour of the texts for one
// sound list.
constexpr int kCheckBox = 293;
constexpr int kNarrow = 288;
constexpr int kWide = 289;

// The frame is an index, not a pixel offset; the test multiplies it by the width of the widget's
// kind.
struct WidgetAt {
    int row;
    int id; // 293 check box, 288 narrow button, 289 button
    LONG frame;
};

// One menu item together with the screen it should produce. When highlighted is -1 the test stops
// after checking that nothing was drawn, so the remaining fields are not read.
struct ListCase {
    const char* name;
    Painter painter;
    int item;
    // Runs after the record has been reset and the item set, so it needs to name just the fields
    // that differ from the defaults.
    std::function<void(AudioNormalInfo&)> set;
    int highlighted; // -1: nothing drawn at all
    // Pixels below the top of the track. The thumb travels 114 pixels over the pages: two pages
    // give 0 and 114, three give 0, 57 and 114.
    LONG thumb; // -1: no scroll bar
    std::vector<std::u16string> texts; // path, position, then each row's text and button word
    std::vector<WidgetAt> widgets;
};

// Stands in for cases without extra fields. An empty std::function would throw when called, so the
// table needs a real callable here.
const auto kNone = [](AudioNormalInfo&) {};

TEST_F(SetupListsTest, EveryItemOfEveryList)
{
    // Item numbers are not row numbers. Phone items run 1 to 7 in threes, so item 5 is row 1 of
    // page 2. The display list jumps from 3 to 6, the sound list has no item 2, and the system
    // list begins at 2.
    const ListCase cases[] = {
        { "display 1", &CDrawMain::DrawSetupDisplayList, 1,
            [](AudioNormalInfo& i) {
                // The tick for SetupA1 sits in row 1 while row 0 is highlighted, which gives frame
                // 2 (on, unselected). SetupA2 is 0, so row 2 shows frame 3.
                i.SetupA1 = 1;
                i.SetupA2 = 0;
            },
            0, 0, { u"화면", u"1/2", u"밝기조정", u"모드변경 팝업표시", u"문자스크롤" },
            { { 1, kCheckBox, 2 }, { 2, kCheckBox, 3 } } },
        { "display 2", &CDrawMain::DrawSetupDisplayList, 2, [](AudioNormalInfo& i) { i.SetupA1 = 1; }, 1, 0,
            { u"화면", u"1/2", u"밝기조정", u"모드변경 팝업표시", u"문자스크롤" },
            { { 1, kCheckBox, 0 }, { 2, kCheckBox, 3 } } },
        // A field holding 2 is not ticked.
        { "display 3, field 2", &CDrawMain::DrawSetupDisplayList, 3,
            [](AudioNormalInfo& i) {
                i.SetupA1 = 2;
                i.SetupA2 = 2;
            },
            2, 0, { u"화면", u"1/2", u"밝기조정", u"모드변경 팝업표시", u"문자스크롤" },
            { { 1, kCheckBox, 3 }, { 2, kCheckBox, 3 } } },
        { "display 6", &CDrawMain::DrawSetupDisplayList, 6, kNone, 0, 114, { u"화면", u"2/2", u"MP3 정보 표시설정" },
            {} },
        { "display 4", &CDrawMain::DrawSetupDisplayList, 4, kNone, -1, -1, {}, {} },
        { "display 5", &CDrawMain::DrawSetupDisplayList, 5, kNone, -1, -1, {}, {} },
        { "display 0", &CDrawMain::DrawSetupDisplayList, 0, kNone, -1, -1, {}, {} },
        { "display INT_MIN", &CDrawMain::DrawSetupDisplayList, INT_MIN, kNone, -1, -1, {}, {} },
        { "sound 1", &CDrawMain::DrawSetupSoundList, 1,
            [](AudioNormalInfo& i) {
                // Mode 0 is shown as a word, the volume as a number, each on the narrow button of
                // its row. With row 0 highlighted both buttons use frame 1.
                i.SoundMode = 0;
                i.SoundVolume = 12;
            },
            0, -1, { u"사운드", u"오디오설정", u"차량연동 음량", u"해제", u"음성인식 음량", u"12" },
            { { 1, kNarrow, 1 }, { 2, kNarrow, 1 } } },
        { "sound 3, level 0", &CDrawMain::DrawSetupSoundList, 3, kNone, 1, -1,
            { u"사운드", u"오디오설정", u"차량연동 음량", u"해제", u"음성인식 음량", u"0" },
            { { 1, kNarrow, 0 }, { 2, kNarrow, 1 } } },
        { "sound 3, level 1", &CDrawMain::DrawSetupSoundList, 3, [](AudioNormalInfo& i) { i.SoundMode = 1; }, 1, -1,
            { u"사운드", u"오디오설정", u"차량연동 음량", u"약", u"음성인식 음량", u"0" }, {} },
        { "sound 3, level 2", &CDrawMain::DrawSetupSoundList, 3, [](AudioNormalInfo& i) { i.SoundMode = 2; }, 1, -1,
            { u"사운드", u"오디오설정", u"차량연동 음량", u"중", u"음성인식 음량", u"0" }, {} },
        { "sound 4, level 3", &CDrawMain::DrawSetupSoundList, 4,
            [](AudioNormalInfo& i) {
                i.SoundMode = 3;
                // The number is printed as it is stored, without being limited to the volume
                // range.
                i.SoundVolume = INT_MIN;
            },
            2, -1, { u"사운드", u"오디오설정", u"차량연동 음량", u"강", u"음성인식 음량", u"-2147483648" },
            { { 1, kNarrow, 1 }, { 2, kNarrow, 0 } } },
        { "sound 4, level 4", &CDrawMain::DrawSetupSoundList, 4,
            [](AudioNormalInfo& i) {
                // Level 4 lies past the last word, so the button shows the same word as level 0.
                i.SoundMode = 4;
                i.SoundVolume = 45;
            },
            2, -1, { u"사운드", u"오디오설정", u"차량연동 음량", u"해제", u"음성인식 음량", u"45" }, {} },
        { "sound 2", &CDrawMain::DrawSetupSoundList, 2, kNone, -1, -1, {}, {} },
        { "phone 1", &CDrawMain::DrawSetupPhoneList, 1, kNone, 0, 0,
            { u"폰", u"1/3", u"신규 폰 등록", u"등록 폰 목록 (0/5)", u"전화번호부 다운로드" }, {} },
        { "phone 2, 3 phones", &CDrawMain::DrawSetupPhoneList, 2, [](AudioNormalInfo& i) { i.SetupB1 = 3; }, 1, 0,
            { u"폰", u"1/3", u"신규 폰 등록", u"등록 폰 목록 (3/5)", u"전화번호부 다운로드" }, {} },
        { "phone 3, 7 phones", &CDrawMain::DrawSetupPhoneList, 3, [](AudioNormalInfo& i) { i.SetupB1 = 7; }, 2, 0,
            { u"폰", u"1/3", u"신규 폰 등록", u"등록 폰 목록 (7/5)", u"전화번호부 다운로드" }, {} },
        { "phone 4", &CDrawMain::DrawSetupPhoneList, 4,
            [](AudioNormalInfo& i) {
                // Item 4 is row 0 of the second page. Its box is on and selected, frame 0, while
                // SetupB3 leaves the box below off and unselected, frame 3.
                i.SetupB2 = 1;
                i.SetupB3 = 0;
            },
            0, 57, { u"폰", u"2/3", u"전화번호부 자동 다운로드", u"블루투스 오디오 스트리밍", u"마이크 음량 설정" },
            { { 0, kCheckBox, 0 }, { 1, kCheckBox, 3 } } },
        { "phone 5", &CDrawMain::DrawSetupPhoneList, 5, [](AudioNormalInfo& i) { i.SetupB3 = 1; }, 1, 57,
            { u"폰", u"2/3", u"전화번호부 자동 다운로드", u"블루투스 오디오 스트리밍", u"마이크 음량 설정" },
            { { 0, kCheckBox, 3 }, { 1, kCheckBox, 0 } } },
        { "phone 6", &CDrawMain::DrawSetupPhoneList, 6, kNone, 2, 57,
            { u"폰", u"2/3", u"전화번호부 자동 다운로드", u"블루투스 오디오 스트리밍", u"마이크 음량 설정" },
            { { 0, kCheckBox, 3 }, { 1, kCheckBox, 3 } } },
        { "phone 7", &CDrawMain::DrawSetupPhoneList, 7, kNone, 0, 114, { u"폰", u"3/3", u"블루투스 모드 해제" }, {} },
        { "phone 8", &CDrawMain::DrawSetupPhoneList, 8, kNone, -1, -1, {}, {} },
        { "system 2", &CDrawMain::DrawSetupSystemList, 2, [](AudioNormalInfo& i) { i.Lock = 1; }, 0, 0,
            { u"시스템", u"1/2", u"후석 잠금", u"메모리 정보", u"음성인식모드", u"일반모드" },
            { { 0, kCheckBox, 0 }, { 2, kWide, 1 } } },
        { "system 3", &CDrawMain::DrawSetupSystemList, 3, [](AudioNormalInfo& i) { i.SetupA8 = 1; }, 1, 0,
            { u"시스템", u"1/2", u"후석 잠금", u"메모리 정보", u"음성인식모드", u"일반모드" },
            { { 0, kCheckBox, 3 } } },
        { "system 4", &CDrawMain::DrawSetupSystemList, 4, [](AudioNormalInfo& i) { i.SetupA8 = 2; }, 2, 0,
            { u"시스템", u"1/2", u"후석 잠금", u"메모리 정보", u"음성인식모드", u"숙련모드" }, { { 2, kWide, 0 } } },
        { "system 5, English", &CDrawMain::DrawSetupSystemList, 5, [](AudioNormalInfo& i) { i.SetupA6 = 2; }, 0, 114,
            { u"시스템", u"2/2", u"언어선택", u"English" }, { { 0, kWide, 0 } } },
        { "system 5, Korean", &CDrawMain::DrawSetupSystemList, 5, [](AudioNormalInfo& i) { i.SetupA6 = 1; }, 0, 114,
            { u"시스템", u"2/2", u"언어선택", u"한국어" }, {} },
        { "system 5, other", &CDrawMain::DrawSetupSystemList, 5, [](AudioNormalInfo& i) { i.SetupA6 = 7; }, 0, 114,
            { u"시스템", u"2/2", u"언어선택", u"한국어" }, {} },
        { "system 1", &CDrawMain::DrawSetupSystemList, 1, kNone, -1, -1, {}, {} },
    };
    for (const ListCase& c : cases) {
        // Without this reset, fields set by an earlier case would carry over; a SetupA1 of 1 would
        // still tick a box in later display cases.
        g_AudioNormalInfo = AudioNormalInfo {};
        g_AudioNormalInfo.SetupItem = c.item;
        c.set(g_AudioNormalInfo);
        Fresh();
        platform::gfx::TextRecorder texts;
        (draw.*c.painter)(dc());
        const auto calls = texts.Calls();
        if (c.highlighted < 0) {
            // Covers texts and pixels together. The checks below would index rows and widgets that
            // such an item does not have.
            EXPECT_TRUE(NothingDrawn(calls)) << c.name;
            continue;
        }
        EXPECT_EQ(Texts(calls), c.texts) << c.name;
        // The panel's left margin, the highlight's left end and the other rows.
        EXPECT_TRUE(ShowsPanel(At(132, 136, 45, 224), 286)) << c.name;
        for (int row = 0; row < 3; ++row) {
            // Twelve pixels from x 177 end at 189, before the row text at 196. Checking the three
            // rows shows that the highlight is in its place and nowhere else.
            const RECT strip = At(177, 182 + 46 * row, 12, 46);
            if (row == c.highlighted) {
                EXPECT_TRUE(Shows(strip, 401)) << c.name << " row " << row;
            } else {
                EXPECT_TRUE(ShowsPanel(strip, 286)) << c.name << " row " << row;
            }
        }
        if (c.thumb >= 0) {
            EXPECT_TRUE(ShowsSprite(Thumb(c.thumb), 393)) << c.name;
        } else {
            // A list that fits on one page has no thumb and no track, so the panel must be
            // untouched over the whole scroll bar area.
            EXPECT_TRUE(ShowsPanel(g_rcScrollBar, 286)) << c.name;
        }
        for (const WidgetAt& w : c.widgets) {
            const std::size_t r = static_cast<std::size_t>(w.row);
            // The widget kind decides which table of places applies; the row then picks the entry.
            const RECT place = w.id == kCheckBox ? g_rcCheckBoxes[r]
                : w.id == kNarrow                ? g_rcRowSmallButtons[r]
                                                 : g_rcToggleButtons[r];
            // Button words start 4 pixels down: the rows above them are the frame's.
            const RECT checked = w.id == kCheckBox ? place : At(place.left, place.top, place.right - place.left, 4);
            // Turns the frame index into a source offset. Frame 1 starts at x 47 on the narrow
            // sheet and at 97 on the wide one; check box frame 2 starts at 52.
            const LONG width = w.id == kCheckBox ? 26 : w.id == kNarrow ? 47 : 97;
            EXPECT_TRUE(ShowsSprite(checked, w.id, { w.frame * width, 0 })) << c.name << " widget row " << w.row;
        }
    }
}

TEST_F(SetupListsTest, RowTextsAndWordsInTheirPlaces)
{
    // Item 3 is the middle row, so its text alone is expected in black.
    g_AudioNormalInfo.SetupItem = 3;
    g_AudioNormalInfo.SoundMode = 2;
    g_AudioNormalInfo.SoundVolume = 7;
    platform::gfx::TextRecorder texts;
    draw.DrawSetupSoundList(dc());
    const auto calls = texts.Calls();
    // The single-page list draws no position text, which leaves the path, three row texts and two
    // button words. A different count stops the test before the indexes below are used.
    ASSERT_EQ(calls.size(), 6u);
    EXPECT_TRUE(IsText(calls[0], u"사운드", 18, { 182, 144 }, g_rcMenuPath, TA_LEFT, kMenuText));
    EXPECT_TRUE(IsText(calls[1], u"오디오설정", 20, { 196, 197 }, g_rcMenuRowTexts[0], TA_LEFT, kWhite));
    EXPECT_TRUE(IsText(calls[2], u"차량연동 음량", 20, { 196, 242 }, g_rcMenuRowTexts[1], TA_LEFT, kBlack));
    // A button word follows directly after its own row's text. It stays white on the highlighted
    // row too, and is centred on x 588, 4 pixels below the button's top.
    EXPECT_TRUE(IsText(calls[3], u"중", 16, { 588, 244 }, g_rcRowSmallButtons[1], TA_CENTER, kWhite));
    EXPECT_TRUE(IsText(calls[4], u"음성인식 음량", 20, { 196, 288 }, g_rcMenuRowTexts[2], TA_LEFT, kWhite));
    EXPECT_TRUE(IsText(calls[5], u"7", 16, { 588, 290 }, g_rcRowSmallButtons[2], TA_CENTER, kWhite));
}

}
