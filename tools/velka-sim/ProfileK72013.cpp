// The K7 2013 family's module:
//
//   announce   0x2000 version, 0x2009 identity, 0x2001 status (ModuleIdentity.h)
//   host       0x1009 configuration (checked against the library's tables),
//              0x1003 refresh, 0x1001 key, 0x100A firmware request
//   steps      cantext, text422, picture (ModuleTexts.h)
#include "tools/velka-sim/ProfileK72013.h"

#include "CECommonFiles/DeviceInfo/DeviceInfo.h"
#include "KAZNOK7/Main/K7Profile.h"
#include "VELKA_K72013_PROFILES.h"
#include "tools/velka-sim/HostMessages.h"
#include "tools/velka-sim/ModuleTexts.h"
#include "tools/velka-sim/TabledProfile.h"

#include <vector>

namespace velka::sim {

namespace {

// Adds no state of its own: the library's name, summary and tables go to the inherited
// constructor, and the family's profiles differ only in what ProfileOf passes there.
class K7Family2013 final : public TabledProfile {
public:
    using TabledProfile::TabledProfile;

    std::vector<Bytes> Announcement(const ModuleIdentity& identity) const override
    {
        return { identity.VersionMessage(), identity.IdentityMessage(), identity.StatusMessage() };
    }

    HostMeaning Interpret(WORD id, const Bytes& data) const override
    {
        switch (id) {
        case kMsgHostConfig:
            return InterpretConfiguration(data, Tables());
        case kMsgHostRefresh:
            return { HostRole::Other, " refresh" };
        case kMsgHostKey:
            return InterpretKey(data);
        case kMsgHostDownload:
            return { HostRole::FirmwareRequest, " firmware request" };
        default:
            // An id that is not listed is still a valid result with a role of its own, so an
            // unexpected host message is named and not treated as a failure.
            return { HostRole::Other, " unknown message" };
        }
    }

    bool ParseOwnStep(
        const Tokens& tokens, std::vector<ScenarioStep>& steps, bool& parsed, std::string& error) const override;
};

// picture KIND SEGMENTS NAME [VALUE] [plain]
bool ParsePicture(const Tokens& tokens, std::vector<ScenarioStep>& steps, std::string& error)
{
    WORD kind = 0;
    long long segments = 0;
    // The size test must come first, because the later operands read tokens[1] and tokens[2].
    // ParseNumber gets the upper bound of 10; the lower bound of 5 is tested here.
    if (tokens.size() < 4 || !ParseHexWord(tokens[1], kind) || kind > 0xFF || !ParseNumber(tokens[2], 10, segments)
        || segments < 5) {
        error = "picture needs KIND (hex byte), SEGMENTS (5 to 10) and a pattern";
        return false;
    }
    // Index of the first token not yet used. In "picture 1 5 solid 3C plain" it starts at 4,
    // solid's value moves it to 5, "plain" to 6, and NoMoreTokens then finds nothing left.
    std::size_t next = 4;
    Bytes value;
    if (tokens[3] == "solid") {
        if (tokens.size() < 5 || !ParseHexBytes(tokens, 4, 5, value, error) || value.size() != 1) {
            error = "solid needs one hex byte";
            return false;
        }
        next = 5;
    }
    // An empty result is how PicturePattern reports an unknown name. The 0 stands in for patterns
    // that take no value; solid has its byte by now.
    const Bytes pixels = PicturePattern(tokens[3], value.empty() ? 0 : value[0]);
    if (pixels.empty()) {
        error = "unknown picture \"" + std::string(tokens[3]) + "\" (gradient, solid XX)";
        return false;
    }
    bool runs = true;
    if (next < tokens.size() && tokens[next] == "plain") {
        runs = false;
        ++next;
    }
    if (!NoMoreTokens(tokens, next, error))
        return false;
    std::vector<Bytes> messages;
    // The checks above keep both casts in range: kind is at most 0xFF and segments lies between 5
    // and 10.
    if (!PictureSegments(static_cast<BYTE>(kind), pixels, static_cast<int>(segments), runs, messages, error))
        return false;
    AddSends(kMsgPictureSegment, messages, steps);
    return true;
}

// Lines that become several module messages, all sent one after another:
//   cantext BYTES...                  0x3480 first and consecutive frames
//   text422 BYTES...                  one 0x2016 with the length in front
//   picture KIND SEGMENTS NAME [VALUE] [plain]
bool ParseComposite(const Tokens& tokens, std::vector<ScenarioStep>& steps, std::string& error)
{
    // Picture branches off before the hex parsing, since its pattern name and "plain" are not
    // bytes. For the other two verbs, every token after the verb belongs to the record.
    if (tokens[0] == "picture")
        return ParsePicture(tokens, steps, error);
    Bytes record;
    if (!ParseHexBytes(tokens, 1, tokens.size(), record, error))
        return false;
    if (tokens[0] == "text422") {
        AddSends(kMsgText422, { Text422Data(record) }, steps);
        return true;
    }
    // Reached by cantext only, as text422 has already returned.
    if (record.empty() || record.size() > kMaxCanTextRecord) {
        error = "a CAN text record has 1 to 255 bytes";
        return false;
    }
    AddSends(kMsgCanText, CanTextFrames(record), steps);
    return true;
}

// The return value says whether the verb is this family's, and `parsed` whether the line was good.
// On false nothing is touched, and ParseScenario tries the common steps. The earlier K7 family
// also sends its cantext lines through here.
bool K7Family2013::ParseOwnStep(
    const Tokens& tokens, std::vector<ScenarioStep>& steps, bool& parsed, std::string& error) const
{
    const std::string_view verb = tokens[0];
    if (verb != "cantext" && verb != "text422" && verb != "picture")
        return false;
    parsed = ParseComposite(tokens, steps, error);
    return true;
}

// Each library type instantiates its own function and so its own static profile, built on the
// first call. The returned address stays valid until the program ends.
template <class Library>
const Profile* ProfileOf()
{
    static const K7Family2013 kProfile { Library::kLibraryName, Library::kSummary, Library::kTables };
    return &kProfile;
}

}

// The list macro applies the helper macro to each library, and the trailing comma turns the
// results into an initializer list. The vector is static because the span only points into it.
// Callers take front() of this span, so the list must not be empty.
std::span<const Profile* const> K72013Profiles()
{
#define VELKA_K72013_SIM_PROFILE(Library) ProfileOf<Library>(),
    static const std::vector<const Profile*> kProfiles { VELKA_K72013_PROFILES(VELKA_K72013_SIM_PROFILE) };
#undef VELKA_K72013_SIM_PROFILE
    return kProfiles;
}

}
