#include "platform/Text.h"

#include "platform/Sync.h"
#include "platform/Trace.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <iconv.h>
#include <memory>
#include <mutex>
#include <vector>

namespace platform {

namespace {
constexpr char32_t kReplacement = 0xFFFD;

void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

void AppendUtf16(std::u16string& out, char32_t c)
{
    if (c < 0x10000) {
        out += static_cast<char16_t>(c);
    } else {
        c -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (c >> 10));
        out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    }
}
}

std::string Utf16ToUtf8(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c < 0xE000) {
            c = kReplacement;
        }
        AppendUtf8(out, c);
    }
    return out;
}

std::u16string Utf8ToUtf16(std::string_view text)
{
    static constexpr char32_t kMin[] = { 0, 0x80, 0x800, 0x10000 };
    std::u16string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        auto lead = static_cast<unsigned char>(text[i]);
        int extra = lead < 0x80     ? 0
            : (lead & 0xE0) == 0xC0 ? 1
            : (lead & 0xF0) == 0xE0 ? 2
            : (lead & 0xF8) == 0xF0 ? 3
                                    : -1;
        if (extra < 0) {
            out += static_cast<char16_t>(kReplacement);
            ++i;
            continue;
        }
        char32_t c = lead & (0x7F >> extra);
        std::size_t used = 1;
        for (; used <= static_cast<std::size_t>(extra) && i + used < text.size(); ++used) {
            auto next = static_cast<unsigned char>(text[i + used]);
            if ((next & 0xC0) != 0x80)
                break;
            c = (c << 6) | (next & 0x3F);
        }
        i += used;
        if (used != static_cast<std::size_t>(extra) + 1 || c < kMin[extra] || c > 0x10FFFF
            || (c >= 0xD800 && c < 0xE000))
            c = kReplacement;
        AppendUtf16(out, c);
    }
    return out;
}

std::size_t WideLength(const char16_t* text)
{
    if (text == nullptr)
        return 0;
    std::size_t n = 0;
    while (text[n] != 0)
        ++n;
    return n;
}

// ---- Code page 949 ----------------------------------------------------------

namespace {

constexpr BYTE kCp949LeadFirst = 0x81;
constexpr BYTE kCp949LeadLast = 0xFE;
constexpr BYTE kAsciiEnd = 0x80;

// An iconv descriptor carries state and is not shareable, and opening one
// costs far more than a short conversion: converters are pooled. (Not one
// per thread: a thread_local with a destructor keeps a loaded library from
// unloading while any thread that converted lives.)
class Cp949Converter {
public:
    Cp949Converter()
        : m_cd(iconv_open("UTF-16LE", "CP949"))
    {
        if (!IsOpen())
            Trace("TEXT : code page 949 is not available (iconv_open: %d)\r\n", errno);
    }
    ~Cp949Converter()
    {
        if (IsOpen())
            iconv_close(m_cd);
    }
    Cp949Converter(const Cp949Converter&) = delete;
    Cp949Converter& operator=(const Cp949Converter&) = delete;

    bool IsOpen() const { return m_cd != reinterpret_cast<iconv_t>(-1); }

    // Converts as much as iconv accepts and appends it to `out`. Returns the
    // bytes consumed; stops at the first invalid or cut sequence.
    std::size_t ConvertRun(const char* bytes, std::size_t count, std::u16string& out, int& error)
    {
        std::array<char, 1024> buffer;
        char* in = const_cast<char*>(bytes); // iconv's signature; it only reads
        std::size_t inLeft = count;
        error = 0;
        while (inLeft > 0) {
            char* outPtr = buffer.data();
            std::size_t outLeft = buffer.size();
            const std::size_t result = iconv(m_cd, &in, &inLeft, &outPtr, &outLeft);
            AppendUnits(buffer.data(), static_cast<std::size_t>(outPtr - buffer.data()), out);
            if (result != static_cast<std::size_t>(-1))
                break;
            if (errno != E2BIG) {
                error = errno;
                iconv(m_cd, nullptr, nullptr, nullptr, nullptr); // back to the initial state
                break;
            }
        }
        return count - inLeft;
    }

private:
    static void AppendUnits(const char* bytes, std::size_t size, std::u16string& out)
    {
        for (std::size_t i = 0; i + 1 < size; i += 2)
            out += static_cast<char16_t>(static_cast<BYTE>(bytes[i]) | (static_cast<BYTE>(bytes[i + 1]) << 8));
    }

