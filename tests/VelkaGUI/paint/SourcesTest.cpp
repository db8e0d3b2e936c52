// The source screens: radio, CD track, file play, lists, iPod menu, AUX and
// the head unit's messages.
#include "tests/VelkaGUI/paint/ScreensFixture.h"

using namespace velka::test;

namespace {

// Without the volume number, the only text of the header.
class VelkaGUIScreensSources : public ScreensFixture {
protected:
    void SetUp() override
    {
        ScreensFixture::SetUp();
        audio.VolumeState = 0;
    }
};

// Both helpers leave the colour out, so TextWant's default, white, is what IsText compares.
TextWant Large(POINT at, const RECT& clip, UINT align) { return TextWant { at, clip, align, 65, 25, 700 }; }
TextWant Small(POINT at, const RECT& clip, UINT align) { return TextWant { at, clip, align, 20, 8, 700 }; }

TEST_F(VelkaGUIScreensSources, Radio)
{
    struct Case {
        int band, status, stereo;
        const char16_t* frequency;
        const char16_t* shown;
        bool bsm;
        int preset; // frame, -1 none
        bool stereoShown;
    };
    // Band 2 reads in KHz, 4 and 6 in MHz. Status 1 to 6 shows preset frame status - 1, so 3 gives
    // frame 2; 8 shows the BSM label instead, and 0 and 7 show neither. The stereo label needs
    // exactly 24: 23 is one short, and 255 does not count as on.
    const Case cases[] = {
        { 2, 8, 24, u"1080", u"1080 KHz", true, -1, true },
        { 4, 3, 0, u"107.7", u"107.7 MHz", false, 2, false },
        { 6, 6, 24, u"99.1", u"99.1 MHz", false, 5, true },
        { 4, 1, 255, u"87.5", u"87.5 MHz", false, 0, false },
        { 2, 7, 23, u"531", u"531 KHz", false, -1, false },
        { 2, 0, 0, u"", u" KHz", false, -1, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::Utf16ToUtf8(c.shown));
        audio.Band = c.band;
        audio.RadioStatus = c.status;
        audio.StereoState = c.stereo;
        audio.FrequencyText = c.frequency;
        Screen(kSource, 4);
        platform::gfx::TextRecorder texts;
        PaintFull();
        EXPECT_EQ(Element(g_rcBSMLabel), c.bsm ? E(IDB_BSM_LABEL, 0) : E(0, 0));
        EXPECT_EQ(Element(g_rcStereoLabel), c.stereoShown ? E(IDB_STEREO_LABEL, 0) : E(0, 0));
        EXPECT_EQ(Element(g_rcPresetChannel), c.preset >= 0 ? E(IDB_PRESET_CHANNELS, c.preset) : E(0, 0));
        const auto calls = texts.Calls();
        // The number and its unit have to be one text, because a separate call for the unit would
        // make this two.
        ASSERT_EQ(calls.size(), 1u);
        // Both units end at x 542.
        EXPECT_TRUE(IsText(Find(calls, c.shown), Large({ 542, 141 }, g_rcRadioFrequency, TA_RIGHT)));
    }
}

TEST_F(VelkaGUIScreensSources, DiscTrack)
{
    struct Case {
        int number;
        const char16_t* time;
        const char16_t* shownNumber;
        const char16_t* shownTime;
    };
    // Track numbers are padded with zeros to three characters, the minus sign included, so -1
    // reads "-01", and 1234 is not cut. A time of four digits gets a colon after the second:
    // "0312" becomes "03:12". The two-character "12" is not a full time and shows as "00:00".
    const Case cases[] = {
        { 12, u"0312", u"012", u"03:12" },
        { 7, u"00:00", u"007", u"00:00" }, // before the first time message
        { 1234, u"5959", u"1234", u"59:59" },
        { -1, u"12", u"-01", u"00:00" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        audio.FileNumber = static_cast<std::int16_t>(c.number);
        audio.CdTimeText = c.time;
        Screen(kSource, 16);
        platform::gfx::TextRecorder texts;
        PaintFull();
        const auto calls = texts.Calls();
        EXPECT_EQ(Texts(calls), (std::vector<std::u16string> { u"TRACK", c.shownNumber, c.shownTime }));
        EXPECT_TRUE(IsText(Find(calls, u"TRACK"), Large({ 10, 141 }, g_rcTrackLabel, TA_LEFT)));
        EXPECT_TRUE(IsText(Find(calls, c.shownNumber), Large({ 412, 141 }, g_rcTrackNumber, TA_CENTER)));
        EXPECT_TRUE(IsText(Find(calls, c.shownTime), TextWant { { 780, 201 }, g_rcPlayTime, TA_RIGHT, 30, 12, 700 }));
    }
}

TEST_F(VelkaGUIScreensSources, FilePlay)
{
    struct Case {
        int mode, textCount, playState;
        bool lines, pause;
        const char16_t* time;
    };
    // The mode picks the time field: 20 the CD time, 36 the disc time, 44 the file time. Three
    // different times are set below so that a mix-up shows. Folder and song lines with their icons
    // need at least two texts; one text shows neither. "Pause" needs both mode 44 and state 210:
    // modes 20 and 36 ignore 210, and 209 in mode 44 shows nothing. It does not depend on the
    // lines, as the case with one text proves.
    const Case cases[] = {
        { 20, 2, 210, true, false, u"01:02" },
        { 36, 8, 210, true, false, u"03:04" },
        { 44, 2, 210, true, true, u"05:06" },
        { 44, 2, 209, true, false, u"05:06" },
        { 44, 1, 210, false, true, u"05:06" },
        { 36, 0, 0, false, false, u"03:04" },
    };
    audio.CdTimeText = u"0102";
    audio.DiscTimeText = u"0304";
    audio.FileTimeText = u"0506";
    audio.Texts[0] = u"Folder";
    audio.Texts[1] = u"Song";
    audio.FileNumber = 5;
    audio.FileCount = 120;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << "/" << c.textCount << "/" << c.playState);
        audio.TextCount = c.textCount;
        audio.FilePlayState = c.playState;
        Screen(kSource, c.mode);
        platform::gfx::TextRecorder texts;
        PaintFull();
        EXPECT_EQ(Element(g_rcFolderIcon), c.lines ? E(IDB_FOLDER_ICON, 0) : E(0, 0));
        EXPECT_EQ(Element(g_rcFileIcon), c.lines ? E(IDB_FILE_ICON, 0) : E(0, 0));
        const auto calls = texts.Calls();
        std::vector<std::u16string> want;
        if (c.lines)
            want = { u"Folder", u"Song" };
        if (c.pause)
            want.push_back(u"Pause");
        want.push_back(u"File 005/120");
        want.push_back(c.time);
        // The whole list is compared, so the order of painting counts: lines, pause, counter,
        // time.
        EXPECT_EQ(Texts(calls), want);
        if (c.lines) {
            EXPECT_TRUE(IsText(Find(calls, u"Folder"), TextWant { { 50, 143 }, g_rcFileLine1, TA_LEFT, 28, 14, 700 }));
            EXPECT_TRUE(IsText(Find(calls, u"Song"), TextWant { { 50, 187 }, g_rcFileLine2, TA_LEFT, 40, 16, 700 }));
        }
        if (c.pause) {
            EXPECT_TRUE(IsText(Find(calls, u"Pause"), Small({ 470, 121 }, g_rcPauseText, TA_LEFT)));
        }
        EXPECT_TRUE(IsText(Find(calls, u"File 005/120"), Small({ 780, 147 }, g_rcFileCounter, TA_RIGHT)));
    }
}

