// The Zaziziv module of VelkaGUI:
//
//   host       0x1000 hello (the first configures the module; each gets a
//              0x2000), 0x1003 refresh, 0x1001 key (01 10 code, by name),
//              0xF082 00 00: raw firmware packets follow (F082Module.h)
//   announce   0x2000  version  'M'  model (5 bytes)  00
//              0x2001  voltage  00  status  00  00  illumination on  level (u16)
//
// A maker of 0 sends 0 instead of 'M', which closes VelkaGUI's gate to the
// head-unit messages.
#include "tools/velka-sim/ProfileVelkaGUI.h"

#include "VelkaGUI/Comm/Zaziziv/ZazizivKeys.h"
#include "VelkaGUI/FWDownload/F082Packet.h"

namespace velka::sim {

namespace {

constexpr WORD kMsgHostHello = MSG_HOST_HELLO;
constexpr BYTE kLinkValidMark = 'M';
// The model field has a fixed width: a shorter name is filled up with zeros, a longer one is cut
// after five characters.
constexpr std::size_t kModelLength = 5;
constexpr BYTE kStatusByte = 0;

// Starts a message with its id, low byte first: 0x2000 becomes 00 20.
Bytes WithId(WORD id) { return { static_cast<BYTE>(id & 0xFF), static_cast<BYTE>(id >> 8) }; }

// Always ten bytes: two for the id, then version, mark, five of the name and a closing 0. A name
// "AB" is sent as 41 42 00 00 00.
Bytes VersionMessage(const ModuleIdentity& identity)
{
    Bytes out = WithId(kMsgModuleVersion);
    out.push_back(identity.version);
    out.push_back(identity.maker != 0 ? kLinkValidMark : 0);
    for (std::size_t i = 0; i < kModelLength; ++i)
        out.push_back(i < identity.name.size() ? static_cast<BYTE>(identity.name[i]) : 0);
    out.push_back(0);
    return out;
}

Bytes StatusMessage(const ModuleIdentity& identity)
{
    Bytes out = WithId(kMsgModuleStatus);
    const WORD level = static_cast<WORD>(identity.illumination);
    // The level goes out low byte first, and the flag before it is 1 for any illumination above 0.
    const Bytes data { identity.voltage, 0, kStatusByte, 0, 0, static_cast<BYTE>(identity.illumination > 0 ? 1 : 0),
        static_cast<BYTE>(level & 0xFF), static_cast<BYTE>(level >> 8) };
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

class ZazizivModule final : public Profile {
public:
    std::string_view Name() const override { return "VelkaGUI"; }
    std::string_view Summary() const override { return "the Zaziziv module of VelkaGUI (hello, no configuration)"; }

    std::vector<Bytes> Announcement(const ModuleIdentity& identity) const override
    {
        return { VersionMessage(identity), StatusMessage(identity) };
    }

    HostMeaning Interpret(WORD id, const Bytes& data) const override
    {
        switch (id) {
        case kMsgHostHello:
            // Hello carries the Configuration role here, as this module gets no separate
            // configuration message.
            return { HostRole::Configuration, " hello" };
        case kMsgHostRefresh:
            return { HostRole::Other, " refresh" };
        case MSG_FW_ENTER_DOWNLOAD:
            return { HostRole::RawDownload, " enter download" };
        case kMsgHostKey: {
            // A key message without data has no code to look up, so it must be answered before
            // data[0] is read.
            if (data.empty())
                return { HostRole::Other, " key: none" };
            // An empty name means the code is not in the key table; the code is then shown in hex.
            const std::string_view name = ZazizivKeyName(data[0]);
            return { HostRole::Other,
                " key: " + (name.empty() ? "unknown " + HexBytes(data.data(), 1) : std::string(name)) };
        }
        default:
            return { HostRole::Other, " unknown message" };
        }
    }

    // ParseScenario hands this to DownloadFaultFits, which decides with it whether a fault step
    // suits the profile.
    bool RawDownload() const override { return true; }

    // Every hello gets the version message, not just the first: the profile keeps no state and
    // cannot tell them apart. Other messages get an empty list, which means no reply.
    std::vector<Bytes> Replies(WORD id, const Bytes&, const ModuleIdentity& identity) const override
    {
        if (id == kMsgHostHello)
            return { VersionMessage(identity) };
        return {};
    }

    // There are no steps of its own, so each scenario line goes on to the common parser.
    bool ParseOwnStep(const Tokens&, std::vector<ScenarioStep>&, bool&, std::string&) const override { return false; }
};

// A single constant object without data members, so all users can share it by reference.
const ZazizivModule kZaziziv;

}

const Profile& VelkaGUIProfile() { return kZaziziv; }

}
