// The service dialog run modally while a driver thread clicks and reads it:
// the download button's state at start-up, a whole download against the
// simulated module with the progress and status set only on change, both
// buttons and close requests held off meanwhile, and the image kept unless
// the download completed.
#include "ServiceTestSupport.h"

#include "VelkaGUI/Comm/Zaziziv/DezuzuzOdedoduVA.h"
#include "VelkaGUI/Comm/Zaziziv/VuruzerEdodiv.h"
#include "VelkaGUI/Comm/Zaziziv/ZizidizIrORori.h"
#include "VelkaGUI/FWDownload/FWDownloaderManager.h"
#include "VelkaGUI/SysCtrlDlg.h"
#include "platform/window/WindowHooks.h"
#include "tests/support/RunningSimulator.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WireFrame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <functional>
#include <mutex>
#include <sys/stat.h>

namespace velka::download::test {
namespace {

constexpr int kDialogPort = 76;

// A link that knows the module's version and model ("V1.5", "GS123") without a port.
class KnownLink {
public:
    explicit KnownLink(bool identified)
    {
        m_link.SetReceiver(&m_db);
        m_link.SetPort(kDialogPort, 115200);
        m_tx.SetLink(&m_link);
        m_tx.Start(); // writes the link's queue once the link runs
        if (identified) {
            const Bytes frame = velka::test::FrameMessage(0x2000, { 15, 'M', 'G', 'S', '1', '2', '3', 0 });
            m_link.PutReceived(frame.data(), static_cast<int>(frame.size()));
        }
    }
    ~KnownLink()
    {
        m_tx.Stop();
        m_link.Stop();
    }
    CVuruzerEdodiv& link() { return m_link; }

private:
    CDezuzuzOdedoduVA m_db;
    CVuruzerEdodiv m_link;
    CZizidizIrORori m_tx;
};

// Posted to stand for the main dialog's close (RequestClose on the UI thread).
constexpr UINT kRequestClose = WM_APP + 5;

class ObservedDialog final : public CSysCtrlDlg {
public:
    using CSysCtrlDlg::CSysCtrlDlg;
    std::atomic<HWND> window { nullptr };
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message != kRequestClose)
            return CSysCtrlDlg::WindowProc(message, wParam, lParam);
        RequestClose();
        return 0;
    }
    BOOL OnInitDialog() override
    {
        const BOOL result = CSysCtrlDlg::OnInitDialog();
        window = m_hWnd;
        return result;
    }

protected:
    std::unique_ptr<CFWDownloaderManager> MakeManager(const std::u16string& imagePath) override
    {
        auto manager = CSysCtrlDlg::MakeManager(imagePath);
        manager->SetPort(kDialogPort);
        return manager;
    }
};

// Runs the dialog until `drive` has done, then closes it.
void RunModal(ObservedDialog& dialog, const std::function<void(HWND)>& drive)
{
    std::thread driver([&] {
        if (WaitUntil([&] { return dialog.window.load() != nullptr; }, CaseBudgetLeft()))
            drive(dialog.window.load());
        ::PostMessageW(dialog.window.load(), WM_CLOSE, 0, 0);
    });
    dialog.DoModal();
    driver.join();
}

bool Enabled(HWND dialog, int id) { return ::IsWindowEnabled(::GetDlgItem(dialog, id)) != FALSE; }

TEST(VelkaGUIDownloadDialog, DownloadButtonNeedsAModuleAndAnImage)
{
    struct Case {
        bool identified;
        const char* image;
        bool enabled;
    };
    for (const Case& c : std::vector<Case> { { false, "N/A-1.bin", false }, { true, nullptr, false },
             { true, "GS12-1.bin", false }, { true, "GS123-V1.6.bin", true } }) {
        SCOPED_TRACE(c.image ? c.image : "no image");
        Card card;
        if (c.image)
            card.Put(c.image, 100);
        KnownLink link(c.identified);
        ObservedDialog dialog(&link.link());
        RunModal(dialog, [&](HWND window) {
            EXPECT_EQ(Enabled(window, IDC_DNLD_START), c.enabled);
            EXPECT_EQ(DlgItemText(window, IDC_GUI_REVISION), u"V1.5");
            EXPECT_EQ(DlgItemText(window, IDC_FW_REVISION), c.identified ? u"V1.5" : u"N/A");
            EXPECT_EQ(DlgItemText(window, IDC_MODEL), c.identified ? u"Model : GS123" : u"Model : N/A");
        });
    }
    EXPECT_FALSE(CSysCtrlDlg::IsPlainModel(u"N/A"));
    EXPECT_FALSE(CSysCtrlDlg::IsPlainModel(u"G*"));
    EXPECT_FALSE(CSysCtrlDlg::IsPlainModel(u".."));
    EXPECT_FALSE(CSysCtrlDlg::IsPlainModel(u"a\\b"));
    EXPECT_TRUE(CSysCtrlDlg::IsPlainModel(u"GS123"));
}

