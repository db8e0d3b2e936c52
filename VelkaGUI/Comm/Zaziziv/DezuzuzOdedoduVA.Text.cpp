// Multi-frame text records of 0x3480 (assembled by the shared
// MultiFrameAssembly.h) and their parse into the audio record.
//
//   d0-1 TextId (LE) | d2-3 FileCount (BE) | d4-5 FileNumber (BE) | d6-7 - |
//   d8 entry count | entries: [-, type, -, n] + text
//
// type 3: n UTF-16 units, high byte first; 2 and 4: n bytes of code page 949.
#include "VelkaGUI/Comm/Zaziziv/DezuzuzOdedoduVA.h"
#include "CECommonFiles/Decode/MultiFrameAssembly.h"
#include "platform/Text.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

constexpr int kHeaderBytes = 9;
constexpr int kEntryHeaderBytes = 4;
constexpr int kEntryScratchBytes = 256;
constexpr BYTE kTypeAnsi = 2;
constexpr BYTE kTypeUtf16 = 3;
constexpr BYTE kTypeAnsiOrEmpty = 4;

// Each text is written into the record's own, keeping its storage: a
// record allocates nothing once the texts were as long before.
void Utf16BigEndian(const BYTE* bytes, int count, std::u16string& text)
{
    text.clear();
    for (int i = 0; i + 1 < count; i += 2) {
        const char16_t unit = static_cast<char16_t>((bytes[i] << 8) | bytes[i + 1]);
        if (unit == u'\0')
            break;
        text.push_back(unit);
    }
}

// Code page 949 up to the first 0 byte.
void Ansi(const BYTE* bytes, int count, std::u16string& text)
{
    const auto* chars = reinterpret_cast<const char*>(bytes);
    platform::Cp949ToUtf16(std::string_view(chars, strnlen(chars, static_cast<std::size_t>(count))), text);
}

}

void CDezuzuzOdedoduVA::ParseTextMessage(const BYTE* d, int length, VuvazidAudioInfo& audio)
{
    // The record lies in the 1024-byte assembly buffer; nothing is read past
    // the record's own length.
    auto byteAt = [d, length](int at) -> BYTE { return at < length ? d[at] : 0; };
    audio.TextId = byteAt(0) | (byteAt(1) << 8);
    const bool phone = audio.TextId == kVuvazidPhoneTextId;
    if (!phone) {
        audio.FileCount = static_cast<std::int16_t>((byteAt(2) << 8) | byteAt(3));
        audio.FileNumber = static_cast<std::int16_t>((byteAt(4) << 8) | byteAt(5));
    }
    const int count = byteAt(8);
    int& storedCount = phone ? audio.PhoneTextCount : audio.TextCount;
    storedCount = count;
    if (count < 1 || count > kVuvazidTextEntries)
        return;

    auto& texts = phone ? audio.PhoneTexts : audio.Texts;
    int at = kHeaderBytes;
    for (int i = 0; i < kVuvazidTextEntries && at <= length - 1; ++i) {
        const BYTE type = byteAt(at + 1);
        const int n = byteAt(at + 3);
        at += kEntryHeaderBytes;
        const auto within = [&](int bytes) { return std::clamp(std::min(bytes, length - at), 0, kEntryScratchBytes); };
        std::u16string& text = texts[static_cast<std::size_t>(i)];
        if (type == kTypeUtf16) {
            const int bytes = (2 * n) & 0xFF; // the count is kept in 8 bits
            Utf16BigEndian(d + at, within(bytes), text);
            at += bytes;
        } else if (type == kTypeAnsi || type == kTypeAnsiOrEmpty) {
            if (type == kTypeAnsiOrEmpty && phone)
                text.clear();
            else
                Ansi(d + at, within(n), text);
            at += n;
        }
    }
}

void CDezuzuzOdedoduVA::OnCan480(const BYTE* data)
{
    AssembleMultiFrame(
        m_text, data, [] {},
        [this](const BYTE* record, int length) {
            ParseTextMessage(record, length, m_audio);
            if (!m_listener)
                return EMultiFrameRecord::Kept;
            m_listener->OnTextData(&m_audio);
            return EMultiFrameRecord::Taken;
        });
}
