// The decoders of opcode '%': the header, then each type's text walk.
#include "KAZNOSM2K10/Main/SmDisplayText.h"

#include "platform/Text.h"
#include "platform/Trace.h"

#include <string>

namespace {

// The decoders take the header values first, then clear the lines and let SmWalk place the codes
// by the rules each one passes in. SmWalk tests a code for a field or line end, then for an icon,
// then for a skip, and only what is left reaches the text rule. A decoder that replaces header
// values, such as the cursors, must do so after Header has run. Clearing must come before the
// walk, since storing a character writes no end mark.
constexpr bool High(WORD code, int high) { return code >> 8 == high; }
constexpr bool IconF1F2(WORD code) { return High(code, 0xF1) || High(code, 0xF2); }
constexpr bool IconF1(WORD code) { return High(code, 0xF1); }
// The walk has already taken 0x0000 as a line end, so this can only meet 0x01 to 0x1F.
constexpr bool Control(WORD code) { return code < 0x20; }

// The walk's rules as lambdas, so that every test inlines into it.
constexpr auto kIconF1F2 = [](WORD code) { return IconF1F2(code); };
constexpr auto kIconF1 = [](WORD code) { return IconF1(code); };
constexpr auto NoIcon = [](WORD) { return false; };
constexpr auto NoSkip = [](WORD) { return false; };
constexpr auto StoreText = [](sm::DisplayTextLine* lines, SmWalkAt& at, WORD code) { SmStoreText(lines, at, code); };

constexpr WORD kIconTrack = 0xF163; // an icon that also shows as 'T'
constexpr char16_t kTrackLetter = u'T';

// Skipped codes of the 'A', 'C' and 'c' walks.
template <class Profile>
constexpr auto SkipText = [](WORD code) { return Profile::kSkipControlCodes && Control(code); };

// Replaces the field's whole text.
void SetField(sm::DisplayTextLine* lines, const SmWalkAt& at, const std::u16string& text)
{
    // The walk's indexes do not move here, so a second code in the same field overwrites the
    // first. A position past the last line or field is dropped.
    if (SmInside(at))
        platform::CopyText(&lines[at.line].Texts[at.field], text);
}

// "-13:+2": each byte's high nibble 0xF makes it negative.
std::u16string SignedPair(WORD code)
{
    // A negative byte is read as 16 less its low nibble: 0xF3 gives -13 and 0xFF gives -1.
    // Otherwise only the low nibble counts, so 0x02 gives +2 and the code 0xF302 gives "-13:+2".
    const auto part = [](int b, const char16_t*& sign) {
        if ((b >> 4) == 0x0F) {
            sign = u"-";
            return 16 - (b & 0x0F);
        }
        sign = u"+";
        return b & 0x0F;
    };
    const char16_t* highSign = nullptr;
    const char16_t* lowSign = nullptr;
    const int high = part(code >> 8, highSign);
    const int low = part(code & 0xFF, lowSign);
    return platform::FormatText(u"%s%d:%s%d", highSign, high, lowSign, low);
}

// Both bytes are plain binary numbers: 0x0C1E gives "12:30".
std::u16string Clock(WORD code) { return platform::FormatText(u"%02d:%02d", code >> 8, code & 0xFF); }

}

template <class Profile>
void CSmDisplayText<Profile>::DecodeA(const SmMessage& m)
{
    Header(m);
    SmClearLines(m_text.Lines);
    // Lines start at field 1, so field 0 stays empty in each of them and three fields are left for
    // text.
    SmWalk(m, m_text.Lines, 19, 1, kIconF1F2, SkipText<Profile>, StoreText);
}

template <class Profile>
void CSmDisplayText<Profile>::DecodeC(const SmMessage& m)
{
    Header(m);
    if constexpr (Profile::kSecondCursor) {
        // Copied from the first pair, so this must follow Header.
        m_text.Cursor2Low = m_text.CursorLow;
        m_text.Cursor2High = m_text.CursorHigh;
    }
    SmClearLines(m_text.Lines);
    SmWalk(
        m, m_text.Lines, 19, 0, [](WORD code) { return IconF1F2(code) || High(code, 0x27) || code == 0xF001; },
        SkipText<Profile>, StoreText);
}

template <class Profile>
void CSmDisplayText<Profile>::Decodec(const SmMessage& m)
{
    Header(m);
    SmClearLines(m_text.Lines);
    // Byte 2 decides where the extras lie and so where the text starts: extras at 17 to 19 and
    // text from 20, no extras and text from 19, or extras at 19 to 21 and text from 22. Without
    // extras, those fields stay as Header's reset left them.
    switch (m.At(2)) {
    case 0x81:
        Extras(m, 17);
        SmWalk(
            m, m_text.Lines, 20, 0, [](WORD code) { return IconF1F2(code) || code == 0xE05F || code == 0xF001; },
            SkipText<Profile>, StoreText);
        break;
    case 0x09:
        SmWalk(m, m_text.Lines, 19, 0, kIconF1F2, SkipText<Profile>, StoreText);
        break;
    default:
        Extras(m, 19);
        SmWalk(
            m, m_text.Lines, 22, 0, [](WORD code) { return IconF1F2(code) || code == 0xF001; }, SkipText<Profile>,
            StoreText);
        break;
    }
}

template <class Profile>
void CSmDisplayText<Profile>::DecodeR(const SmMessage& m)
{
    Header(m);
    // The text of this type starts at byte 16, which Header has just read as the cursor, so the
    // cursors are set to -1 here. Value 15 is replaced by the index in the same way.
    m_text.Value15 = m_text.Index;
    m_text.CursorLow = -1;
    m_text.CursorHigh = -1;
    if constexpr (Profile::kSecondCursor) {
        m_text.Cursor2Low = -1;
        m_text.Cursor2High = -1;
    }
    SmClearLines(m_text.Lines);
    SmWalk(m, m_text.Lines, 16, 0, kIconF1F2, NoSkip, StoreText);
}

