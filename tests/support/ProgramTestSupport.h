// Helpers of the programs' tests: scratch folders and a window that records
// what is invalidated on it.
#pragma once

#include "platform/afx/CWnd.h"
#include "platform/graphics/Resource.h"
#include "platform/registry/Registry.h"
#include "platform/window/WindowHooks.h"
#include "tests/support/Signature.h"
#include "tests/support/TestSupport.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace velka::test {

// A fresh folder, removed with everything in it at the end.
class ScratchDir {
public:
    ScratchDir()
    {
        std::random_device random;
        m_path = std::filesystem::temp_directory_path() / ("velka-test-" + std::to_string(random()));
        std::filesystem::create_directories(m_path);
    }
    ~ScratchDir()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    std::string file(const std::string& name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

// What a second start may find where the first instance's process-id file
// should be.
enum class ProcFile { kFile, kNone, kFifo, kFolder };

// Leaves `path` as that kind (a file holding `bytes`); false when it could not.
inline bool MakeProcFile(const std::string& path, ProcFile kind, const std::string& bytes)
{
    std::filesystem::remove_all(path);
    if (kind == ProcFile::kFile)
        WriteFileBytes(path, bytes);
    else if (kind == ProcFile::kFifo)
        return mkfifo(path.c_str(), 0600) == 0;
    else if (kind == ProcFile::kFolder)
        std::filesystem::create_directories(path);
    return true;
}

// Invalidations of one window, as the window system reports them.
class InvalidationRecorder {
public:
    InvalidationRecorder()
    {
        platform::window::Observers observers;
        observers.on_invalidate = [this](const platform::window::InvalidateRecord& record) {
            std::lock_guard lock(m_mutex);
            m_records.push_back(record);
        };
        platform::window::SetObservers(std::move(observers));
    }
    ~InvalidationRecorder() { platform::window::SetObservers({}); }
    InvalidationRecorder(const InvalidationRecorder&) = delete;
    InvalidationRecorder& operator=(const InvalidationRecorder&) = delete;

    // The rectangles invalidated on `hwnd`, in order; any erase TRUE is a failure.
    std::vector<RECT> RectsOf(HWND hwnd, bool* anyErase = nullptr) const
    {
        std::lock_guard lock(m_mutex);
        std::vector<RECT> rects;
        for (const auto& record : m_records) {
            if (record.hwnd != hwnd)
                continue;
            rects.push_back(record.rect);
            if (anyErase && record.erase)
                *anyErase = true;
        }
        return rects;
    }
    void Clear()
    {
        std::lock_guard lock(m_mutex);
        m_records.clear();
    }

private:
    mutable std::mutex m_mutex;
    std::vector<platform::window::InvalidateRecord> m_records;
};

// A plain top-level window to receive a drawing object's invalidations.
class OwnerWindow : public CWnd {
public:
    OwnerWindow() { CreateEx(0, nullptr, u"owner", WS_POPUP, 0, -48, 800, 528, nullptr, 0); }
    ~OwnerWindow() override { DestroyWindow(); }
};

// A REG_SZ value's bytes under HKEY_LOCAL_MACHINE, or nullopt when it is not there.
inline std::optional<std::string> RegistryValueBytes(const char16_t* key, const char16_t* name)
{
    HKEY handle = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key, 0, KEY_READ, &handle) != ERROR_SUCCESS)
        return std::nullopt;
    DWORD type = 0;
    BYTE data[256] {};
    DWORD size = sizeof data;
    const LONG result = RegQueryValueExW(handle, name, nullptr, &type, data, &size);
    RegCloseKey(handle);
    if (result != ERROR_SUCCESS || type != REG_SZ)
        return std::nullopt;
    return std::string(reinterpret_cast<const char*>(data), size);
}

// An ASCII text as the registry stores it: UTF-16LE, no terminating zero.
inline std::string Utf16Le(const std::string& ascii)
{
    std::string bytes;
    for (char c : ascii) {
        bytes.push_back(c);
        bytes.push_back('\0');
    }
    return bytes;
}
}
