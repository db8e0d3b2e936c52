// The tests' one seam into the programs: what a report hands the observer,
// the broadcasts that report (and those that don't), and reports from many
// threads while the observer is replaced.
#include "CECommonFiles/App/CallObserver.h"
#include "CECommonFiles/Ipc/VelkaBroadcaster.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// Every report as "name value", in order, while it lives.
class Reports {
public:
    // The callback captures this, so the object must stay at one address while registered; that is
    // why copying is deleted.
    Reports()
    {
        SetCallObserver([this](const char* name, int value) {
            std::lock_guard lock(m_mutex);
            m_entries.push_back(std::string(name) + " " + std::to_string(value));
        });
    }
    // Clearing in the destructor body takes the callback out while m_mutex and m_entries still
    // exist, as members are destroyed only after the body ends.
    ~Reports() { SetCallObserver({}); }
    Reports(const Reports&) = delete;
    Reports& operator=(const Reports&) = delete;

    // Returns a copy made under the lock, so the caller can compare it while further reports may
    // still be appended.
    std::vector<std::string> Entries() const
    {
        std::lock_guard lock(m_mutex);
        return m_entries;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_entries;
};

TEST(CallObserver, ReportsNameAndValueOnlyWhileSet)
{
    NoteCall("Before"); // nobody listens: nothing to see, nothing to crash
    {
        Reports reports;
        NoteCall("ShowFull");
        NoteCall("OnButton", 7);
        NoteCall("OnShellShow", 0);
        // A call without a value is recorded as -1, which keeps it distinct from an explicit 0.
        EXPECT_EQ(reports.Entries(), (std::vector<std::string> { "ShowFull -1", "OnButton 7", "OnShellShow 0" }));
    }
    NoteCall("After");
}

TEST(CallObserver, BroadcastsThatFollowARecordReportTheRestDoNot)
{
    const CVelkaBroadcaster broadcaster;
    struct Case {
        std::function<void()> broadcast;
        std::vector<std::string> reported;
    };
    // An empty list means the broadcast must leave no report at all, not merely a different one.
    const Case cases[] = {
        { [&] { broadcaster.BroadcastLcdOnOff(1); }, { "BroadcastLcdOnOff 1" } },
        { [&] { broadcaster.BroadcastLcdOnOff(3); }, { "BroadcastLcdOnOff 3" } },
        { [&] { broadcaster.BroadcastSpeakerOn(); }, { "BroadcastSpeakerOn -1" } },
        { [&] { broadcaster.BroadcastSpeakerOff(); }, { "BroadcastSpeakerOff -1" } },
        { [&] { broadcaster.BroadcastIllumination(0); }, { "BroadcastIllumination 0" } },
        { [&] { broadcaster.BroadcastAuxOnOff(1); }, { "BroadcastAuxOnOff 1" } },
        { [&] { broadcaster.BroadcastVolumeUp(); }, {} },
        { [&] { broadcaster.BroadcastSeekDown(); }, {} },
        { [&] { broadcaster.BroadcastAdoAuxKey13(); }, {} },
        { [&] { broadcaster.BroadcastPopup(1, 2); }, {} },
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        // A fresh recorder for each case keeps one broadcast's entries out of the next comparison.
        Reports reports;
        cases[i].broadcast();
        EXPECT_EQ(reports.Entries(), cases[i].reported);
    }
}

// Reports from several threads while the observer changes hands: each
// report reaches exactly one observer, whole, and none after the last is gone.
TEST(CallObserver, ManyThreadsReportWhileTheObserverIsReplaced)
{
    constexpr int kThreads = 3;
    constexpr int kReports = 2000;
    std::mutex mutex;
    std::vector<std::string> seen;
    std::atomic<int> received { 0 };
    // Every installation uses this same callback and so fills the same vector and counter, which
    // lets the totals be checked across all replacements.
    const auto observer = [&](const char* name, int value) {
        std::lock_guard lock(mutex);
        seen.push_back(std::string(name) + " " + std::to_string(value));
        received.fetch_add(1);
    };
    SetCallObserver(observer);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            // Each thread has its own block of values: thread 2 at i = 5 reports 4005, and
            // together they cover 0 to 5999 without overlap.
            for (int i = 0; i < kReports; ++i)
                NoteCall("Report", t * kReports + i);
        });
    for (int swap = 0; swap < 200; ++swap)
        SetCallObserver(observer);
    // Joining comes before clearing the observer; otherwise late reports would find no listener
    // and the count would fall short of 6000.
    for (std::thread& thread : threads)
        thread.join();
    SetCallObserver({});
    // Were this still delivered, the count would be 6001 and the assertion below would fail.
    NoteCall("Report", -2);

    ASSERT_EQ(received.load(), kThreads * kReports);
    std::vector<bool> once(kThreads * kReports, false);
    for (const std::string& entry : seen) {
        // Searching backwards from position 0 can match only at the start; the prefix is seven
        // characters, so "Report 4005" leaves "4005" to parse.
        ASSERT_EQ(entry.rfind("Report ", 0), 0u) << entry;
        const int value = std::stoi(entry.substr(7));
        ASSERT_TRUE(value >= 0 && value < kThreads * kReports) << entry;
        // With exactly 6000 entries, all in range and none repeated, every value must have arrived
        // once.
        EXPECT_FALSE(once[value]) << entry;
        once[value] = true;
    }
}

}
