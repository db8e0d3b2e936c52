/*
 * Turns the text of a screen data file into a ScreenFile and stops at the first bad line.
 * ParseScreenFile cuts the text into lines and hands each to a Parser, which picks a handler by
 * the line's first word; the handlers take further words from a LineReader and convert them with
 * Number, Signature and HexBytes. An open template is the state that changes how later lines are
 * read: until its end row they are template bytes. Finish has to run after the last line, because
 * only there does a template left open or a text without a library come to light.
 */
#include "KAZNOK5/Main/Screens/ScreenDataFile.h"

#include "platform/Text.h"

#include <charconv>

namespace k5::data {

namespace {

// A cursor over one line. It holds a view and no copy, so the line's text must outlive it; copying
// the reader is a cheap way to look ahead, as TemplateRow does.
class LineReader {
public:
    explicit LineReader(std::string_view line)
        : m_rest(line)
    {
    }

    // The next space-separated word, empty at the end.
    std::string_view Word()
    {
        Skip();
        std::size_t end = 0;
        while (end < m_rest.size() && m_rest[end] != ' ' && m_rest[end] != '\t')
            ++end;
        const auto word = m_rest.substr(0, end);
        m_rest.remove_prefix(end);
        return word;
    }
    // A "quoted" text running to its closing quote.
    bool Quoted(std::string& text)
    {
        Skip();
        if (m_rest.empty() || m_rest.front() != '"')
            return false;
        // The search starts behind the opening quote and knows no escapes, so a text cannot
        // contain a quote. An empty "" succeeds here and is refused by SignatureRow.
        const std::size_t close = m_rest.find('"', 1);
        if (close == std::string_view::npos)
            return false;
        text = std::string(m_rest.substr(1, close - 1));
        m_rest.remove_prefix(close + 1);
        return true;
    }
    bool AtEnd()
    {
        Skip();
        return m_rest.empty();
    }

private:
    void Skip()
    {
        while (!m_rest.empty() && (m_rest.front() == ' ' || m_rest.front() == '\t' || m_rest.front() == '\r'))
            m_rest.remove_prefix(1);
    }
    std::string_view m_rest;
};

bool Number(std::string_view word, int& value, int base = 10)
{
    if (word.empty())
        return false;
    const auto result = std::from_chars(word.data(), word.data() + word.size(), value, base);
    // from_chars stops at the first character that does not fit, so the pointer check is what
    // refuses "12x"; a value too large for int fails through ec. A minus sign is accepted, which
    // is why Icon and TemplateHead test for negative values themselves.
    return result.ec == std::errc() && result.ptr == word.data() + word.size();
}

bool Signature(std::string_view word, std::optional<DWORD>& value)
{
    // A missing value is a success with an empty optional; false means a malformed word.
    if (word == "missing") {
        value.reset();
        return true;
    }
    DWORD v = 0;
    // The exact length catches a lost digit: 4DC54E2 would otherwise pass as a smaller number.
    if (word.size() != 8)
        return false;
    const auto result = std::from_chars(word.data(), word.data() + word.size(), v, 16);
    if (result.ec != std::errc() || result.ptr != word.data() + word.size())
        return false;
    value = v;
    return true;
}

// Hex bytes to the end of the line, or "missing" (an empty result).
bool HexBytes(LineReader& reader, std::vector<BYTE>& bytes, std::string& why)
{
    bytes.clear();
    // The flag is needed because bytes is empty in two cases: the row says missing, which is
    // valid, or it has no words at all, which is an error.
    bool missing = false;
    for (auto word = reader.Word(); !word.empty(); word = reader.Word()) {
        // The word counts only when it stands alone: "missing 07" and "07 missing" both end in the
        // error below.
        if (word == "missing" && bytes.empty() && !missing) {
            missing = true;
            continue;
        }
        int value = 0;
        if (missing || word.size() != 2 || !Number(word, value, 16)) {
            why = "bad byte '" + std::string(word) + "'";
            return false;
        }
        bytes.push_back(static_cast<BYTE>(value));
    }
    if (!missing && bytes.empty()) {
        why = "no bytes (write missing)";
        return false;
    }
    return true;
}

// Fills the caller's ScreenFile in place. Nothing is rolled back on failure, so rows accepted
// before the bad line stay in it.
class Parser {
public:
    Parser(const std::string& fileName, ScreenFile& out)
        : m_file(fileName)
        , m_out(out)
    {
    }

