// Scenario files are typed by hand: any text parses to steps or to
// "file:line: reason" messages, and every step it accepts can be framed.
// A first line "# profile NAME" parses with that profile's own steps.
#include "fuzz/support/SmallQuarantine.h"
#include "tools/velka-sim/Profile.h"
#include "tools/velka-sim/Scenario.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace velka::sim;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const Profile* profile = &DefaultProfile();
    constexpr std::string_view kProfileLine = "# profile ";
    if (text.substr(0, kProfileLine.size()) == kProfileLine) {
        const std::string_view rest = text.substr(kProfileLine.size());
        if (const Profile* named = FindProfile(rest.substr(0, rest.find('\n'))))
            profile = named;
    }
    Scenario scenario;
    std::vector<std::string> errors;
    const bool ok = ParseScenario(text, "fuzz.scn", scenario, errors, *profile);
    if (ok != errors.empty())
        std::abort();
    for (const std::string& error : errors) {
        if (error.rfind("fuzz.scn:", 0) != 0)
            std::abort();
    }
    for (const ScenarioStep& step : scenario.steps) {
        if (step.line < 1 || step.ms < 0 || step.ms > kMaxStepMs)
            std::abort();
        if (step.kind == StepKind::Send) {
            const Bytes frame
                = BuildFrame(MakeMessage(step.id, step.data.data(), step.data.size()), step.fault, step.truncateAt);
            if (frame.empty() || frame.back() != 0x7E)
                std::abort();
        }
    }
    return 0;
}