// An image that is no file, or too large for the header's size field, is
// refused with a box that says so, not that it does not exist.
TEST(VelkaGUIDownloadDialog, ImagesThatCannotBeSentAreRefusedByTheirReason)
{
    enum class Kind { kFolder, kFifo, kOverFourGiB };
    struct Case {
        const char* name;
        Kind kind;
        std::u16string text; // the box, after the image's path
    };
    const Case cases[] = {
        { "folder", Kind::kFolder, u" 는 화일이 아닙니다. (a folder)" },
        { "fifo", Kind::kFifo, u" 는 화일이 아닙니다. (a FIFO)" },
        { "over 4 GiB", Kind::kOverFourGiB, u" 가 너무 큽니다. (4 GiB 이상)" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Card card;
        const auto image = card.Put("GS123-V1.6.bin", 1);
        std::filesystem::remove(image);
        if (c.kind == Kind::kFolder)
            std::filesystem::create_directories(image);
        else if (c.kind == Kind::kFifo)
            ASSERT_EQ(mkfifo(image.c_str(), 0600), 0);
        else
            std::ofstream(image).put('\0'); // made sparse below
        if (c.kind == Kind::kOverFourGiB)
            std::filesystem::resize_file(image, 0x100000001ULL);
        KnownLink link(true);
        std::mutex mutex;
        std::vector<std::u16string> boxes;
        platform::window::Observers observers;
        observers.on_message_box = [&](const platform::window::MessageBoxRecord& box) {
            std::lock_guard lock(mutex);
            boxes.push_back(box.text);
        };
        platform::window::SetObservers(observers);
        ObservedDialog dialog(&link.link());
        RunModal(dialog, [&](HWND window) {
            ASSERT_TRUE(Enabled(window, IDC_DNLD_START));
            ASSERT_TRUE(ClickDlgItem(window, IDC_DNLD_START));
            EXPECT_TRUE(WaitUntil(mutex, [&] { return !boxes.empty(); }));
            EXPECT_TRUE(Enabled(window, IDC_DNLD_START)); // no download began
        });
        platform::window::SetObservers({});
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], u"\\SDMMC\\GS123-V1.6.bin" + c.text);
        std::filesystem::remove_all(image);
    }
}

// The program's close while a download runs waits for it, and says so once.
TEST(VelkaGUIDownloadDialog, ACloseDuringADownloadWaitsAndSaysSo)
{
    Card card;
    card.Put("GS123-V1.6.bin", 2000);
    velka::test::RunningSimulator module(kDialogPort, GS123Identity(), GS123Options(card.ModuleCopy()));
    KnownLink link(true);
    velka::test::TraceRecorder traces;
    const std::string waits = "SYSCTRL_DLG : The program ends once the firmware download now running has ended.";
    ObservedDialog dialog(&link.link());
    RunModal(dialog, [&](HWND window) {
        ASSERT_TRUE(ClickDlgItem(window, IDC_DNLD_START));
        ASSERT_TRUE(WaitUntil([&] { return !Enabled(window, IDC_DNLD_START); }, CaseBudgetLeft()));
        ::PostMessageW(window, kRequestClose, 0, 0);
        ::PostMessageW(window, kRequestClose, 0, 0);
        EXPECT_TRUE(WaitUntil([&] { return traces.count(waits) == 1; }, CaseBudgetLeft()));
        // The dialog closes itself once the download is over.
        EXPECT_TRUE(WaitUntil([&] { return ::IsWindow(window) == FALSE; }, CaseBudgetLeft()));
    });
    EXPECT_EQ(traces.count(waits), 1);
    EXPECT_EQ(traces.count("100% of the image sent"), 1);
}

struct DialogDownload {
    const char* name;
    std::vector<std::string> faults;
    std::u16string status;
    bool imageKept;
    std::vector<std::u16string> shown {}; // the status line's texts, when the outcome fixes them
    bool moduleCannotStore { false }; // the module's output is a folder
};

