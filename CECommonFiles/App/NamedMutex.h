// The single-instance marker: a named mutex held for the process's life,
// and beside it a lock file in the program's folder.
//
// The named mutex lives in the runtime folder ($XDG_RUNTIME_DIR), so two
// starts with different runtime folders would each make their own; the lock
// file holds per program folder whatever the runtime folder is.
#pragma once

#include "platform/Types.h"

#include <string>

class CNamedMutex {
public:
    // kNow makes the mutex at once; kLater only keeps the name until Create,
    // so a program's global holder takes no lock in a test that links it.
    enum class EWhen { kNow, kLater };
    explicit CNamedMutex(const char16_t* name, EWhen when = EWhen::kNow);
    virtual ~CNamedMutex();
    CNamedMutex(const CNamedMutex&) = delete;
    CNamedMutex& operator=(const CNamedMutex&) = delete;

    // Makes the mutex once (later calls do nothing); TRUE when there is one.
    BOOL Create();
    // TRUE when another process made the mutex first.
    BOOL AlreadyExists() const;

    // Takes "<folder>\<the mutex name's last part>.lock" and holds it until
    // destruction. FALSE when another process holds it; TRUE when this one
    // does or when the file cannot be made at all (as with a mutex that
    // cannot be created, the process then counts as the first).
    BOOL LockFolder(const std::u16string& folder);
    // The lock file's name for the mutex name (unsafe characters as '_').
    static std::u16string LockFileName(const std::u16string& name);

private:
    std::u16string m_strName;
    DWORD m_nCreateError { 0 };
    HANDLE m_hMutex { nullptr };
    HANDLE m_hFolderLock { nullptr };
    bool m_bCreated { false };
};
