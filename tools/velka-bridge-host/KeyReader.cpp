/*
 * Turns lines of text into key presses and hands lines from a stream to a caller that must not
 * block for long. A detached thread reads the stream into a queue, and Next takes lines from its
 * front with a time limit. One mutex guards the queue and the end flag, which both sides share.
 * Parsing is separate and keeps no state, so the caller passes it the lines it wants read as keys.
 */
#include "tools/velka-bridge-host/KeyReader.h"

#include "CECommonFiles/Util/ParseNumber.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace velka::bridgehost {

bool ParseKeyLine(std::string_view line, std::optional<KeyPress>& key, std::string& error)
{
    key.reset();
    // Without a '#', find gives npos and substr keeps the whole line.
    line = line.substr(0, line.find('#'));
    std::vector<std::string_view> words;
    for (std::size_t at = 0; at < line.size();) {
        const std::size_t start = line.find_first_not_of(" \t\r", at);
        if (start == std::string_view::npos)
            break;
        // npos is the largest size, so min turns it into the line's end for the last word.
        // Counting '\r' as a blank lets lines ending in CR LF through.
        const std::size_t end = std::min(line.find_first_of(" \t\r", start), line.size());
        words.push_back(line.substr(start, end - start));
        at = end;
    }
    if (words.empty())
        return true;
    // What the key message carries: the key code's low byte, 1 or 0 for the
    // state (any other state would be sent as 0) and the extra byte.
    struct Range {
        const char* name;
        long long max;
        const char* meaning;
    };
    constexpr Range kRanges[] = {
        { "KEY", 0xFF, "the key message carries one byte" },
        { "STATE", 1, "1 pressed, 0 released" },
        { "EXTRA", 0xFF, "one byte" },
    };
    // The wide limit lets 0x115 parse as 277, so that the check below can name the field and its
    // range instead of calling it a bad number.
    constexpr long long kAnyNumber = 1LL << 62; // then checked on its range
    long long values[3] = { 0, 1, 0 };
    // This must come before the loop, which indexes arrays of three by word.
    if (words.size() > 3) {
        error = "expected KEY [STATE [EXTRA]]";
        return false;
    }
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (!util::ParseNumber(words[i], kAnyNumber, values[i])) {
            error = "bad number \"" + std::string(words[i]) + "\"";
            return false;
        }
        if (values[i] > kRanges[i].max) {
            error = std::string(kRanges[i].name) + " " + std::string(words[i]) + " is outside 0.."
                + std::to_string(kRanges[i].max) + " (" + kRanges[i].meaning + ")";
            return false;
        }
    }
    key = KeyPress { static_cast<int>(values[0]), static_cast<int>(values[1]), static_cast<BYTE>(values[2]) };
    return true;
}

struct KeyReader::Shared {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::string> lines;
    bool ended { false };
};

// The thread is detached and uses `in` by reference, so the stream must outlive it, as std::cin
// does.
KeyReader::KeyReader(std::istream& in)
    : m_shared(std::make_shared<Shared>())
{
    // The thread keeps the shared state alive; it may outlive this object
    // while it waits for input that never comes.
    std::thread([shared = m_shared, &in] {
        std::string line;
        while (std::getline(in, line)) {
            // The lock covers the push alone; getline blocks without it, so Next and Ended stay
            // usable meanwhile.
            std::lock_guard lock(shared->mutex);
            shared->lines.push_back(line);
            shared->changed.notify_all();
        }
        std::lock_guard lock(shared->mutex);
        shared->ended = true;
        shared->changed.notify_all();
    }).detach();
}

KeyReader::~KeyReader() = default;

std::optional<std::string> KeyReader::Next(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_shared->mutex);
    m_shared->changed.wait_for(lock, timeout, [&] { return !m_shared->lines.empty() || m_shared->ended; });
    // The queue is tested rather than `ended`, so lines read before the end of the input are still
    // delivered.
    if (m_shared->lines.empty())
        return std::nullopt;
    std::string line = std::move(m_shared->lines.front());
    m_shared->lines.pop_front();
    return line;
}

bool KeyReader::Ended() const
{
    std::lock_guard lock(m_shared->mutex);
    return m_shared->ended && m_shared->lines.empty();
}

}
