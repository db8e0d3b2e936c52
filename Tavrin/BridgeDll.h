// The holder of the bridge library. Binding it (load, exports, Create, Init)
// comes with the bridge; until then no library is ever loaded.
#pragma once

#include "platform/Types.h"

class CKAZNOK7DLL {
public:
    CKAZNOK7DLL() = default;
    virtual ~CKAZNOK7DLL() { Free(); }
    CKAZNOK7DLL(const CKAZNOK7DLL&) = delete;
    CKAZNOK7DLL& operator=(const CKAZNOK7DLL&) = delete;

    BOOL IsLoaded() const { return m_hModule != nullptr; }
    void Free() { m_hModule = nullptr; }

private:
    void* m_hModule { nullptr };
};
