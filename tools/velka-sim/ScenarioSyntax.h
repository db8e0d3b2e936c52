// The pieces of a scenario line that the common steps and a profile's own
// steps both read: blank-separated tokens, hex ids and bytes.
#pragma once

#include "tools/velka-sim/Scenario.h"

#include <string>
#include <string_view>
#include <vector>

namespace velka::sim {

using Tokens = std::vector<std::string_view>;

// Far more than any module message; keeps every frame inside the codec's buffer.
inline constexpr std::size_t kMaxStepBytes = 4096;

// "2001": up to four hex digits.
bool ParseHexWord(std::string_view text, WORD& value);
// Hex bytes of tokens[from, to): pairs, one or more to a token ("78 00" or "7800").
bool ParseHexBytes(const Tokens& tokens, std::size_t from, std::size_t to, Bytes& out, std::string& error);
// True when the line has no token from `count` on; else the first one is the error.
bool NoMoreTokens(const Tokens& tokens, std::size_t count, std::string& error);
// One Send step of message `id` for each of `messages`.
void AddSends(WORD id, const std::vector<Bytes>& messages, std::vector<ScenarioStep>& steps);

}
