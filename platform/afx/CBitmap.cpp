/*
 * Loads or creates a framework bitmap and reports its size; both ways of filling the object call
 * DeleteObject before Attach, so a failure does not bring back the earlier bitmap.
 */
#include "platform/afx/CBitmap.h"

#include "platform/afx/CDC.h"
#include "platform/graphics/Resource.h"

BOOL CBitmap::LoadBitmap(UINT id)
{
    DeleteObject();
    return Attach(platform::gfx::LoadBitmapResource(static_cast<int>(id)));
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* dc, int cx, int cy)
{
    DeleteObject();
    return Attach(::CreateCompatibleBitmap(dc ? dc->GetSafeHdc() : nullptr, cx, cy));
}

SIZE CBitmap::GetSize() const
{
    auto surface = m_hObject ? platform::gfx::SurfaceOfBitmap(m_hObject) : nullptr;
    return surface ? SIZE { surface->width, surface->height } : SIZE {};
}
