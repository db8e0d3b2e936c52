// The K5 family's module, one profile per library of K5Profile.h:
//
//   announce   0x2000 version, maker, name, 0; 0x2004 second version (where
//              built); 0x2009 identity (made valid for the build's tables);
//              0x2001 in the K5 layout, byte 1 non-zero (first flag 0)
//   host       0x1000 hello, 0x1009 configuration (checked against the
//              build's tables), 0x100A audio variation, 0x1003 refresh,
//              0x1001 key
//   steps      screen NAME [VALUE] [plain] [fault total|order|short|over]
//              NAME: gradient, solid XX, a file (PBM P4 256x144, or raw),
//              or row N: a gradient whose main regions match the Nth
//              complete row of the build's HeadUnitScreenTable
#include "tools/velka-sim/ProfileK5.h"

#include "CECommonFiles/CRC/Crc32Forge.h"
#include "KAZNOK5/Main/K5Profiles.h"
#include "tools/velka-sim/HostMessages.h"
#include "tools/velka-sim/InputFile.h"
#include "tools/velka-sim/ModuleTexts.h"
#include "tools/velka-sim/Wire.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <iterator>
#include <sstream>
#include <vector>

namespace velka::sim {

namespace {

constexpr WORD kMsgZeroFrame = 0x0000;
constexpr WORD kMsgHostHello = MSG_HOST_HELLO;
constexpr WORD kMsgAudioVariation = MSG_AUDIO_VARIATION;
constexpr WORD kMsgModuleSubversion = MSG_MODULE_SUBVERSION;
constexpr WORD kMsgScreen = MSG_MODULE_SCREEN;
constexpr int kSegments = 4;
constexpr int kPbmWidth = 256;
constexpr int kPbmHeight = 144;

// A PBM (P4, 256x144: 32 bytes a row) or the file's bytes as they are.
bool ScreenFile(std::string_view path, int size, Bytes& pixels, std::string& error)
{
    // Room for the largest screen and a PBM's header with comments.
    constexpr std::size_t kMaxScreenFile = 1u << 20;
    std::string text, why;
    if (!ReadInputFile(std::string(path), kMaxScreenFile, text, why)) {
        error = "cannot read \"" + std::string(path) + "\" (" + why + ")";
        return false;
    }
    if (text.rfind("P4", 0) == 0) {
        std::istringstream header(text);
        std::string magic;
        int width = 0, height = 0;
        header >> magic >> width >> height;
        const auto start = static_cast<std::size_t>(header.tellg()) + 1;
        if (!header || width != kPbmWidth || height != kPbmHeight || text.size() < start + kPbmWidth / 8 * kPbmHeight) {
            error = "a screen picture is a PBM (P4) of 256x144";
            return false;
        }
        pixels.assign(text.begin() + static_cast<long>(start),
            text.begin() + static_cast<long>(start + kPbmWidth / 8 * kPbmHeight));
    } else {
        pixels.assign(text.begin(), text.end());
    }
    if (pixels.size() > static_cast<std::size_t>(size))
        pixels.resize(static_cast<std::size_t>(size));
    return true;
}

template <class Library>
class K5Family final : public Profile {
public:
    std::string_view Name() const override { return Library::kLibraryName; }
    std::string_view Summary() const override { return Library::kSummary; }

    std::vector<Bytes> Announcement(const ModuleIdentity& identity) const override
    {
        std::vector<Bytes> out;
        Bytes version = identity.VersionMessage();
        version.push_back(0); // the K5 libraries read the name to its zero
        out.push_back(version);
        if constexpr (Library::kHasSubVersion)
            out.push_back({ kMsgModuleSubversion & 0xFF, kMsgModuleSubversion >> 8, identity.version });
        out.push_back(identity.InsideTables(Library::kTables).IdentityMessage());
        Bytes status = identity.StatusMessage();
        status[3] = 1; // byte 1 non-zero: the first flag 0
        out.push_back(status);
        return out;
    }

    HostMeaning Interpret(WORD id, const Bytes& data) const override
    {
        switch (id) {
        case kMsgZeroFrame:
            return { HostRole::Other, " zero frame" };
        case kMsgHostHello:
            return { HostRole::Other, " hello" };
        case kMsgHostConfig:
            return InterpretConfiguration(data, Library::kTables);
        case kMsgAudioVariation:
            return { HostRole::Other, " audio variation " + (data.empty() ? std::string("?") : HexBytes(data)) };
        case kMsgHostRefresh:
            return { HostRole::Other, " refresh" };
        case kMsgHostKey:
            return InterpretKey(data);
        default:
            return { HostRole::Other, " unknown message" };
        }
    }

