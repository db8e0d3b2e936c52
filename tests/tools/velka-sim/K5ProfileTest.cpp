// The simulator's K5 profiles against the K5 decoder: every library accepts
// its own profile's announcement, and a `screen` step comes out as the
// screen it was made from, or not at all with a fault.
#include "KAZNOK5/Main/K5Profiles.h"
#include "KAZNOK5/Main/LCTDisplayDB.h"
#include "tests/KAZNOK5/K5RecordingListener.h"
#include "tools/velka-sim/Profile.h"
#include "tools/velka-sim/ProfileK5.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using velka::sim::Bytes;
using velka::sim::FindProfile;
using velka::sim::HostRole;
using velka::sim::K5Profiles;
using velka::sim::ModuleIdentity;
using velka::sim::Profile;
using velka::sim::ScenarioStep;

// A receiving end for one library: the profile supplies the messages, db decodes them, and
// listener records what db reports. Tests build a new one per library or case, so no half-received
// screen carries over.
template <class Library>
struct Module {
    // Has to stay ahead of db: members are initialised in declaration order, and db's initialiser
    // takes assembly.
    CK5ScreenAssembly<typename Library::Limits> assembly;
    CLCTDisplayDB<Library> db { assembly };
    velka::test::K5RecordingListener<Library> listener;
    const Profile& profile = *FindProfile(Library::kLibraryName);
    Module() { db.SetListener(&listener); }
    void Deliver(WORD id, const Bytes& data) { db.OnMessage(id, data.data(), static_cast<int>(data.size())); }
    void Announce()
    {
        // An announced message begins with its id, low byte first, while OnMessage takes id and
        // data apart: 09 20 04 gives id 0x2009 and data from 04 on.
        for (const Bytes& message : profile.Announcement(ModuleIdentity {}))
            Deliver(static_cast<WORD>(message[0] | (message[1] << 8)), Bytes(message.begin() + 2, message.end()));
    }
    // Feeds the messages of one scenario line to db. False means the line was refused, and then
    // nothing was delivered; a line asking for a faulty screen still returns true.
    bool Step(const std::string& line)
    {
        std::vector<std::string_view> tokens;
        std::size_t at = 0;
        while (at < line.size()) {
            // Without a further blank, find gives npos and min ends the token at the line's end.
            // In "screen solid 41" tokens start at 0, 7 and 13; then at becomes 16 and the loop
            // ends.
            const std::size_t end = std::min(line.find(' ', at), line.size());
            tokens.push_back(std::string_view(line).substr(at, end - at));
            at = end + 1;
        }
        std::vector<ScenarioStep> steps;
        bool parsed = false;
        std::string error;
        // A true return with parsed still false also counts as a refusal.
        if (!profile.ParseOwnStep(tokens, steps, parsed, error) || !parsed)
            return false;
        for (const auto& step : steps)
            Deliver(step.id, step.data);
        return true;
    }
};

template <class Library>
void ExpectAnnouncementAccepted()
{
    Module<Library> module;
    module.Announce();
    EXPECT_EQ(module.listener.ids.size(), 1u) << Library::kLibraryName;
    EXPECT_EQ(module.listener.statuses.size(), 1u) << Library::kLibraryName;
    // Unary plus promotes the flag to int, so a byte-sized value prints as a number when the check
    // fails.
    EXPECT_EQ(+module.db.GetStatus().FirstFlag, 0) << Library::kLibraryName;
    EXPECT_EQ(velka::test::FieldText(module.db.GetVersion().ModuleName), u"VELKA1") << Library::kLibraryName;
}

TEST(K5SimProfile, EveryLibraryAcceptsItsAnnouncement)
{
#define VELKA_K5_ANNOUNCE(Library) ExpectAnnouncementAccepted<Library>();
    VELKA_K5_PROFILES(VELKA_K5_ANNOUNCE)
#undef VELKA_K5_ANNOUNCE
    EXPECT_EQ(K5Profiles().size(), 15u);
}

TEST(K5SimProfile, ScreenStepsAndTheirFaults)
{
    struct Case {
        std::string line;
        std::size_t screens;
    };
    const Case cases[] = {
        { "screen gradient", 1 },
        { "screen solid 41", 1 },
        { "screen gradient plain", 1 },
        { "screen gradient fault total", 0 },
        { "screen gradient fault order", 0 },
        { "screen gradient fault short", 0 },
        { "screen gradient fault over", 0 },
    };
    for (const auto& c : cases) {
        Module<KAZNOK5Profile> module;
        ASSERT_TRUE(module.Step(c.line)) << c.line;
        EXPECT_EQ(module.listener.screens.size(), c.screens) << c.line;
        if (c.screens == 1 && c.line == "screen solid 41") {
            // The last byte of the screen holds the fill value only if the fill reached the very
            // end.
            EXPECT_EQ(module.db.GetScreen().Screen[KAZNOK5Profile::Limits::kDecodedMax - 1], 0x41);
        }
    }
    Module<KAZNOK5Profile> module;
    EXPECT_FALSE(module.Step("screen gradient fault sideways"));
    EXPECT_FALSE(module.Step("screen /no/such/file"));
}

TEST(K5SimProfile, HostMessagesByName)
{
    const Profile& k5 = *FindProfile("KAZNOK5");
    EXPECT_EQ(k5.Interpret(0x1000, { 0, 0, 0, 0, 0, 4, 0x96, 0 }).text, " hello");
    // The first and third bytes are indexes with exclusive upper bounds: 4 and 20 lie inside,
    // while 19 and 32 below are the first values outside.
    EXPECT_EQ(k5.Interpret(0x1009, { 4, 0, 20, 0, 4, 150, 0 }).role, HostRole::Configuration);
    EXPECT_EQ(k5.Interpret(0x1009, { 19, 0, 20, 0, 4, 150, 0 }).role, HostRole::Other); // 19 makers
    EXPECT_EQ(k5.Interpret(0x1009, { 4, 0, 32, 0, 4, 150, 0 }).role, HostRole::Other); // 32 vehicles
    EXPECT_EQ(k5.Interpret(0x100A, { 5 }).role, HostRole::Other);
    EXPECT_NE(k5.Interpret(0x100A, { 5 }).text.find("audio variation"), std::string::npos);
}

}

namespace {

// `screen row N` forges a screen the build's recogniser takes for row N.
TEST(K5SimProfile, ScreenRowMatchesTheGeneratedTable)
{
    Module<KAZNOK7LProfile> module;
    ASSERT_TRUE(module.Step("screen row 1"));
    ASSERT_EQ(module.listener.screens.size(), 1u);
    const auto& screen = module.db.GetScreen();
    // Layout and signature data must come from the library that module simulates, or the
    // recogniser would look for another library's rows.
    CSignatureRecognizer recognizer(k5::SignatureLayoutOf("KAZNOK7L"), k5::screens::SignatureDataOf("KAZNOK7L"));
    struct Ids final : IK5ScreenReport {
        std::vector<int> ids;
        void ScreenState(int id, const WCHAR*) override { ids.push_back(id); }
    } report;
    int reported = -1;
    recognizer.RecognizeScreen(screen.Screen, 0, reported, report);
    // Comparing the whole list also rules out a second match or a repeated report.
    EXPECT_EQ(report.ids, std::vector<int> { 1 });
    EXPECT_FALSE(module.Step("screen row 8")); // KAZNOK7L has 7 complete rows
    Module<KAZNOALPProfile> templates;
    // The line accepted for KAZNOK7L is refused here, so a row step depends on the library.
    EXPECT_FALSE(templates.Step("screen row 1"));
}

}
