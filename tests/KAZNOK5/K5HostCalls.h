// A host's callback table that notes every entry called, in order, as a
// short text ("state 1 empty", "screen", "event", ...).
#pragma once

#include "CEDLLCommonFiles/KAZNOK5Bridge.h"

#include <mutex>
#include <string>
#include <type_traits>
#include <vector>

namespace velka::test {

// Keeps a host's side of the callbacks as a list of texts that a test can compare with an expected
// sequence. K5CallTable fills a table with lambdas that capture nothing, so each call finds its
// recorder through the context pointer given at registration. Note, Calls and Clear take the same
// mutex, which lets a test poll while callbacks arrive on another thread.
struct K5HostCalls {
    std::mutex mutex;
    std::vector<std::string> calls;

    int Note(const std::string& what)
    {
        std::lock_guard lock(mutex);
        calls.push_back(what);
        return 7;
    }
    std::vector<std::string> Calls()
    {
        std::lock_guard lock(mutex);
        // Returns a copy made under the lock, so the caller can walk it while Note goes on adding.
        return calls;
    }
    void Clear()
    {
        std::lock_guard lock(mutex);
        calls.clear();
    }
    // The cast is unchecked: the context registered with the table must be a K5HostCalls that
    // outlives the callbacks.
    static K5HostCalls* Of(void* context) { return static_cast<K5HostCalls*>(context); }
    // Only a non-null pointer to a zero character gives " empty"; null gives " text", just as real
    // text does.
    static std::string Empty(const WCHAR* text) { return text && !*text ? " empty" : " text"; }
};

// Every entry of the table set, each of exactly its entry's type; the
// display code entry only when asked.
template <class Table>
Table K5CallTable(bool displayCode = true)
{
    using Host = K5HostCalls;
    // Value-initialised, so an entry left unassigned below stays null, as OnDisplayCode does when
    // displayCode is false.
    Table table {};
    table.OnModuleVersion = [](void* c, const auto*) { return Host::Of(c)->Note("version"); };
    table.OnModuleIdInfo = [](void* c, const auto*) { return Host::Of(c)->Note("id"); };
    table.OnModuleStatusInfo = [](void* c, const void*) { return Host::Of(c)->Note("status"); };
    table.OnScreenData = [](void* c, const void*) { return Host::Of(c)->Note("screen"); };
    table.OnModuleKey = [](void* c, const auto*) { return Host::Of(c)->Note("key"); };
    // The argument order differs by table: here state 2, an empty text and id 1 give "state 2
    // empty id 1".
    if constexpr (std::is_same_v<Table, k5::K5CallbackTableA>) {
        table.OnScreenState = [](void* c, int state, const WCHAR* text, int id) {
            return Host::Of(c)->Note(
                "state " + std::to_string(state) + Host::Empty(text) + " id " + std::to_string(id));
        };
        table.OnClimateScreen = [](void* c) { return Host::Of(c)->Note("climate"); };
        table.OnScreenEvent = [](void* c) { return Host::Of(c)->Note("event"); };
    } else if constexpr (std::is_same_v<Table, k5::K5CallbackTableFlags>) {
        table.OnScreenState = [](void* c, int id, int sub, int icon, const WCHAR* text) {
            return Host::Of(c)->Note("state " + std::to_string(id) + " " + std::to_string(sub) + " "
                + std::to_string(icon) + Host::Empty(text));
        };
    } else {
        table.OnScreenState = [](void* c, int id, const WCHAR* text) {
            return Host::Of(c)->Note("state " + std::to_string(id) + Host::Empty(text));
        };
    }
    if constexpr (!std::is_same_v<Table, k5::K5CallbackTableA>) {
        if (displayCode)
            table.OnDisplayCode = [](void* c, int code) { return Host::Of(c)->Note("code " + std::to_string(code)); };
    }
    return table;
}

}
