/*
 * Turns the text of a scenario into a list of steps, one line at a time. Each line is cut into
 * tokens and offered first to the profile, which may make several steps of it, and otherwise to
 * the common parser, which makes exactly one. Nothing is run here; values are checked while
 * parsing, so mistakes show before the scenario starts. A bad line adds an error with its line
 * number and parsing goes on, so one pass reports the mistakes of all lines. The tokens are views
 * into the text, which must stay alive during the parse.
 */
#include "tools/velka-sim/Scenario.h"

#include "tools/velka-sim/ModuleIdentity.h"
#include "tools/velka-sim/Profile.h"

namespace velka::sim {

namespace {

// Splits on blanks and drops a comment: '#' at the start or after a blank.
Tokens Tokenize(std::string_view line)
{
    Tokens tokens;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r'))
            ++i;
        // A '#' counts as a comment only where a token would begin. Inside a token it is kept, so
        // "can 121#0102" passes its frame on whole.
        if (i >= line.size() || line[i] == '#')
            break;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
            ++i;
        tokens.push_back(line.substr(start, i - start));
    }
    return tokens;
}

// Reads the token at position `at`, which may lie past the end; a missing and a malformed number
// get different messages. `ms` changes only on success, so a default set before the call survives
// a failure.
bool ParseMs(const Tokens& tokens, std::size_t at, int& ms, std::string& error)
{
    long long value = 0;
    if (at >= tokens.size() || !ParseNumber(tokens[at], kMaxStepMs, value)) {
        error = at >= tokens.size() ? "missing milliseconds" : "bad milliseconds \"" + std::string(tokens[at]) + "\"";
        return false;
    }
    ms = static_cast<int>(value);
    return true;
}

// send ID BYTES... | can ID#DATA, from tokens[at].
bool ParseMessage(const Tokens& tokens, std::size_t at, ScenarioStep& step, std::string& error)
{
    // `at` is 0 for a plain message, 1 after "corrupt" and 2 after "truncate N", so those prefixes
    // may stand alone on the line.
    if (at >= tokens.size()) {
        error = "missing send or can";
        return false;
    }
    // Only the kind, id and data are set here. The fault that corrupt or truncate stored in the
    // step beforehand must stay.
    step.kind = StepKind::Send;
    if (tokens[at] == "send") {
        if (at + 1 >= tokens.size() || !ParseHexWord(tokens[at + 1], step.id)) {
            error = at + 1 >= tokens.size() ? "missing message id"
                                            : "bad message id \"" + std::string(tokens[at + 1]) + "\"";
            return false;
        }
        return ParseHexBytes(tokens, at + 2, tokens.size(), step.data, error);
    }
    if (tokens[at] == "can") {
        CandumpFrame frame;
        if (at + 1 >= tokens.size()) {
            error = "missing CAN frame";
            return false;
        }
        if (!ParseCanFrameText(tokens[at + 1], frame, error))
            return false;
        // A CAN frame is an ordinary module message whose id is the base plus the CAN id, so both
        // notations end in the same Send step.
        step.id = static_cast<WORD>(kMsgCanBase + frame.id);
        step.data.assign(frame.data.begin(), frame.data.end());
        return NoMoreTokens(tokens, at + 2, error);
    }
    error = "expected send or can, got \"" + std::string(tokens[at]) + "\"";
    return false;
}

bool ParseExpect(const Tokens& tokens, ScenarioStep& step, std::string& error)
{
    step.kind = StepKind::Expect;
    // Set before the tokens are read, so that it holds whenever the line has no "within".
    step.ms = kDefaultExpectMs;
    if (tokens.size() < 2 || !ParseHexWord(tokens[1], step.id)) {
        error = tokens.size() < 2 ? "missing message id" : "bad message id \"" + std::string(tokens[1]) + "\"";
        return false;
    }
    // End of the data bytes, moved forward when "within" is found. In "expect 2001 05 within 500"
    // it becomes 3, so only token 2 is data and token 4 is the time.
    std::size_t end = tokens.size();
    for (std::size_t i = 2; i < tokens.size(); ++i) {
        if (tokens[i] == "within") {
            end = i;
            if (!ParseMs(tokens, i + 1, step.ms, error) || !NoMoreTokens(tokens, i + 2, error))
                return false;
            break;
        }
    }
    return ParseHexBytes(tokens, 2, end, step.data, error);
}

bool ParseIdentity(const Tokens& tokens, ScenarioStep& step, std::string& error)
{
    step.kind = StepKind::Identity;
    if (tokens.size() < 2) {
        error = "missing key=value";
        return false;
    }
    ModuleIdentity scratch; // proves every assignment now, not when it runs
    for (std::size_t i = 1; i < tokens.size(); ++i) {
        // The scratch identity only serves to test the values; the step keeps the assignments as
        // written, in their order.
        if (!scratch.Set(tokens[i], error))
            return false;
        step.assignments.emplace_back(tokens[i]);
    }
    return true;
}

// Fills one fresh step according to its verb. The caller skips lines without tokens, so tokens[0]
// exists.
bool ParseStep(const Tokens& tokens, ScenarioStep& step, std::string& error)
{
    const std::string_view verb = tokens[0];
    if (verb == "send" || verb == "can")
        return ParseMessage(tokens, 0, step, error);
    if (verb == "corrupt") {
        step.fault = FrameFault::Corrupt;
        return ParseMessage(tokens, 1, step, error);
    }
    if (verb == "truncate") {
        long long count = 0;
        // ParseNumber enforces the upper bound of 0xFFFF; the test for at least 1 is separate, as
        // 0 would otherwise pass.
        if (tokens.size() < 2 || !ParseNumber(tokens[1], 0xFFFF, count) || count < 1) {
            error = "truncate needs a byte count of at least 1";
            return false;
        }
        step.fault = FrameFault::Truncate;
        step.truncateAt = static_cast<int>(count);
        return ParseMessage(tokens, 2, step, error);
    }
    if (verb == "wait" || verb == "silence") {
        step.kind = verb == "wait" ? StepKind::Wait : StepKind::Silence;
        // The second check runs only if the first succeeds, so the message about the number is not
        // overwritten.
        return ParseMs(tokens, 1, step.ms, error) && NoMoreTokens(tokens, 2, error);
    }
    if (verb == "expect")
        return ParseExpect(tokens, step, error);
    if (verb == "garbage") {
        step.kind = StepKind::Garbage;
        if (tokens.size() < 2) {
            error = "missing bytes";
            return false;
        }
        return ParseHexBytes(tokens, 1, tokens.size(), step.data, error);
    }
    if (verb == "replay") {
        step.kind = StepKind::Replay;
        if (tokens.size() < 2) {
            error = "missing file name";
            return false;
        }
        // The name is a single token, so a path with a blank in it is refused as having extra
        // tokens. The file is not opened at this point.
        step.path = std::string(tokens[1]);
        return NoMoreTokens(tokens, 2, error);
    }
    if (verb == "identity")
        return ParseIdentity(tokens, step, error);
    if (verb == "announce") {
        step.kind = StepKind::Announce;
        return NoMoreTokens(tokens, 1, error);
    }
    if (verb == "fault") {
        step.kind = StepKind::Fault;
        std::string rest;
        // Joins the words again with one blank after each, the last included, because
        // ParseDownloadFault takes one string. A bare "fault" passes it an empty string.
        for (std::size_t i = 1; i < tokens.size(); ++i)
            rest += std::string(tokens[i]) + " ";
        return ParseDownloadFault(rest, step.downloadFault, error);
    }
    error = "unknown step \"" + std::string(verb) + "\"";
    return false;
}

}