    iconv_t m_cd;
};

// Bytes an invalid sequence at `bytes` spans: a lead byte takes its trail
// with it unless the trail is ASCII, which then stands for itself.
std::size_t InvalidSequenceLength(const BYTE* bytes, std::size_t count)
{
    const BYTE lead = bytes[0];
    if (lead >= kCp949LeadFirst && lead <= kCp949LeadLast && count > 1 && bytes[1] >= kAsciiEnd)
        return 2;
    return 1;
}

// Characters in `count` bytes that iconv accepted: ASCII bytes alone, every
// other byte with the one after it. Each gives one UTF-16 unit.
std::size_t CharacterCount(const BYTE* bytes, std::size_t count)
{
    std::size_t characters = 0;
    for (std::size_t i = 0; i < count; i += bytes[i] < kAsciiEnd ? 1 : 2)
        ++characters;
    return characters;
}

}

namespace {

class ConverterPool {
public:
    std::unique_ptr<Cp949Converter> Take()
    {
        {
            std::lock_guard lock(m_mutex);
            if (!m_free.empty()) {
                auto converter = std::move(m_free.back());
                m_free.pop_back();
                return converter;
            }
        }
        return std::make_unique<Cp949Converter>();
    }
    void Give(std::unique_ptr<Cp949Converter> converter)
    {
        std::lock_guard lock(m_mutex);
        m_free.push_back(std::move(converter));
    }

private:
    std::mutex m_mutex;
    std::vector<std::unique_ptr<Cp949Converter>> m_free;
};

ConverterPool& Converters()
{
    static auto* pool = new ConverterPool; // never destroyed: threads may convert during exit
    return *pool;
}

// Takes a converter from the pool on first use and gives it back at the end.
class PooledConverter {
public:
    PooledConverter() = default;
    ~PooledConverter()
    {
        if (m_converter)
            Converters().Give(std::move(m_converter));
    }
    PooledConverter(const PooledConverter&) = delete;
    PooledConverter& operator=(const PooledConverter&) = delete;
    Cp949Converter* operator->()
    {
        if (!m_converter)
            m_converter = Converters().Take();
        return m_converter.get();
    }

private:
    std::unique_ptr<Cp949Converter> m_converter;
};

}

std::u16string Cp949ToUtf16(std::string_view bytes)
{
    std::u16string out;
    Cp949ToUtf16(bytes, out);
    return out;
}

void Cp949ToUtf16(std::string_view bytes, std::u16string& out)
{
    PooledConverter converter;
    out.clear();
    out.reserve(bytes.size());
    const auto* data = reinterpret_cast<const BYTE*>(bytes.data());
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        if (data[pos] < kAsciiEnd) {
            out += static_cast<char16_t>(data[pos++]);
            continue;
        }
        int error = EILSEQ;
        const std::size_t unitsBefore = out.size();
        std::size_t consumed = 0;
        if (converter->IsOpen())
            consumed = converter->ConvertRun(bytes.data() + pos, bytes.size() - pos, out, error);
        if (error == EILSEQ && CharacterCount(data + pos, consumed) > out.size() - unitsBefore) {
            // glibc takes some unmapped pairs (A2 E8) along before it refuses
            // them: the refused pair is behind us, not the byte that follows.
            out += static_cast<char16_t>(kReplacement);
            pos += consumed;
            continue;
        }
        pos += consumed;
        if (pos >= bytes.size())
            break;
        if (error == 0)
            continue;
        out += static_cast<char16_t>(kReplacement);
        pos += error == EINVAL ? bytes.size() - pos : InvalidSequenceLength(data + pos, bytes.size() - pos);
    }
}

