// What a callback entry passed, after the context, as the host prints it.
#pragma once

#include "tools/velka-bridge-host/RecordFields.h"

#include <span>
#include <string_view>

namespace velka::bridgehost {

struct Argument {
    enum class Kind {
        Number,
        Text,
        Record,
        Opaque, // a pointer of no known layout, or a null record
    };
    Kind kind { Kind::Opaque };
    long long number { 0 };
    std::u16string_view text;
    // Record: its bytes, its default-constructed bytes (what "changed" means
    // before its first call) and its fields.
    const BYTE* bytes { nullptr };
    const BYTE* defaults { nullptr };
    std::size_t size { 0 };
    std::span<const Field> fields;
};

// Where every entry of a family's callback table lands: the table's context.
class IEntrySink {
public:
    virtual ~IEntrySink() = default;
    // `index` is the entry's position in the table. Called on the library's
    // threads.
    virtual void OnEntry(int index, std::span<const Argument> arguments) = 0;
};

}