// Replaces the steps of `scenario` but appends to `errors`, which may already hold entries from
// earlier calls. Steps from good lines are stored even if other lines fail, so the result must be
// checked before the scenario is used.
bool ParseScenario(std::string_view text, const std::string& name, Scenario& scenario, std::vector<std::string>& errors,
    const Profile& profile)
{
    scenario.name = name;
    scenario.steps.clear();
    const std::size_t errorsBefore = errors.size();
    int lineNumber = 0;
    while (!text.empty()) {
        const std::size_t newline = text.find('\n');
        const std::string_view line = text.substr(0, newline);
        // The case without a newline needs its own branch: npos + 1 wraps to 0, and substr(0)
        // would return the whole text again and never end the loop.
        text = newline == std::string_view::npos ? std::string_view() : text.substr(newline + 1);
        // Counted before empty lines are skipped, so the numbers match the file.
        ++lineNumber;
        const Tokens tokens = Tokenize(line);
        if (tokens.empty())
            continue;
        std::vector<ScenarioStep> steps;
        std::string error;
        bool parsed = false;
        // The profile goes first, so its own verbs take precedence over common ones. If it
        // declines, the list is sized to the one step that ParseStep fills.
        if (!profile.ParseOwnStep(tokens, steps, parsed, error)) {
            steps.resize(1);
            parsed = ParseStep(tokens, steps[0], error);
        }
        // Whether a fault fits depends on the profile's kind of download, which ParseStep does not
        // know. Testing `parsed` each time keeps the first error from being overwritten.
        for (const ScenarioStep& step : steps)
            if (parsed && step.kind == StepKind::Fault)
                parsed = DownloadFaultFits(step.downloadFault, profile.RawDownload(), error);
        if (!parsed) {
            errors.push_back(name + ":" + std::to_string(lineNumber) + ": " + error);
            continue;
        }
        // Drops the '\r' of a Windows line ending and trailing blanks, but keeps a comment, since
        // the text is taken from the line and not from the tokens.
        std::string_view written = line;
        while (!written.empty() && (written.back() == '\r' || written.back() == ' '))
            written.remove_suffix(1);
        // All steps made from one line share its number and text, so each can be traced back to
        // it.
        for (ScenarioStep& step : steps) {
            step.line = lineNumber;
            step.text = std::string(written);
            scenario.steps.push_back(std::move(step));
        }
    }
    // Compares counts and does not test for an empty list, so errors from before this call do not
    // make it fail.
    return errors.size() == errorsBefore;
}

}
