// The three values a program publishes under SOFTWARE\SORBEL (Registry.h),
// each written once per run: once a write has succeeded, later calls return
// TRUE at once; a failed write is tried again at the next call. Safe from
// any thread.
#pragma once

#include "platform/Types.h"

#include <atomic>
#include <string>

class CRegistryValues {
public:
    // APP NAME and APP VER.
    BOOL WriteAppName(const std::u16string& text);
    BOOL WriteAppVersion(const std::u16string& text);
    // MODULE VER: "V <text>" with `prefix`, else the text itself.
    BOOL WriteModuleVersion(const std::u16string& text, BOOL prefix);

private:
    static BOOL WriteOnce(
        std::atomic<int>& written, const char16_t* key, const char16_t* name, const std::u16string& text);

    std::atomic<int> m_nAppNameWritten { 0 };
    std::atomic<int> m_nAppVersionWritten { 0 };
    std::atomic<int> m_nModuleVersionWritten { 0 };
};
