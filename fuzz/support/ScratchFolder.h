// A folder of the target's own, made at once and removed with all it holds
// when the object goes (libFuzzer ends a run through exit(), so a static one
// goes then). It lies in the folder TMPDIR names (the test command gives
// each target its own and checks that it is left empty), else on tmpfs where
// there is one (the registry and the settings file sync what they write,
// which on a disk costs more than a run), else in the system's temp folder.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace velka::fuzz {

class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& stem)
    {
        std::error_code error;
        std::filesystem::path base = std::filesystem::temp_directory_path(error);
        const char* tmp = std::getenv("TMPDIR");
        if (error || !tmp || !*tmp) {
            std::error_code ignored;
            if (std::filesystem::is_directory("/dev/shm", ignored))
                base = "/dev/shm";
            else if (error)
                base = "/tmp";
        }
        std::string pattern = (base / (stem + "-XXXXXX")).string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        m_path = pattern;
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

}
