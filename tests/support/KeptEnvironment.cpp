// Linked into every test program: a case that leaves the process's
// environment other than it found it fails, naming the variables. Cases of
// one program share the process (a whole program run, --gtest_repeat), so a
// variable a case changes must be put back (ScopedEnv).
#include <gtest/gtest.h>

#include <map>
#include <string>

extern char** environ;

namespace {

std::map<std::string, std::string> Environment()
{
    std::map<std::string, std::string> variables;
    for (char** entry = environ; entry && *entry; ++entry) {
        const std::string text = *entry;
        const auto equals = text.find('=');
        variables[text.substr(0, equals)] = equals == std::string::npos ? std::string() : text.substr(equals + 1);
    }
    return variables;
}

class KeptEnvironment : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override { m_before = Environment(); }
    void OnTestEnd(const testing::TestInfo&) override
    {
        const auto after = Environment();
        std::string changed;
        for (const auto& [name, value] : after) {
            const auto before = m_before.find(name);
            if (before == m_before.end())
                changed += " " + name + " (set)";
            else if (before->second != value)
                changed += " " + name + " (changed)";
        }
        for (const auto& [name, value] : m_before) {
            if (!after.count(name))
                changed += " " + name + " (unset)";
        }
        if (!changed.empty())
            ADD_FAILURE() << "the case left the environment changed:" << changed;
    }

    std::map<std::string, std::string> m_before;
};

// Before InitGoogleTest, which keeps the listeners appended so far.
struct Install {
    Install() { testing::UnitTest::GetInstance()->listeners().Append(new KeptEnvironment); }
} kInstall;

}
