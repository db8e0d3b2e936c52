// Modal dialogs from templates: creation, showing, nesting, closing,
// PreTranslateMessage and the controls.
#include "platform/afx/CDialog.h"
#include "platform/afx/CWinApp.h"
#include "platform/afx/Controls.h"
#include "tests/platform/window/WindowTestSupport.h"
#include "tests/support/TestSupport.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace velka::test;

namespace {

// Runs modal dialogs built from two registered templates and checks what DoModal returns, which
// hooks a message passes, and how windows stand while the loop runs. The fixture registers the
// templates before a test body starts, so a ScriptedDialog can be made from an id. A test hangs
// lambdas on init, OnMessage or OnClicked and then calls DoModal, which blocks until a lambda or a
// closing message ends the dialog. As the test thread is inside that loop, the checks made
// meanwhile sit in the lambdas or on a second thread, which is joined after DoModal returns.
constexpr UINT kPlainTemplate = 900;
constexpr UINT kControlsTemplate = 901;
constexpr int kStatusText = 1003;
constexpr int kStartButton = 1001;
constexpr int kProgress = 1000;

// Runs again before the next test in the same process, so registering a known id a second time has
// to be harmless.
void RegisterTemplates()
{
    RegisterDialogTemplate(
        DialogTemplate { kPlainTemplate, WS_POPUP, 0, 0, 100, 50, u"plain", u"MS Sans Serif", 8, {} });
    using Kind = DialogItem::Kind;
    // The caption "controls" is also a search key: ControlsAreReadAndClickedById finds the dialog
    // from another thread by this title.
    RegisterDialogTemplate(
        DialogTemplate { kControlsTemplate, WS_POPUP | DS_SETFONT, 10, 10, 342, 205, u"controls", u"Gulim", 10,
            {
                { Kind::GroupBox, -1, u"벨카 펌웨어 업데이트", 7, 84, 325, 71, 0 },
                { Kind::ProgressBar, kProgress, u"", 13, 114, 208, 17, 0 },
                { Kind::Static, kStatusText, u"Static", 13, 136, 208, 12, 0 },
                { Kind::PushButton, kStartButton, u"벨카 펌웨어 업데이트 시작", 227, 112, 98, 37, 0 },
                { Kind::PushButton, IDCANCEL, u"닫기", 227, 158, 98, 37, 0 },
            } });
}

// A dialog whose steps a test fills in.
class ScriptedDialog : public CDialog {
public:
    explicit ScriptedDialog(UINT id, CWnd* parent = nullptr)
        : CDialog(id, parent)
    {
    }
    // Runs inside OnInitDialog, before the modal loop takes messages: what it posts waits in the
    // queue, what it sends is handled on the spot.
    std::function<void(ScriptedDialog&)> init;
    // Messages from WM_APP up that PreTranslateMessage saw for the dialog's own window; `handled`
    // has those that reached WindowProc by whatever route. The difference shows which messages
    // skipped the pre-translation.
    std::vector<UINT> pretranslated;
    std::vector<UINT> handled;

    // The base class goes first, so the script works on a dialog whose standard initialisation is
    // done. TRUE leaves the initial focus to the dialog manager.
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        if (init)
            init(*this);
        return TRUE;
    }
    BOOL PreTranslateMessage(MSG* msg) override
    {
        // Messages for child controls and those below WM_APP, such as paints and timers, are left
        // out, so a test can compare the list exactly.
        if (msg->hwnd == m_hWnd && msg->message >= WM_APP)
            pretranslated.push_back(msg->message);
        return CDialog::PreTranslateMessage(msg);
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Noted before the dispatch, so a message whose handler ends the dialog is still on
        // record.
        if (message >= WM_APP)
            handled.push_back(message);
        return CDialog::WindowProc(message, wParam, lParam);
    }
    using CWnd::OnClicked;
    using CWnd::OnMessage;
};

