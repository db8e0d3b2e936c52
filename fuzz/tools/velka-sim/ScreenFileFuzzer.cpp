// Screen pictures are files the user names in a scenario ("screen FILE"):
// any bytes as the file, a PBM or taken as they are, parse to screen
// messages or to a "file:line: reason" message, for each K5 library.
//   byte 0: the library; byte 1: bit 0 "plain"; then the file
#include "fuzz/support/ScratchFolder.h"
#include "tools/velka-sim/Profile.h"
#include "tools/velka-sim/Scenario.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

const char* const kLibraries[] = { "KAZNOALP", "KAZNOLCT", "KAZNOK7L", "KAZNOK5", "KAZNORAYC", "KAZNOYFBNOB" };

// A file in a folder of its own, removed at exit.
struct ScreenFile {
    velka::fuzz::ScratchFolder folder { "velka-screen" };
    std::string path { folder.Path() + "/screen" };
};

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace velka::sim;
    if (size < 2)
        return 0;
    const Profile* profile = FindProfile(kLibraries[data[0] % std::size(kLibraries)]);
    if (!profile)
        std::abort();
    static const ScreenFile screen;
    const std::string& path = screen.path;
    if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data + 2, 1, size - 2, file);
        std::fclose(file);
    }
    const std::string text = "screen " + path + ((data[1] & 1) ? " plain\n" : "\n");
    Scenario scenario;
    std::vector<std::string> errors;
    const bool ok = ParseScenario(text, "fuzz.scn", scenario, errors, *profile);
    if (ok != errors.empty() || (ok && scenario.steps.empty()))
        std::abort();
    for (const std::string& error : errors) {
        if (error.rfind("fuzz.scn:", 0) != 0)
            std::abort();
    }
    return 0;
}
