// Binding the bridge library by name: a missing library traces once per
// export, a library short of one export stays loaded without a trace, and a
// second Load frees the first library.
#include "Tavrin/BridgeDll.h"
#include "platform/Text.h"
#include "platform/Trace.h"
#include "tests/Tavrin/BridgeFixture.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

namespace {

class TraceLines {
public:
    TraceLines()
    {
        platform::SetTraceCapture([this](std::string_view line) {
            std::lock_guard lock(m_mutex);
            m_lines.emplace_back(line);
        });
    }
    ~TraceLines() { platform::SetTraceCapture({}); }
    std::vector<std::string> Lines()
    {
        std::lock_guard lock(m_mutex);
        return m_lines;
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

std::u16string UnitPath(const std::string& linuxPath) { return platform::Utf8ToUtf16(linuxPath); }

TEST(TavrinBridgeDll, MissingLibraryTracesEachExportOnce)
{
    TraceLines trace;
    CKAZNOK7DLL dll;
    EXPECT_FALSE(dll.Load(UnitPath(std::string(VELKA_TEST_DIR) + "/NoSuchBridge.dll").c_str()));
    EXPECT_FALSE(dll.IsLoaded());
    EXPECT_EQ(dll.Create, nullptr);
    EXPECT_EQ(dll.GetAHUExternaltempInfo, nullptr);
    const auto lines = trace.Lines();
    int loadErrors = 0;
    for (const auto& line : lines)
        loadErrors += line.find("DLL_MOD : Loading DLL error : 126") != std::string::npos;
    EXPECT_EQ(loadErrors, 17);
}

TEST(TavrinBridgeDll, LibraryShortOfAnExportStaysLoadedWithoutATrace)
{
    TraceLines trace;
    CKAZNOK7DLL dll;
    EXPECT_FALSE(dll.Load(UnitPath(std::string(VELKA_TEST_DIR) + "/PartialBridge.dll").c_str()));
    EXPECT_TRUE(dll.IsLoaded());
    EXPECT_EQ(dll.SendKey, nullptr);
    EXPECT_NE(dll.Create, nullptr);
    for (const auto& line : trace.Lines())
        EXPECT_EQ(line.find("DLL_MOD"), std::string::npos) << line;
}

TEST(TavrinBridgeDll, RealBridgeBindsEveryExportAndReloads)
{
    velka::test::KeepBridgeLibraryMapped();
    const auto path = UnitPath(std::string(VELKA_BIN_DIR) + "/KAZNOK72013.dll");
    CKAZNOK7DLL dll;
    ASSERT_TRUE(dll.Load(path.c_str()));
    EXPECT_TRUE(dll.IsLoaded());
    int id = 0;
    ASSERT_EQ(dll.Create(&id), 0);
    EXPECT_NE(dll.GetAudioStringData(id), nullptr);
    EXPECT_EQ(dll.Remove(id), 0);

    // Again, as after a firmware download: a fresh library, a new object.
    ASSERT_TRUE(dll.Load(path.c_str()));
    int second = 0;
    ASSERT_EQ(dll.Create(&second), 0);
    EXPECT_EQ(dll.Remove(second), 0);
    dll.Free();
    EXPECT_FALSE(dll.IsLoaded());
}

}
