/*
 * Turns candump log text into standard CAN data frames and gives a reason for each line it has to
 * skip. ParseCandump cuts the text into lines; ParseCandumpLine takes the time stamp and interface
 * off one of them and hands the id#data part to ParseCanFrameText, which also works alone. A
 * failure comes back as false with the reason filled in and ends as a numbered warning, so one bad
 * line does not stop the log. Frames are filled field by field on the way, so their contents count
 * only when the result reports a frame.
 */
#include "tools/velka-sim/Candump.h"

#include <charconv>

namespace velka::sim {

namespace {

constexpr std::size_t kStandardIdDigits = 3;
constexpr std::size_t kExtendedIdDigits = 8;
constexpr int kMicrosecondDigits = 6;

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
        text.remove_suffix(1);
    return text;
}

// "(seconds.fraction)" -> microseconds; the fraction is scaled to 6 digits.
bool ParseTimestamp(std::string_view text, std::int64_t& timeUs)
{
    // The size test comes first because front() and back() need a character to look at.
    if (text.size() < 3 || text.front() != '(' || text.back() != ')')
        return false;
    text = text.substr(1, text.size() - 2);
    const std::size_t dot = text.find('.');
    // Without a dot the whole text is taken as seconds: "(12)" gives 12000000.
    const std::string_view whole = text.substr(0, dot);
    const std::string_view fraction = dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
    constexpr std::size_t kMaxSecondDigits = 12; // keeps the microseconds far inside 64 bits
    if (whole.empty() || whole.size() > kMaxSecondDigits)
        return false;
    std::int64_t seconds = 0;
    auto [end, ec] = std::from_chars(whole.data(), whole.data() + whole.size(), seconds);
    // from_chars stops at the first character it can't use, so the end is compared as well;
    // otherwise "12x" would pass as 12.
    if (ec != std::errc() || end != whole.data() + whole.size())
        return false;
    std::int64_t micros = 0;
    int digits = 0;
    for (char c : fraction) {
        if (c < '0' || c > '9')
            return false;
        // Digits after the sixth are still checked but dropped without rounding: .1234567 becomes
        // 123456.
        if (digits < kMicrosecondDigits) {
            micros = micros * 10 + (c - '0');
            ++digits;
        }
    }
    // Fills up a short fraction: .25 leaves 25 after two digits, and four more steps make it
    // 250000.
    for (; digits < kMicrosecondDigits; ++digits)
        micros *= 10;
    timeUs = seconds * 1000000 + micros;
    return true;
}

bool ParseId(std::string_view text, CandumpFrame& frame, std::string& reason)
{
    // Eight digits never give a frame; the parse here only picks the reason. 20000080 has the
    // error flag set, 12345678 has not and is reported as extended.
    if (text.size() == kExtendedIdDigits) {
        constexpr DWORD kErrorFlag = 0x20000000; // can-utils' CAN_ERR_FLAG
        DWORD id = 0;
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), id, 16);
        const bool hex = ec == std::errc() && end == text.data() + text.size();
        reason = !hex           ? "bad hex in id \"" + std::string(text) + "\""
            : (id & kErrorFlag) ? "error frame"
                                : "extended frame";
        return false;
    }
    if (text.size() != kStandardIdDigits) {
        reason = "bad id \"" + std::string(text) + "\"";
        return false;
    }
    int id = 0;
    for (char c : text) {
        const int digit = HexValue(c);
        if (digit < 0) {
            reason = "bad hex in id \"" + std::string(text) + "\"";
            return false;
        }
        id = id * 16 + digit;
    }
    // Three hex digits reach 0xFFF, so the range needs its own test: "800" is 2048, one too many.
    if (id > kMaxStandardId) {
        reason = "id above 0x7FF";
        return false;
    }
    frame.id = static_cast<WORD>(id);
    return true;
}

// Hex pairs, optionally separated by dots.
bool ParseData(std::string_view text, CandumpFrame& frame, std::string& reason)
{
    // Clearing first provides the 00 padding and removes what an earlier frame left behind.
    frame.data.fill(0);
    frame.length = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '.') {
            ++i;
            continue;
        }
        // The bound is tested before text[i + 1] is read, so an odd last digit fails here. So does
        // a dot inside a pair, as in "7.F".
        if (i + 1 >= text.size() || HexValue(text[i]) < 0 || HexValue(text[i + 1]) < 0) {
            reason = "bad hex in data \"" + std::string(text) + "\"";
            return false;
        }
        // Tested before the store, so a ninth pair can't write past the array.
        if (frame.length == kCanDataBytes) {
            reason = "more than 8 data bytes";
            return false;
        }
        frame.data[frame.length++] = static_cast<BYTE>(HexValue(text[i]) * 16 + HexValue(text[i + 1]));
        i += 2;
    }
    return true;
}

}

bool ParseCanFrameText(std::string_view text, CandumpFrame& frame, std::string& reason)
{
    const std::size_t hash = text.find('#');
    if (hash == std::string_view::npos) {
        reason = "no '#' between id and data";
        return false;
    }
    const std::string_view id = text.substr(0, hash);
    const std::string_view data = text.substr(hash + 1);
    // These two marks are tested before the id, so they give the reason even when the id is bad
    // too.
    if (!data.empty() && data.front() == '#') {
        reason = "CAN FD frame";
        return false;
    }
    if (!data.empty() && (data.front() == 'R' || data.front() == 'r')) {
        reason = "remote frame";
        return false;
    }
    return ParseId(id, frame, reason) && ParseData(data, frame, reason);
}

CandumpLine ParseCandumpLine(std::string_view line, CandumpFrame& frame, std::string& reason)
{
    line = Trim(line);
    if (line.empty() || line.front() != '(')
        return CandumpLine::Comment;
    // "(time) interface id#data", fields separated by blanks.
    const std::size_t first = line.find_first_of(" \t");
    if (first == std::string_view::npos || !ParseTimestamp(line.substr(0, first), frame.timeUs)) {
        reason = "bad time stamp";
        return CandumpLine::Skipped;
    }
    std::string_view rest = Trim(line.substr(first));
    const std::size_t second = rest.find_first_of(" \t");
    if (second == std::string_view::npos) {
        reason = "no frame after the interface";
        return CandumpLine::Skipped;
    }
    rest = Trim(rest.substr(second));
    const std::size_t end = rest.find_first_of(" \t"); // candump -x adds flags after the frame
    if (!ParseCanFrameText(rest.substr(0, end), frame, reason))
        return CandumpLine::Skipped;
    return CandumpLine::Frame;
}

CandumpLog ParseCandump(std::string_view text, const std::string& name)
{
    CandumpLog log;
    int lineNumber = 0;
    while (!text.empty()) {
        const std::size_t newline = text.find('\n');
        const std::string_view line = text.substr(0, newline);
        // A last line without a newline is still parsed; the empty rest then ends the loop.
        text = newline == std::string_view::npos ? std::string_view() : text.substr(newline + 1);
        ++lineNumber;
        CandumpFrame frame;
        std::string reason;
        switch (ParseCandumpLine(line, frame, reason)) {
        case CandumpLine::Frame:
            log.frames.push_back(frame);
            break;
        case CandumpLine::Skipped:
            // Comments and blank lines are counted too, so the number matches the line in the
            // file.
            log.warnings.push_back(name + ":" + std::to_string(lineNumber) + ": " + reason);
            break;
        case CandumpLine::Comment:
            break;
        }
    }
    return log;
}

}
