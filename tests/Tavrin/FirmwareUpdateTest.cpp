// The firmware update end to end: the main dialog running with the real
// bridge library, the module simulator on a pseudo-terminal ("COM4:" is its
// link), the firmware notice touched and the update button clicked.
#include "Tavrin/ModulePath.h"
#include "tests/Tavrin/BridgeFixture.h"
#include "tests/Tavrin/SysCtrlHarness.h"
#include "tests/support/TestSupport.h"
#include "tools/velka-sim/Simulator.h"

#include <sstream>

using namespace velka::test;
using namespace std::chrono_literals;

namespace {

constexpr std::size_t kImageSize = 1500; // 24 blocks of 64
const std::u16string kDone = u"F/W 업데이트를 무사히 마쳤습니다.";

struct UpdateCase {
    const char* name;
    std::vector<std::string> faults;
    std::u16string last; // the final status text
    bool moduleCannotStore { false }; // the module's output is a folder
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

class FirmwareFixture : public ::testing::Test {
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

// The module on the link the bridge opens, answering from its own thread.
class Module {
public:
    Module(const std::string& linkPath, const std::string& receivedPath, const std::vector<std::string>& faults)
        : m_options(Options(receivedPath, faults))
    {
        EXPECT_TRUE(m_link.IsOpen() && m_link.CreateSymlink(linkPath));
        m_simulator.Start();
        m_thread = std::thread([this] { m_simulator.Run(nullptr, m_stop); });
    }
    ~Module() { Stop(); }
    // Ends the module; what it received is then written out.
    void Stop()
    {
        if (!m_thread.joinable())
            return;
        m_stop = true;
        m_thread.join();
        m_simulator.Stop();
    }
    velka::sim::Simulator& Simulator() { return m_simulator; }
    std::string Logs() const { return m_log.str() + m_errorLog.str(); }

private:
    static velka::sim::SimulatorOptions Options(const std::string& receivedPath, const std::vector<std::string>& faults)
    {
        velka::sim::SimulatorOptions options;
        options.announceMs = 300;
        options.firmwarePath = receivedPath;
        for (const std::string& text : faults) {
            velka::sim::DownloadFault fault;
            std::string error;
            EXPECT_TRUE(velka::sim::ParseDownloadFault(text, fault, error)) << error;
            options.downloadFaults.push_back(fault);
        }
        return options;
    }

