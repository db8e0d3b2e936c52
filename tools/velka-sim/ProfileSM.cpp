// The SM family's module:
//
//   announce   0x2000 version, 0x2009 identity (a vehicle outside the
//              family's 21 is announced as 13), 0x2001 status in the SM
//              layout: voltage | 0 | 0 | 0 | 0 | on | level (u16)
//   host       0x1000 hello, 0x1009 configuration (10 makers, 21
//              vehicles), 0x1003 refresh
//   steps      cantext [id=NNN] BYTES...   first and consecutive frames on
//                                          CAN NNN (hex, 121 unless given)
//              smdisplay OP TYPE HEADER... text=FIELDS
//                                          one display message on CAN 0x121
//                                          (SmDisplayMessage.h); OP and TYPE
//                                          a character or a hex byte
#include "tools/velka-sim/ProfileSM.h"

#include "CEDLLCommonFiles/KAZNOSM2K10DLL.h"
#include "KAZNOSM2K10/Main/SMProfile.h"
#include "VELKA_SM_PROFILES.h"
#include "tools/velka-sim/HostMessages.h"
#include "tools/velka-sim/ModuleTexts.h"
#include "tools/velka-sim/SmDisplayMessage.h"

#include <vector>

namespace velka::sim {

namespace {

using sm::kTables;
constexpr WORD kAnnouncedVehicle = 13;
constexpr WORD kDisplayCan = 0x121;
// The CAN id is ORed into the low twelve bits, so a frame for CAN 0x121 travels as message 0x3121.
constexpr WORD kCanMessage = 0x3000;
constexpr WORD kHostHello = 0x1000;

// Builds the two id bytes, low byte first, and eight data bytes. An illumination of 300 (0x012C)
// gives on = 1 and the level bytes 2C 01; 0 gives on = 0 and 00 00.
Bytes SmStatusMessage(const ModuleIdentity& identity)
{
    const WORD level = static_cast<WORD>(identity.illumination);
    return { kMsgModuleStatus & 0xFF, kMsgModuleStatus >> 8, identity.voltage, 0, 0, 0, 0,
        static_cast<BYTE>(identity.illumination > 0 ? 1 : 0), static_cast<BYTE>(level & 0xFF),
        static_cast<BYTE>(level >> 8) };
}

// "%" or "25": one character, or a hex byte.
bool ParseCodeByte(std::string_view token, BYTE& value)
{
    // A single character is taken as itself, even when it is a digit: "5" gives 0x35. The byte
    // five has to be written "05".
    if (token.size() == 1) {
        value = static_cast<BYTE>(token[0]);
        return true;
    }
    WORD word = 0;
    // ParseHexWord accepts a whole word, so a value above one byte has to be turned away here,
    // before the cast would cut it.
    if (!ParseHexWord(token, word) || word > 0xFF)
        return false;
    value = static_cast<BYTE>(word);
    return true;
}

// Reads the optional id and then the record, and adds the frames only once both are good, so a
// failed line leaves `steps` as it was.
bool ParseCanText(const Tokens& tokens, std::vector<ScenarioStep>& steps, std::string& error)
{
    std::size_t from = 1;
    WORD id = kDisplayCan;
    // The id is recognised only directly after the verb. Further along, "id=" would be read as a
    // hex byte of the record.
    if (tokens.size() > 1 && tokens[1].starts_with("id=")) {
        // Three hex digits are the limit because a larger id would run into the bits of
        // kCanMessage when the two are ORed.
        if (!ParseHexWord(tokens[1].substr(3), id) || id > 0xFFF) {
            error = "id= takes a CAN id of up to three hex digits";
            return false;
        }
        from = 2;
    }
    Bytes record;
    if (!ParseHexBytes(tokens, from, tokens.size(), record, error))
        return false;
    if (record.empty() || record.size() > kMaxCanTextRecord) {
        error = "a CAN text record has 1 to 255 bytes";
        return false;
    }
    AddSends(static_cast<WORD>(kCanMessage | id), CanTextFrames(record), steps);
    return true;
}

// Cuts the line into three parts: the two code bytes, the header bytes up to the text= token, and
// the text itself. The message built from them is framed just like a cantext record.
bool ParseSmDisplay(const Tokens& tokens, std::vector<ScenarioStep>& steps, std::string& error)
{
    BYTE opcode = 0;
    BYTE type = 0;
    if (tokens.size() < 3 || !ParseCodeByte(tokens[1], opcode) || !ParseCodeByte(tokens[2], type)) {
        error = "smdisplay needs OP and TYPE (a character or a hex byte), header bytes and text=";
        return false;
    }
    // Without a text= token this stops at tokens.size(): all remaining tokens are then header
    // bytes, and the message gets no lines.
    std::size_t textAt = 3;
    while (textAt < tokens.size() && !tokens[textAt].starts_with("text="))
        ++textAt;
    Bytes header;
    if (!ParseHexBytes(tokens, 3, textAt, header, error))
        return false;
    std::vector<SmDisplayLine> lines;
    if (textAt < tokens.size()) {
        // Skips the five characters of "text=". Tokens are split at blanks, so the fields cannot
        // contain one; a word after a blank becomes a further token, which NoMoreTokens rejects.
        lines = SmDisplayLines(tokens[textAt].substr(5));
        if (!NoMoreTokens(tokens, textAt + 1, error))
            return false;
    }
    const Bytes message = SmDisplayMessage(opcode, type, header, lines);
    // Measured on the finished message, since the opcode, type, header and lines together have to
    // fit into one CAN text record.
    if (message.size() > kMaxCanTextRecord) {
        error = "a display message has at most 255 bytes";
        return false;
    }
    AddSends(static_cast<WORD>(kCanMessage | kDisplayCan), CanTextFrames(message), steps);
    return true;
}

// Derives from Profile directly and keeps no tables, because all libraries of this family use the
// same sm::kTables.
class SMFamily final : public Profile {
public:
    // Both strings are kept as views and not copied, so they must live as long as the profile.
    constexpr SMFamily(std::string_view name, std::string_view summary)
        : m_name(name)
        , m_summary(summary)
    {
    }

