#include "KAZNOSM2K10/Main/SM2K10Main.h"

#include "CECommonFiles/DLL/InitChecks.h"

template <class Profile>
BOOL CSM2K10Main<Profile>::Init(int port, int baud, const DeviceConfig* config)
{
    // A running object keeps its link as it is: the host may share one
    // object between its parts, and only the first Init starts it.
    std::lock_guard lock(m_lifecycle);
    if (!dll::ConfigureLink(kTag, SerialLink, &m_displayDB, port, baud, config))
        return FALSE;
    m_displayDB.SetListener(this);
    return SerialLink.Start();
}

template <class Profile>
BOOL CSM2K10Main<Profile>::Deinit()
{
    // The thread ends first: it may be delivering right now.
    std::lock_guard lock(m_lifecycle);
    SerialLink.Stop();
    SerialLink.SetReceiver(nullptr);
    return TRUE;
}

template class CSM2K10Main<VELKA_BRIDGE_PROFILE>;
