// Helpers of the Tavrin tests: scratch folders, environment settings, a
// window that records what is invalidated on it, and resource set-up.
#pragma once

#include "platform/afx/CWnd.h"
#include "platform/graphics/Resource.h"
#include "platform/window/WindowHooks.h"
#include "tests/support/Signature.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace velka::test {

// A fresh folder, removed with everything in it at the end.
class ScratchDir {
public:
    ScratchDir()
    {
        std::random_device random;
        m_path = std::filesystem::temp_directory_path() / ("tavrin-test-" + std::to_string(random()));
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

// Sets an environment variable for the scope, then puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value)
        : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_old = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv()
    {
        if (m_old)
            setenv(m_name, m_old->c_str(), 1);
        else
            unsetenv(m_name);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

inline std::string ReadFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline void WriteFileBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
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

// Bitmaps from the build's velka-art output.
inline void UseTavrinResources() { platform::gfx::SetResourceDirectory(TavrinResourceDirectory()); }

}
