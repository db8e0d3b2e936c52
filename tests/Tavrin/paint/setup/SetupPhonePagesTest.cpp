// Phone setup pages: pairing, the registered phones with the bar variant
// they leave, the download animation and counts, Bluetooth off.
#include "tests/Tavrin/paint/setup/SetupPagesFixture.h"

#include <climits>

using namespace velka::test;

namespace {

using SetupPhonePagesTest = SetupPagesFixture;

RECT Line1() { return g_rcSetupLine1; }
RECT Line2() { return g_rcSetupLine2; }

::testing::AssertionResult IsLine(
    const platform::gfx::TextCall& call, const std::u16string& text, int line, COLORREF colour, int height = 28)
{
    const RECT rect = line == 1 ? Line1() : Line2();
    return IsText(call, text, height, { 395, rect.top }, rect, TA_CENTER, colour);
}

TEST_F(SetupPhonePagesTest, PairingByPageByte)
{
    struct Case {
        int page;
        int nameCount;
        std::u16string name;
        std::u16string line1;
        std::u16string line2;
        COLORREF line2Colour;
        int button; // bitmap at g_rcDialogButtonOne, 0: nothing drawn
    };
    const Case cases[] = {
        { 1, 0, u"", u"등록을 위해 먼저 폰에서", u"블루투스 기능을 켜 주십시오.", kLineText, 375 },
        { 17, 0, u"", u"기기명: K7", u"인증번호: 5183", kYellowText, 372 },
        { 17, 1, u"Galaxy S3", u"기기명: Galaxy S3", u"인증번호: 5183", kYellowText, 372 },
        { 17, -1, u"Galaxy S3", u"기기명: K7", u"인증번호: 5183", kYellowText, 372 },
        { 33, 0, u"", u"휴대폰", u"등록되었습니다.", kYellowText, 375 },
        { 34, 9, u"내 폰", u"내 폰", u"등록되었습니다.", kYellowText, 375 },
        { 0, 0, u"", u"", u"", 0, 0 },
        { 2, 0, u"", u"", u"", 0, 0 },
        { 18, 0, u"", u"", u"", 0, 0 },
        { 35, 0, u"", u"", u"", 0, 0 },
        { 255, 0, u"", u"", u"", 0, 0 },
    };
    for (const Case& c : cases) {
        g_AudioNormalInfo.SetupRawValue = static_cast<BYTE>(c.page);
        SetSlot422(24, c.nameCount, { c.name });
        Fresh();
        platform::gfx::TextRecorder texts;
        draw.DrawSetupPairing(dc());
        const auto calls = texts.Calls();
        if (c.button == 0) {
            EXPECT_TRUE(NothingDrawn(calls)) << c.page;
            continue;
        }
        ASSERT_EQ(calls.size(), 3u) << c.page;
        EXPECT_TRUE(IsText(calls[0], u"폰>폰 등록", 18, { 182, 144 }, g_rcMenuPath, TA_LEFT, kMenuText));
        EXPECT_TRUE(IsLine(calls[1], c.line1, 1, kLineText)) << c.page;
        EXPECT_TRUE(IsLine(calls[2], c.line2, 2, c.line2Colour)) << c.page;
        EXPECT_TRUE(Shows(g_rcDialogButtonOne, c.button)) << c.page;
        EXPECT_TRUE(ShowsPanel(At(132, 170, 40, 150), 287)) << c.page;
    }
}

struct PhoneListCase {
    const char* name;
    int page;
    int phones;
    int textCount;
    std::vector<std::u16string> slotTexts;
    int connected; // integer 0
    int starred; // integer 1
    std::u16string path; // empty: nothing drawn
    std::vector<std::u16string> rows; // row texts in order
    int selected; // selected (black) row, -1 none
    int highlighted; // highlighted row, -1 none
    std::u16string position; // empty: no position and no scroll bar
    LONG thumb;
    int playRow; // -1 none
    int starRow; // -1 none
    int variant;
};

const std::vector<std::u16string> kFive = { u"폰 A", u"폰 B", u"폰 C", u"폰 D", u"폰 E" };

TEST_F(SetupPhonePagesTest, RegisteredPhones)
{
    const PhoneListCase cases[] = {
        { "F0, four, none connected", 0xF0, 4, 4, kFive, 0, 0, u"폰>등록 폰 목록", { u"폰 A", u"폰 B", u"폰 C" }, -1,
            -1, u"1/2", 0, -1, -1, 3 },
        { "F0, four, phone 2 connected, 3 starred", 0xF0, 4, 4, kFive, 2, 3, u"폰>등록 폰 목록",
            { u"폰 A", u"폰 B", u"폰 C" }, -1, -1, u"1/2", 0, 1, 2, 2 },
        { "14, five", 0x14, 5, 5, kFive, 4, 4, u"폰>폰 연결", { u"폰 D", u"폰 E" }, 0, 0, u"2/2", 114, 0, -1, 3 },
        { "15, five, star 5 not drawn", 0x15, 5, 5, kFive, 1, 5, u"폰>폰 연결", { u"폰 D", u"폰 E" }, 1, 1, u"2/2", 114,
            -1, -1, 2 },
        { "12, three", 0x12, 3, 3, kFive, 2, 0, u"폰>폰 연결", { u"폰 A", u"폰 B", u"폰 C" }, 1, 1, u"", 0, 1, -1, 3 },
        { "52, delete", 0x52, 3, 3, kFive, 2, 0, u"폰>폰 삭제", { u"폰 A", u"폰 B", u"폰 C" }, 1, 1, u"", 0, 1, -1, 4 },
        { "empty slot", 0xF0, 3, 0, {}, 0, 0, u"폰>등록 폰 목록", {}, -1, -1, u"", 0, -1, -1, 4 },
        { "negative text count", 0x11, 3, -5, kFive, 0, 0, u"폰>폰 연결", {}, -1, -1, u"", 0, -1, -1, 4 },
        { "two phones, three texts", 0x11, 2, 3, kFive, 0, 0, u"폰>폰 연결", { u"폰 A", u"폰 B" }, 0, 0, u"", 0, -1, -1,
            2 },
        { "negative phone count", 0x11, -1, 3, kFive, 0, 0, u"폰>폰 연결", {}, 0, 0, u"", 0, -1, -1, 2 },
        { "empty text ends the rows", 0xF0, 3, 3, { u"폰 A", u"", u"폰 C" }, 0, 0, u"폰>등록 폰 목록", { u"폰 A" }, -1,
            -1, u"", 0, -1, -1, 3 },
        // Low nibbles above 5 highlight and select nothing.
        { "16, five", 0x16, 5, 5, kFive, 0, 0, u"폰>폰 연결", { u"폰 D", u"폰 E" }, -1, -1, u"2/2", 114, -1, -1, 2 },
        { "1F, five", 0x1F, 5, 5, kFive, 0, 0, u"폰>폰 연결", { u"폰 D", u"폰 E" }, -1, -1, u"2/2", 114, -1, -1, 2 },
        { "far integers", 0xF0, 4, 9, kFive, INT_MIN, INT_MAX, u"폰>등록 폰 목록", { u"폰 A", u"폰 B", u"폰 C" }, -1,
            -1, u"1/2", 0, -1, -1, 2 },
        { "F1", 0xF1, 4, 4, kFive, 0, 0, u"", {}, -1, -1, u"", 0, -1, -1, 0 },
        { "60", 0x60, 4, 4, kFive, 0, 0, u"", {}, -1, -1, u"", 0, -1, -1, 0 },
        { "00", 0x00, 4, 4, kFive, 0, 0, u"", {}, -1, -1, u"", 0, -1, -1, 0 },
    };
    for (const PhoneListCase& c : cases) {
        g_AudioNormalInfo.SetupRawValue = static_cast<BYTE>(c.page);
        g_AudioNormalInfo.SetupB1 = c.phones;
        CK7422StringData& slot = g_K7422StringHistory[25];
        slot = CK7422StringData {};
        slot.m_nCount = c.textCount;
        for (std::size_t i = 0; i < c.slotTexts.size(); ++i)
            platform::CopyText(&slot.m_szTexts[i], c.slotTexts[i]);
        slot.m_nAttribute2 = c.connected;
        slot.m_nAttribute6 = c.starred;
        CDrawMain fresh; // the variant starts at 0
        ASSERT_TRUE(fresh.Init(
            &owner, &fullWork, &fullBackground, &barWork, &barBackground, &g_DisplayData, &g_StringDataStore));
        Fresh();
        platform::gfx::TextRecorder texts;
        fresh.DrawSetupPhoneEntry(dc());
        const auto calls = texts.Calls();
        EXPECT_EQ(fresh.GetButtonBarVariant(), c.variant) << c.name;
        if (c.path.empty()) {
            EXPECT_TRUE(NothingDrawn(calls)) << c.name;
            continue;
        }
        std::vector<std::u16string> want { c.path };
        want.insert(want.end(), c.rows.begin(), c.rows.end());
        if (!c.position.empty())
            want.push_back(c.position);
        EXPECT_EQ(Texts(calls), want) << c.name;
        for (std::size_t r = 0; r < c.rows.size(); ++r) {
            EXPECT_TRUE(IsText(calls[1 + r], c.rows[r], 20, { 224, 196 + 46 * static_cast<LONG>(r) },
                g_rcListRowTexts[r], TA_LEFT, static_cast<int>(r) == c.selected ? kBlack : kWhite))
                << c.name << " row " << r;
        }
        for (int row = 0; row < 3; ++row) {
            const std::size_t r = static_cast<std::size_t>(row);
            const RECT strip = At(177, 182 + 46 * row, 12, 46);
            EXPECT_TRUE(row == c.highlighted ? Shows(strip, 401) : ShowsPanel(strip, 286)) << c.name << row;
            if (row == c.playRow) {
                EXPECT_TRUE(ShowsSprite(g_rcListRowIcons[r], 302, { 52, 0 })) << c.name;
            }
            if (row == c.starRow) {
                EXPECT_TRUE(ShowsSprite(g_rcCheckBoxes[r], 358, { 780, 0 })) << c.name;
            } else if (row != c.highlighted) {
                EXPECT_TRUE(ShowsPanel(g_rcCheckBoxes[r], 286)) << c.name << " no star on " << row;
            }
        }
        if (!c.position.empty()) {
            EXPECT_TRUE(ShowsSprite(Thumb(c.thumb), 393)) << c.name;
        } else {
            EXPECT_TRUE(ShowsPanel(g_rcScrollBar, 286)) << c.name;
        }
        fresh.FreeResources();
    }
}

TEST_F(SetupPhonePagesTest, BusyPagesNameThePhone)
{
    struct Case {
        int page;
        std::u16string path;
        std::u16string line2;
    };
    const Case cases[] = {
        { 0x20, u"...>폰 목록>폰 연결", u"연결 중입니다." },
        { 0x2F, u"...>폰 목록>폰 연결", u"연결 중입니다." },
        { 0x31, u"...>폰 목록>폰 삭제", u"삭제 중입니다." },
        { 0x45, u"...>폰 목록>폰 연결 해제", u"연결 해제 중입니다." },
    };
    for (const Case& c : cases)
        for (int count : { 0, 1 }) {
            g_AudioNormalInfo.SetupRawValue = static_cast<BYTE>(c.page);
            SetSlot422(24, count, { u"Galaxy" });
            Fresh();
            platform::gfx::TextRecorder texts;
            draw.DrawSetupPhoneEntry(dc());
            const auto calls = texts.Calls();
            ASSERT_EQ(calls.size(), 3u);
            EXPECT_TRUE(IsText(calls[0], c.path, 18, { 182, 144 }, g_rcMenuPath, TA_LEFT, kMenuText));
            EXPECT_TRUE(IsLine(calls[1], count ? u"Galaxy" : u"휴대폰", 1, kLineText));
            EXPECT_TRUE(IsLine(calls[2], c.line2, 2, kLineText));
            // No buttons: the panel shows where they would be.
            EXPECT_TRUE(ShowsPanel(At(315, 347, 170, 13), 287)) << c.page;
            EXPECT_EQ(draw.GetButtonBarVariant(), 0);
        }
}

TEST_F(SetupPhonePagesTest, DownloadDotMovesOnEveryPaint)
{
    g_AudioNormalInfo.SetupRawValue = 0x31;
    const int places[] = { 1, 2, 3, 4, 5, 0, 1 };
    for (int place : places) {
        Fresh();
        draw.DrawSetupPhoneBookDownload(dc());
        for (int i = 0; i < 6; ++i) {
            const RECT& dot = g_rcDownloadDots[static_cast<std::size_t>(i)];
            if (i == place) {
                EXPECT_TRUE(ShowsSprite(dot, 295)) << place;
            } else {
                EXPECT_TRUE(Shows(dot, 296, { dot.left - 301, dot.top - 185 + 48 })) << place << " dot " << i;
            }
        }
    }
    // Bytes that are no download kind draw nothing and leave the dot.
    for (int page : { 0x30, 0x34, 0x0F }) {
        g_AudioNormalInfo.SetupRawValue = static_cast<BYTE>(page);
        Fresh();
        platform::gfx::TextRecorder texts;
        draw.DrawSetupPhoneBookDownload(dc());
        EXPECT_TRUE(NothingDrawn(texts.Calls())) << page;
        EXPECT_EQ(draw.GetDownloadFrame(), 1);
    }
}

TEST_F(SetupPhonePagesTest, DownloadTitlesAndCounts)
{
    struct Case {
        int nibble;
        int count;
        std::u16string title;
        std::u16string countText; // empty: none
        LONG frameY;
    };
    const Case cases[] = {
        { 3, 7, u"최근 통화 목록", u"(0007)", 0 },
        { 1, 7, u"전화번호부", u"0007 (최대:1000개)", 48 },
        { 2, 7, u"전화번호부", u"0007 (최대:1000개)", 48 },
        { 1, 0, u"전화번호부", u"", 48 },
        { 3, -1, u"최근 통화 목록", u"", 0 },
        { 3, INT_MIN, u"최근 통화 목록", u"", 0 },
        { 3, INT_MAX, u"최근 통화 목록", u"(2147483647)", 0 },
        { 2, 12345, u"전화번호부", u"12345 (최대:1000개)", 48 },
    };
    for (const Case& c : cases) {
        g_AudioNormalInfo.SetupRawValue = static_cast<BYTE>(0x30 | c.nibble);
        g_AudioNormalInfo.SetupB5 = c.count;
        Fresh();
        platform::gfx::TextRecorder texts;
        draw.DrawSetupPhoneBookDownload(dc());
        const auto calls = texts.Calls();
        ASSERT_EQ(calls.size(), c.countText.empty() ? 3u : 4u) << c.count;
        EXPECT_TRUE(IsText(calls[0], u"폰>다운로드", 18, { 182, 144 }, g_rcMenuPath, TA_LEFT, kMenuText));
        EXPECT_TRUE(IsText(calls[1], u"다운로드 중...", 28, { 400, 240 }, g_rcDownloadTexts[0], TA_CENTER, kLineText));
        EXPECT_TRUE(IsText(calls[2], c.title, 28, { 400, 268 }, g_rcDownloadTexts[2], TA_CENTER, kLineText));
        if (!c.countText.empty()) {
            EXPECT_TRUE(IsText(calls[3], c.countText, 28, { 400, 299 }, g_rcDownloadTexts[3], TA_CENTER, kYellowText));
        }
        // The picture's left end, clear of the dots; the 중지 button.
        EXPECT_TRUE(Shows(At(301, 185, 49, 48), 296, { 0, c.frameY })) << c.nibble;
        EXPECT_TRUE(Shows(g_rcDialogButtonOne, 376));
    }
    // Kinds beyond 0 and 1 have no picture of their own.
    Fresh();
    draw.DrawDownloadProgress(dc(), 2);
    EXPECT_TRUE(ShowsPanel(At(301, 185, 49, 48), 287));
    draw.DrawDownloadProgress(dc(), INT_MIN);
    EXPECT_TRUE(ShowsPanel(At(301, 185, 49, 48), 287));
}

TEST_F(SetupPhonePagesTest, BluetoothOff)
{
    g_AudioNormalInfo.SetupRawValue = 1;
    Fresh();
    platform::gfx::TextRecorder texts;
    draw.DrawSetupBluetoothOff(dc());
    auto calls = texts.Calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_TRUE(IsLine(calls[0], u"블루투스 기능을", 1, kLineText, 25));
    EXPECT_TRUE(IsLine(calls[1], u"해제하시겠습니까?", 2, kLineText, 25));
    EXPECT_TRUE(Shows(g_rcPopupIcon, 379, { 57, 0 }));
    EXPECT_TRUE(Shows(g_rcDialogButtonRow2, 377));
    EXPECT_TRUE(Shows(At(132, 136, 40, 278), 369, {}));

    g_AudioNormalInfo.SetupRawValue = 17;
    Fresh();
    platform::gfx::TextRecorder done;
    draw.DrawSetupBluetoothOff(dc());
    calls = done.Calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_TRUE(IsText(calls[0], u"폰>폰 블루투스 기능 해제", 18, { 182, 144 }, g_rcMenuPath, TA_LEFT, kMenuText));
    EXPECT_TRUE(IsLine(calls[1], u"블루투스 기능이", 1, kLineText));
    EXPECT_TRUE(IsLine(calls[2], u"사용 해제되었습니다.", 2, kLineText));
    EXPECT_TRUE(Shows(g_rcDialogButtonOne, 375));

    for (int page : { 0, 2, 16, 18, 33, 255 }) {
        g_AudioNormalInfo.SetupRawValue = static_cast<BYTE>(page);
        Fresh();
        platform::gfx::TextRecorder none;
        draw.DrawSetupBluetoothOff(dc());
        EXPECT_TRUE(NothingDrawn(none.Calls())) << page;
    }
}

}
