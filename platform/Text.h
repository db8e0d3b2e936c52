// UTF-16 text helpers. Text in records and on screen is UTF-16 (char16_t);
// Linux interfaces (paths, traces, terminals) take UTF-8; the head unit and
// the module send multibyte text in code page 949 (Korean).
#pragma once

#include "platform/Types.h"

#include <cstdarg>
#include <string>
#include <string_view>

namespace platform {

// Invalid sequences become U+FFFD; nothing is read past the input.
std::string Utf16ToUtf8(std::u16string_view text);
std::u16string Utf8ToUtf16(std::string_view text);

// Code page 949 (a superset of EUC-KR). An invalid or unmapped pair becomes
// one U+FFFD; a lead byte followed by an ASCII byte gives U+FFFD and the ASCII
// character; a lead byte cut off by the end of the input gives U+FFFD.
std::u16string Cp949ToUtf16(std::string_view bytes);
// The same into `out`, keeping its storage: nothing is allocated once it
// held as long a text.
void Cp949ToUtf16(std::string_view bytes, std::u16string& out);

// Length of a zero-terminated UTF-16 text; 0 for null.
std::size_t WideLength(const char16_t* text);

// Fixed text fields of the packed records may lie on odd addresses, so these
// two touch a field only bytewise. `capacity` counts UTF-16 units.
//
// CopyText writes at most capacity - 1 units, never splits a surrogate pair,
// always terminates and zero-fills the rest of the field. Returns the units
// written (terminator excluded). A capacity of 0 writes nothing.
std::size_t CopyText(void* field, std::size_t capacity, std::u16string_view text);
// The text up to the first zero unit or the end of the field.
std::u16string ReadText(const void* field, std::size_t capacity);
// What ReadText of both gives, compared, and CopyText of ReadText(source),
// without a string between them: nothing is allocated.
bool SameText(const void* a, const void* b, std::size_t capacity);
std::size_t CopyFieldText(void* field, std::size_t capacity, const void* source, std::size_t sourceCapacity);

// The same for a whole array, given by address: CopyText(&rec.VersionText, u"1.2").
template <std::size_t N>
std::size_t CopyText(char16_t (*field)[N], std::u16string_view text)
{
    return CopyText(static_cast<void*>(field), N, text);
}
template <std::size_t N>
std::u16string ReadText(const char16_t (*field)[N])
{
    return ReadText(static_cast<const void*>(field), N);
}
template <std::size_t N>
bool SameText(const char16_t (*a)[N], const char16_t (*b)[N])
{
    return SameText(static_cast<const void*>(a), static_cast<const void*>(b), N);
}

// printf-style formatting into UTF-16, for the texts the unit formats with
// swprintf ("%s-%02d-%s-%s", "%.1f", "%d.%d"). Conversions:
//   %s  const char16_t* (null gives "(null)")    %S, %hs  const char* UTF-8
//   %c  int, one UTF-16 unit                     %%  a percent sign
//   %d %i %u %x %X  with h, hh, l, ll            %f  double (precision 6 unless given)
// flags '-', '0', '+', ' '; a width and a precision as digits. Numbers are
// formatted the same in every locale. An unknown conversion is copied as is.
std::u16string FormatText(const char16_t* format, ...);
std::u16string FormatTextV(const char16_t* format, std::va_list args);
// Into a fixed field (which may be unaligned): always terminated, cut to fit.
// Returns the units written, or -1 when the text was cut.
int FormatTextTo(char16_t* field, std::size_t capacity, const char16_t* format, ...);

}

// Code pages of MultiByteToWideChar. Code page 0 (the unit's ANSI code page)
// is 949, as on a Korean-market unit.
inline constexpr UINT CP_ACP = 0;
inline constexpr UINT CP_KOREAN = 949;
inline constexpr UINT CP_UTF8 = 65001;

// srcLength -1: the source is zero-terminated and the terminator is converted
// too. dstLength 0: returns the units needed and writes nothing. Returns the
// units written, or 0 with GetLastError() = ERROR_INSUFFICIENT_BUFFER when the
// result does not fit (then nothing is written), or ERROR_INVALID_PARAMETER.
// Flags are accepted and ignored: invalid input always becomes U+FFFD.
int MultiByteToWideChar(UINT codePage, DWORD flags, const char* src, int srcLength, char16_t* dst, int dstLength);
