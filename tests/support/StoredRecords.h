// The program's stored head-unit records back to their start-up values, for
// the tests, benchmarks and fuzz targets that paint from them or feed them.
#pragma once

#include "Tavrin/DisplayData.h"

#include <mutex>

namespace velka::test {

inline void ResetStoredRecords()
{
    std::lock_guard lock(CDisplayData::DataLock());
    g_AudioNormalInfo = {};
    g_AudioSetupValueInfo = {};
    g_AudioClockSettingInfo = {};
    g_AudioBTInfo = {};
    g_AudioIPODPlayInfo = {};
    g_AudioUSBPlayInfo = {};
    g_AudioMyMusicPlayInfo = {};
    g_AudioDiscInfo = {};
    g_AudioRadioInfo = {};
    g_AudioMediaPlayInfo = {};
    g_AudioStringData = {};
    g_AHUSetTempInfo = {};
    g_AHUStatusInfo = {};
    g_AHUCurrentTime = {};
    g_AHUExternaltempInfo = {};
    g_AHUModeInfo = {};
    g_ModuleStatusInfo = {};
}

}