    velka::sim::PtyLink m_link;
    velka::sim::ModuleIdentity m_identity; // NW01-CAN-A, version 1.2
    velka::sim::SimulatorOptions m_options;
    std::ostringstream m_log, m_errorLog;
    velka::sim::Simulator m_simulator { m_link, m_identity, m_options, m_log, m_errorLog };
    std::atomic<bool> m_stop { false };
    std::thread m_thread;
};

// Opens the system-control dialog from the firmware notice, as a touch does;
// null when it did not open.
HWND OpenFromTheNotice(RunningDialog& dialog, const DialogRecorder& recorder)
{
    dialog.ShowFull(0);
    const RECT& button = g_rcFirmwareUpdateButton;
    const LPARAM at = MAKELPARAM(button.left + 10, button.top + 10);
    PostMessageW(dialog.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageW(dialog.m_hWnd, WM_LBUTTONUP, 0, at);
    HWND sysctrl = nullptr;
    WaitUntil(
        [&] {
            for (HWND h : recorder.Initialised())
                if (h != dialog.m_hWnd)
                    sysctrl = h;
            return sysctrl != nullptr;
        },
        CaseBudgetLeft());
    return sysctrl;
}

class FirmwareUpdateTest : public FirmwareFixture, public ::testing::WithParamInterface<UpdateCase> { };

TEST_P(FirmwareUpdateTest, EndsWithItsTextAndTheBridgeBack)
{
    const UpdateCase& c = GetParam();
    const bool success = c.last == kDone;
    if (c.moduleCannotStore)
        std::filesystem::create_directories(dir.file("received.bin"));
    TraceRecorder traces;
    Module module(dir.file("com4"), dir.file("received.bin"), c.faults);
    velka::sim::Simulator& simulator = module.Simulator();

    DialogRecorder recorder;
    RunningDialog dialog;
    Outcome out;
    int configurationsBefore = 0;
    std::thread driver([&] {
        if (!WaitUntil([&] { return dialog.ready.load(); }, CaseBudgetLeft())) {
            PostMessageW(dialog.m_hWnd, WM_CLOSE, 0, 0);
            return;
        }
        const HWND main = dialog.m_hWnd;
        out.accepted = WaitUntil(
            [&] { return dialog.IsModuleAccepted() && dialog.GetModuleVersion() == u"1.2"; }, CaseBudgetLeft());
        out.notice = WaitUntil([] { return g_DrawMain.IsFirmwareNoticeShown() != FALSE; }, CaseBudgetLeft());
        out.firstId = dialog.GetBridgeId();
        const HWND sysctrl = OpenFromTheNotice(dialog, recorder);
        out.opened = sysctrl != nullptr;
        if (out.opened) {
            ClickDlgItem(sysctrl, IDC_FW_START_UPDATE);
            out.started = WaitUntil([&] { return !IsItemEnabled(sysctrl, IDC_FW_START_UPDATE); }, CaseBudgetLeft());
            configurationsBefore = simulator.Stats().configurations;
            CDisplayData::Store(&g_ModuleStatusInfo, ModuleStatusInfo {});
            // Mid-download a close request is ignored.
            PostMessageW(sysctrl, WM_CLOSE, 0, 0);
            out.ended = out.started
                && WaitUntil([&] { return !::IsWindow(sysctrl) || IsItemEnabled(sysctrl, IDC_FW_START_UPDATE); },
                    CaseBudgetLeft());
            out.closedWhileRunning = !::IsWindow(sysctrl);
            if (!out.closedWhileRunning) {
                // The button comes on first: let the dialog's thread finish that handler.
                SendMessageW(sysctrl, WM_NULL, 0, 0);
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
                CaseBudgetLeft());
            out.secondId = dialog.GetBridgeId();
            if (success) {
                // A second click finds no image any more.
                ClickDlgItem(sysctrl, IDC_FW_START_UPDATE);
                WaitUntil([&] { return !recorder.Boxes().empty(); }, CaseBudgetLeft());
            }
            out.boxes = recorder.Boxes();
            PostMessageW(sysctrl, WM_CLOSE, 0, 0);
            WaitUntil([&] { return !::IsWindow(sysctrl); }, CaseBudgetLeft());
        }
        PostMessageW(main, WM_CLOSE, 0, 0);
    });
    dialog.DoModal();
    driver.join();
    module.Stop();
    g_DrawMain.FreeResources();
    std::error_code ignored;
    std::filesystem::remove(platform::NativePath(dialog.Settings().Path()), ignored);

    const std::string logs = module.Logs();
    ASSERT_TRUE(out.accepted) << logs;
    EXPECT_TRUE(out.notice);
    ASSERT_TRUE(out.opened);
    ASSERT_TRUE(out.started) << platform::Utf16ToUtf8(out.boxes.empty() ? u"" : out.boxes.front());
    EXPECT_TRUE(out.ended);
    EXPECT_FALSE(out.closedWhileRunning);
    EXPECT_EQ(out.status, c.last) << logs;
    // Headless, the trace tells how the update ended: the status line's last text.
    std::string traced;
    for (const std::string& line : traces.lines())
        if (line.rfind("SYSCTRL_DLG : ", 0) == 0)
            traced = line.substr(0, line.find_last_not_of("\r\n") + 1);
    EXPECT_EQ(traced, "SYSCTRL_DLG : " + platform::Utf16ToUtf8(c.last));
    if (c.moduleCannotStore) {
        EXPECT_NE(logs.find("not stored in " + dir.file("received.bin") + " (a folder): status 1"), std::string::npos)
            << logs;
    }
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
        UpdateCase { "port_vanishing", { "data 3 vanish 500" }, u"F/W 업데이트에 실패 했습니다." },
        // The module refuses an end whose image it cannot keep: 10 sends, then the host keeps its image.
        UpdateCase { "module_cannot_store", {}, u"F/W 업데이트 정보를 보내는데 실패했습니다.", true }),
    velka::test::ParamName());

// A stop request to the program (SIGTERM and WM_CLOSE from outside both
// become WM_CLOSE to the main dialog) with the system-control dialog open:
// idle, it closes at once; mid-download, the image goes out whole first.
class StopRequestTest : public FirmwareFixture, public ::testing::WithParamInterface<bool> { };

TEST_P(StopRequestTest, EndsTheDialogThenTheProgram)
{
    const bool midDownload = GetParam();
    TraceRecorder traces;
    Module module(dir.file("com4"), dir.file("received.bin"), {});
    DialogRecorder recorder;
    RunningDialog dialog;
    bool opened = false, started = false;
    std::thread driver([&] {
        const bool ready = WaitUntil([&] { return dialog.ready.load(); }, CaseBudgetLeft())
            && WaitUntil([&] { return g_DrawMain.IsFirmwareNoticeShown() != FALSE; }, CaseBudgetLeft());
        const HWND sysctrl = ready ? OpenFromTheNotice(dialog, recorder) : nullptr;
        opened = sysctrl != nullptr;
        if (opened && midDownload) {
            ClickDlgItem(sysctrl, IDC_FW_START_UPDATE);
            started = WaitUntil([&] { return !IsItemEnabled(sysctrl, IDC_FW_START_UPDATE); }, CaseBudgetLeft());
        }
        PostMessageW(dialog.m_hWnd, WM_CLOSE, 0, 0);
    });
    dialog.DoModal(); // returns only once both dialogs have ended
    driver.join();
    module.Stop();
    g_DrawMain.FreeResources();
    std::error_code ignored;
    std::filesystem::remove(platform::NativePath(dialog.Settings().Path()), ignored);

    ASSERT_TRUE(opened) << module.Logs();
    // Only a stop that waits for a download says so, and once.
    EXPECT_EQ(traces.count("SYSCTRL_DLG : The program ends once the firmware download now running has ended."),
        midDownload ? 1 : 0);
    if (midDownload) {
        ASSERT_TRUE(started);
        EXPECT_EQ(ReadFileBytes(dir.file("received.bin")), image) << module.Logs();
        EXPECT_FALSE(std::filesystem::exists(ImagePath()));
    } else {
        EXPECT_FALSE(std::filesystem::exists(dir.file("received.bin")));
        EXPECT_EQ(ReadFileBytes(ImagePath()), image);
    }
}

INSTANTIATE_TEST_SUITE_P(Program, StopRequestTest, ::testing::Values(false, true),
    [](const auto& info) { return std::string(info.param ? "mid_download" : "idle"); });

}