    bool Line(std::string_view line, int number)
    {
        m_line = number;
        LineReader reader(line);
        // Blank lines and comments are dropped before the template test, so they may also stand
        // between a template's rows.
        if (reader.AtEnd() || line.find_first_not_of(" \t\r") == std::string_view::npos
            || line[line.find_first_not_of(" \t\r")] == '#')
            return true;
        // With a template open no row kind is recognised: after a forgotten end, a following icon
        // row fails as bad byte 'icon'.
        if (m_template)
            return TemplateRow(reader);
        const auto kind = reader.Word();
        if (m_out.Library.empty() && kind != "library")
            return Fail("the first line must name the library");
        if (kind == "library")
            return Library(reader);
        if (kind == "base")
            return Base(reader);
        if (kind == "screen")
            return SignatureRow(reader, m_out.Screens, false);
        if (kind == "sub")
            return SignatureRow(reader, m_out.SubScreens, false);
        if (kind == "text")
            return SignatureRow(reader, m_out.Texts, true);
        if (kind == "audio")
            return SignatureRow(reader, m_out.AudioSetup, true);
        if (kind == "icon")
            return Icon(reader);
        if (kind == "template")
            return TemplateHead(reader);
        return Fail("unknown row '" + std::string(kind) + "'");
    }

    bool Finish()
    {
        // Errors from here carry the number of the last line read, or 0 for an empty text.
        if (m_template)
            return Fail("template '" + m_out.Templates.back().Name + "' has no end");
        if (m_out.Library.empty())
            return Fail("no library named");
        return true;
    }

    const std::string& Error() const { return m_error; }

private:
    // Returns false in every case, so that a handler can record the reason and leave in one
    // statement.
    bool Fail(const std::string& why)
    {
        m_error = m_file + ":" + std::to_string(m_line) + ": " + why;
        return false;
    }

    bool Library(LineReader& reader)
    {
        if (!m_out.Library.empty())
            return Fail("library named twice");
        m_out.Library = std::string(reader.Word());
        if (m_out.Library.empty() || !reader.AtEnd())
            return Fail("library takes one name");
        return true;
    }

    bool Base(LineReader& reader)
    {
        if (!m_out.Base.empty())
            return Fail("base named twice");
        m_out.Base = std::string(reader.Word());
        if (m_out.Base.empty() || !reader.AtEnd())
            return Fail("base takes one library's name");
        // The library's name is known by now, since Line accepts no other row before it.
        if (m_out.Base == m_out.Library)
            return Fail("a library is not its own base");
        return true;
    }

    // Serves all four signature tables; `text` selects a quoted UTF-8 text or a number as the
    // third item. The row is appended only after every check has passed.
    bool SignatureRow(LineReader& reader, std::vector<SignatureEntry>& rows, bool text)
    {
        SignatureEntry entry;
        entry.SourceLine = m_line;
        if (!Signature(reader.Word(), entry.A) || !Signature(reader.Word(), entry.B))
            return Fail("a signature is 8 hexadecimal digits or missing");
        // Only a given zero is refused: a missing A passes, and B may be zero.
        if (entry.A && *entry.A == 0)
            return Fail("a zero first signature would end the table");
        if (text) {
            std::string utf8;
            if (!reader.Quoted(utf8) || utf8.empty())
                return Fail("the text goes in double quotes");
            entry.Text = platform::Utf8ToUtf16(utf8);
        } else if (!Number(reader.Word(), entry.Value)) {
            return Fail("the third word is a number");
        }
        if (!reader.AtEnd())
            return Fail("more words than the row has");
        rows.push_back(std::move(entry));
        return true;
    }

    bool Icon(LineReader& reader)
    {
        IconEntry icon;
        icon.Name = std::string(reader.Word());
        icon.Which = std::string(reader.Word());
        if (icon.Name.empty() || (icon.Which != "upper" && icon.Which != "lower"))
            return Fail("icon <name> upper|lower <first> <last> <bytes>|missing");
        if (!Number(reader.Word(), icon.First) || !Number(reader.Word(), icon.Last) || icon.First < 0
            || icon.Last < icon.First)
            return Fail("an icon's range is first <= last");
        std::string why;
        if (!HexBytes(reader, icon.Bytes, why))
            return Fail(why);
        // Both ends of the range count: 70 to 190 needs 190 - 70 + 1 = 121 bytes. A missing
        // pattern skips this test, but its range was still checked above.
        if (!icon.Bytes.empty() && static_cast<int>(icon.Bytes.size()) != icon.Last - icon.First + 1)
            return Fail("the pattern has " + std::to_string(icon.Bytes.size()) + " bytes, its range "
                + std::to_string(icon.Last - icon.First + 1));
        // Name and half together form the key, so one name may have an upper and a lower row.
        for (const auto& other : m_out.Icons) {
            if (other.Name == icon.Name && other.Which == icon.Which)
                return Fail("icon " + icon.Name + " " + icon.Which + " given twice");
        }
        m_out.Icons.push_back(std::move(icon));
        return true;
    }