TEST_F(VelkaGUIScreensSources, ListsAndArrows)
{
    struct Case {
        int mode, arrows, textCount;
        int frame;
    };
    // For codes ending in 7 the frame is the high digit halved: 0x47 gives 4 / 2 = 2 and 0x67
    // gives 3. 0x20 has the high digit of 0x27 but not the 7, and shows frame 0. The two lines
    // appear from two texts up, and a third text adds no line.
    const Case cases[] = {
        { 28, 0x27, 2, 1 },
        { 40, 0x47, 2, 2 },
        { 48, 0x67, 3, 3 },
        { 28, 0x07, 1, 0 },
        { 40, 0x20, 0, 0 },
    };
    audio.Texts[0] = u"Up";
    audio.Texts[1] = u"Down";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arrows);
        audio.ListArrows = c.arrows;
        audio.TextCount = c.textCount;
        Screen(kSource, c.mode);
        platform::gfx::TextRecorder texts;
        PaintFull();
        EXPECT_TRUE(ShowsFrame(g_rcScrollArrows, IDB_SCROLL_ARROWS, c.frame));
        const auto calls = texts.Calls();
        const std::vector<std::u16string> lines { u"Up", u"Down" };
        EXPECT_EQ(Texts(calls), c.textCount >= 2 ? lines : std::vector<std::u16string> {});
        EXPECT_EQ(Element(g_rcFolderIcon), E(0, 0));
    }
}

