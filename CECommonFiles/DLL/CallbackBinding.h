// The host's callback table and context, published as one pair: a message
// that arrives while the host registers gets the old pair or the new one,
// never a table with the other's context.
#pragma once

#include <mutex>
#include <optional>

template <class Table>
class CCallbackBinding {
public:
    void Set(const Table* table, void* context)
    {
        std::lock_guard lock(m_lock);
        m_table = table;
        m_context = context;
    }

    // A host has registered a table (the Lacetti template build's icon tests
    // act only then).
    bool Registered() const
    {
        std::lock_guard lock(m_lock);
        return m_table != nullptr;
    }

    // Calls one entry with the context and `args`; `absent` when the table
    // or the entry is not set.
    template <class Entry, class... Args>
    int Call(Entry Table::*entry, int absent, Args... args) const
    {
        return TryCall(entry, args...).value_or(absent);
    }

    // The entry's result; nothing when the table or the entry is not set.
    template <class Entry, class... Args>
    std::optional<int> TryCall(Entry Table::*entry, Args... args) const
    {
        const Table* table;
        void* context;
        {
            std::lock_guard lock(m_lock);
            table = m_table;
            context = m_context;
        }
        if (!table || !(table->*entry))
            return std::nullopt;
        return (table->*entry)(context, args...);
    }

private:
    mutable std::mutex m_lock;
    const Table* m_table { nullptr };
    void* m_context { nullptr };
};
