/*
 * Turns the tokens of a scenario line into ids, data bytes and Send steps. The parsers return
 * false at the first bad token, and those that take an error string name that token or the limit
 * in it.
 */
#include "tools/velka-sim/ScenarioSyntax.h"

#include <charconv>

namespace velka::sim {

// Four digits at most keep the number inside a WORD. On failure value stays as it was.
bool ParseHexWord(std::string_view text, WORD& value)
{
    unsigned parsed = 0;
    if (text.empty() || text.size() > 4)
        return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed, 16);
    if (ec != std::errc() || end != text.data() + text.size())
        return false;
    value = static_cast<WORD>(parsed);
    return true;
}

// Appends to out, so bytes already there count toward the limit, and those read before a failure
// stay in it.
bool ParseHexBytes(const Tokens& tokens, std::size_t from, std::size_t to, Bytes& out, std::string& error)
{
    for (std::size_t t = from; t < to; ++t) {
        const std::string_view token = tokens[t];
        if (token.size() % 2 != 0) {
            error = "bad hex byte \"" + std::string(token) + "\"";
            return false;
        }
        for (std::size_t i = 0; i < token.size(); i += 2) {
            unsigned byte = 0;
            auto [end, ec] = std::from_chars(token.data() + i, token.data() + i + 2, byte, 16);
            // For "4G" from_chars succeeds after one digit, so the end is compared too.
            if (ec != std::errc() || end != token.data() + i + 2) {
                error = "bad hex byte \"" + std::string(token) + "\"";
                return false;
            }
            out.push_back(static_cast<BYTE>(byte));
        }
        if (out.size() > kMaxStepBytes) {
            error = "more than " + std::to_string(kMaxStepBytes) + " bytes";
            return false;
        }
    }
    return true;
}

bool NoMoreTokens(const Tokens& tokens, std::size_t count, std::string& error)
{
    if (tokens.size() <= count)
        return true;
    error = "unexpected \"" + std::string(tokens[count]) + "\"";
    return false;
}

// The steps' line and text are left at their defaults.
void AddSends(WORD id, const std::vector<Bytes>& messages, std::vector<ScenarioStep>& steps)
{
    for (const Bytes& data : messages) {
        ScenarioStep step;
        step.kind = StepKind::Send;
        step.id = id;
        step.data = data;
        steps.push_back(std::move(step));
    }
}

}