TEST_F(VelkaGUIScreensSources, IPodMenu)
{
    struct Case {
        int menuItem, textCount;
        int row;
    };
    // Rows follow menuItem / 16 - 1, so 37 is row 1 and 53 row 2. Unlike the setup pages, a value
    // past the last row lights row 0 instead of nothing: 69 would be row 3, and 255 is far
    // outside. The highlight does not need a text, since 21 with no texts still lights row 0.
    const Case cases[] = {
        { 37, 5, 1 },
        { 69, 2, 0 },
        { 53, 3, 2 },
        { 21, 0, 0 },
        { 255, 1, 0 },
    };
    audio.Texts = { u"Playlists", u"Artists", u"Albums", u"Songs", u"Genres", u"", u"", u"" };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.menuItem);
        audio.MenuItem = c.menuItem;
        audio.TextCount = c.textCount;
        Screen(kSource, 52);
        platform::gfx::TextRecorder texts;
        PaintFull();
        for (int r = 0; r < 3; ++r) {
            // Clear of the row's text: left of its clip, under its glyphs.
            EXPECT_EQ(
                Element(g_rcListRows[static_cast<std::size_t>(r)], 4, 32), r == c.row ? E(IDB_LIST_ROWS, r) : E(0, 0))
                << r;
        }
        const auto calls = texts.Calls();
        // Three rows fit, so five texts still give three calls, and a smaller count leaves the
        // remaining rows without text.
        ASSERT_EQ(calls.size(), static_cast<std::size_t>(std::min(c.textCount, 3)));
        for (std::size_t j = 0; j < calls.size(); ++j) {
            const RECT& row = g_rcListRows[j];
            const RECT clip { row.left + 15, row.top + 1, row.right - 15, row.bottom - 1 };
            EXPECT_EQ(calls[j].text, audio.Texts[j]);
            // The lit row's text is expected in white like the others, so only the row picture
            // marks the choice.
            EXPECT_TRUE(IsText(&calls[j], TextWant { { clip.left + 7, clip.top + 5 }, clip, TA_LEFT, 24, 10, 700 }));
        }
    }
    // The expected positions above are computed from the layout, so they would move along with it.
    // This ties the text to a fixed x: 197 - 7 - 15 puts the row's left edge at 175.
    EXPECT_EQ(g_rcListRows[0].left + 15 + 7, 197);
}

TEST_F(VelkaGUIScreensSources, AUXAndMessage)
{
    // Set before the AUX screen on purpose: mode 32 must write its own fixed words and nothing of
    // this message. Mode 88 then writes it on the same line and reference point, in a font about
    // half the size.
    audio.MessageText = u"DISC LOADING";
    Screen(kSource, 32);
    {
        platform::gfx::TextRecorder texts;
        PaintFull();
        const auto calls = texts.Calls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_TRUE(
            IsText(Find(calls, u"AUX Input"), TextWant { { 400, 171 }, g_rcMessageLine, TA_CENTER, 50, 24, 700 }));
    }
    Screen(kSource, 88);
    // A new recorder for the second screen, so that the AUX text is not counted among its calls.
    platform::gfx::TextRecorder texts;
    PaintFull();
    const auto calls = texts.Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_TRUE(
        IsText(Find(calls, u"DISC LOADING"), TextWant { { 400, 171 }, g_rcMessageLine, TA_CENTER, 24, 12, 700 }));
}

}
