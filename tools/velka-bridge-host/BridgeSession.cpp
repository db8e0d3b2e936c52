/*
 * Drives one bridge library through a fixed order of calls: Load maps the file and binds its
 * exports, Start makes an object, registers the sink and initialises it on the port, the senders
 * use that object, and Stop removes it. The bound pointers and m_created carry the state between
 * the calls. Stop clears both, so a Start after it needs a new Load. Once the library is mapped, a
 * failing check in Load or step in Start ends in Stop, which undoes what was made so far.
 */
#include "tools/velka-bridge-host/BridgeSession.h"

#include "CECommonFiles/Serial/HostMessages.h"
#include "CECommonFiles/Serial/Serial.h"
#include "platform/Sync.h"
#include "platform/Text.h"
#include "platform/serial/Comm.h"
#include "tools/velka-bridge-host/Families.h"

#include <algorithm>
#include <filesystem>
#include <vector>

namespace velka::bridgehost {

namespace {

template <class Function>
Function As(FARPROC proc)
{
    // The frame's exports are C functions of exactly these types.
    return reinterpret_cast<Function>(proc);
}

std::string PortName(int port) { return "COM" + std::to_string(port) + ":"; }

// Why Init refused, as far as the port tells, with the device it stands for.
std::string PortProblem(int port)
{
    const std::string device = platform::ComDevicePath(platform::Utf8ToUtf16(PortName(port)).c_str());
    const std::string name = PortName(port) + " (" + device + ")";
    switch (CSerial::CheckPort(port)) {
    case CSerial::EPortNotAvailable:
        return "port " + name + " does not exist";
    case CSerial::EPortInUse:
        return "port " + name + " is busy";
    // The port is free, so the refusal is put down to the object itself.
    case CSerial::EPortAvailable:
        return "the object refused to start on " + name;
    default:
        return "port " + name + " cannot be opened";
    }
}

}

BridgeSession::BridgeSession(const BridgeFamily& family)
    : m_family(family)
{
}

BridgeSession::~BridgeSession() { Stop(); }

FARPROC BridgeSession::Bind(const char* name) const
{
    return GetProcAddress(m_module, (std::string(m_family.exportPrefix) + name).c_str());
}

FARPROC BridgeSession::Probe(const char* name) const
{
    return platform::FindExport(m_module, (std::string(m_family.exportPrefix) + name).c_str());
}

bool BridgeSession::Load(const std::string& path, std::string& error)
{
    // A bare file name means this folder, not the loader's search path.
    const std::string file = std::filesystem::absolute(path).string();
    std::string why;
    m_module = platform::LoadLibraryWithReason(platform::Utf8ToUtf16(file).c_str(), &why);
    if (m_module == nullptr) {
        error = path
            + (GetLastError() == ERROR_BAD_EXE_FORMAT ? ": not a library for this machine"
                                                      : ": no such library, or it cannot be loaded")
            + " (" + why + ")";
        return false;
    }
    // The export set names the family; a library that is another family's,
    // renamed or given the wrong --family, would be called through the wrong
    // table and records.
    const auto has = [&](const char* name) { return platform::FindExport(m_module, name) != nullptr; };
    // The list is empty when the library's known exports equal no family's set; the loop below
    // then names the first export missing. Families with equal sets are all returned, so it is
    // enough that m_family is among them.
    const std::vector<const BridgeFamily*> families = FamiliesWithExports(has);
    if (!families.empty() && std::find(families.begin(), families.end(), &m_family) == families.end()) {
        error = path + ": its exports are those of " + FamilyNames(families) + ", not of " + std::string(m_family.name)
            + " (name its family with --family)";
        // Stop leaves this flag alone, so OtherFamily() still answers after the failed Load.
        m_otherFamily = true;
        Stop();
        return false;
    }
    for (const char* name : m_family.exports) {
        if (!has(name)) {
            error = path + ": no export " + name + " (not a " + std::string(m_family.name) + " library?)";
            Stop();
            return false;
        }
    }
    m_create = As<CreateFn>(Bind("Create"));
    m_init = As<InitFn>(Bind("Init"));
    m_remove = As<RemoveFn>(Bind("Remove"));
    // Kept untyped, since the callback table it takes differs by family;
    // m_family.registerCallbacks makes the typed call.
    m_registerCallbacks = Bind("RegisterCallbacks");
    if (m_family.takesKeys)
        m_sendKey = As<SendKeyFn>(Bind("SendKey"));
    // Null is no failure for these two: the matching method then returns -1.
    m_updateAudioVariation = As<UpdateAudioVariationFn>(Probe("UpdateAudioVariation"));
    m_updateParams = As<UpdateParamsFn>(Probe("UpdateParams"));
    if (!m_create || !m_init || !m_remove || !m_registerCallbacks || (m_family.takesKeys && !m_sendKey)) {
        error = path + ": the family's frame exports are not all there";
        Stop();
        return false;
    }
    return true;
}

bool BridgeSession::Start(int port, int baud, const DeviceConfig& config, IEntrySink& sink, std::string& error)
{
    const std::string prefix(m_family.exportPrefix);
    // Null before the first Load and again after Stop.
    if (m_create == nullptr) {
        error = "no library loaded";
        return false;
    }
    int id = 0;
    // On failure no object exists yet, so Stop only clears the pointers.
    if (const int result = m_create(&id); result != kBridgeOk) {
        error = prefix + "Create made no object (" + std::to_string(result) + ")";
        Stop();
        return false;
    }
    // Noted before the next steps, so that Stop calls Remove if one of them fails.
    m_id = id;
    m_created = true;
    // Comes before Init so that the sink is in place when the object starts on the port.
    if (const int result = m_family.registerCallbacks(m_registerCallbacks, m_id, &sink); result != kBridgeOk) {
        error = prefix + "RegisterCallbacks refused (" + std::to_string(result) + ")";
        Stop();
        return false;
    }
    if (const int result = m_init(m_id, port, baud, &config); result != kBridgeOk) {
        error = PortProblem(port) + " (" + prefix + "Init answered " + std::to_string(result) + ")";
        Stop();
        return false;
    }
    return true;
}

int BridgeSession::SendKey(int key, int state, BYTE extra)
{
    // -1 lies outside the library's own results 0, 1 and 3, so a caller can tell that nothing was
    // called.
    if (!m_created || m_sendKey == nullptr)
        return -1;
    return m_sendKey(m_id, key, state, extra);
}

int BridgeSession::UpdateAudioVariation(BYTE variation)
{
    if (!m_created || m_updateAudioVariation == nullptr)
        return -1;
    const k5::AudioVariation message { MSG_AUDIO_VARIATION, variation };
    return m_updateAudioVariation(m_id, &message);
}

int BridgeSession::UpdateParams(const DeviceConfig& config)
{
    if (!m_created || m_updateParams == nullptr)
        return -1;
    return m_updateParams(m_id, &config);
}

void BridgeSession::Stop()
{
    // Remove goes through a pointer cleared below, so it must come first. With m_created false, a
    // second Stop, such as the destructor's after an explicit one, calls nothing in the library.
    // m_id keeps its old value, which is why the senders test m_created.
    if (m_created)
        m_remove(m_id);
    m_created = false;
    m_create = nullptr;
    m_init = nullptr;
    m_remove = nullptr;
    m_sendKey = nullptr;
    m_updateAudioVariation = nullptr;
    m_updateParams = nullptr;
    m_registerCallbacks = nullptr;
}

}
