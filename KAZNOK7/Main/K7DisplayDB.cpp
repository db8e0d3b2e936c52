/*
 * Dispatches each incoming message to its decoder and decodes the module's own messages: version,
 * status, key and identity. OnMessage asks RouteOf for a member function and the least data it
 * needs, checks the length, then calls it. The decoder writes into the shared library state first
 * and only then passes a pointer to that state to the listener. Without a listener the state is
 * still updated.
 */
#include "KAZNOK7/Main/K7DisplayDB.h"

#include "CECommonFiles/Serial/ModuleMessages.h"
#include "KAZNOK7/Main/K7Profile.h"
#include "platform/Text.h"
#include "platform/Trace.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr const char* kDisplayTag = "K7DisplayDB";

}

// Keeps a reference, so the library has to outlive this object.
template <class Profile>
CK7DisplayDB<Profile>::CK7DisplayDB(Library& library)
    : m_library(library)
{
}

// Depends on the id alone, so it is static and can be asked without a display database. An empty
// Route means the id is ignored.
template <class Profile>
typename CK7DisplayDB<Profile>::Route CK7DisplayDB<Profile>::RouteOf(WORD id)
{
    using DB = CK7DisplayDB;
    // Ids from 0x3000 up are forwarded CAN frames, with the CAN id in the low 12 bits: 0x3006 goes
    // to OnCan006 and 0x363D to OnCan63D.
    switch (id) {
    case MSG_MODULE_VERSION:
        return { &DB::OnModuleVersionMsg, kVersionBytes };
    case MSG_MODULE_STATUS:
        return { &DB::OnModuleStatusMsg, kStatusBytes };
    case MSG_MODULE_KEY:
        return { &DB::OnModuleKeyMsg, kKeyBytes };
    case MSG_MODULE_ID:
        return { &DB::OnModuleIdMsg, kIdentityBytes };
    // For the 422 text and the picture the minimum covers only the header. Their decoders must
    // check the rest against the length they are given.
    case MSG_TEXT_422:
        return { &DB::On422TextMsg, kText422HeaderBytes };
    case MSG_PICTURE_SEGMENT:
        return { &DB::OnPictureSegment, kPictureHeaderBytes };
    case 0x3009:
        // For a profile without this frame the branch is discarded at compile time, so OnCan009 is
        // not even referenced and the id is treated like an unknown one.
        if constexpr (Profile::kHasCan009)
            return { &DB::OnCan009, kCanFrameBytes };
        return {};
    case 0x3006:
        return { &DB::OnCan006, kCanFrameBytes };
    case 0x3016:
        return { &DB::OnCan016, kCanFrameBytes };
    case 0x3019:
        return { &DB::OnCan019, kCanFrameBytes };
    case 0x3028:
        return { &DB::OnCan028, kCanFrameBytes };
    case 0x3029:
        return { &DB::OnCan029, kCanFrameBytes };
    case 0x302B:
        return { &DB::OnCan02B, kCanFrameBytes };
    case 0x303A:
        return { &DB::OnCan03A, kCanFrameBytes };
    case 0x303B:
        return { &DB::OnCan03B, kCanFrameBytes };
    case 0x3051:
        return { &DB::OnCan051, kCanFrameBytes };
    case 0x306B:
        return { &DB::OnCan06B, kCanFrameBytes };
    case 0x3101:
        return { &DB::OnCan101, kCanFrameBytes };
    case 0x3102:
        return { &DB::OnCan102, kCanFrameBytes };
    case 0x3103:
        return { &DB::OnCan103, kCanFrameBytes };
    case 0x3104:
        return { &DB::OnCan104, kCanFrameBytes };
    case 0x3106:
        return { &DB::OnCan106, kCanFrameBytes };
    case 0x3107:
        return { &DB::OnCan107, kCanFrameBytes };
    case 0x3111:
        return { &DB::OnCan111, kCanFrameBytes };
    case 0x3114:
        return { &DB::OnCan114, kCanFrameBytes };
    case 0x311B:
        return { &DB::OnCan11B, kCanFrameBytes };
    case 0x3131:
        return { &DB::OnCan131, kCanFrameBytes };
    case 0x3132:
        return { &DB::OnCan132, kCanFrameBytes };
    case 0x3134:
        return { &DB::OnCan134, kCanFrameBytes };
    case 0x316A:
        return { &DB::OnCan16A, kCanFrameBytes };
    case 0x3480:
        return { &DB::OnMultiFrameText, kCanFrameBytes };
    case 0x3502:
        return { &DB::OnCan502, kCanFrameBytes };
    case 0x3531:
        return { &DB::OnCan531, kCanFrameBytes };
    case 0x363D:
        return { &DB::OnCan63D, kCanFrameBytes };
    default:
        return {};
    }
}

