// The library-wide map from a random id to a main object.
//
// Several host threads may create, look up and remove at once, and callbacks
// on a library thread may call getters while the host removes:
//
//   - one mutex guards the map, and is never held while an object starts or
//     joins a thread or a host entry runs;
//   - a lookup hands out a shared reference, so a found object lives until
//     the export that found it returns;
//   - Remove marks the entry first (a second Remove answers "no such id"),
//     deinitialises while getters still find it, then erases it.
#pragma once

#include "CECommonFiles/DLL/DLLObject.h"
#include "platform/Trace.h"

#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <random>
#include <type_traits>
#include <vector>

namespace dll {

inline constexpr int kMaxObjectId = 32767; // ids are what the unit's rand() gives
inline constexpr int kNoId = -1;

// Traces of the manager (tag "DLL_OBJ_MGR").
void TraceCreated(int id);
void TraceDestroyed(int id);
void TraceNotFound(int id);
// A seed for the manager's private generator; never touches rand().
unsigned ObjectIdSeed();

// What a lookup may see.
enum class Lookup {
    Active, // objects not being removed
    Any, // also an object whose Remove is still running (getters)
};

}

template <class TObject>
class DLLObjectManager {
    static_assert(std::is_base_of_v<IDLLObject, TObject>);

public:
    using Ref = std::shared_ptr<TObject>;

    DLLObjectManager() = default;
    DLLObjectManager(const DLLObjectManager&) = delete;
    DLLObjectManager& operator=(const DLLObjectManager&) = delete;
    // Unloading with objects left: stop and delete them all.
    ~DLLObjectManager() { RemoveAll(); }

    // A new object under a fresh id, or kNoId (no memory, or every id taken).
    int Create()
    {
        Ref object(new (std::nothrow) TObject(), [](TObject* p) { delete p; });
        DEBUGCHK(object != nullptr);
        if (!object)
            return dll::kNoId;
        std::lock_guard lock(m_mutex);
        const int id = GenerateObjectId();
        if (id == dll::kNoId || !Insert(id, object))
            return dll::kNoId;
        return id;
    }

    Ref FindObject(int id, dll::Lookup lookup = dll::Lookup::Active) const
    {
        std::lock_guard lock(m_mutex);
        auto it = m_objects.find(id);
        if (it == m_objects.end() || (it->second.removing && lookup == dll::Lookup::Active))
            return nullptr;
        return it->second.object;
    }

    // Marks the object as being removed and hands it out for Deinit; null
    // when there is none or another Remove has it.
    Ref BeginRemove(int id)
    {
        std::lock_guard lock(m_mutex);
        auto it = m_objects.find(id);
        if (it == m_objects.end() || it->second.removing)
            return nullptr;
        it->second.removing = true;
        return it->second.object;
    }

    // Erases the entry. The object is deleted when the last reference goes,
    // outside the lock.
    BOOL DestroyObject(int id)
    {
        Ref last;
        {
            std::lock_guard lock(m_mutex);
            auto it = m_objects.find(id);
            if (it == m_objects.end()) {
                dll::TraceNotFound(id);
                return FALSE;
            }
            last = std::move(it->second.object);
            m_objects.erase(it);
        }
        last.reset();
        dll::TraceDestroyed(id);
        return TRUE;
    }

    std::size_t Count() const
    {
        std::lock_guard lock(m_mutex);
        return m_objects.size();
    }

    void RemoveAll()
    {
        std::vector<std::pair<int, Ref>> left;
        {
            std::lock_guard lock(m_mutex);
            for (auto& [id, entry] : m_objects) {
                if (!entry.removing) {
                    entry.removing = true;
                    left.emplace_back(id, entry.object);
                }
            }
        }
        for (auto& [id, object] : left) {
            object->Deinit();
            object.reset();
            DestroyObject(id);
        }
    }

private:
    struct Entry {
        Ref object;
        bool removing { false };
    };

    // Under m_mutex. Draws until an id is free; kNoId once all are taken
    // (drawing on would never end).
    int GenerateObjectId()
    {
        if (m_objects.size() > static_cast<std::size_t>(dll::kMaxObjectId))
            return dll::kNoId;
        std::uniform_int_distribution<int> draw(0, dll::kMaxObjectId);
        for (;;) {
            const int id = draw(m_random);
            if (m_objects.find(id) == m_objects.end())
                return id;
        }
    }

    // Under m_mutex; FALSE when the id is in use.
    bool Insert(int id, const Ref& object)
    {
        if (!m_objects.try_emplace(id, Entry { object, false }).second)
            return false;
        dll::TraceCreated(id);
        return true;
    }

    mutable std::mutex m_mutex;
    std::map<int, Entry> m_objects;
    std::minstd_rand m_random { dll::ObjectIdSeed() };
};
