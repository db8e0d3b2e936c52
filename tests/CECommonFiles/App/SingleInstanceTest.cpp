// The single instance with VelkaGUI's folder and mutex: the first start's
// process file, and a start with another runtime folder kept out by the
// folder's lock while the first lives.
#include "CECommonFiles/App/SingleInstance.h"
#include "platform/Sync.h"
#include "tests/Tavrin/TavrinTestSupport.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace velka::test;

namespace {

constexpr const char16_t* kMutexName = u"Global\\{3E69A401-2464-4d2d-AFA5-EF2DB0270FD5}";
const std::u16string kFolder = u"\\ResidentFlash\\Ex\\Velka";

class SingleInstanceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(Folder());
        for (const char* runtime : { "xdg1", "xdg2" })
            std::filesystem::create_directories(dir.path() / runtime);
    }
    std::filesystem::path Folder() const { return dir.path() / "ResidentFlash" / "Ex" / "Velka"; }
    std::string ProcFile() const { return (Folder() / "VelkaGUI.proc").string(); }
    // Runs `body` as if in a process whose runtime folder is `runtime`.
    void In(const char* runtime, const std::function<void()>& body)
    {
        ScopedEnv env("XDG_RUNTIME_DIR", dir.file(runtime));
        body();
    }

    ScratchDir dir;
    ScopedEnv root { "VELKA_ROOT", dir.path().string() };
    const std::string own = std::to_string(GetCurrentProcessId()) + "\r\n";
};

TEST_F(SingleInstanceTest, ASecondRuntimeFolderStaysOutWhileTheFirstLives)
{
    std::unique_ptr<CNamedMutex> first;
    In("xdg1", [&] {
        first = std::make_unique<CNamedMutex>(kMutexName);
        EXPECT_TRUE(CheckSingleInstance(*first, kFolder, u"VelkaGUI"));
    });
    EXPECT_EQ(ReadFileBytes(ProcFile()), own);
    EXPECT_TRUE(std::filesystem::exists(Folder() / "{3E69A401-2464-4d2d-AFA5-EF2DB0270FD5}.lock"));

    // The same runtime folder: the mutex says it. Another one: the lock.
    for (const char* runtime : { "xdg1", "xdg2" }) {
        In(runtime, [&] {
            WriteFileBytes(ProcFile(), "4242\r\n");
            CNamedMutex second(kMutexName);
            EXPECT_EQ(second.AlreadyExists(), std::string(runtime) == "xdg1") << runtime;
            EXPECT_FALSE(CheckSingleInstance(second, kFolder, u"VelkaGUI")) << runtime;
            EXPECT_EQ(ReadFileBytes(ProcFile()), "4242\r\n") << runtime;
        });
    }

    // Once the first has ended, a start in the other runtime folder is first.
    first.reset();
    In("xdg2", [&] {
        CNamedMutex next(kMutexName);
        EXPECT_TRUE(CheckSingleInstance(next, kFolder, u"VelkaGUI"));
    });
    EXPECT_EQ(ReadFileBytes(ProcFile()), own);
}

TEST_F(SingleInstanceTest, WithoutAUsableFolderTheStartIsFirst)
{
    In("xdg1", [&] {
        // No lock file can be made where there is no folder.
        CNamedMutex mutex(kMutexName);
        EXPECT_TRUE(CheckSingleInstance(mutex, u"\\missing", u"VelkaGUI"));
    });
    In("xdg2", [&] {
        CNamedMutex mutex(kMutexName);
        EXPECT_TRUE(CheckSingleInstance(mutex, std::nullopt, u"VelkaGUI"));
    });
    EXPECT_FALSE(std::filesystem::exists(ProcFile()));
}

TEST(NamedMutexTest, LockFileNameIsTheNamesLastPart)
{
    EXPECT_EQ(CNamedMutex::LockFileName(u"Global\\{3E69A401-2464-4d2d-AFA5-EF2DB0270FD1}"),
        u"{3E69A401-2464-4d2d-AFA5-EF2DB0270FD1}.lock");
    EXPECT_EQ(CNamedMutex::LockFileName(u"a/b:..c"), u"a_b___c.lock");
}

}
