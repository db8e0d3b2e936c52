#include "Tavrin/DisplayData.h"

std::mutex& CDisplayData::DataLock()
{
    // Built on first use: a handler may store before main's globals settle.
    static std::mutex lock;
    return lock;
}

int CDisplayData::GetAudioMode()
{
    std::lock_guard lock(DataLock());
    return g_AudioNormalInfo.AudioMode;
}