// ---- Fixed fields -------------------------------------------------------------

namespace {

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c < 0xDC00; }

}

std::size_t CopyText(void* field, std::size_t capacity, std::u16string_view text)
{
    if (field == nullptr || capacity == 0)
        return 0;
    std::size_t count = std::min(text.size(), capacity - 1);
    if (count > 0 && count < text.size() && IsHighSurrogate(text[count - 1]))
        --count; // half a pair is worse than one character less
    auto* bytes = static_cast<BYTE*>(field);
    std::memcpy(bytes, text.data(), count * sizeof(char16_t));
    std::memset(bytes + count * sizeof(char16_t), 0, (capacity - count) * sizeof(char16_t));
    return count;
}

std::u16string ReadText(const void* field, std::size_t capacity)
{
    std::u16string out;
    if (field == nullptr)
        return out;
    const auto* bytes = static_cast<const BYTE*>(field);
    for (std::size_t i = 0; i < capacity; ++i) {
        char16_t unit;
        std::memcpy(&unit, bytes + i * sizeof(char16_t), sizeof unit);
        if (unit == 0)
            break;
        out += unit;
    }
    return out;
}

namespace {

char16_t UnitAt(const void* field, std::size_t i)
{
    char16_t unit;
    std::memcpy(&unit, static_cast<const BYTE*>(field) + i * sizeof(char16_t), sizeof unit);
    return unit;
}

}

bool SameText(const void* a, const void* b, std::size_t capacity)
{
    if (a == nullptr || b == nullptr)
        return (a == nullptr || capacity == 0 || UnitAt(a, 0) == 0)
            && (b == nullptr || capacity == 0 || UnitAt(b, 0) == 0);
    for (std::size_t i = 0; i < capacity; ++i) {
        const char16_t unit = UnitAt(a, i);
        if (unit != UnitAt(b, i))
            return false;
        if (unit == 0)
            break;
    }
    return true;
}

std::size_t CopyFieldText(void* field, std::size_t capacity, const void* source, std::size_t sourceCapacity)
{
    if (field == nullptr || capacity == 0)
        return 0;
    std::size_t length = 0;
    while (source != nullptr && length < sourceCapacity && UnitAt(source, length) != 0)
        ++length;
    std::size_t count = std::min(length, capacity - 1);
    if (count > 0 && count < length && IsHighSurrogate(UnitAt(source, count - 1)))
        --count; // as CopyText: half a pair is worse than one character less
    auto* bytes = static_cast<BYTE*>(field);
    std::memmove(bytes, source, count * sizeof(char16_t));
    std::memset(bytes + count * sizeof(char16_t), 0, (capacity - count) * sizeof(char16_t));
    return count;
}

// ---- Formatting -----------------------------------------------------------------