// Shows `dialog` modal, touches the screen's corner from inside its loop
// and ends it: which window the touch found, and whether `owner` took input.
struct ModalTouch {
    // Both handles start null; the tests check that `self` is set, or two nulls would pass as a
    // touch that found the dialog.
    HWND touched { nullptr };
    HWND self { nullptr };
    // Starts TRUE, so a handler that never ran cannot look like a disabled owner.
    BOOL ownerEnabled { TRUE };
};

ModalTouch TouchWhileModal(ScriptedDialog& dialog, CWnd& owner)
{
    ModalTouch out;
    // Shown by hand, because the loop shows a dialog at its first idle, and the WM_APP queued here
    // can be handled before that.
    dialog.init = [](ScriptedDialog& d) {
        d.ShowWindow(SW_SHOW);
        d.PostMessage(WM_APP);
    };
    // The lambda holds references to `out` and `owner`, so it may run only while the DoModal call
    // below is active. The screen point (5, 5) lies inside the dialog and inside the owner, so the
    // window found tells which of them is on top.
    dialog.OnMessage(WM_APP, [&](WPARAM, LPARAM) {
        out.touched = platform::window::WindowFromScreenPoint(POINT { 5, 5 });
        out.self = dialog.m_hWnd;
        out.ownerEnabled = owner.IsWindowEnabled();
        dialog.EndDialog(IDOK);
        return LRESULT { 0 };
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    return out;
}

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterTemplates(); }
};

TEST_F(DialogTest, WmCloseEndsTheDialogAsCancel)
{
    ScriptedDialog dialog(kPlainTemplate);
    // Posted, not sent: the close waits in the queue until the modal loop takes it, and the loop
    // then ends with IDCANCEL.
    dialog.init = [](ScriptedDialog& d) { d.PostMessage(WM_CLOSE); };
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(dialog.m_hWnd, nullptr);
}

TEST_F(DialogTest, MissingTemplateFailsAndIsTraced)
{
    // Has to exist before DoModal, whose failure writes the one trace that names the id.
    TraceRecorder traces;
    ScriptedDialog dialog(12345);
    EXPECT_EQ(dialog.DoModal(), -1);
    EXPECT_EQ(traces.count("12345"), 1);
}

TEST_F(DialogTest, NestedModalLoopsEachEndWithTheirOwnResult)
{
    ScriptedDialog outer(kPlainTemplate);
    ScriptedDialog inner(kPlainTemplate, &outer);
    INT_PTR innerResult = 0;
    // Starts TRUE, so the final check also fails if the inner dialog never came up.
    BOOL outerEnabledDuringInner = TRUE;
    inner.init = [&](ScriptedDialog& d) {
        outerEnabledDuringInner = outer.IsWindowEnabled();
        d.PostMessage(WM_CLOSE);
    };
    outer.init = [](ScriptedDialog& d) { d.PostMessage(WM_APP); };
    // The inner loop runs inside a handler of the outer one, so two DoModal calls are on the
    // stack. The inner WM_CLOSE gives IDCANCEL to the inner call alone; the outer loop goes on
    // until EndDialog(42).
    outer.OnMessage(WM_APP, [&](WPARAM, LPARAM) {
        innerResult = inner.DoModal();
        // The outer dialog has to take input again by the time the inner DoModal returns, not just
        // when its own handler is over.
        EXPECT_TRUE(outer.IsWindowEnabled());
        outer.EndDialog(42);
        return LRESULT { 0 };
    });

    EXPECT_EQ(outer.DoModal(), 42);
    EXPECT_EQ(innerResult, IDCANCEL);
    EXPECT_FALSE(outerEnabledDuringInner);
}

