// The library-wide state of one SM library: the records every object fills
// and hands to its host, and the delivery lock.
//
// Each object has its own serial thread, and a new object's database zeroes
// the records, so a thread decodes, fills and calls the host only while it
// holds `delivery`, and the zeroing takes it too. The records are rewritten
// in place (the host keeps their addresses); the host reads them without a
// lock, inside its entries.
#pragma once

#include "CECommonFiles/Thread/StoppableLock.h"
#include "KAZNOSM2K10/Main/SMProfile.h"

#include <mutex>

template <class Profile>
struct SMLibrary {
    sm::ModuleVersionInfo moduleVersion;
    sm::ModuleIdInfo moduleId;
    sm::ModuleStatusInfo moduleStatus;
    typename Profile::DisplayTextInfo displayText;
    sm::DisplayText2Info displayText2;
    sm::DisplayText3Info displayText3;

    CStoppableLock delivery;

    // Made on first use and never destroyed: nothing here has a destructor,
    // so a thread still stopping during unload finds it intact.
    static SMLibrary& Get()
    {
        static SMLibrary library;
        return library;
    }
};