    std::string_view Name() const override { return m_name; }
    std::string_view Summary() const override { return m_summary; }

    std::vector<Bytes> Announcement(const ModuleIdentity& identity) const override
    {
        ModuleIdentity announced = identity;
        // Vehicles count from 0, so with 21 of them 20 is kept and 21 becomes 13. The change is
        // made on a copy; the caller's identity keeps the number it was given.
        if (announced.vehicle >= kTables.vehicleCount)
            announced.vehicle = kAnnouncedVehicle;
        return { announced.VersionMessage(), announced.IdentityMessage(), SmStatusMessage(announced) };
    }

    HostMeaning Interpret(WORD id, const Bytes& data) const override
    {
        switch (id) {
        case kMsgHostConfig:
            return InterpretConfiguration(data, kTables);
        case kMsgHostRefresh:
            return { HostRole::Other, " refresh" };
        case kHostHello:
            return { HostRole::Other, " hello" };
        default:
            return { HostRole::Other, " unknown message" };
        }
    }

    // Returns true for a verb of this family even if its line is bad; `parsed` and `error` then
    // tell the outcome. For other verbs both stay untouched, and the common steps get their turn.
    bool ParseOwnStep(
        const Tokens& tokens, std::vector<ScenarioStep>& steps, bool& parsed, std::string& error) const override
    {
        if (tokens[0] == "cantext")
            parsed = ParseCanText(tokens, steps, error);
        else if (tokens[0] == "smdisplay")
            parsed = ParseSmDisplay(tokens, steps, error);
        else
            return false;
        return true;
    }

private:
    std::string_view m_name;
    std::string_view m_summary;
};

// One static profile for each library type, made on first use; the pointers handed out stay valid.
template <class Library>
const Profile* ProfileOf()
{
    static const SMFamily kProfile { Library::kLibraryName, Library::kSummary };
    return &kProfile;
}

}

// Expands the library list into pointers once. The vector has to be static, as the returned span
// does not own its elements.
std::span<const Profile* const> SMProfiles()
{
#define VELKA_SM_SIM_PROFILE(Library) ProfileOf<Library>(),
    static const std::vector<const Profile*> kProfiles { VELKA_SM_PROFILES(VELKA_SM_SIM_PROFILE) };
#undef VELKA_SM_SIM_PROFILE
    return kProfiles;
}

}
