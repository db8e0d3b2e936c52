/*
 * Compares two copies of a record field by field and prints the elements whose bytes differ, with
 * their new values. DescribeChanges finds the differences and FormatValue reads an element by its
 * kind and size, passing texts on to QuoteText. The field descriptions are trusted for offsets and
 * sizes, so they must fit inside both buffers.
 */
#include "tools/velka-bridge-host/RecordFields.h"

#include "platform/Text.h"

#include <cstdio>
#include <cstring>

namespace velka::bridgehost {

namespace {

template <class T>
T Load(const BYTE* bytes)
{
    T value {};
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

// A signed or unsigned integer of 1, 2, 4 or 8 bytes.
template <class Int8, class Int16, class Int32, class Int64>
auto IntegerAt(const BYTE* bytes, std::size_t size) -> decltype(Int64 {} + 0)
{
    // Each size is read in its own type and then widened to 64 bits, so the byte 0xFF prints as -1
    // when signed and 255 when unsigned. Sizes other than 1, 2 and 4 read eight bytes.
    switch (size) {
    case 1:
        return Load<Int8>(bytes);
    case 2:
        return Load<Int16>(bytes);
    case 4:
        return Load<Int32>(bytes);
    default:
        return Load<Int64>(bytes);
    }
}

}

std::string QuoteText(std::u16string_view text)
{
    std::string quoted = "\"";
    for (const char c : platform::Utf16ToUtf8(text)) {
        // Where char is signed, UTF-8 bytes from 0x80 up are negative and would pass for control
        // characters below; unsigned, they are copied unchanged.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (byte < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02X", byte);
            quoted += escape;
        } else {
            quoted += c;
        }
    }
    return quoted + "\"";
}

std::string FormatValue(const Field& field, const BYTE* element)
{
    switch (field.kind) {
    case FieldKind::Signed:
        return std::to_string(IntegerAt<std::int8_t, std::int16_t, std::int32_t, std::int64_t>(element, field.size));
    case FieldKind::Unsigned:
        return std::to_string(
            IntegerAt<std::uint8_t, std::uint16_t, std::uint32_t, std::uint64_t>(element, field.size));
    case FieldKind::Real: {
        char text[32];
        const double value = field.size == sizeof(float) ? Load<float>(element) : Load<double>(element);
        std::snprintf(text, sizeof text, "%g", value);
        return text;
    }
    case FieldKind::Text: {
        std::u16string text;
        // A text that fills its field has no terminator, so the field's size ends the loop as
        // well.
        for (std::size_t at = 0; at + 1 < field.size; at += sizeof(char16_t)) {
            const auto unit = Load<char16_t>(element + at);
            if (unit == 0)
                break;
            text += unit;
        }
        return QuoteText(text);
    }
    }
    return {};
}

std::string DescribeChanges(std::span<const Field> fields, const BYTE* before, const BYTE* after)
{
    std::string line;
    for (const Field& field : fields) {
        std::size_t changed = 0;
        std::string listed;
        for (std::size_t i = 0; i < field.count; ++i) {
            const std::size_t at = field.offset + i * field.size;
            // The raw bytes decide, so a text that changed only behind its terminator is listed
            // although it prints the same.
            if (std::memcmp(before + at, after + at, field.size) == 0)
                continue;
            ++changed;
            listed += " " + std::string(field.name) + (field.count > 1 ? "[" + std::to_string(i) + "]" : "") + "="
                + FormatValue(field, after + at);
        }
        if (changed == 0)
            continue;
        // The array's length decides, not the number of changes: one changed pixel of 10000 prints
        // as [1 of 10000 changed].
        if (field.count > kListedElements)
            line += " " + std::string(field.name) + "[" + std::to_string(changed) + " of " + std::to_string(field.count)
                + " changed]";
        else
            line += listed;
    }
    return line;
}

}
