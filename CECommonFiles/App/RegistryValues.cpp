/*
 * Sends three values through WriteOnce, each with its own flag, so a failure of one does not hold
 * back the others.
 */
#include "CECommonFiles/App/RegistryValues.h"

#include "CECommonFiles/App/Registry.h"

BOOL CRegistryValues::WriteOnce(
    std::atomic<int>& written, const char16_t* key, const char16_t* name, const std::u16string& text)
{
    // The text is not compared: after a success, a call with different text also returns TRUE and
    // writes nothing.
    if (written == 1)
        return TRUE;
    written = WriteRegistryString(HKEY_LOCAL_MACHINE, key, name, text);
    return written;
}

BOOL CRegistryValues::WriteAppName(const std::u16string& text)
{
    return WriteOnce(m_nAppNameWritten, kRegistryAppKey, u"NAME", text);
}

BOOL CRegistryValues::WriteAppVersion(const std::u16string& text)
{
    return WriteOnce(m_nAppVersionWritten, kRegistryAppKey, u"VER", text);
}

BOOL CRegistryValues::WriteModuleVersion(const std::u16string& text, BOOL prefix)
{
    return WriteOnce(m_nModuleVersionWritten, kRegistryModuleKey, u"VER", prefix ? u"V " + text : text);
}
