/*
 * Turns scenario text into lines of fields, and lines of fields into the bytes of one display
 * message. Both directions keep the same nesting, so a field's place in the text decides which
 * separator code precedes it.
 */
#include "tools/velka-sim/SmDisplayMessage.h"

#include "platform/Text.h"

namespace velka::sim {

namespace {

void PutCode(Bytes& out, WORD code)
{
    out.push_back(static_cast<BYTE>(code >> 8));
    out.push_back(static_cast<BYTE>(code & 0xFF));
}

}

Bytes SmDisplayMessage(BYTE opcode, BYTE type, const Bytes& header, const std::vector<SmDisplayLine>& lines)
{
    Bytes out;
    out.reserve(2 + header.size());
    out.push_back(opcode);
    out.push_back(type);
    for (BYTE b : header)
        out.push_back(b);
    // Separators go before each item but the first, so nothing trails the last field. Two lines of
    // one field each, A and B, give 00 41 00 00 00 42.
    for (std::size_t line = 0; line < lines.size(); ++line) {
        if (line > 0)
            PutCode(out, kSmLineEnd);
        for (std::size_t field = 0; field < lines[line].size(); ++field) {
            if (field > 0)
                PutCode(out, kSmFieldEnd);
            for (WORD icon : lines[line][field].icons)
                PutCode(out, icon);
            for (char16_t c : lines[line][field].text)
                PutCode(out, c);
        }
    }
    return out;
}

std::vector<SmDisplayLine> SmDisplayLines(std::string_view text)
{
    // Starts with one line holding one empty field, so close() has a field to fill even for empty
    // text.
    std::vector<SmDisplayLine> lines(1, SmDisplayLine(1));
    std::string field;
    const auto close = [&] {
        std::u16string wide = platform::Utf8ToUtf16(field);
        for (char16_t& c : wide) {
            if (c == u'_')
                c = u' ';
        }
        lines.back().back().text = wide;
        field.clear();
    };
    for (char c : text) {
        if (c == '|') {
            close();
            lines.back().emplace_back();
        } else if (c == '/') {
            close();
            lines.emplace_back(1);
        } else {
            field.push_back(c);
        }
    }
    close();
    return lines;
}

}
