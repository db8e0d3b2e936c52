// Tavrin's main dialog for benchmarks: a private folder with the real bridge
// library, the dialog run modally on a thread of its own, and its end.
// The including target defines VELKA_BIN_DIR.
#pragma once

#include "Tavrin/BridgeDll.h"
#include "Tavrin/TavrinDlg.h"
#include "Tavrin/TavrinGlobals.h"
#include "Tavrin/VelkaGUI/DrawMain.h"
#include "bench/support/IdleModule.h"
#include "platform/File.h"
#include "platform/Text.h"
#include "platform/graphics/Resource.h"
#include "platform/process_info/ProcessInfo.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>
#include <thread>

namespace velka::bench {

// A private folder for the registry and the library, and a program name of
// its own (the instance lock).
struct TavrinScratch {
    std::filesystem::path path;
    explicit TavrinScratch(const std::string& name)
    {
        const std::string unique = name + "-" + std::to_string(std::random_device {}());
        path = std::filesystem::temp_directory_path() / ("velka-" + unique);
        std::filesystem::create_directories(path / "lib");
        std::filesystem::create_symlink(VELKA_BIN_DIR "/KAZNOK72013.so", path / "lib" / "KAZNOK72013.so");
        setenv("VELKA_REGISTRY", (path / "registry").c_str(), 1);
        setenv("VELKA_TRACE", "off", 1);
        platform::gfx::SetResourceDirectory(VELKA_BIN_DIR "/res/Tavrin-signature");
        platform::test::SetApplicationName(u"tavrin-" + platform::Utf8ToUtf16(unique));
    }
    ~TavrinScratch()
    {
        platform::test::SetApplicationName(std::nullopt);
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    TavrinScratch(const TavrinScratch&) = delete;
    TavrinScratch& operator=(const TavrinScratch&) = delete;
};

class BenchDialog : public CTavrinDlg {
public:
    std::u16string libraryDir;
    std::atomic<bool> ready { false };
    BOOL OnInitDialog() override
    {
        const BOOL result = CTavrinDlg::OnInitDialog();
        StartBridgeIn(libraryDir);
        ready = true;
        return result;
    }
};

// The dialog running modal on a thread of its own, its bridge on `port`.
// Ends as the program would: the dialog closed, the bridge stopped, the
// library, the artwork and the settings file let go.
class RunningTavrin {
public:
    RunningTavrin(const TavrinScratch& scratch, const std::string& port)
    {
        setenv("VELKA_COM4", port.c_str(), 1);
        m_dialog.libraryDir = platform::Utf8ToUtf16((scratch.path / "lib").string());
        m_ui = std::thread([this] { m_dialog.DoModal(); });
        m_ready = WaitFor([this] { return m_dialog.ready.load(); }, std::chrono::seconds(10));
    }
    ~RunningTavrin()
    {
        if (m_ui.joinable()) {
            PostMessageW(m_dialog.m_hWnd, WM_CLOSE, 0, 0);
            m_ui.join();
        }
        m_dialog.StopBridge();
        g_BridgeDll.Free();
        g_DrawMain.FreeResources();
        std::error_code ignored;
        std::filesystem::remove(platform::NativePath(m_dialog.Settings().Path()), ignored);
    }
    RunningTavrin(const RunningTavrin&) = delete;
    RunningTavrin& operator=(const RunningTavrin&) = delete;
    // The dialog reached the end of its set-up within 10 s.
    bool Ready() const { return m_ready; }
    BenchDialog& Dialog() { return m_dialog; }

private:
    BenchDialog m_dialog;
    std::thread m_ui;
    bool m_ready { false };
};

}
