// What the service dialog's tests share: a card folder under a root of the
// test's own, and the simulated module that names the model "GS123".
#pragma once

#include "DownloadTestSupport.h"
#include "tests/support/TestSupport.h"
#include "tools/velka-sim/Simulator.h"

#include <functional>
#include <optional>

namespace velka::download::test {

using velka::test::CaseBudgetLeft;
using velka::test::WaitUntil;
using namespace std::chrono_literals;

// The card folder under a root of the test's own.
class Card {
public:
    Card()
        : m_image(0, "unused")
    {
        m_root = m_image.Dir() / "root";
        std::filesystem::create_directories(m_root / "SDMMC");
        m_environment.emplace("VELKA_ROOT", m_root.string());
    }
    const std::filesystem::path& Dir() const { return m_image.Dir(); }
    // Where the simulated module writes what it received.
    std::string ModuleCopy() const { return (m_image.Dir() / "module-copy.bin").string(); }
    std::filesystem::path Put(const std::string& name, std::size_t size) const
    {
        const auto path = m_root / "SDMMC" / name;
        const Bytes bytes = ImageFile::Pattern(size);
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }

private:
    ImageFile m_image;
    std::filesystem::path m_root;
    std::optional<velka::test::ScopedEnv> m_environment;
};

inline sim::ModuleIdentity GS123Identity()
{
    sim::ModuleIdentity identity;
    identity.version = 15;
    identity.name = "GS123";
    return identity;
}

inline sim::SimulatorOptions GS123Options(const std::string& firmwarePath)
{
    sim::SimulatorOptions options;
    options.profile = sim::FindProfile("VelkaGUI");
    options.announceMs = 0;
    options.firmwarePath = firmwarePath;
    return options;
}

}