// Covers four routes: WM_APP + 1 is posted and + 2 sent by the dialog's own thread, + 3 is sent
// and + 4 posted by another. WindowProc gets all four, PreTranslateMessage just + 1 and + 4.
TEST_F(DialogTest, OnlyPostedMessagesReachPreTranslateMessage)
{
    ScriptedDialog dialog(kPlainTemplate);
    std::thread sender;
    dialog.init = [&](ScriptedDialog& d) {
        d.PostMessage(WM_APP + 1);
        d.SendMessage(WM_APP + 2);
        HWND hwnd = d.m_hWnd;
        // The thread gets a copy of the handle and leaves the dialog object alone. Its
        // SendMessageW blocks until the dialog's thread has served + 3, so + 4, which ends the
        // dialog, comes after it.
        sender = std::thread([hwnd] {
            SendMessageW(hwnd, WM_APP + 3, 0, 0);
            PostMessageW(hwnd, WM_APP + 4, 0, 0);
        });
    };
    dialog.OnMessage(WM_APP + 4, [&](WPARAM, LPARAM) {
        dialog.EndDialog(IDOK);
        return LRESULT { 0 };
    });

    dialog.DoModal();
    sender.join();

    EXPECT_EQ(dialog.pretranslated, (std::vector<UINT> { WM_APP + 1, WM_APP + 4 }));
    auto& h = dialog.handled;
    // The order is not checked: the message sent by the other thread can be served before or after
    // the posted + 1.
    for (UINT m : { WM_APP + 1, WM_APP + 2, WM_APP + 3, WM_APP + 4 })
        EXPECT_NE(std::find(h.begin(), h.end(), m), h.end()) << m;
}

// A message sent from another thread is served only inside GetMessage, that
// is after the loop's first look for idleness: by then the dialog decided.
struct ShowCase {
    const char* name;
    bool hideInInit;
    bool visibleAfterIdle;
};

class DialogShowTest : public DialogTest, public ::testing::WithParamInterface<ShowCase> { };

