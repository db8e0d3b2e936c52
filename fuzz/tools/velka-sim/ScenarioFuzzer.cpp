// Scenario files are typed by hand: any text parses to steps or to
// "file:line: reason" messages, and every step it accepts can be framed.
#include "tools/velka-sim/Scenario.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace velka::sim;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Scenario scenario;
    std::vector<std::string> errors;
    const bool ok = ParseScenario(text, "fuzz.scn", scenario, errors);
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
