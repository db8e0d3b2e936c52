/*
 * Links GDI handles to their wrapper objects. Attach enters an owning object in g_permanent and
 * Detach takes it out again. A handle with no fitting owner gets a wrapper from g_temporary, whose
 * destructor leaves the handle alone.
 */
#include "platform/afx/CGdiObject.h"

#include "platform/afx/HandleMap.h"

#include <map>
#include <mutex>
#include <utility>

namespace {

std::mutex g_permanentMutex;
platform::afx::HandleMap<HGDIOBJ, CGdiObject> g_permanent;

// Temporaries live as long as their handle, so a pointer kept across calls (a
// previously selected stock object) stays good; dead ones go past this many.
constexpr std::size_t kTemporarySweep = 4096;

std::mutex g_temporaryMutex;
std::map<std::pair<HGDIOBJ, std::type_index>, std::unique_ptr<CGdiObject>> g_temporary;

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
    g_permanent.Bind(object, this);
    return TRUE;
}

HGDIOBJ CGdiObject::Detach()
{
    HGDIOBJ object = std::exchange(m_hObject, nullptr);
    if (object && !m_temporary) {
        std::lock_guard lock(g_permanentMutex);
        g_permanent.Unbind(object, this);
    }
    return object;
}

BOOL CGdiObject::DeleteObject()
{
    if (!m_hObject)
        return FALSE;
    // Detach runs first, so the table has dropped the handle before GDI can give the same value to
    // a new object.
    return ::DeleteObject(Detach());
}

CGdiObject* CGdiObject::FromHandle(HGDIOBJ object) { return FromHandleAs<CGdiObject>(object); }

CGdiObject* CGdiObject::Permanent(HGDIOBJ object)
{
    std::lock_guard lock(g_permanentMutex);
    return g_permanent.Find(object);
}

CGdiObject* CGdiObject::Temporary(HGDIOBJ object, std::type_index type, std::unique_ptr<CGdiObject> (*make)())
{
    // The type is part of the key because FromHandleAs casts the result to it without a check: one
    // handle asked for as CPen and as CGdiObject gets two wrappers.
    const auto key = std::make_pair(object, type);
    // The drawing lock first, as everywhere: the sweep below asks the GDI layer.
    auto drawing = platform::gfx::LockDrawing();
    std::lock_guard lock(g_temporaryMutex);
    if (auto it = g_temporary.find(key); it != g_temporary.end())
        return it->second.get();
    // Wrappers of live handles survive the sweep, so the table may stay above the limit.
    if (g_temporary.size() > kTemporarySweep)
        std::erase_if(g_temporary, [](const auto& entry) { return !platform::gfx::IsLiveHandle(entry.first.first); });
    auto fresh = make();
    fresh->m_temporary = true;
    fresh->m_hObject = object;
    CGdiObject* result = fresh.get();
    g_temporary[key] = std::move(fresh);
    return result;
}
