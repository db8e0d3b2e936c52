/*
 * Turns one line of control text into a checked command, builds such a line from separate words,
 * and cuts a byte stream into lines. ParseControlLine splits its line with Words, picks a branch
 * by the first word and has Number, Point and GoodPath check the arguments. ControlLine writes the
 * quoting that Words takes off again. ControlLineReader keeps bytes between calls, so Feed comes
 * first and Next is repeated until it returns something other than Line.
 */
#include "platform/window/ControlProtocol.h"
#include "platform/window/Display.h"

#include <charconv>
#include <vector>

namespace platform::display {

namespace {

// Longest path a snapshot may name.
constexpr std::size_t kMaxPath = 200;

// Words separated by blanks; a word in double quotes may hold blanks, with
// \" and \\ inside for a quote and a backslash. False for an unclosed quote.
bool Words(std::string_view line, std::vector<std::string>* words)
{
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        if (i == line.size())
            break;
        std::string word;
        if (line[i] == '"') {
            for (++i;; ++i) {
                if (i == line.size())
                    return false;
                if (line[i] == '"')
                    break;
                // A backslash escapes only a quote or another backslash; before any other
                // character it stays in the word as typed.
                if (line[i] == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\'))
                    ++i;
                word.push_back(line[i]);
            }
            // Steps over the closing quote. No blank has to follow, so "a"b gives the two words a
            // and b.
            ++i;
        } else {
            // Inside an unquoted word a quote is an ordinary character: a"b stays one word.
            while (i < line.size() && line[i] != ' ' && line[i] != '\t')
                word.push_back(line[i++]);
        }
        words->push_back(std::move(word));
    }
    return true;
}

bool Number(std::string_view word, int low, int high, int* value)
{
    int parsed = 0;
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), parsed);
    // from_chars stops at the first character that is no digit, so the end check is what refuses
    // "12px". *value changes only on success.
    if (ec != std::errc {} || end != word.data() + word.size() || parsed < low || parsed > high)
        return false;
    *value = parsed;
    return true;
}

bool GoodPath(std::string_view path)
{
    if (path.empty() || path.size() > kMaxPath)
        return false;
    for (unsigned char c : path) {
        if (c < 0x20 || c == 0x7F)
            return false;
    }
    // No climbing out of the snapshot folder.
    std::size_t start = 0;
    // Compares whole components: "a/../b" is refused, while "a..b" passes.
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos)
            end = path.size();
        if (path.substr(start, end - start) == "..")
            return false;
        start = end + 1;
    }
    // A trailing slash would name a folder, not a file. back() relies on the check for an empty
    // path above.
    return path.back() != '/';
}

bool Point(const std::vector<std::string>& words, ControlCommand* command, std::string* error)
{
    // words[0] is the verb. Extra words are left to the caller, which knows what may follow the
    // point.
    if (words.size() < 3) {
        *error = "expected X Y";
        return false;
    }
    if (!Number(words[1], 0, kWidth - 1, &command->x) || !Number(words[2], 0, kHeight - 1, &command->y)) {
        *error = "bad point (0..799 0..479)";
        return false;
    }
    return true;
}

}

bool ParseControlLine(std::string_view line, ControlCommand* command, std::string* error)
{
    // ControlLineReader cuts at "\n" only, so the "\r" of a "\r\n" end is still here.
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    *command = ControlCommand {};
    std::vector<std::string> words;
    if (!Words(line, &words)) {
        *error = "unclosed quote";
        return false;
    }
    if (words.empty()) {
        *error = "empty command";
        return false;
    }
    const std::string& verb = words[0];
    if (verb == "touch" || verb == "press") {
        command->kind = verb == "touch" ? ControlCommand::Kind::Touch : ControlCommand::Kind::Press;
        if (!Point(words, command, error))
            return false;
        // Any other word count or option falls through to the usage error below.
        if (verb == "touch" && words.size() == 5 && words[3] == "--hold") {
            if (!Number(words[4], 0, kMaxHoldMs, &command->hold_ms)) {
                *error = "bad hold time (0..60000 ms)";
                return false;
            }
            return true;
        }
        if (words.size() != 3) {
            *error = verb == "touch" ? "usage: touch X Y [--hold MS]" : "usage: press X Y";
            return false;
        }
        return true;
    }
    if (verb == "release" || verb == "list") {
        command->kind = verb == "release" ? ControlCommand::Kind::Release : ControlCommand::Kind::List;
        if (words.size() != 1) {
            *error = "no arguments expected";
            return false;
        }
        return true;
    }
    if (verb == "snapshot") {
        command->kind = ControlCommand::Kind::Snapshot;
        if (words.size() > 2) {
            *error = "usage: snapshot [FILE]";
            return false;
        }
        if (words.size() == 2) {
            // An explicit "" is refused here as an empty path; only leaving the word out keeps
            // `file` empty.
            if (!GoodPath(words[1])) {
                *error = "bad path";
                return false;
            }
            command->file = words[1];
        }
        return true;
    }
    *error = "unknown command";
    return false;
}

std::string ControlLine(const std::vector<std::string>& words)
{
    std::string line;
    for (const auto& word : words) {
        if (!line.empty())
            line += ' ';
        // An empty word is quoted too, or it would vanish between the blanks.
        if (!word.empty() && word.find_first_of(" \t\"\\") == std::string::npos) {
            line += word;
            continue;
        }
        line += '"';
        for (char c : word) {
            if (c == '"' || c == '\\')
                line += '\\';
            line += c;
        }
        line += '"';
    }
    return line;
}

ControlLineReader::Result ControlLineReader::Next(std::string* line)
{
    auto end = m_buffer.find('\n');
    // With no line end yet, 256 bytes may still become a valid line, but 257 cannot.
    if (end == std::string::npos)
        return m_buffer.size() > kMaxControlLine ? Result::TooLong : Result::NeedMore;
    if (end > kMaxControlLine)
        return Result::TooLong;
    line->assign(m_buffer, 0, end);
    // Bytes after the line end stay buffered for the following call.
    m_buffer.erase(0, end + 1);
    return Result::Line;
}

}
