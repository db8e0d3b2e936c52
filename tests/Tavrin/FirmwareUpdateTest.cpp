// The firmware update end to end: the main dialog running with the real
// bridge library, the module simulator on a pseudo-terminal ("COM4:" is its
// link), the firmware notice touched and the update button clicked.
#include "Tavrin/ModulePath.h"
#include "tests/Tavrin/BridgeFixture.h"
#include "tests/Tavrin/SysCtrlHarness.h"
#include "tools/velka-sim/Simulator.h"

#include <sstream>

using namespace velka::test;
using namespace std::chrono_literals;

namespace {

constexpr std::size_t kImageSize = 1500; // 24 blocks of 64
const std::u16string kDone = u"F/W 업데이트를 무사히 마쳤습니다.";

class RunningDialog : public CTavrinDlg {
public:
    std::atomic<bool> ready { false };
    BOOL OnInitDialog() override
    {
        const BOOL result = CTavrinDlg::OnInitDialog();
        ready = true;
        return result;
    }
};

struct UpdateCase {
    const char* name;
    std::vector<std::string> faults;
    std::u16string last; // the final status text
    friend void PrintTo(const UpdateCase& c, std::ostream* out) { *out << c.name; }
};

// What the driver saw.
struct Outcome {
    bool accepted { false }, notice { false }, opened { false }, started { false }, ended { false };
    bool closedWhileRunning { false }; // the dialog was gone after a close request mid-download
    std::u16string status;
    int progress { -1 };
    bool buttonsEnabled { false };
    bool imageKept { false };
    bool recordsAgain { false };
    int firstId { 0 };
    int secondId { 0 };
    std::vector<std::u16string> boxes;
};

class FirmwareUpdateTest : public ::testing::TestWithParam<UpdateCase> {
protected:
    void SetUp() override
    {
        UseTavrinResources();
        platform::test::SetApplicationName(
            u"tavrin-fw-" + platform::Utf8ToUtf16(std::to_string(std::random_device {}())));
        ResetStoredData();
        LinkBridgeLibrary(programDir.path());
        std::mt19937 random(11);
        image.resize(kImageSize);
        for (char& b : image)
            b = static_cast<char>(random());
        WriteFileBytes(ImagePath(), image);
        const std::u16string directory = platform::Utf8ToUtf16(programDir.path().string());
        SetModuleDirectoryForTests(&directory);
    }
    void TearDown() override
    {
        SetModuleDirectoryForTests(nullptr);
        g_BridgeDll.Free();
        ResetStoredData();
        platform::test::SetApplicationName(std::nullopt);
    }
    std::string ImagePath() const { return programDir.file("NW01-CAN-A-V15.bin"); }

