// The framework's wrapper of one GDI object handle.
//
// An object that created or attached its handle owns it (deleted with the
// object) and is what FromHandle returns for it; any other handle gets a
// temporary wrapper that never deletes the handle and lives as long as it.
#pragma once

#include "platform/graphics/Gdi.h"

#include <memory>
#include <typeindex>

class CGdiObject {
public:
    CGdiObject() = default;
    virtual ~CGdiObject();
    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;

    HGDIOBJ m_hObject { nullptr };

    HGDIOBJ GetSafeHandle() const { return m_hObject; }
    operator HGDIOBJ() const { return m_hObject; }
    BOOL Attach(HGDIOBJ object);
    HGDIOBJ Detach();
    BOOL DeleteObject();

    static CGdiObject* FromHandle(HGDIOBJ object);

protected:
    static CGdiObject* Permanent(HGDIOBJ object);
    // A temporary of `type` for `object`, made by `make` on first use.
    static CGdiObject* Temporary(HGDIOBJ object, std::type_index type, std::unique_ptr<CGdiObject> (*make)());
    template <typename T>
    static T* FromHandleAs(HGDIOBJ object)
    {
        if (!object)
            return nullptr;
        if (T* permanent = dynamic_cast<T*>(Permanent(object)))
            return permanent;
        return static_cast<T*>(
            Temporary(object, typeid(T), [] { return std::unique_ptr<CGdiObject>(std::make_unique<T>()); }));
    }

private:
    bool m_temporary { false };
};