    bool ParseOwnStep(
        const Tokens& tokens, std::vector<ScenarioStep>& steps, bool& parsed, std::string& error) const override
    {
        if (tokens[0] != "screen")
            return false;
        parsed = ParseScreen(tokens, steps, error);
        return true;
    }

private:
    static bool ParseScreen(const Tokens& tokens, std::vector<ScenarioStep>& steps, std::string& error)
    {
        constexpr int kDecoded = Library::Limits::kDecodedMax;
        if (tokens.size() < 2) {
            error = "screen needs a picture: gradient, solid XX or a file";
            return false;
        }
        std::size_t next = 2;
        Bytes pixels;
        if (tokens[1] == "solid") {
            Bytes value;
            if (tokens.size() < 3 || !ParseHexBytes(tokens, 2, 3, value, error) || value.size() != 1) {
                error = "solid needs one hex byte";
                return false;
            }
            pixels = PicturePattern("solid", value[0], kDecoded);
            next = 3;
        } else if (tokens[1] == "gradient") {
            pixels = PicturePattern("gradient", 0, kDecoded);
        } else if (tokens[1] == "row") {
            if (tokens.size() < 3 || !ScreenRow(tokens[2], pixels, error))
                return false;
            next = 3;
        } else if (!ScreenFile(tokens[1], kDecoded, pixels, error)) {
            return false;
        }
        bool runs = true;
        std::string_view fault;
        while (next < tokens.size()) {
            if (tokens[next] == "plain") {
                runs = false;
                ++next;
            } else if (tokens[next] == "fault" && next + 1 < tokens.size()) {
                fault = tokens[next + 1];
                next += 2;
            } else {
                return NoMoreTokens(tokens, next, error);
            }
        }
        std::vector<Bytes> messages;
        if (!ScreenSegments(pixels, Library::Limits::kSegmentMax, runs, fault, messages, error))
            return false;
        AddSends(kMsgScreen, messages, steps);
        return true;
    }

    // A gradient forged to match the Nth complete row (from 1).
    static bool ScreenRow(std::string_view number, Bytes& pixels, std::string& error)
    {
        constexpr auto kLayout = Library::kSignatureLayout;
        const auto rows = Library::kScreens.Signatures.Screens;
        std::size_t n = 0;
        const auto parsed = std::from_chars(number.data(), number.data() + number.size(), n);
        if (kLayout.Form == k5::ESignatureForm::None || parsed.ec != std::errc()
            || parsed.ptr != number.data() + number.size() || n < 1 || n > rows.size()) {
            error = "screen row needs 1 to " + std::to_string(rows.size()) + ": the complete rows of "
                + Library::kLibraryName + "'s screen table";
            return false;
        }
        pixels = PicturePattern("gradient", 0, Library::Limits::kDecodedMax);
        auto force = [&](const k5::Region& r, DWORD signature) {
            ForceBufferCrc32(pixels.data() + r.Line * kLayout.L + r.First, r.Length, signature);
        };
        force(kLayout.MainA, rows[n - 1].A);
        if (kLayout.Form != k5::ESignatureForm::Ray)
            force(kLayout.MainB, rows[n - 1].B);
        return true;
    }
};

template <class Library>
const Profile* ProfileOf()
{
    static const K5Family<Library> kProfile {};
    return &kProfile;
}

}

std::span<const Profile* const> K5Profiles()
{
#define VELKA_K5_SIM_PROFILE(Library) ProfileOf<Library>(),
    static const std::vector<const Profile*> kProfiles { VELKA_K5_PROFILES(VELKA_K5_SIM_PROFILE) };
#undef VELKA_K5_SIM_PROFILE
    return kProfiles;
}

Bytes ScreenSegment(int index, int announced, int total, const Bytes& body)
{
    Bytes payload(6 + body.size());
    payload[1] = static_cast<BYTE>(announced);
    payload[2] = static_cast<BYTE>(announced >> 8);
    payload[3] = static_cast<BYTE>(total);
    payload[4] = static_cast<BYTE>(total >> 8);
    payload[5] = static_cast<BYTE>(index);
    std::copy(body.begin(), body.end(), payload.begin() + 6);
    return payload;
}

bool ScreenSegments(
    const Bytes& pixels, int segmentMax, bool runs, std::string_view fault, std::vector<Bytes>& out, std::string& error)
{
    out.clear();
    // A scenario sends the same few pattern screens again and again: the
    // last few codings are kept rather than made anew for every step.
    struct Coded {
        Bytes pixels;
        bool runs { false };
        Bytes coded;
    };
    thread_local std::array<Coded, 4> kept;
    thread_local std::size_t next = 0;
    const auto found = std::find_if(kept.begin(), kept.end(),
        [&](const Coded& c) { return !c.coded.empty() && c.runs == runs && c.pixels == pixels; });
    Coded* entry = found != kept.end() ? &*found : nullptr;
    if (!entry) {
        entry = &kept[next];
        next = (next + 1) % kept.size();
        entry->coded = RunLengthEncode(pixels.data(), pixels.size(), runs);
        entry->pixels = pixels;
        entry->runs = runs;
    }
    const Bytes& coded = entry->coded;
    const std::size_t quarter = (coded.size() + kSegments - 1) / kSegments;
    if (quarter > static_cast<std::size_t>(segmentMax) && fault != "over") {
        error = "the screen codes to " + std::to_string(coded.size()) + " bytes: more than 4 x "
            + std::to_string(segmentMax);
        return false;
    }
    int total = static_cast<int>(coded.size());
    if (fault == "total")
        ++total;
    else if (!fault.empty() && fault != "order" && fault != "short" && fault != "over") {
        error = "unknown screen fault \"" + std::string(fault) + "\" (total, order, short, over)";
        return false;
    }
    for (int index = 0; index < kSegments; ++index) {
        const std::size_t from = std::min(coded.size(), quarter * static_cast<std::size_t>(index));
        const std::size_t to = std::min(coded.size(), from + quarter);
        Bytes body(coded.begin() + static_cast<long>(from), coded.begin() + static_cast<long>(to));
        int announced = static_cast<int>(body.size());
        if (fault == "short" && index == 1 && !body.empty())
            body.pop_back();
        if (fault == "over" && index == 0) {
            body.resize(static_cast<std::size_t>(segmentMax) + 1, 0);
            announced = segmentMax + 1;
        }
        out.push_back(ScreenSegment(index, announced, total, body));
    }
    if (fault == "order")
        std::swap(out[1], out[2]);
    return true;
}

}
