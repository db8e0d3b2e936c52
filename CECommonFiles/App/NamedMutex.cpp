/*
 * Marks a running instance by a named mutex and a lock file, both held as handles until
 * destruction. Create has to run before AlreadyExists, which answers from the error code saved
 * there. LockFolder works without the mutex itself, as it needs only the name.
 */
#include "CECommonFiles/App/NamedMutex.h"

#include "platform/ErrorText.h"
#include "platform/Sync.h"
#include "platform/Text.h"
#include "platform/Trace.h"
#include "platform/process/Process.h"

CNamedMutex::CNamedMutex(const char16_t* name, EWhen when)
    : m_strName(name ? name : u"")
{
    if (when == EWhen::kNow)
        Create();
}

BOOL CNamedMutex::Create()
{
    if (!m_bCreated) {
        // Set before the attempt, so a failed creation is not repeated either.
        m_bCreated = true;
        m_hMutex = CreateMutexW(nullptr, FALSE, m_strName.empty() ? nullptr : m_strName.c_str());
        // Saved at once: an existing mutex also yields a valid handle, only the error code tells
        // the difference, and later system calls may overwrite it.
        m_nCreateError = GetLastError();
    }
    return m_hMutex ? TRUE : FALSE;
}

CNamedMutex::~CNamedMutex()
{
    if (m_hFolderLock) {
        CloseHandle(m_hFolderLock);
        m_hFolderLock = nullptr;
    }
    if (m_hMutex) {
        CloseHandle(m_hMutex);
        m_hMutex = nullptr;
    }
}

BOOL CNamedMutex::AlreadyExists() const
{
    return m_nCreateError == static_cast<DWORD>(ERROR_ALREADY_EXISTS) ? TRUE : FALSE;
}

// "Global\{AB-1}" gives "{AB-1}.lock". Without a backslash rfind returns npos, npos + 1 wraps to
// 0, and the whole name is used.
std::u16string CNamedMutex::LockFileName(const std::u16string& name)
{
    // "Global\{...}" names its scope first; the file takes the last part.
    std::u16string leaf = name.substr(name.rfind(u'\\') + 1);
    for (char16_t& c : leaf) {
        const bool kept = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'{'
            || c == u'}' || c == u'-' || c == u'_';
        if (!kept)
            c = u'_';
    }
    return leaf + u".lock";
}

BOOL CNamedMutex::LockFolder(const std::u16string& folder)
{
    if (m_hFolderLock)
        return TRUE;
    const std::u16string path = folder + u"\\" + LockFileName(m_strName);
    m_hFolderLock = platform::CreateLockFile(path.c_str());
    if (m_hFolderLock)
        return TRUE;
    if (GetLastError() == static_cast<DWORD>(ERROR_SHARING_VIOLATION))
        return FALSE;
    Trace("APP : no instance lock %s: error %s\r\n", platform::Utf16ToUtf8(path).c_str(),
        platform::ErrorText(GetLastError()).c_str());
    return TRUE;
}
