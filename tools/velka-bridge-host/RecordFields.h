// A record as the host prints it: its fields by name, offset and kind, so a
// callback line names only the fields that changed.
//
//   OnAudioRadioInfo RadioBand=2 RadioTexts[0]="87.5"
//
// The records are packed (CEDLLCommonFiles/KAZNOK7DLL.h): every value is
// copied out bytewise, never read in place.
#pragma once

#include "platform/Types.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace velka::bridgehost {

enum class FieldKind {
    Signed,
    Unsigned,
    Real,
    Text, // UTF-16, up to the terminator
};

struct Field {
    std::string_view name;
    std::size_t offset { 0 };
    FieldKind kind { FieldKind::Signed };
    std::size_t size { 0 }; // of one element (a text: all its units)
    std::size_t count { 1 }; // elements; more than one prints as name[i]
};

// Arrays longer than this print how many elements changed, not each one
// (a picture's 10000 pixels).
inline constexpr std::size_t kListedElements = 16;

template <class T>
constexpr FieldKind KindOf()
{
    if constexpr (std::is_same_v<T, char16_t>)
        return FieldKind::Text;
    else if constexpr (std::is_floating_point_v<T>)
        return FieldKind::Real;
    else if constexpr (std::is_signed_v<T>)
        return FieldKind::Signed;
    else
        return FieldKind::Unsigned;
}

// A field of member type T: a number, an array of them, a text (char16_t[N])
// or an array of texts (char16_t[N][M]).
template <class T>
constexpr Field MakeField(std::string_view name, std::size_t offset)
{
    using Element = std::remove_all_extents_t<T>;
    if constexpr (std::is_same_v<Element, char16_t>) {
        static_assert(std::rank_v<T> == 1 || std::rank_v<T> == 2);
        if constexpr (std::rank_v<T> == 1)
            return { name, offset, FieldKind::Text, sizeof(T), 1 };
        else
            return { name, offset, FieldKind::Text, sizeof(T) / std::extent_v<T>, std::extent_v<T> };
    } else {
        static_assert(std::rank_v<T> <= 1 && std::is_arithmetic_v<Element>);
        return { name, offset, KindOf<Element>(), sizeof(Element), sizeof(T) / sizeof(Element) };
    }
}

// " Name=value Other[2]=value" for every field whose bytes differ between
// `before` and `after` (both the record's size); empty when none does.
std::string DescribeChanges(std::span<const Field> fields, const BYTE* before, const BYTE* after);

// One element's value as printed: a number, or a quoted text.
std::string FormatValue(const Field& field, const BYTE* element);

// A UTF-16 text as a quoted UTF-8 one, '"', '\' and control characters escaped.
std::string QuoteText(std::u16string_view text);

}

// One field of `Record` by member name, its kind taken from the member's type.
#define VELKA_FIELD(Record, member)                                                                                    \
    ::velka::bridgehost::MakeField<decltype(Record::member)>(#member, offsetof(Record, member))
