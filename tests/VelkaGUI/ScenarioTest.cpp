// The Zaziziv scenarios that run-velkagui.sh plays send what their comments
// say: velka-sim plays each file (its waits and expectations left out) on a
// pseudo-terminal, the Zaziziv link decodes it, and the decoded records hold
// the values the comments name.
#include "tests/support/CopyingVuvazidListener.h"
#include "tests/support/RunningSimulator.h"
#include "tests/support/RunningZazizivLink.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kScenarioPort = 84;

// What the test reads back, copied on the link's thread.
class RecordingListener : public velka::test::CopyingVuvazidListener {
public:
    struct Temperatures {
        int outside;
        double left;
        double right;
    };

    int OnAHUTemperature(const VuvazidAHUInfo* info) override
    {
        {
            std::lock_guard lock(m_mutex);
            m_temperatures.push_back({ info->OutsideTemp, info->LeftTemp, info->RightTemp });
        }
        return CopyingVuvazidListener::OnAHUTemperature(info);
    }
    int OnTextData(const VuvazidAudioInfo* info) override
    {
        {
            std::lock_guard lock(m_mutex);
            if (info->TextId == kVuvazidPhoneTextId) {
                std::vector<std::u16string> names;
                for (int i = 0; i < info->PhoneTextCount && i < kVuvazidTextEntries; ++i)
                    names.push_back(info->PhoneTexts[static_cast<std::size_t>(i)]);
                m_phoneLists.push_back(names);
            }
        }
        return CopyingVuvazidListener::OnTextData(info);
    }

    std::vector<Temperatures> temperatures() const
    {
        std::lock_guard lock(m_mutex);
        return m_temperatures;
    }
    std::vector<std::vector<std::u16string>> phoneLists() const
    {
        std::lock_guard lock(m_mutex);
        return m_phoneLists;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<Temperatures> m_temperatures;
    std::vector<std::vector<std::u16string>> m_phoneLists;
};

// The scenario file without its waits and expectations: every frame at once.
std::string FramesOf(const std::string& file)
{
    std::ifstream in(std::string(VELKA_SOURCE_DIR) + "/tools/velka-sim/" + file);
    EXPECT_TRUE(in) << file;
    std::string text;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("wait ", 0) != 0 && line.rfind("expect ", 0) != 0)
            text += line + "\n";
    }
    return text;
}

// Plays `file` to the link until `done` holds for the listener (or 10 s).
template <class Done>
void Play(const std::string& file, RecordingListener& listener, Done done)
{
    const velka::sim::Profile* profile = velka::sim::FindProfile("VelkaGUI");
    ASSERT_NE(profile, nullptr);
    velka::sim::Scenario scenario;
    std::vector<std::string> errors;
    ASSERT_TRUE(velka::sim::ParseScenario(FramesOf(file), file, scenario, errors, *profile)) << errors.front();
    velka::sim::ModuleIdentity identity;
    identity.version = 15;
    identity.name = "GS123";
    velka::sim::SimulatorOptions options;
    options.profile = profile;
    options.announceMs = 0;
    velka::test::RunningSimulator module(kScenarioPort, identity, options, &scenario);
    velka::test::RunningZazizivLink wired(kScenarioPort, &listener);
    velka::test::WaitUntil([&] { return done(); }, velka::test::CaseBudgetLeft());
    wired.Stop();
    module.Stop();
}

// "outside 0, set points 17.5 and 31.5": what the climate bar and the full
// screen show.
TEST(ZazizivScenarios, TheDemoSendsTheSetPointsItNames)
{
    RecordingListener listener;
    Play("zaziziv-demo.scn", listener, [&] { return !listener.temperatures().empty(); });
    const auto temperatures = listener.temperatures();
    ASSERT_EQ(temperatures.size(), 1u);
    EXPECT_EQ(temperatures[0].outside, 0);
    EXPECT_DOUBLE_EQ(temperatures[0].left, 17.5);
    EXPECT_DOUBLE_EQ(temperatures[0].right, 31.5);
}

// "text record: three phones": the phone list's names, as the phone screens
// read them.
TEST(ZazizivScenarios, TheDriveSendsThePhoneNames)
{
    RecordingListener listener;
    Play("zaziziv-drive.scn", listener, [&] { return !listener.phoneLists().empty(); });
    const auto lists = listener.phoneLists();
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(lists[0], (std::vector<std::u16string> { u"Galaxy", u"iPhone", u"Pixel" }));
}

}
