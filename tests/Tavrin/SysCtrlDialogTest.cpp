// The system-control dialog's texts, a click without an image, and the
// download's reports posted once per change.
#include "Tavrin/ModulePath.h"
#include "platform/Text.h"
#include "platform/afx/CDialog.h"
#include "platform/graphics/Gdi.h"
#include "tests/Tavrin/BridgeFixture.h"
#include "tests/Tavrin/SysCtrlHarness.h"

#include <map>
#include <vector>

using namespace velka::test;
using namespace std::chrono_literals;

namespace {

class SysCtrlDialogTest : public BridgeFixture {
protected:
    void SetUp() override
    {
        BridgeFixture::SetUp();
        const std::u16string directory = LibraryDirectory(); // the library, no image
        SetModuleDirectoryForTests(&directory);
    }
    void TearDown() override
    {
        SetModuleDirectoryForTests(nullptr);
        BridgeFixture::TearDown();
    }

    struct Texts {
        // The status starts blank: the dialog writes its bound texts at start.
        std::u16string moduleVersion, identity, program, module, programVersion, status;
    };
    static Texts Read(HWND d)
    {
        return Texts { DlgItemText(d, IDC_FW_MODULE_VERSION), DlgItemText(d, IDC_FW_IDENTITY),
            DlgItemText(d, IDC_PROGRAM_IDENTITY), DlgItemText(d, IDC_MODULE_IDENTITY),
            DlgItemText(d, IDC_PROGRAM_VERSION), DlgItemText(d, IDC_FW_STATUS) };
    }