template <class Profile>
int CK7DisplayDB<Profile>::OnMessage(WORD id, const BYTE* data, int length)
{
    const Route route = RouteOf(id);
    // Unknown ids are dropped without a trace, unlike short messages.
    if (!route.decoder)
        return 1;
    // This is the check that lets decoders index their fixed bytes directly: a key message of 4
    // bytes stops here because OnModuleKeyMsg reads data[4]. A null pointer with a positive length
    // is refused as well.
    if (length < route.minimum || (length > 0 && !data)) {
        // First(id) only decides whether a line is traced; the message is ignored either way.
        if (m_shortTraced.First(id))
            Trace("%s : Message 0x%04X of %d bytes is ignored: %d needed.\r\n", kDisplayTag, id, length, route.minimum);
        return 1;
    }
    (this->*route.decoder)(data, length);
    return 1;
}

template <class Profile>
void CK7DisplayDB<Profile>::OnModuleVersionMsg(const BYTE* data, int)
{
    K7ModuleInfo& module = m_library.module;
    // MakerIndex and VersionText are also written by OnModuleIdMsg, so they show whichever of the
    // two messages came last.
    module.MakerIndex = data[1];
    ReadModuleVersion(data, module.ModuleName, module.VersionText, kModuleTextLength);

    if (m_listener)
        m_listener->OnModuleVersionReceived(&module);
}

template <class Profile>
void CK7DisplayDB<Profile>::OnModuleStatusMsg(const BYTE* data, int)
{
    K7ModuleInfo& module = m_library.module;
    // Dividing by 10.0 rather than 10 keeps the fraction: 138 becomes 13.8, not 13.
    module.StatusValue = data[0] / 10.0;
    module.StatusByte2 = data[2];
    // Byte 4 decides alone. When it is 0 the level is stored as 0, whatever bytes 6 and 7 carry.
    if (data[4] != 0) {
        module.IlluminationLevel = ScaleIlluminationLevel(IlluminationLevelOf(data));
        module.IlluminationOn = 1;
    } else {
        module.IlluminationLevel = 0;
        module.IlluminationOn = 0;
    }
    if (m_listener)
        m_listener->OnModuleStatusChanged(&module);
}

template <class Profile>
void CK7DisplayDB<Profile>::OnModuleKeyMsg(const BYTE* data, int)
{
    K7ModuleInfo& module = m_library.module;
    // The five bytes are stored as they came, and the listener is called for each message, even
    // when it repeats the previous one.
    module.KeyType = data[0];
    module.KeyCode = data[1];
    module.KeyKind = data[2];
    module.KeyValue = data[3];
    module.KeyExtra = data[4];
    if (m_listener)
        m_listener->OnKeyRecordReceived(&module);
}

template <class Profile>
void CK7DisplayDB<Profile>::OnModuleIdMsg(const BYTE* data, int length)
{
    const std::optional<ModuleIdFields> identity
        = ReadModuleIdentity({ data, static_cast<std::size_t>(length) }, Profile::kTables);
    // An identity that cannot be read leaves the module info untouched and the listener uncalled,
    // so no half-updated record is seen.
    if (!identity)
        return;
    K7ModuleInfo& module = m_library.module;
    module.MakerIndex = identity->maker;
    module.ProductNumber = identity->product;
    module.ModuleTypeIndex = identity->moduleType;
    module.Variant = identity->variant;
    module.VehicleIndex = identity->vehicle;
    FormatTenths(module.VersionText, kModuleTextLength, identity->version);
    if (m_listener)
        m_listener->OnModuleIdReceived(&module);
}

// Instantiates the members whose bodies are visible here. Those defined in other source files need
// their own instantiation there, as K7_TEXT_DECODERS does for the texts and the picture.
template class CK7DisplayDB<VELKA_BRIDGE_PROFILE>;
