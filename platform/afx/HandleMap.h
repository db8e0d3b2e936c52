// The framework objects bound to handles (internal to the framework). Several
// objects may bind one handle; the first bound stays the one found. The list
// is kept sorted in one block, so binding and unbinding the short-lived
// objects of a paint (a text's font) reuse its room instead of allocating.
#pragma once

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace platform::afx {

template <typename Handle, typename Object>
class HandleMap {
public:
    void Bind(Handle handle, Object* object) { m_entries.insert(Range(handle).second, Entry { handle, object }); }
    // Every binding of `object` to `handle`.
    void Unbind(Handle handle, Object* object)
    {
        const auto [first, last] = Range(handle);
        m_entries.erase(
            std::remove_if(first, last, [object](const Entry& entry) { return entry.second == object; }), last);
    }
    Object* Find(Handle handle) const
    {
        const auto [first, last] = Range(handle);
        return first == last ? nullptr : first->second;
    }

private:
    using Entry = std::pair<Handle, Object*>;
    struct Less {
        bool operator()(const Entry& entry, Handle h) const { return std::less<Handle>()(entry.first, h); }
        bool operator()(Handle h, const Entry& entry) const { return std::less<Handle>()(h, entry.first); }
    };
    auto Range(Handle handle) { return std::equal_range(m_entries.begin(), m_entries.end(), handle, Less {}); }
    auto Range(Handle handle) const { return std::equal_range(m_entries.begin(), m_entries.end(), handle, Less {}); }

    std::vector<Entry> m_entries;
};

}