    DialogRecorder recorder;
};

TEST_F(SysCtrlDialogTest, IdentitiesWithAndWithoutAModule)
{
    const std::u16string own = platform::FormatText(u"%s-01, %s", GetNaviMakerName(4), GetVehicleTypeName(61));
    struct Case {
        const char* name;
        CTavrinDlg* main;
        Texts want;
    };
    CTavrinDlg unidentified;
    const Case cases[] = {
        { "no module", &unidentified,
            { u"N/A", u"N/A []", own, platform::FormatText(u"%s-00, %s", GetNaviMakerName(0), GetVehicleTypeName(0)),
                u"V 1.1", u"" } },
        { "version 1.4", &dialog, { u"V 1.4", u"NW01-CAN-A [K73]", own, own, u"V 1.1", u"" } },
    };
    for (const Case& c : cases) {
        ObservedSysCtrl sysctrl(c.main);
        Texts got;
        int low = -1, high = -1;
        RunSysCtrl(sysctrl, [&](HWND d) {
            got = Read(d);
            low = static_cast<int>(::SendMessageW(::GetDlgItem(d, IDC_FW_PROGRESS), PBM_GETRANGE, TRUE, 0));
            high = static_cast<int>(::SendMessageW(::GetDlgItem(d, IDC_FW_PROGRESS), PBM_GETRANGE, FALSE, 0));
        });
        EXPECT_EQ(got.moduleVersion, c.want.moduleVersion) << c.name;
        EXPECT_EQ(got.identity, c.want.identity) << c.name;
        EXPECT_EQ(got.program, c.want.program) << c.name;
        EXPECT_EQ(got.module, c.want.module) << c.name;
        EXPECT_EQ(got.programVersion, c.want.programVersion) << c.name;
        EXPECT_EQ(got.status, c.want.status) << c.name;
        EXPECT_EQ(low, 0) << c.name;
        EXPECT_EQ(high, 100) << c.name;
    }
}

// Every text dialog 240 shows, measured in the dialog's font against the
// room its control gives: a static's whole width, a button's inside its
// frame, a group box's after the label's inset. The texts set at run time
// are those of an identified module, and every status of a download.
TEST_F(SysCtrlDialogTest, EveryTextFitsItsControl)
{
    std::map<int, std::u16string> live;
    ObservedSysCtrl sysctrl(&dialog);
    RunSysCtrl(sysctrl, [&](HWND d) {
        for (int id :
            { IDC_FW_MODULE_VERSION, IDC_PROGRAM_VERSION, IDC_FW_IDENTITY, IDC_PROGRAM_IDENTITY, IDC_MODULE_IDENTITY })
            live[id] = DlgItemText(d, id);
    });
    std::vector<std::u16string> statuses;
    for (const char16_t* text : { kFWTextStarting, kFWTextPortFailed, kFWTextFileInfoFailed, kFWTextInProgress,
             kFWTextDataFailed, kFWTextResendFailed, kFWTextNoAnswer, kFWTextEndFailed, kFWTextDone, kFWTextAborted })
        statuses.emplace_back(text);
    for (const char16_t* format : { kFWTextFileInfoResend, kFWTextPacketResend, kFWTextEndResend })
        statuses.push_back(platform::FormatText(format, 9));

    const DialogTemplate* dialogTemplate = FindDialogTemplate(IDD_SYSCTRL_DIALOG);
    ASSERT_NE(dialogTemplate, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    SelectObject(dc, DialogFont(dialogTemplate->font, dialogTemplate->pointSize));
    TEXTMETRICW metrics {};
    ASSERT_TRUE(GetTextMetricsW(dc, &metrics));
    int measured = 0;
    for (const DialogItem& item : dialogTemplate->items) {
        const POINT size = DialogUnitsToPixels(*dialogTemplate, item.cx, item.cy);
        int room = size.x;
        if (item.kind == DialogItem::Kind::PushButton)
            room -= 2 * 2; // the frame and the default button's second one
        else if (item.kind == DialogItem::Kind::GroupBox)
            room -= 10 + 8; // the label's inset, and the frame's corner on the right
        std::vector<std::u16string> texts { live.count(item.id) ? live[item.id] : item.text };
        if (item.id == IDC_FW_STATUS)
            texts = statuses;
        for (const std::u16string& text : texts) {
            if (text.empty())
                continue;
            SIZE extent {};
            ASSERT_TRUE(GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent));
            EXPECT_LE(extent.cx, room) << platform::Utf16ToUtf8(text) << " in control " << item.id;
            EXPECT_LE(metrics.tmHeight, size.y) << platform::Utf16ToUtf8(text) << " in control " << item.id;
            ++measured;
        }
    }
    DeleteDC(dc);
    EXPECT_EQ(measured, 16 + 13);
}

TEST_F(SysCtrlDialogTest, WithoutAnImageOnlyTellsSo)
{
    const int bridge = dialog.GetBridgeId();
    ObservedSysCtrl sysctrl(&dialog);
    bool enabled = false;
    UINT_PTR timer = 1;
    RunSysCtrl(sysctrl, [&](HWND d) {
        ClickDlgItem(d, IDC_FW_START_UPDATE);
        WaitUntil([&] { return !recorder.Boxes().empty(); }, CaseBudgetLeft());
        enabled = IsItemEnabled(d, IDC_FW_START_UPDATE) && IsItemEnabled(d, IDCANCEL);
        timer = platform::window::test::TimerPeriod(d, TIMER_DOWNLOAD_POLL);
    });
    EXPECT_EQ(recorder.Boxes(), std::vector<std::u16string> { u"F/W 화일이 존재하지 않습니다." });
    EXPECT_TRUE(enabled);
    EXPECT_EQ(timer, 0u);
    EXPECT_EQ(dialog.GetBridgeId(), bridge); // neither stopped nor made again
    EXPECT_TRUE(g_BridgeDll.IsLoaded());
}

TEST_F(SysCtrlDialogTest, ARefusedStartBringsTheBridgeBack)
{
    const std::string image = (libraryDir.path() / "NW01-CAN-A-V15.bin").string();
    WriteFileBytes(image, std::string(100, 'x'));
    const int bridge = dialog.GetBridgeId();
    ObservedSysCtrl sysctrl(&dialog);
    bool enabled = false;
    UINT_PTR timer = 1;
    RunSysCtrl(sysctrl, [&](HWND d) {
        platform::test::FailThreadCreation(1); // the runner's thread
        ClickDlgItem(d, IDC_FW_START_UPDATE);
        WaitUntil([&] { return dialog.GetBridgeId() != bridge; }, CaseBudgetLeft());
        enabled = IsItemEnabled(d, IDC_FW_START_UPDATE) && IsItemEnabled(d, IDCANCEL);
        timer = platform::window::test::TimerPeriod(d, TIMER_DOWNLOAD_POLL);
    });
    platform::test::FailThreadCreation(0);
    // Stopped for the download, then made again (its port is missing here).
    EXPECT_NE(dialog.GetBridgeId(), bridge);
    EXPECT_NE(dialog.GetBridgeId(), 0);
    EXPECT_TRUE(enabled);
    EXPECT_EQ(timer, 0u);
    EXPECT_TRUE(std::filesystem::exists(image));
    EXPECT_TRUE(recorder.Boxes().empty());
}

TEST_F(SysCtrlDialogTest, EqualReportsArePostedOnce)
{
    ObservedSysCtrl sysctrl(&dialog);
    std::u16string first, last;
    int position = -1;
    RunSysCtrl(sysctrl, [&](HWND d) {
        // From a thread of its own, as the runner reports.
        sysctrl.OnMessage(u"F/W 업데이트가 진행중입니다.");
        sysctrl.OnMessage(u"F/W 업데이트가 진행중입니다.");
        sysctrl.OnProgress(0); // the value it starts from
        sysctrl.OnProgress(100);
        sysctrl.OnProgress(100);
        sysctrl.OnProgress(356); // the same low 8 bits
        WaitUntil([&] { return DlgItemText(d, IDC_FW_STATUS) == u"F/W 업데이트가 진행중입니다."; }, CaseBudgetLeft());
        first = DlgItemText(d, IDC_FW_STATUS);
        sysctrl.OnMessage(u"F/W 업데이트를 무사히 마쳤습니다.");
        WaitUntil(
            [&] { return DlgItemText(d, IDC_FW_STATUS) == u"F/W 업데이트를 무사히 마쳤습니다."; }, CaseBudgetLeft());
        last = DlgItemText(d, IDC_FW_STATUS);
        position = ProgressPos(d);
    });
    EXPECT_EQ(first, u"F/W 업데이트가 진행중입니다.");
    EXPECT_EQ(last, u"F/W 업데이트를 무사히 마쳤습니다.");
    EXPECT_EQ(recorder.Reports(WM_FW_DNLD_MESSAGE), 2);
    EXPECT_EQ(recorder.Reports(WM_FW_DNLD_PROGRESS), 1);
    EXPECT_EQ(position, 100);
}

}
