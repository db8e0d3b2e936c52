// Screens compared with stored PNGs. VELKA_UPDATE_GOLDEN=1 rewrites them.
#include "platform/afx/CDialog.h"
#include "platform/afx/Controls.h"
#include "platform/window/Display.h"
#include "tests/platform/window/WindowTestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

using namespace velka::test;

namespace {

namespace display = platform::display;
namespace gfx = platform::gfx;

// Two tests put windows on a screen, pump messages until they are painted, and hand the composed
// screen to one shared check. That check either matches it pixel by pixel with a stored PNG or, in
// update mode, overwrites the PNG. One test arranges plain windows by z-order; the other runs a
// modal dialog and makes its check from inside the modal loop. Pumping has to come before the
// check, which takes the screen as it stands.
const std::filesystem::path kGolden = VELKA_WINDOW_GOLDEN_DIR;

// Compares the composed screen with golden/<name>.png; the first differing
// pixel is reported.
void ExpectScreen(const std::string& name)
{
    auto screen = display::ComposeScreen();
    auto path = (kGolden / (name + ".png")).string();
    const char* update = std::getenv("VELKA_UPDATE_GOLDEN");
    // Only the exact value 1 rewrites; unset or anything else compares. A passing run in this mode
    // says nothing about the picture, since no pixel is compared.
    if (update && std::string(update) == "1") {
        std::string error;
        ASSERT_TRUE(display::WritePng(screen, path, &error)) << error;
        return;
    }
    gfx::Surface golden;
    ASSERT_TRUE(display::ReadPng(path, &golden)) << path;
    // Sizes come first because the loops use the screen's bounds to index both surfaces. A failed
    // ASSERT leaves this function only, so the caller still goes on to its cleanup.
    ASSERT_EQ(golden.width, screen.width);
    ASSERT_EQ(golden.height, screen.height);
    for (int y = 0; y < screen.height; ++y) {
        for (int x = 0; x < screen.width; ++x)
            ASSERT_EQ(screen.At(x, y), golden.At(x, y)) << name << " at (" << x << ", " << y << ")";
    }
}

TEST(Golden, OverlayAndBarInZOrder)
{
    HWND bar = MakePlainWindow(u"bar", RECT { 0, 432, 800, 480 }, true, RGB(64, 64, 96));
    HWND full = MakePlainWindow(u"full", RECT { 0, -48, 800, 480 }, true, RGB(32, 48, 64), WS_EX_TOPMOST);
    HWND note = MakePlainWindow(u"note", RECT { 86, 119, 730, 434 }, false, RGB(200, 200, 40));
    PumpUntilIdle();
    // MoveWindow takes a width and a height, not a right and bottom edge: -48 + 400 puts the lower
    // edge at 352, above the bar's top at 432.
    MoveWindow(full, 0, -48, 800, 400, TRUE); // shrink: the bar shows below it
    // The note was created hidden and not topmost. This lifts it above the topmost window and
    // shows it where it is; its bottom at 434 also covers the bar's first two rows.
    SetWindowPos(note, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    PumpUntilIdle();
    ExpectScreen("overlay_and_bar");
    for (HWND h : { bar, full, note })
        DestroyWindow(h);
}

TEST(Golden, SystemControlDialogControls)
{
    using Kind = DialogItem::Kind;
    RegisterDialogTemplate(DialogTemplate { 240, WS_POPUP | DS_SETFONT, 10, 10, 342, 205, u"sys", u"굴림", 10,
        {
            { Kind::GroupBox, -1, u"벨카 모델/버젼", 7, 9, 325, 71, 0 },
            { Kind::Static, -1, u"모델", 13, 23, 29, 8, 0 },
            { Kind::Static, 1008, u"N/A", 70, 38, 110, 8, 0 },
            { Kind::GroupBox, -1, u"벨카 펌웨어 업데이트", 7, 84, 325, 71, 0 },
            { Kind::Static, -1, u"경고 ! 업데이트 중에는 전원을 절대로 끄지 마세요.", 13, 99, 237, 10, 0 },
            { Kind::ProgressBar, 1000, u"", 13, 114, 208, 17, 0 },
            { Kind::Static, 1003, u"Static", 13, 136, 208, 12, 0 },
            { Kind::PushButton, 1001, u"시작", 227, 112, 98, 37, 0 },
            { Kind::PushButton, IDCANCEL, u"닫기", 227, 158, 98, 37, 0 },
        } });
    class Dialog : public CDialog {
    public:
        Dialog()
            : CDialog(240)
        {
        }
        // WM_APP is posted, not sent, so the check waits until this has returned and the modal
        // loop fetches the message.
        BOOL OnInitDialog() override
        {
            CDialog::OnInitDialog();
            ::SendMessageW(::GetDlgItem(m_hWnd, 1000), PBM_SETPOS, 40, 0);
            ::EnableWindow(::GetDlgItem(m_hWnd, 1001), FALSE);
            ::PostMessageW(m_hWnd, WM_APP, 0, 0);
            return TRUE;
        }
        LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
        {
            if (message == WM_APP) {
                ShowWindow(SW_SHOW);
                PumpUntilIdle(); // every paint done
                ExpectScreen("system_control_dialog");
                // Reached even when the screen differs, as the ASSERT returns from ExpectScreen
                // alone; without it DoModal would not return.
                EndDialog(IDOK);
                return 0;
            }
            return CDialog::WindowProc(message, wParam, lParam);
        }
    } dialog;
    EXPECT_EQ(dialog.DoModal(), IDOK);
}

}