template <class Profile>
void CSmDisplayText<Profile>::Decodeq(const SmMessage& m)
{
    // No header step: the flags stay those of the previous message.
    Values(m);
    // One mark byte sets both cursors: '$' gives 1, '%' 2, '&' 3 and anything else 0. This holds
    // for both profiles, unlike in Space.
    m_text.CursorLow = CursorOfMark(m.At(16));
    m_text.CursorHigh = m_text.CursorLow;
    SmClearLines(m_text.Lines);
    // No code counts as an icon for the walk itself, because the text rule must see the icons to
    // close fields on them.
    SmWalk(
        m, m_text.Lines, 20, 0, NoIcon, [](WORD code) { return code == 0xFFFF || code == 0xFEFF; },
        [](sm::DisplayTextLine* lines, SmWalkAt& at, WORD code) {
            // Tested before the general icon case, which 0xF163 would also match; there it would
            // close the field and add no letter.
            if (code == kIconTrack) {
                SmStoreIcon(lines, at, code);
                SmStoreText(lines, at, kTrackLetter);
            } else if (IconF1(code)) {
                // The icon closes its field; the indexes run on.
                if (SmInside(at) && at.icon < sm::kIconCount)
                    lines[at.line].Icons[at.field][at.icon] = code;
                // SmStoreIcon is not used above because it would also advance the icon index.
                ++at.field;
            } else {
                SmStoreText(lines, at, code);
            }
        });
}

template <class Profile>
void CSmDisplayText<Profile>::Decodep(const SmMessage& m)
{
    Header(m);
    SmClearLines(m_text.Lines);
    SmWalk(m, m_text.Lines, 18, 0, NoIcon, NoSkip, [](sm::DisplayTextLine* lines, SmWalkAt& at, WORD code) {
        // Only the high byte is shown, as a decimal number: 0x0C01 gives "12". With several codes
        // in one field the last one stays.
        SetField(lines, at, platform::FormatText(u"%d", code >> 8));
    });
}

template <class Profile>
void CSmDisplayText<Profile>::Decodes(const SmMessage& m)
{
    Header(m);
    const BYTE mode = m.At(19);
    // Reads the same byte 16 as Header, so both pairs end up equal. It does nothing in a profile
    // without the second pair.
    const auto secondCursor = [&] {
        if constexpr (Profile::kSecondCursor) {
            m_text.Cursor2Low = (m.At(16) & 0x0F) - 1;
            m_text.Cursor2High = (m.At(16) >> 4) - 1;
        }
    };
    sm::DisplayTextLine* lines = m_text.Lines;
    // The mode sets the rules only; in each known mode the codes start at byte 20, right after the
    // mode byte.
    switch (mode) {
    case 0x00:
        SmClearLines(lines);
        SmWalk(m, lines, 20, 0, kIconF1, NoSkip, StoreText);
        break;
    case 0x21:
    case 0x22:
    case 0x24:
        SmClearLines(lines);
        SmWalk(
            m, lines, 20, 0, [](WORD code) { return IconF1(code) || code == 0x3030; }, NoSkip, StoreText);
        break;
    case 0x03:
        SmClearLines(lines);
        if constexpr (Profile::kSecondCursor) {
            // One running character index; line 1 field 0 is the clock.
            auto* time = &m_text.TimeText;
            SmWalk(
                m, lines, 20, 0, NoIcon, NoSkip,
                [time](sm::DisplayTextLine* l, SmWalkAt& at, WORD code) {
                    if (at.line == 1 && at.field == 0) {
                        platform::CopyText(time, Clock(code));
                        // The clock goes to the time text, and a 0 is stored in its place.
                        // SmStoreText still advances the index, so the clock takes up one position
                        // in the running count.
                        code = 0;
                    }
                    SmStoreText(l, at, code);
                },
                false);
        } else {
            // Each code replaces its whole field, so the last clock in a field is the one that
            // stays.
            SmWalk(m, lines, 20, 0, NoIcon, NoSkip,
                [](sm::DisplayTextLine* l, SmWalkAt& at, WORD code) { SetField(l, at, Clock(code)); });
        }
        break;
    case 0x02:
        secondCursor();
        SmClearLines(lines);
        SmWalk(m, lines, 20, 0, kIconF1, NoSkip, [](sm::DisplayTextLine* l, SmWalkAt& at, WORD code) {
            if (at.line == 1 && at.field == 0) {
                SetField(l, at, SignedPair(code));
                at.field = 1;
                at.character = 0;
                at.icon = 0;
                return;
            }
            if ((at.line == 2 || at.line == 3) && at.field == 0 && at.character == 0)
                at.field = 1;
            SmStoreText(l, at, code);
        });
        break;
    case 0x20:
    case 0x04:
        secondCursor();
        SmClearLines(lines);
        SmWalk(m, lines, 20, 0, kIconF1, NoSkip, [](sm::DisplayTextLine* l, SmWalkAt& at, WORD code) {
            if (at.line == 1) {
                ++at.field;
                SetField(l, at, SignedPair(code));
                return;
            }
            SmStoreText(l, at, code);
        });
        break;
    default:
        // The header values are already in the record, but the lines keep the previous text. Parse
        // still searches them for a radio name and returns Text.
        Trace("%s : Display Mode on 0x73 : %02X\r\n", kSmDisplayTag, mode);
        break;
    }
}

template class CSmDisplayText<VELKA_BRIDGE_PROFILE>;
