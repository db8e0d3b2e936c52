// What the K5 targets share: one main object per library for the whole run,
// its decoder's listener and the link's receiver as Init makes them (no
// port, no threads), and a host table whose every entry reads what it is
// handed, so the recognisers and the host's path run behind the decoder.
#pragma once

#include "KAZNOK5/Main/K5Profiles.h"
#include "KAZNOK5/Main/LCTMain.h"

#include <cstddef>
#include <type_traits>

namespace velka::fuzz {

inline void Touch(int value)
{
    volatile int sink = value;
    (void)sink;
}

inline void Touch(const WCHAR* text)
{
    volatile int sum = 0;
    for (int i = 0; text && text[i] != 0; ++i)
        sum = sum + text[i];
}

inline void Touch(const void*) { }

// A typed record is read whole, as the host would copy it.
template <class Record>
requires(!std::is_void_v<Record> && !std::is_same_v<Record, WCHAR>) void Touch(const Record* record)
{
    const auto* bytes = reinterpret_cast<const volatile BYTE*>(record);
    volatile BYTE sum = 0;
    for (std::size_t i = 0; i < sizeof(Record); ++i)
        sum = static_cast<BYTE>(sum + bytes[i]);
}

constexpr auto kHostEntry = [](void*, auto... args) {
    (Touch(args), ...);
    return 1;
};

template <class Table>
Table HostTable()
{
    Table table {};
    table.OnModuleVersion = kHostEntry;
    table.OnModuleIdInfo = kHostEntry;
    table.OnModuleStatusInfo = kHostEntry;
    table.OnScreenData = kHostEntry;
    table.OnScreenState = kHostEntry;
    table.OnModuleKey = kHostEntry;
    if constexpr (requires { table.OnClimateScreen; }) {
        table.OnClimateScreen = kHostEntry;
        table.OnScreenEvent = kHostEntry;
    } else {
        table.OnVolumeShown = kHostEntry;
        table.OnDisplayCode = kHostEntry;
    }
    return table;
}

template <class Profile>
CLCTMain<Profile>& K5Main()
{
    static auto* main = [] {
        static const auto table = HostTable<typename Profile::Table>();
        auto* made = new CLCTMain<Profile>(); // kept: the decoder, recogniser and codec state carry over
        made->RegisterCallbacks(&table, nullptr);
        made->DisplayDB().SetListener(made);
        made->SerialLink.SetReceiver(made);
        return made;
    }();
    return *main;
}

}
