#include "platform/afx/CGdiObject.h"

#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace {

std::mutex g_permanentMutex;
// Several objects may attach one handle; the first one stays the one found.
std::map<HGDIOBJ, std::vector<CGdiObject*>> g_permanent;

constexpr std::size_t kTemporarySweep = 256; // drop dead temporaries past this many

thread_local std::map<std::pair<HGDIOBJ, std::type_index>, std::unique_ptr<CGdiObject>> t_temporary;

}

CGdiObject::~CGdiObject()
{
    if (m_temporary)
        return;
    DeleteObject();
}

BOOL CGdiObject::Attach(HGDIOBJ object)
{
    if (!object)
        return FALSE;
    m_hObject = object;
    std::lock_guard lock(g_permanentMutex);
    g_permanent[object].push_back(this);
    return TRUE;
}

HGDIOBJ CGdiObject::Detach()
{
    HGDIOBJ object = std::exchange(m_hObject, nullptr);
    if (object && !m_temporary) {
        std::lock_guard lock(g_permanentMutex);
        if (auto it = g_permanent.find(object); it != g_permanent.end()) {
            std::erase(it->second, this);
            if (it->second.empty())
                g_permanent.erase(it);
        }
    }
    return object;
}

BOOL CGdiObject::DeleteObject()
{
    if (!m_hObject)
        return FALSE;
    return ::DeleteObject(Detach());
}

CGdiObject* CGdiObject::FromHandle(HGDIOBJ object) { return FromHandleAs<CGdiObject>(object); }

CGdiObject* CGdiObject::Permanent(HGDIOBJ object)
{
    std::lock_guard lock(g_permanentMutex);
    auto it = g_permanent.find(object);
    return it == g_permanent.end() ? nullptr : it->second.front();
}

CGdiObject* CGdiObject::Temporary(HGDIOBJ object, std::type_index type, std::unique_ptr<CGdiObject> (*make)())
{
    const auto key = std::make_pair(object, type);
    if (auto it = t_temporary.find(key); it != t_temporary.end())
        return it->second.get();
    if (t_temporary.size() > kTemporarySweep)
        std::erase_if(t_temporary, [](const auto& entry) { return !platform::gfx::IsLiveHandle(entry.first.first); });
    auto fresh = make();
    fresh->m_temporary = true;
    fresh->m_hObject = object;
    CGdiObject* result = fresh.get();
    t_temporary[key] = std::move(fresh);
    return result;
}
