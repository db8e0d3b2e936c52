// One bridge library loaded through the platform loader, with one object of
// it: load and bind, create and start, keys, stop. Every failure is one line
// in `error`, and the object made so far is removed, so nothing is left
// running.
//
// The library stays mapped until the process ends, as the main program's
// does: its destructors run at exit, and the blocks it keeps for its whole
// life (trace sink, handle table) stay reachable instead of turning into
// leaks of an unmapped library.
#pragma once

#include "tools/velka-bridge-host/BridgeFamily.h"

#include <string>

namespace velka::bridgehost {

class BridgeSession {
public:
    explicit BridgeSession(const BridgeFamily& family);
    ~BridgeSession();
    BridgeSession(const BridgeSession&) = delete;
    BridgeSession& operator=(const BridgeSession&) = delete;

    // Loads `path` and binds every export of the family. Refused when the
    // library's export set is another family's (OtherFamily() then holds).
    bool Load(const std::string& path, std::string& error);
    bool OtherFamily() const { return m_otherFamily; }
    // Creates an object, registers `sink` (which must outlive Stop) and
    // starts it on "COM<port>:".
    bool Start(int port, int baud, const DeviceConfig& config, IEntrySink& sink, std::string& error);
    // SendKey's result: 0 written, 1 not written, 3 no such id.
    int SendKey(int key, int state, BYTE extra);
    // The optional exports' results; -1 when the library has no such export.
    int UpdateAudioVariation(BYTE variation);
    int UpdateParams(const DeviceConfig& config);
    // Removes the object; its threads have ended when this returns.
    void Stop();

private:
    FARPROC Bind(const char* name) const;
    // An export the library may lack: null without a trace.
    FARPROC Probe(const char* name) const;

    const BridgeFamily& m_family;
    HMODULE m_module { nullptr };
    CreateFn m_create { nullptr };
    InitFn m_init { nullptr };
    RemoveFn m_remove { nullptr };
    SendKeyFn m_sendKey { nullptr };
    UpdateAudioVariationFn m_updateAudioVariation { nullptr };
    UpdateParamsFn m_updateParams { nullptr };
    FARPROC m_registerCallbacks { nullptr };
    int m_id { -1 };
    bool m_created { false };
    bool m_otherFamily { false };
};

}