namespace {

struct Conversion {
    bool left { false };
    bool zero { false };
    bool plus { false };
    bool space { false };
    int width { 0 };
    int precision { -1 };
    int longs { 0 }; // l = 1, ll = 2
    int shorts { 0 }; // h = 1, hh = 2
    char16_t kind { 0 };
};

int ReadNumber(const char16_t*& p)
{
    constexpr int kLimit = 4096; // a width beyond this is a typo, not a layout
    int value = 0;
    while (*p >= u'0' && *p <= u'9') {
        value = std::min(value * 10 + (*p - u'0'), kLimit);
        ++p;
    }
    return value;
}

// Parses the part after '%'; `p` ends on the conversion letter (or the end).
Conversion ParseConversion(const char16_t*& p)
{
    Conversion c;
    for (;; ++p) {
        if (*p == u'-')
            c.left = true;
        else if (*p == u'0')
            c.zero = true;
        else if (*p == u'+')
            c.plus = true;
        else if (*p == u' ')
            c.space = true;
        else
            break;
    }
    c.width = ReadNumber(p);
    if (*p == u'.') {
        ++p;
        c.precision = ReadNumber(p);
    }
    for (; *p == u'l'; ++p)
        ++c.longs;
    for (; *p == u'h'; ++p)
        ++c.shorts;
    c.kind = *p;
    return c;
}

void AppendAscii(std::u16string& out, std::string_view text)
{
    for (char ch : text)
        out += static_cast<char16_t>(static_cast<BYTE>(ch));
}

// Pads `body` (after its sign or prefix) to the width.
void AppendPadded(
    std::u16string& out, const Conversion& c, std::string_view sign, std::u16string_view body, bool zeroAllowed)
{
    const std::size_t length = sign.size() + body.size();
    const std::size_t fill = c.width > 0 && static_cast<std::size_t>(c.width) > length ? c.width - length : 0;
    if (c.left) {
        AppendAscii(out, sign);
        out += body;
        out.append(fill, u' ');
    } else if (c.zero && zeroAllowed) {
        AppendAscii(out, sign);
        out.append(fill, u'0');
        out += body;
    } else {
        out.append(fill, u' ');
        AppendAscii(out, sign);
        out += body;
    }
}

std::string_view SignOf(bool negative, const Conversion& c)
{
    if (negative)
        return "-";
    return c.plus ? "+" : c.space ? " " : "";
}

void AppendInteger(std::u16string& out, const Conversion& c, std::va_list& args)
{
    const bool isSigned = c.kind == u'd' || c.kind == u'i';
    const int base = c.kind == u'x' || c.kind == u'X' ? 16 : 10;
    unsigned long long magnitude = 0;
    bool negative = false;
    if (isSigned) {
        long long value = c.longs >= 2 ? va_arg(args, long long)
            : c.longs == 1             ? va_arg(args, long)
                                       : va_arg(args, int);
        if (c.shorts == 1)
            value = static_cast<short>(value);
        else if (c.shorts >= 2)
            value = static_cast<signed char>(value);
        negative = value < 0;
        magnitude = negative ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    } else {
        magnitude = c.longs >= 2 ? va_arg(args, unsigned long long)
            : c.longs == 1       ? va_arg(args, unsigned long)
                                 : va_arg(args, unsigned int);
        if (c.shorts == 1)
            magnitude = static_cast<unsigned short>(magnitude);
        else if (c.shorts >= 2)
            magnitude = static_cast<unsigned char>(magnitude);
    }
    std::array<char, 32> digits;
    auto [end, ec] = std::to_chars(digits.data(), digits.data() + digits.size(), magnitude, base);
    std::string text(digits.data(), end);
    if (c.kind == u'X')
        std::transform(text.begin(), text.end(), text.begin(), [](char ch) { return ch >= 'a' ? ch - 32 : ch; });
    if (c.precision >= 0 && text.size() < static_cast<std::size_t>(c.precision))
        text.insert(0, c.precision - text.size(), '0');
    if (c.precision == 0 && magnitude == 0)
        text.clear();
    std::u16string body;
    AppendAscii(body, text);
    AppendPadded(out, c, isSigned ? SignOf(negative, c) : "", body, c.precision < 0);
}

void AppendFloat(std::u16string& out, const Conversion& c, double value)
{
    constexpr int kMaxPrecision = 60;
    const int precision = c.precision < 0 ? 6 : std::min(c.precision, kMaxPrecision);
    const bool negative = std::signbit(value);
    std::array<char, 400> digits; // DBL_MAX in fixed notation has 309 digits
    auto [end, ec] = std::to_chars(
        digits.data(), digits.data() + digits.size(), negative ? -value : value, std::chars_format::fixed, precision);
    std::u16string body;
    AppendAscii(body, ec == std::errc() ? std::string_view(digits.data(), end - digits.data()) : "?");
    const bool finite = value - value == 0;
    AppendPadded(out, c, SignOf(negative, c), body, finite);
}

void AppendString(std::u16string& out, const Conversion& c, std::u16string_view text)
{
    if (c.precision >= 0 && text.size() > static_cast<std::size_t>(c.precision))
        text = text.substr(0, c.precision);
    AppendPadded(out, c, "", text, false);
}

void AppendConversion(std::u16string& out, const Conversion& c, std::va_list& args)
{
    switch (c.kind) {
    case u'd':
    case u'i':
    case u'u':
    case u'x':
    case u'X':
        AppendInteger(out, c, args);
        break;
    case u'f':
    case u'F':
        AppendFloat(out, c, va_arg(args, double));
        break;
    case u's': {
        if (c.shorts > 0) { // %hs: a narrow text, as the unit's swprintf reads it
            const char* narrow = va_arg(args, const char*);
            AppendString(out, c, narrow != nullptr ? Utf8ToUtf16(narrow) : u"(null)");
            break;
        }
        const char16_t* text = va_arg(args, const char16_t*);
        AppendString(out, c, text != nullptr ? std::u16string_view(text) : u"(null)");
        break;
    }
    case u'S': {
        const char* text = va_arg(args, const char*);
        AppendString(out, c, text != nullptr ? Utf8ToUtf16(text) : u"(null)");
        break;
    }
    case u'c': {
        const char16_t unit = static_cast<char16_t>(va_arg(args, int));
        AppendString(out, c, std::u16string_view(&unit, 1));
        break;
    }
    default:
        break;
    }
}

}