TEST_P(DialogShowTest, ShowsAtFirstIdleUnlessInitialisationHidIt)
{
    ScriptedDialog dialog(kPlainTemplate);
    std::atomic<HWND> hwnd { nullptr };
    dialog.init = [&](ScriptedDialog& d) {
        EXPECT_FALSE(d.IsWindowVisible()); // created hidden
        if (GetParam().hideInInit)
            d.ShowWindow(SW_HIDE);
        // Published last, so the probe starts after a hide asked for in init has been done.
        hwnd = d.m_hWnd;
    };
    std::atomic<BOOL> visible { FALSE };
    std::thread probe([&] {
        WaitUntil([&] { return hwnd.load() != nullptr; });
        // The first may be served by the loop's look for idleness, the second comes after it.
        SendMessageW(hwnd, WM_NULL, 0, 0);
        SendMessageW(hwnd, WM_NULL, 0, 0);
        // Read before the close is posted, while the window still exists.
        visible = IsWindowVisible(hwnd);
        PostMessageW(hwnd, WM_CLOSE, 0, 0);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    probe.join();
    EXPECT_EQ(visible.load() != FALSE, GetParam().visibleAfterIdle);
}

INSTANTIATE_TEST_SUITE_P(Cases, DialogShowTest,
    ::testing::Values(ShowCase { "plain", false, true }, ShowCase { "hidden", true, false }), velka::test::ParamName());

TEST_F(DialogTest, ControlsAreReadAndClickedById)
{
    ScriptedDialog dialog(kControlsTemplate);
    std::vector<int> clicks;
    CProgressCtrl progress;
    dialog.init = [&](ScriptedDialog& d) {
        DDX_Control(nullptr, kProgress, progress); // ignored without an exchange
        // FALSE means data goes from the program to the controls; the exchange ties `progress` to
        // the template's bar, so the two calls below reach a real window.
        CDataExchange dx(&d, FALSE);
        DDX_Control(&dx, kProgress, progress);
        progress.SetRange(0, 100);
        progress.SetPos(250); // clamped to the range
    };
    // Disabling both buttons here is what makes the tester's second start click and its first
    // cancel click do nothing.
    dialog.OnClicked(kStartButton, [&] {
        clicks.push_back(kStartButton);
        dialog.SetDlgItemText(kStatusText, u"started");
        dialog.GetDlgItem(kStartButton)->EnableWindow(FALSE);
        dialog.GetDlgItem(IDCANCEL)->EnableWindow(FALSE);
    });
    std::atomic<bool> clicksDone { false };
    dialog.OnMessage(WM_APP + 7, [&](WPARAM, LPARAM) {
        clicksDone = true;
        return LRESULT { 0 };
    });
    std::atomic<HWND> hwnd { nullptr };
    // Written by the tester thread and compared after the join, so they need no lock.
    std::u16string before, after, label;
    std::thread tester([&] {
        // The window can be found by its title while OnInitDialog is still running. The WM_NULL
        // sent next returns once the dialog's thread serves messages, so the texts are read from a
        // finished dialog.
        WaitUntil([&] { return (hwnd = FindWindowW(nullptr, u"controls")) != nullptr; });
        SendMessageW(hwnd, WM_NULL, 0, 0); // initialised
        before = DlgItemText(hwnd, kStatusText);
        label = DlgItemText(hwnd, kStartButton);
        ClickDlgItem(hwnd, kStartButton);
        ClickDlgItem(hwnd, kStartButton); // disabled now: ignored
        ClickDlgItem(hwnd, IDCANCEL); // disabled too
        PostMessageW(hwnd, WM_APP + 7, 0, 0); // handled after the clicks
        WaitUntil([&] { return clicksDone.load(); });
        after = DlgItemText(hwnd, kStatusText);
        // The start handler disabled this button; without enabling it again the last click would
        // be ignored and DoModal would not return.
        EnableWindow(GetDlgItem(hwnd, IDCANCEL), TRUE);
        ClickDlgItem(hwnd, IDCANCEL);
    });

    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    tester.join();
    EXPECT_EQ(before, u"Static");
    EXPECT_EQ(label, u"벨카 펌웨어 업데이트 시작");
    EXPECT_EQ(after, u"started");
    EXPECT_EQ(clicks, std::vector<int> { kStartButton });
}

TEST_F(DialogTest, ProgressBarKeepsItsRangeAndPosition)
{
    ScriptedDialog dialog(kControlsTemplate);
    dialog.init = [&](ScriptedDialog& d) {
        HWND bar = ::GetDlgItem(d.m_hWnd, kProgress);
        struct Step {
            UINT message;
            WPARAM wParam;
            LPARAM lParam;
            LRESULT result;
        };
        // The order matters, as a step starts from what the one before left. The new range 0 to 50
        // returns the old 0 to 100; setting 70 returns the old 0 and stores 50; setting -5 returns
        // 50 and stores 0; the delta of 20 returns 0. PBM_GETRANGE with FALSE asks for the upper
        // limit, 50.
        const Step steps[] = {
            { PBM_GETPOS, 0, 0, 0 },
            { PBM_SETRANGE, 0, MAKELPARAM(0, 50), MAKELPARAM(0, 100) },
            { PBM_SETPOS, 70, 0, 0 },
            { PBM_GETPOS, 0, 0, 50 },
            { PBM_SETPOS, static_cast<WPARAM>(-5), 0, 50 },
            { PBM_GETPOS, 0, 0, 0 },
            { PBM_DELTAPOS, 20, 0, 0 },
            { PBM_GETRANGE, FALSE, 0, 50 },
        };
        for (const auto& s : steps)
            EXPECT_EQ(SendMessageW(bar, s.message, s.wParam, s.lParam), s.result) << s.message;
        d.EndDialog(IDOK);
    };
    EXPECT_EQ(dialog.DoModal(), IDOK);
}

TEST_F(DialogTest, TouchOnAButtonClicksIt)
{
    ScriptedDialog dialog(kControlsTemplate);
    int clicks = 0;
    dialog.OnClicked(kStartButton, [&] { ++clicks; });
    dialog.init = [&](ScriptedDialog& d) {
        HWND button = ::GetDlgItem(d.m_hWnd, kStartButton);
        ::PostMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        ::PostMessageW(button, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
        ::PostMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        ::PostMessageW(button, WM_LBUTTONUP, 0, MAKELPARAM(-1, 5)); // let go outside: no click
        // Queued behind the four mouse messages, so the dialog closes after both presses were
        // handled.
        d.PostMessage(WM_CLOSE);
    };
    dialog.DoModal();
    EXPECT_EQ(clicks, 1);
}

TEST_F(DialogTest, OverATopmostOwnerTheDialogIsOnTopAndTouchable)
{
    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(WS_EX_TOPMOST, nullptr, u"owner", WS_POPUP, 0, 0, 800, 480, nullptr, 0));
    owner.ShowWindow(SW_SHOW);
    ScriptedDialog dialog(kPlainTemplate, &owner);
    const ModalTouch touch = TouchWhileModal(dialog, owner);
    owner.DestroyWindow();
    EXPECT_NE(touch.self, nullptr);
    EXPECT_EQ(touch.touched, touch.self); // not the owner, disabled under it
    EXPECT_FALSE(touch.ownerEnabled);
}

// A service dialog opened without a parent over a topmost main window: the
// main window owns it, so it is shown above it, and the main window takes no
// input until it ends.
TEST_F(DialogTest, WithoutAParentTheMainWindowOwnsTheDialog)
{
    CWinApp app(u"owner-test");
    CWnd main;
    ASSERT_TRUE(main.CreateEx(WS_EX_TOPMOST, nullptr, u"main", WS_POPUP, 0, 0, 800, 480, nullptr, 0));
    main.ShowWindow(SW_SHOW);
    // The dialog below gets no parent, so this pointer is its one link to the main window.
    app.m_pMainWnd = &main;
    ScriptedDialog dialog(kPlainTemplate);
    const ModalTouch touch = TouchWhileModal(dialog, main);
    // Checked after the loop: the main window has to take input again once the dialog has ended.
    EXPECT_TRUE(main.IsWindowEnabled());
    main.DestroyWindow();
    // Cleared because `main` is destroyed before `app`, which would otherwise keep a pointer to a
    // dead window.
    app.m_pMainWnd = nullptr;
    EXPECT_NE(touch.self, nullptr);
    EXPECT_EQ(touch.touched, touch.self);
    EXPECT_FALSE(touch.ownerEnabled);
}

// The main window's own dialog (the main window itself) has no owner.
TEST_F(DialogTest, TheMainDialogIsNotItsOwnOwner)
{
    CWinApp app(u"owner-test");
    ScriptedDialog dialog(kPlainTemplate);
    // Set before DoModal, while the dialog has no window yet. If it took itself as owner it would
    // be disabled for its own loop, and `enabled` would stay FALSE.
    app.m_pMainWnd = &dialog;
    BOOL enabled = FALSE;
    dialog.init = [&](ScriptedDialog& d) {
        enabled = d.IsWindowEnabled();
        d.PostMessage(WM_CLOSE);
    };
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    app.m_pMainWnd = nullptr;
    EXPECT_TRUE(enabled);
}

TEST_F(DialogTest, AfxMessageBoxIsRecordedAndAnswersOk)
{
    // Collects the message box, so the test can read its text; the call returns IDOK although
    // nobody presses a button.
    WindowRecorder recorder;
    EXPECT_EQ(AfxMessageBox(u"F/W 화일이 존재하지 않습니다."), IDOK);
    ASSERT_EQ(recorder.boxes.size(), 1u);
    EXPECT_EQ(recorder.boxes[0].text, u"F/W 화일이 존재하지 않습니다.");
}

}
