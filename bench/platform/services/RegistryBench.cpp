// Reading a key with many sibling subkeys, as velka-reg dump does: one
// listing of the key (ReadKey) against a walk by index through RegEnumKeyExW,
// which reads the folder again for each index. Items are subkeys; the first
// keeps its rate as the key grows, the second falls with it.
#include "platform/registry/Registry.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// A store of its own whose HKEY_LOCAL_MACHINE\MANY has `count` subkeys, made
// as the folders they are (creating them one by one through the registry is
// not what is measured).
class ManyKeys {
public:
    explicit ManyKeys(int count)
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "velka-regbench-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            return;
        m_store = pattern;
        setenv("VELKA_REGISTRY", m_store.c_str(), 1);
        const std::filesystem::path many = std::filesystem::path(m_store) / "HKEY_LOCAL_MACHINE" / "MANY";
        std::filesystem::create_directories(many);
        for (int i = 0; i < count; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "KEY%05d", i);
            std::filesystem::create_directory(many / name);
        }
    }
    ~ManyKeys()
    {
        unsetenv("VELKA_REGISTRY");
        std::error_code ignored;
        if (!m_store.empty())
            std::filesystem::remove_all(m_store, ignored);
    }
    ManyKeys(const ManyKeys&) = delete;
    ManyKeys& operator=(const ManyKeys&) = delete;

    bool ok() const { return !m_store.empty(); }

private:
    std::string m_store;
};

// Opens the parent, visits every subkey and reads what it holds.
template <typename Visit>
void RunOverMany(benchmark::State& state, Visit&& visit)
{
    const ManyKeys store(static_cast<int>(state.range(0)));
    HKEY many = nullptr;
    if (!store.ok() || RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"MANY", 0, KEY_READ, &many) != ERROR_SUCCESS) {
        state.SkipWithError("no store");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(visit(many));
    RegCloseKey(many);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

int ReadChild(HKEY parent, const char16_t* name)
{
    HKEY child = nullptr;
    platform::registry::KeyContents contents;
    if (RegOpenKeyExW(parent, name, 0, KEY_READ, &child) != ERROR_SUCCESS)
        return 0;
    platform::registry::ReadKey(child, &contents);
    RegCloseKey(child);
    return 1;
}

void BM_DumpByOneListing(benchmark::State& state)
{
    RunOverMany(state, [](HKEY many) {
        platform::registry::KeyContents contents;
        platform::registry::ReadKey(many, &contents);
        int read = 0;
        for (const auto& name : contents.subkeys)
            read += ReadChild(many, name.c_str());
        return read;
    });
}
BENCHMARK(BM_DumpByOneListing)->Arg(1000)->Arg(3000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DumpByIndex(benchmark::State& state)
{
    RunOverMany(state, [](HKEY many) {
        int read = 0;
        for (DWORD i = 0;; ++i) {
            char16_t name[64];
            DWORD size = 64;
            if (RegEnumKeyExW(many, i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
                break;
            read += ReadChild(many, name);
        }
        return read;
    });
}
// Quadratic: a thousand keys already take about half a second.
BENCHMARK(BM_DumpByIndex)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

}

BENCHMARK_MAIN();
