// One function per callback entry, of exactly the entry's type: taking its
// address for a table member deduces the arguments,
//
//   table.OnModuleVersion = &EntryThunk<0>;   // int (void*, const ModuleVersionInfo*)
//
// and each call hands the entry's index and arguments to the IEntrySink that
// is the table's context. A family describes its record types with
// RecordFields<T> before it takes the thunks' addresses.
#pragma once

#include "tools/velka-bridge-host/EntrySink.h"

#include <array>

namespace velka::bridgehost {

// Specialised by each family for each record type: static std::span<const Field> Get().
template <class Record>
struct RecordFields;

// A specialisation's body: `struct RecordFields<R> : FieldsAre<kRFields> {};`.
template <const auto& Fields>
struct FieldsAre {
    static std::span<const Field> Get() { return Fields; }
};

inline Argument Number(long long value)
{
    Argument argument;
    argument.kind = Argument::Kind::Number;
    argument.number = value;
    return argument;
}
inline Argument ToArgument(int value) { return Number(value); }
inline Argument ToArgument(unsigned char value) { return Number(value); }
inline Argument ToArgument(const void*) { return {}; }
inline Argument ToArgument(const char16_t* text)
{
    Argument argument;
    if (text != nullptr) {
        argument.kind = Argument::Kind::Text;
        argument.text = text;
    }
    return argument;
}

template <class Record>
Argument ToArgument(const Record* record)
{
    static const Record kDefaults {};
    Argument argument;
    if (record == nullptr)
        return argument;
    argument.kind = Argument::Kind::Record;
    argument.bytes = reinterpret_cast<const BYTE*>(record);
    argument.defaults = reinterpret_cast<const BYTE*>(&kDefaults);
    argument.size = sizeof(Record);
    argument.fields = RecordFields<Record>::Get();
    return argument;
}

// The library ignores what most entries return; 1 means "taken".
inline constexpr int kEntryResult = 1;

template <int Index, class... Args>
int EntryThunk(void* context, Args... args)
{
    const std::array<Argument, sizeof...(Args)> arguments { ToArgument(args)... };
    static_cast<IEntrySink*>(context)->OnEntry(Index, arguments);
    return kEntryResult;
}

// For an entry the library declares with `const void*` (its record's type
// differs between builds): of exactly the entry's type, so the call through
// the library's table is well-typed, with the record read as `Record`.
template <int Index, class Record>
int RecordThunk(void* context, const void* record)
{
    return EntryThunk<Index>(context, static_cast<const Record*>(record));
}

}