    bool TemplateHead(LineReader& reader)
    {
        TemplateEntry entry;
        entry.Name = std::string(reader.Word());
        if (entry.Name.empty() || !Number(reader.Word(), entry.Row) || !Number(reader.Word(), entry.Column)
            || !Number(reader.Word(), entry.Rows) || !Number(reader.Word(), entry.Columns) || !reader.AtEnd())
            return Fail("template <name> <row> <column> <rows> <columns>");
        // The sums are exclusive ends: 4 rows from row 140 reach 144 and fit, 5 do not.
        if (entry.Row < 0 || entry.Column < 0 || entry.Rows <= 0 || entry.Columns <= 0 || entry.Row + entry.Rows > 144
            || entry.Column + entry.Columns > 32)
            return Fail("template " + entry.Name + " lies outside 144 x 32");
        for (const auto& other : m_out.Templates) {
            if (other.Name == entry.Name)
                return Fail("template " + entry.Name + " given twice");
        }
        // The entry is stored before its rows are known, and TemplateRow appends to
        // Templates.back(). This holds because m_template keeps other templates from being added
        // until the end row.
        m_out.Templates.push_back(std::move(entry));
        m_template = true;
        return true;
    }

    bool TemplateRow(LineReader& reader)
    {
        auto& entry = m_out.Templates.back();
        // The look ahead uses a copy, so that a line other than end still has its first byte in
        // `reader` for HexBytes.
        LineReader copy = reader;
        if (copy.Word() == "end") {
            if (!copy.AtEnd())
                return Fail("end stands alone");
            if (static_cast<int>(entry.RowBytes.size()) != entry.Rows)
                return Fail("template " + entry.Name + " has " + std::to_string(entry.RowBytes.size()) + " rows, not "
                    + std::to_string(entry.Rows));
            m_template = false;
            return true;
        }
        std::vector<BYTE> row;
        std::string why;
        if (!HexBytes(reader, row, why))
            return Fail(why);
        if (!row.empty() && static_cast<int>(row.size()) != entry.Columns)
            return Fail(
                "the row has " + std::to_string(row.size()) + " bytes, the template " + std::to_string(entry.Columns));
        // Tested before the append: with 6 rows declared, the seventh fails on its own line, while
        // too few rows show only at end.
        if (static_cast<int>(entry.RowBytes.size()) == entry.Rows)
            return Fail("template " + entry.Name + " has more than " + std::to_string(entry.Rows) + " rows");
        // A missing row is stored as an empty one, which keeps the rows after it at their right
        // index.
        entry.RowBytes.push_back(std::move(row));
        return true;
    }

    std::string m_file;
    ScreenFile& m_out;
    std::string m_error;
    int m_line { 0 };
    bool m_template { false };
};

// Looks at the two signatures only; a row's number or text plays no part.
int Complete(const std::vector<SignatureEntry>& rows)
{
    int n = 0;
    for (const auto& row : rows)
        n += row.Complete() ? 1 : 0;
    return n;
}

}

int ScreenFile::CompleteRows() const
{
    return Complete(Screens) + Complete(Texts) + Complete(AudioSetup) + Complete(SubScreens);
}

int ScreenFile::ListedRows() const
{
    return static_cast<int>(Screens.size() + Texts.size() + AudioSetup.size() + SubScreens.size());
}

bool ParseScreenFile(std::string_view text, const std::string& fileName, ScreenFile& out, std::string& error)
{
    // Starts from an empty result, since leftovers from an earlier parse would trip the "given
    // twice" checks.
    out = ScreenFile {};
    Parser parser(fileName, out);
    int number = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const auto line = text.substr(0, end);
        // The last line may lack a newline. Then `end` is npos, and end + 1 would wrap to 0,
        // remove nothing and loop forever, so the whole rest is removed instead.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // Blank and comment lines are counted too, so the number in an error matches the line in
        // the file.
        if (!parser.Line(line, ++number)) {
            error = parser.Error();
            return false;
        }
    }
    if (!parser.Finish()) {
        error = parser.Error();
        return false;
    }
    return true;
}

}