void PrintTo(const DialogDownload& d, std::ostream* out) { *out << d.name; }

class VelkaGUIDownloadDialogRun : public ::testing::TestWithParam<DialogDownload> { };

TEST_P(VelkaGUIDownloadDialogRun, Runs)
{
    const DialogDownload& d = GetParam();
    Card card;
    const auto image = card.Put("GS123-V1.6.bin", 2000);
    sim::SimulatorOptions options = GS123Options(card.ModuleCopy());
    if (d.moduleCannotStore)
        std::filesystem::create_directories(card.ModuleCopy());
    for (const std::string& text : d.faults) {
        sim::DownloadFault fault;
        std::string error;
        ASSERT_TRUE(sim::ParseDownloadFault(text, fault, error)) << error;
        options.downloadFaults.push_back(fault);
    }
    velka::test::RunningSimulator module(kDialogPort, GS123Identity(), options);
    KnownLink link(true);

    std::atomic<HWND> progressBar { nullptr };
    std::atomic<int> positions { 0 };
    velka::test::TraceRecorder traces; // the dialog traces each text it puts on the status line
    platform::window::Observers observers;
    observers.on_message = [&](const platform::window::MessageRecord& record) {
        if (record.hwnd != nullptr && record.hwnd == progressBar.load() && record.message == PBM_SETPOS)
            ++positions;
    };

    platform::window::SetObservers(observers);
    ObservedDialog dialog(&link.link());
    RunModal(dialog, [&](HWND window) {
        ASSERT_TRUE(Enabled(window, IDC_DNLD_START));
        progressBar = ::GetDlgItem(window, IDC_DNLD_PROGRESS);
        const int hellosBefore = module.simulator().Stats().configurations;
        ASSERT_TRUE(ClickDlgItem(window, IDC_DNLD_START));
        // The dialog's thread turns the buttons one after the other: wait for both.
        ASSERT_TRUE(WaitUntil(
            [&] { return !Enabled(window, IDC_DNLD_START) && !Enabled(window, IDCANCEL); }, CaseBudgetLeft()));
        ::PostMessageW(window, WM_CLOSE, 0, 0); // held off while downloading
        ASSERT_TRUE(
            WaitUntil([&] { return Enabled(window, IDC_DNLD_START) && Enabled(window, IDCANCEL); }, CaseBudgetLeft()));
        EXPECT_EQ(DlgItemText(window, IDC_DNLD_STATUS), d.status) << module.Log();
        // The link is back: a hello reaches the module again.
        EXPECT_TRUE(
            WaitUntil([&] { return module.simulator().Stats().configurations > hellosBefore; }, CaseBudgetLeft()));
    });
    platform::window::SetObservers({});
    EXPECT_EQ(std::filesystem::exists(image), d.imageKept);
    if (d.moduleCannotStore) {
        module.Stop(); // its thread writes the log
        // The module says why it never acknowledged the end.
        EXPECT_NE(module.Log().find("not stored in " + card.ModuleCopy() + " (a folder), no answer"), std::string::npos)
            << module.Log();
    }
    // Set only on change: never the same text twice in a row.
    std::vector<std::u16string> shown;
    for (std::string line : traces.lines()) {
        const std::string tag = "SYSCTRL_DLG : ";
        if (line.rfind(tag, 0) != 0)
            continue;
        line = line.substr(tag.size());
        line.erase(line.find_last_not_of("\r\n") + 1);
        shown.push_back(platform::Utf8ToUtf16(line));
    }
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(std::adjacent_find(shown.begin(), shown.end()), shown.end());
    EXPECT_EQ(shown.back(), d.status);
    if (!d.shown.empty()) {
        EXPECT_EQ(shown, d.shown);
    }
    if (!d.imageKept) {
        // Progress 0, then each of the 8 packets' shares once.
        EXPECT_EQ(positions.load(), 9);
    }
}

INSTANTIATE_TEST_SUITE_P(Outcomes, VelkaGUIDownloadDialogRun,
    ::testing::Values(
        DialogDownload { "Completed", {}, u"화일전송을 완료하였습니다.", false,
            { u"초기화 중입니다.", u"화일전송 준비중입니다.", u"화일전송 중입니다.", u"화일전송을 완료하였습니다." } },
        DialogDownload { "Failed", { "data 2 lost always" }, u"화일전송에 실패 했습니다.", true },
        DialogDownload { "ModuleCannotStore", {}, u"화일전송에 실패 했습니다.", true, {}, true }),
    velka::test::ParamName());

}
}
