// The C boundary of a K7 bridge library of the 2013 generation
// (KAZNOK72013, KAZNOHGGRD2013): the host's callback table and the seventeen
// exports, bound by name with dlsym / GetProcAddress.
//
// A host never sees an object: KAZNOK7_Create hands out an id, every other
// export takes it. Records are the library's own instances (KAZNOK7DLL.h):
// a getter's address stays valid until the library is unloaded; an entry's
// record pointer is valid for the call only.
#pragma once

#include "CECommonFiles/DeviceInfo/DeviceInfo.h"
#include "CEDLLCommonFiles/KAZNOK7DLL.h"

// Result codes of the exports.
inline constexpr int KAZNOK7_OK = 0;
inline constexpr int KAZNOK7_NOT_SENT = 1; // SendKey: the key frame was not written
inline constexpr int KAZNOK7_NO_OBJECT_MADE = 2; // Create
inline constexpr int KAZNOK7_NO_SUCH_ID = 3;
inline constexpr int KAZNOK7_REFUSED = 4;

extern "C" {

// 29 plain function pointers of the host's width, in this order. Every entry
// returns an int that the library ignores (but for OnKeyEvent and
// OnModuleIdInfo, whose result the listener passes back to nobody). Entries
// run on the library's serial thread, one at a time for the whole library.
struct K7CallbackTable {
    int (*OnModuleVersion)(void* context, const ModuleVersionInfo* record); // 0
    int (*OnModuleIdInfo)(void* context, const ModuleIdInfo* record);
    int (*OnAudioNormalInfo)(void* context, const AudioNormalInfo* record);
    int (*OnAudioSoundInfo)(void* context, const AudioNormalInfo* record);
    int (*OnAudioSetupValueInfo)(void* context, const AudioSetupValueInfo* record);
    int (*OnAudioClockSettingInfo)(void* context, const AudioClockSettingInfo* record); // 5
    int (*OnAudioBTInfo)(void* context, const AudioBTInfo* record);
    int (*OnAudioIPODPlayInfo)(void* context, const AudioIPODPlayInfo* record);
    int (*OnAudioUSBPlayInfo)(void* context, const AudioUSBPlayInfo* record);
    int (*OnAudioMyMusicPlayInfo)(void* context, const AudioMyMusicPlayInfo* record);
    int (*OnAudioDiscInfo)(void* context, const AudioDiscInfo* record); // 10
    int (*OnAudioRadioInfo)(void* context, const AudioRadioInfo* record);
    int (*OnAudioMediaPlayInfo)(void* context, const AudioMediaPlayInfo* record);
    int (*OnCANStringData)(void* context, const AudioStringData* record);
    int (*On422StringData)(void* context, const AudioStringData* record);
    int (*OnReserved1)(void* context, const void* record); // 15, never called
    int (*OnReserved2)(void* context, const void* record);
    int (*OnReserved3)(void* context, const void* record);
    int (*OnPictureClear)(void* context);
    int (*OnPictureInfo)(void* context, const PictureInfo* record);
    int (*OnAHUSetTempInfo)(void* context, const AHUSetTempInfo* record); // 20
    int (*OnAHUStatusInfo)(void* context, const AHUStatusInfo* record);
    int (*OnAHUCurrentTime)(void* context, const AHUCurrentTime* record);
    int (*OnAHUExternaltempInfo)(void* context, const AHUExternaltempInfo* record);
    int (*OnAHUShowRequest)(void* context);
    int (*OnAHUModeInfo)(void* context, const AHUModeInfo* record); // 25
    int (*OnModuleStatusInfo)(void* context, const ModuleStatusInfo* record);
    int (*OnKeyRecord)(void* context, const KeyRecordInfo* record);
    int (*OnKeyEvent)(void* context, int type, int flag); // 28
};

// The exports' types, for a host that binds them by name.
using KAZNOK7_CreateFn = int (*)(int* id);
using KAZNOK7_InitFn = int (*)(int id, int port, int baud, const DeviceConfig* config);
using KAZNOK7_RegisterCallbacksFn = int (*)(int id, const K7CallbackTable* table, void* context);
using KAZNOK7_SendKeyFn = int (*)(int id, int key, int state, unsigned char extra);
using KAZNOK7_RemoveFn = int (*)(int id);
using KAZNOK7_GetAudioNormalInfoFn = const AudioNormalInfo* (*)(int id);
using KAZNOK7_GetAudioSetupValueInfoFn = const AudioSetupValueInfo* (*)(int id);
using KAZNOK7_GetAudioClockSettingInfoFn = const AudioClockSettingInfo* (*)(int id);
using KAZNOK7_GetAudioBTInfoFn = const AudioBTInfo* (*)(int id);
using KAZNOK7_GetAudioIPODPlayInfoFn = const AudioIPODPlayInfo* (*)(int id);
using KAZNOK7_GetAudioUSBPlayInfoFn = const AudioUSBPlayInfo* (*)(int id);
using KAZNOK7_GetAudioMyMusicPlayInfoFn = const AudioMyMusicPlayInfo* (*)(int id);
using KAZNOK7_GetAudioRadioInfoFn = const AudioRadioInfo* (*)(int id);
using KAZNOK7_GetAudioMediaPlayInfoFn = const AudioMediaPlayInfo* (*)(int id);
using KAZNOK7_GetAudioStringDataFn = const AudioStringData* (*)(int id);
using KAZNOK7_GetAHUCurrentTimeFn = const AHUCurrentTime* (*)(int id);
using KAZNOK7_GetAHUExternaltempInfoFn = const AHUExternaltempInfo* (*)(int id);

// Create: 0 and *id; 2 and *id = 0 when no object was made (also for a null
// id pointer, or when all 32768 ids are taken).
int KAZNOK7_Create(int* id);
// Init: 0 running; 3 no such id; 4 refused (null config, port not free,
// already running, or called from the object's own callback). The config
// block is copied, never written.
int KAZNOK7_Init(int id, int port, int baud, const DeviceConfig* config);
// RegisterCallbacks: 0 (a null table silences every entry); 3 no such id.
int KAZNOK7_RegisterCallbacks(int id, const K7CallbackTable* table, void* context);
// SendKey: 0 written; 1 not written (closed port, failed write); 3 no such id.
int KAZNOK7_SendKey(int id, int key, int state, unsigned char extra);
// Remove: 0 after the object's thread has ended; 3 no such id (also while
// another Remove of it runs); 4 from inside that object's own callback.
int KAZNOK7_Remove(int id);
// Getters: the library's record, or null for an id that names no object.
const AudioNormalInfo* KAZNOK7_GetAudioNormalInfo(int id);
const AudioSetupValueInfo* KAZNOK7_GetAudioSetupValueInfo(int id);
const AudioClockSettingInfo* KAZNOK7_GetAudioClockSettingInfo(int id);
const AudioBTInfo* KAZNOK7_GetAudioBTInfo(int id);
const AudioIPODPlayInfo* KAZNOK7_GetAudioIPODPlayInfo(int id);
const AudioUSBPlayInfo* KAZNOK7_GetAudioUSBPlayInfo(int id);
const AudioMyMusicPlayInfo* KAZNOK7_GetAudioMyMusicPlayInfo(int id);
const AudioRadioInfo* KAZNOK7_GetAudioRadioInfo(int id);
const AudioMediaPlayInfo* KAZNOK7_GetAudioMediaPlayInfo(int id);
const AudioStringData* KAZNOK7_GetAudioStringData(int id);
const AHUCurrentTime* KAZNOK7_GetAHUCurrentTime(int id);
const AHUExternaltempInfo* KAZNOK7_GetAHUExternaltempInfo(int id);
}

static_assert(sizeof(K7CallbackTable) == 29 * sizeof(void*), "29 entries of the host's pointer width");

// The seventeen export names, in ordinal order (alphabetical).
inline constexpr const char* kKAZNOK7ExportNames[17] = {
    "KAZNOK7_Create",
    "KAZNOK7_GetAHUCurrentTime",
    "KAZNOK7_GetAHUExternaltempInfo",
    "KAZNOK7_GetAudioBTInfo",
    "KAZNOK7_GetAudioClockSettingInfo",
    "KAZNOK7_GetAudioIPODPlayInfo",
    "KAZNOK7_GetAudioMediaPlayInfo",
    "KAZNOK7_GetAudioMyMusicPlayInfo",
    "KAZNOK7_GetAudioNormalInfo",
    "KAZNOK7_GetAudioRadioInfo",
    "KAZNOK7_GetAudioSetupValueInfo",
    "KAZNOK7_GetAudioStringData",
    "KAZNOK7_GetAudioUSBPlayInfo",
    "KAZNOK7_Init",
    "KAZNOK7_RegisterCallbacks",
    "KAZNOK7_Remove",
    "KAZNOK7_SendKey",
};
