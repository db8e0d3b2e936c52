// Records what the screen recognisers report, one short line per call.
#pragma once

#include "KAZNOK5/Main/K5ScreenReport.h"
#include "platform/Text.h"

#include <string>
#include <vector>

namespace velka::test {

// Turns each report into a text line holding its arguments, so a test can compare a recogniser's
// whole output with a list of strings. Lines gather in m_calls until Take hands them over, which
// splits a run into steps. There is no lock, so reports and Take belong on one thread.
class K5ScreenRecorder final : public IK5ScreenReport {
public:
    void ScreenState(int id, const WCHAR* text) override
    {
        m_calls.push_back("state " + std::to_string(id) + " '" + platform::Utf16ToUtf8(text) + "'");
    }
    void ScreenStateFlags(int id, int subFlag, int iconFlag, const WCHAR* text) override
    {
        // Id 3 with flags 0 and 1 and the text AB gives "state 3 0 1 'AB'".
        m_calls.push_back("state " + std::to_string(id) + " " + std::to_string(subFlag) + " " + std::to_string(iconFlag)
            + " '" + platform::Utf16ToUtf8(text) + "'");
    }
    void VolumeShown(int shown) override { m_calls.push_back("volume " + std::to_string(shown)); }
    void ScreenStateA(int state, const WCHAR* text, int screenId) override
    {
        m_calls.push_back(
            "state " + std::to_string(state) + " '" + platform::Utf16ToUtf8(text) + "' id " + std::to_string(screenId));
    }
    void ClimateScreen() override { m_calls.push_back("climate"); }
    void ScreenEvent() override { m_calls.push_back("event"); }

    // The calls since the last Take.
    std::vector<std::string> Take()
    {
        // A moved-from vector has no promised contents, so the clear below is what guarantees an
        // empty start.
        auto calls = std::move(m_calls);
        m_calls.clear();
        return calls;
    }

private:
    std::vector<std::string> m_calls;
};

}
