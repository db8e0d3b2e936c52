/*
 * Runs the platform's library loading calls on a real shared library and on files that cannot be
 * loaded. The fixture copies the library into a fresh temporary folder and points VELKA_ROOT
 * there, so a path such as "\KAZNOTEST.dll" leads to the copy. One test follows a module from load
 * through lookup to release, the other plants damaged files beside the copy and checks the error
 * codes and the loader's text.
 */
#include "platform/module/Module.h"
#include "platform/File.h"
#include "platform/Sync.h"
#include "platform/Text.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace fs = std::filesystem;

namespace {

class ModuleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the real name over the six X's in place, so it needs a writable string,
        // and m_dir is taken from it only afterwards.
        std::string pattern = (fs::temp_directory_path() / "velka-mod-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
        fs::copy_file(SERVICES_TEST_LIBRARY, m_dir + "/KAZNOTEST.so");
        m_root.emplace("VELKA_ROOT", m_dir);
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(m_dir, ignored);
    }
    std::string ReadLibrary() const
    {
        std::ifstream in(m_dir + "/KAZNOTEST.so", std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    void Write(const std::string& name, const std::string& bytes) const
    {
        std::ofstream(m_dir + "/" + name, std::ios::binary) << bytes;
    }
    std::string m_dir;
    std::optional<velka::test::ScopedEnv> m_root;
};

TEST_F(ModuleTest, LoadsByTheUnitsNameAndBindsExports)
{
    // "\KAZNOTEST.dll" lies under $VELKA_ROOT and is the .so there.
    HMODULE module = LoadLibraryW(u"\\KAZNOTEST.dll");
    ASSERT_NE(module, nullptr);
    using Answer = int (*)(int);
    auto answer = reinterpret_cast<Answer>(GetProcAddress(module, u"KAZNOTEST_Answer"));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(2), 44);
    EXPECT_NE(GetProcAddress(module, "KAZNOTEST_Answer"), nullptr);
    // Cleared first, so the code read below can only come from this failed lookup.
    SetLastError(0);
    EXPECT_EQ(GetProcAddress(module, u"KAZNOTEST_SendKey"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
    EXPECT_TRUE(FreeLibrary(module));
    // The handle is dead after the one release that matched the load: a second release fails and a
    // lookup through it gives null.
    EXPECT_FALSE(FreeLibrary(module));
    EXPECT_EQ(GetProcAddress(module, "KAZNOTEST_Answer"), nullptr);

    // The path GetModuleFileNameW style: a Linux path with backslashes.
    std::u16string linuxStyle = u"/" + platform::Utf8ToUtf16(m_dir) + u"\\KAZNOTEST.DLL";
    HMODULE again = LoadLibraryW(linuxStyle.c_str());
    EXPECT_NE(again, nullptr);
    if (again)
        FreeLibrary(again);
}

TEST_F(ModuleTest, BadFilesGiveTheirCodes)
{
    std::string library = ReadLibrary();
    // Bytes 18 and 19 must exist for the edit below, and a third of the file must not be empty: 65
    // bytes would still leave 21.
    ASSERT_GT(library.size(), 64u);
    Write("EMPTY.so", "");
    Write("TEXT.so", "this is not a library\n");
    Write("CUT.so", library.substr(0, library.size() / 3));
    // Only the two machine bytes change, low byte first, so the refusal comes from them and not
    // from a damaged file.
    std::string foreign = library;
    foreign[18] = 40; // e_machine: ARM
    foreign[19] = 0;
    Write("ARM.so", foreign);
    fs::create_directory(m_dir + "/FOLDER.so");
    struct Case {
        const char16_t* path;
        DWORD error;
        const char* why; // what the loader says
    };
    const Case cases[] = {
        { u"\\MISSING.dll", ERROR_MOD_NOT_FOUND, "missing" },
        { u"\\EMPTY.dll", ERROR_MOD_NOT_FOUND, "empty" },
        { u"\\FOLDER.dll", ERROR_MOD_NOT_FOUND, "a folder" },
        { u"\\CUT.dll", ERROR_MOD_NOT_FOUND, "cut short" },
        { u"\\TEXT.dll", ERROR_BAD_EXE_FORMAT, "no ELF file" },
        { u"\\ARM.dll", ERROR_BAD_EXE_FORMAT, "a library of another machine" },
        { u"NoSuchVelkaLibrary.so", ERROR_MOD_NOT_FOUND, "NoSuchVelkaLibrary.so: cannot open shared object file" },
    };
    velka::test::TraceRecorder traces;
    for (const auto& c : cases) {
        SetLastError(0);
        EXPECT_EQ(LoadLibraryW(c.path), nullptr) << platform::Utf16ToUtf8(c.path);
        EXPECT_EQ(GetLastError(), c.error) << platform::Utf16ToUtf8(c.path);
        std::string why;
        EXPECT_EQ(platform::LoadLibraryWithReason(c.path, &why), nullptr);
        // A find that may match only at position 0: the reason has to begin with the text,
        // whatever follows it.
        EXPECT_EQ(why.rfind(c.why, 0), 0u) << platform::Utf16ToUtf8(c.path) << ": " << why;
    }
    // At least one trace line for each of the seven cases. It is a lower bound because each path
    // is loaded twice.
    EXPECT_GE(traces.count("MODULE : "), static_cast<int>(std::size(cases)));
}

}