std::u16string FormatTextV(const char16_t* format, std::va_list args)
{
    std::u16string out;
    if (format == nullptr)
        return out;
    std::va_list ap;
    va_copy(ap, args);
    for (const char16_t* p = format; *p != 0; ++p) {
        if (*p != u'%') {
            out += *p;
            continue;
        }
        const char16_t* start = p++;
        if (*p == u'%') {
            out += u'%';
            continue;
        }
        const Conversion c = ParseConversion(p);
        if (std::u16string_view(u"diuxXfFsSc").find(c.kind) == std::u16string_view::npos || c.kind == 0) {
            out.append(start, p - start + (c.kind != 0 ? 1 : 0)); // not ours: keep it visible
            if (c.kind == 0)
                break;
            continue;
        }
        AppendConversion(out, c, ap);
    }
    va_end(ap);
    return out;
}

std::u16string FormatText(const char16_t* format, ...)
{
    std::va_list args;
    va_start(args, format);
    std::u16string out = FormatTextV(format, args);
    va_end(args);
    return out;
}

int FormatTextTo(char16_t* field, std::size_t capacity, const char16_t* format, ...)
{
    std::va_list args;
    va_start(args, format);
    const std::u16string text = FormatTextV(format, args);
    va_end(args);
    const std::size_t written = CopyText(static_cast<void*>(field), capacity, text);
    return written == text.size() ? static_cast<int>(written) : -1;
}

}

// ---- MultiByteToWideChar ------------------------------------------------------------

int MultiByteToWideChar(UINT codePage, DWORD flags, const char* src, int srcLength, char16_t* dst, int dstLength)
{
    (void)flags;
    const bool known = codePage == CP_ACP || codePage == CP_KOREAN || codePage == CP_UTF8;
    if (!known || src == nullptr || srcLength == 0 || srcLength < -1 || dstLength < 0
        || (dst == nullptr && dstLength != 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // With -1 the terminator is part of the input, so it comes out too.
    const std::size_t length = srcLength == -1 ? std::strlen(src) + 1 : static_cast<std::size_t>(srcLength);
    const std::string_view bytes(src, length);
    const std::u16string text = codePage == CP_UTF8 ? platform::Utf8ToUtf16(bytes) : platform::Cp949ToUtf16(bytes);
    if (dstLength == 0)
        return static_cast<int>(text.size());
    if (text.size() > static_cast<std::size_t>(dstLength)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(static_cast<void*>(dst), text.data(), text.size() * sizeof(char16_t));
    return static_cast<int>(text.size());
}