    ScratchDir dir;
    ScopedEnv registry { "VELKA_REGISTRY", dir.file("registry") };
    ScopedEnv port { "VELKA_COM4", dir.file("com4") };
    ScratchDir programDir; // stands for the folder of the executable
    std::string image;
};

TEST_P(FirmwareUpdateTest, EndsWithItsTextAndTheBridgeBack)
{
    const UpdateCase& c = GetParam();
    const bool success = c.last == kDone;
    velka::sim::PtyLink link;
    ASSERT_TRUE(link.IsOpen());
    ASSERT_TRUE(link.CreateSymlink(dir.file("com4")));
    velka::sim::ModuleIdentity identity; // NW01-CAN-A, version 1.2
    velka::sim::SimulatorOptions options;
    options.announceMs = 300;
    options.firmwarePath = dir.file("received.bin");
    for (const std::string& text : c.faults) {
        velka::sim::DownloadFault fault;
        std::string error;
        ASSERT_TRUE(velka::sim::ParseDownloadFault(text, fault, error)) << error;
        options.downloadFaults.push_back(fault);
    }
    std::ostringstream log, errorLog;
    velka::sim::Simulator simulator(link, identity, options, log, errorLog);
    simulator.Start();
    std::atomic<bool> stop { false };
    std::thread module([&] { simulator.Run(nullptr, stop); });

    DialogRecorder recorder;
    RunningDialog dialog;
    Outcome out;
    int configurationsBefore = 0;
    std::thread driver([&] {
        if (!WaitUntil([&] { return dialog.ready.load(); }, 15s)) {
            PostMessageW(dialog.m_hWnd, WM_CLOSE, 0, 0);
            return;
        }
        const HWND main = dialog.m_hWnd;
        out.accepted = WaitUntil([&] { return dialog.IsModuleAccepted() && dialog.GetModuleVersion() == u"1.2"; }, 15s);
        out.notice = WaitUntil([] { return g_DrawMain.IsFirmwareNoticeShown() != FALSE; }, 5s);
        out.firstId = dialog.GetBridgeId();
        // The notice on the full screen, touched.
        dialog.ShowFull(0);
        const RECT& button = g_rcFirmwareUpdateButton;
        const LPARAM at = MAKELPARAM(button.left + 10, button.top + 10);
        PostMessageW(main, WM_LBUTTONDOWN, MK_LBUTTON, at);
        PostMessageW(main, WM_LBUTTONUP, 0, at);
        HWND sysctrl = nullptr;
        out.opened = WaitUntil(
            [&] {
                for (HWND h : recorder.Initialised())
                    if (h != main)
                        sysctrl = h;
                return sysctrl != nullptr;
            },
            5s);
        if (out.opened) {
            ClickDlgItem(sysctrl, IDC_FW_START_UPDATE);
            out.started = WaitUntil([&] { return !IsItemEnabled(sysctrl, IDC_FW_START_UPDATE); }, 5s);
            configurationsBefore = simulator.Stats().configurations;
            CDisplayData::Store(&g_ModuleStatusInfo, ModuleStatusInfo {});
            // Mid-download a close request is ignored.
            PostMessageW(sysctrl, WM_CLOSE, 0, 0);
            out.ended = out.started
                && WaitUntil([&] { return !::IsWindow(sysctrl) || IsItemEnabled(sysctrl, IDC_FW_START_UPDATE); }, 60s);
            out.closedWhileRunning = !::IsWindow(sysctrl);
            if (!out.closedWhileRunning) {
                out.status = DlgItemText(sysctrl, IDC_FW_STATUS);
                out.progress = ProgressPos(sysctrl);
                out.buttonsEnabled = IsItemEnabled(sysctrl, IDC_FW_START_UPDATE) && IsItemEnabled(sysctrl, IDCANCEL);
            }
            out.imageKept = std::filesystem::exists(ImagePath());
            out.recordsAgain = WaitUntil(
                [&] {
                    return CDisplayData::Snapshot(&g_ModuleStatusInfo).Voltage != 0.0
                        && simulator.Stats().configurations > configurationsBefore;
                },
                15s);
            out.secondId = dialog.GetBridgeId();
            if (success) {
                // A second click finds no image any more.
                ClickDlgItem(sysctrl, IDC_FW_START_UPDATE);
                WaitUntil([&] { return !recorder.Boxes().empty(); }, 5s);
            }
            out.boxes = recorder.Boxes();
            PostMessageW(sysctrl, WM_CLOSE, 0, 0);
            WaitUntil([&] { return !::IsWindow(sysctrl); }, 5s);
        }
        PostMessageW(main, WM_CLOSE, 0, 0);
    });
    dialog.DoModal();
    driver.join();
    stop = true;
    module.join();
    simulator.Stop();
    g_DrawMain.FreeResources();
    std::error_code ignored;
    std::filesystem::remove(platform::NativePath(dialog.Settings().Path()), ignored);

    const std::string logs = log.str() + errorLog.str();
    ASSERT_TRUE(out.accepted) << logs;
    EXPECT_TRUE(out.notice);
    ASSERT_TRUE(out.opened);
    ASSERT_TRUE(out.started) << platform::Utf16ToUtf8(out.boxes.empty() ? u"" : out.boxes.front());
    EXPECT_TRUE(out.ended);
    EXPECT_FALSE(out.closedWhileRunning);
    EXPECT_EQ(out.status, c.last) << logs;
    EXPECT_EQ(out.progress, 100);
    EXPECT_TRUE(out.buttonsEnabled);
    EXPECT_EQ(out.imageKept, !success);
    if (success) {
        EXPECT_EQ(ReadFileBytes(dir.file("received.bin")), image);
        EXPECT_EQ(out.boxes, std::vector<std::u16string> { u"F/W 화일이 존재하지 않습니다." });
    } else {
        EXPECT_EQ(ReadFileBytes(ImagePath()), image);
        EXPECT_TRUE(out.boxes.empty());
    }
    // The bridge is back: a new object, configured again, its records arriving.
    EXPECT_NE(out.secondId, out.firstId);
    EXPECT_NE(out.secondId, 0);
    EXPECT_TRUE(out.recordsAgain) << logs;
}

INSTANTIATE_TEST_SUITE_P(Simulator, FirmwareUpdateTest,
    ::testing::Values(UpdateCase { "success", {}, kDone },
        // The 3 s pause, then 10 sends 1000 ms apart: about 13 s.
        UpdateCase { "no_reply", { "info noreply always" }, u"화일 정보를 보내는데 실패했습니다." },
        UpdateCase { "nak_always", { "data 3 nak always" }, u"응답이 없어서 F/W 업데이트에 실패 했습니다." },
        // Back before the resend fails, so the bridge finds its port again.
        UpdateCase { "port_vanishing", { "data 3 vanish 500" }, u"F/W 업데이트에 실패 했습니다." }),
    [](const auto& info) { return std::string(info.param.name); });

}
