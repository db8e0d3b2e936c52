// The whole path as a user takes it: the full-screen overlay, the service
// corner held for 3 s, the service dialog shown above the overlay, a touch
// on the download button where the template puts it on screen, and a
// download against the simulated module on COM4, on a manual timer clock.
#include "ServiceTestSupport.h"

#include "VelkaGUI/FWDownload/FWDownloaderManager.h"
#include "VelkaGUI/SysCtrlDlg.h"
#include "VelkaGUI/VelkaGUI/Zaziziv/Layout.h"
#include "VelkaGUI/VelkaGUIDlg.h"
#include "platform/afx/CWinApp.h"
#include "platform/graphics/Resource.h"
#include "platform/process_info/ProcessInfo.h"
#include "platform/window/Display.h"
#include "platform/window/WindowHooks.h"
#include "tests/support/ProgramTestSupport.h"
#include "tests/support/ReadyDialog.h"
#include "tests/support/RunningSimulator.h"
#include "tests/support/Signature.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>

namespace velka::download::test {
namespace {

using velka::test::ScopedEnv;

constexpr platform::gfx::Pixel kDialogFace = 0xD4D0C8; // the dialogs' background

using MainDialog = velka::test::CReadyDialog<CVelkaGUIDlg>;

// The topmost visible window holding the download button: the service dialog.
HWND ServiceDialogOnTop()
{
    const auto windows = platform::window::VisibleWindows();
    if (windows.empty() || !::GetDlgItem(windows.back().hwnd, IDC_DNLD_START))
        return nullptr;
    return windows.back().hwnd;
}

// A point of template 190, in dialog units, on the screen (the dialog sits at 0, 0).
POINT OnScreen(int x, int y)
{
    RegisterSysCtrlDlgTemplate();
    const DialogTemplate* dialog = FindDialogTemplate(IDD_SYSCTRL_DLG);
    return dialog ? DialogUnitsToPixels(*dialog, x, y) : POINT { -1, -1 };
}

TEST(VelkaGUIDownloadServiceCorner, HeldCornerOpensTheDialogAboveTheOverlayAndDownloads)
{
    Card card;
    const auto image = card.Put("GS123-V1.6.bin", kImageSize);
    const Bytes bytes = ImageFile::Pattern(kImageSize);
    ScopedEnv registry("VELKA_REGISTRY", (card.Dir() / "registry").string());
    const sim::SimulatorOptions options = GS123Options(card.ModuleCopy());
    velka::test::RunningSimulator module(CFWDownloaderManager::kPort, GS123Identity(), options);

    platform::gfx::SetResourceDirectory(velka::test::ResourceDirectory("VelkaGUI"));
    platform::test::SetApplicationName(u"velkagui-service-" + platform::Utf8ToUtf16(std::to_string(getpid())));
    platform::window::test::UseManualClock(1000);
    MainDialog main;
    AfxGetApp()->m_pMainWnd = &main; // the program's application object

    const auto drive = [&] {
        ASSERT_TRUE(WaitUntil([&] { return main.Link().GetModelName() == u"GS123"; })) << module.Log();
        main.ShowFull();
        const POINT corner { g_rcServiceCorner.left + 10, g_rcServiceCorner.top + 10 - zaziziv::kTopMargin };
        const POINT button = OnScreen(201 + 73 / 2, 7 + 14 / 2);
        ASSERT_TRUE(WaitUntil([&] { return platform::window::WindowFromScreenPoint(button) == main.m_hWnd; }));
        ::UpdateWindow(main.m_hWnd); // shown is not yet painted
        const platform::gfx::Pixel overlayAtButton = platform::display::ComposeScreen().At(button.x, button.y);

        platform::display::Touch(corner, true);
        ASSERT_TRUE(WaitUntil([&] { return main.GetLongPressTimer() != 0; }));
        platform::window::test::AdvanceClock(kVelkaLongPressPeriod);
        HWND service = nullptr;
        ASSERT_TRUE(WaitUntil([&] { return (service = ServiceDialogOnTop()) != nullptr; }));
        platform::display::Touch(corner, false);
        HWND start = ::GetDlgItem(service, IDC_DNLD_START);
        ::UpdateWindow(service);
        ::UpdateWindow(start);

        // Above the full-screen overlay, which takes no input meanwhile.
        const auto windows = platform::window::VisibleWindows();
        EXPECT_TRUE(windows.back().topmost);
        EXPECT_FALSE(::IsWindowEnabled(main.m_hWnd));
        const platform::gfx::Surface screen = platform::display::ComposeScreen();
        const POINT face = OnScreen(100, 41); // between the status line and the warning
        EXPECT_EQ(screen.At(face.x, face.y), kDialogFace);
        EXPECT_NE(screen.At(button.x, button.y), overlayAtButton);
        EXPECT_EQ(platform::window::WindowFromScreenPoint(button), start);
        ASSERT_TRUE(WaitUntil([&] { return ::IsWindowEnabled(start) != FALSE; }));

        const int hellosBefore = module.simulator().Stats().configurations;
        EXPECT_EQ(platform::display::Touch(button, true), start);
        platform::display::Touch(button, false);
        ASSERT_TRUE(WaitUntil([&] { return !::IsWindowEnabled(start); }));
        // Each poll of the service dialog's timer drains the messages; the
        // button comes back once the download is over.
        // Polls until then, within the case's budget: a loaded machine may take
        // far longer than a count of polls allowed.
        bool over = false;
        for (const auto deadline = velka::test::CaseDeadline(velka::test::CaseBudgetLeft());
             !over && std::chrono::steady_clock::now() < deadline;) {
            platform::window::test::AdvanceClock(kDnldPollMs);
            over = WaitUntil([&] { return ::IsWindowEnabled(start) != FALSE; }, 500ms);
        }
        EXPECT_TRUE(over) << module.Log();
        EXPECT_EQ(DlgItemText(service, IDC_DNLD_STATUS), u"화일전송을 완료하였습니다.") << module.Log();
        EXPECT_TRUE(WaitUntil([&] { return !std::filesystem::exists(image); }));
        EXPECT_TRUE(WaitUntil([&] { return module.simulator().Stats().configurations > hellosBefore; }));
        ::PostMessageW(service, WM_CLOSE, 0, 0);
        EXPECT_TRUE(WaitUntil([&] { return ::IsWindowEnabled(main.m_hWnd) != FALSE; }));
    };
    std::thread driver([&] {
        if (WaitUntil([&] { return main.ready.load(); }))
            drive();
        // Closes the service dialog too, once no download runs.
        ::PostMessageW(main.m_hWnd, WM_CLOSE, 0, 0);
    });
    main.DoModal();
    driver.join();
    main.Drawing().FreeResources();
    AfxGetApp()->m_pMainWnd = nullptr;
    platform::window::test::UseRealClock();
    platform::test::SetApplicationName(std::nullopt);
    platform::gfx::SetResourceDirectory("");
    std::ifstream copy(options.firmwarePath, std::ios::binary);
    EXPECT_EQ(Bytes((std::istreambuf_iterator<char>(copy)), std::istreambuf_iterator<char>()), bytes);
}

}
}
