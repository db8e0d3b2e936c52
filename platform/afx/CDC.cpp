/*
 * Binds C++ objects to device context handles and forwards drawing calls to the GDI functions.
 * Attach records an object in a permanent map and Detach removes it, while FromHandle looks there
 * first and otherwise hands out a temporary object kept in a second map. Each map has its own
 * mutex.
 */
#include "platform/afx/CDC.h"

#include "platform/afx/HandleMap.h"

#include <map>
#include <memory>
#include <mutex>
#include <utility>

namespace {

std::mutex g_permanentDcMutex;
platform::afx::HandleMap<HDC, CDC> g_permanentDcs;

// The limit triggers a sweep rather than capping the map: entries whose handles are still live
// stay, however many there are.
constexpr std::size_t kTemporaryDcSweep = 4096; // dead temporaries go past this many
std::mutex g_temporaryDcMutex;
std::map<HDC, std::unique_ptr<CDC>> g_temporaryDcs;

}

CDC::~CDC()
{
    // A temporary only borrows its handle, so dropping it from the map must not delete the DC.
    if (m_temporary)
        return;
    // Detach runs before ::DeleteDC, so the map no longer points to this object by the time the
    // handle is freed.
    if (m_hDC)
        ::DeleteDC(Detach());
}

BOOL CDC::Attach(HDC hdc)
{
    if (!hdc)
        return FALSE;
    m_hDC = hdc;
    std::lock_guard lock(g_permanentDcMutex);
    g_permanentDcs.Bind(hdc, this);
    return TRUE;
}

HDC CDC::Detach()
{
    HDC hdc = std::exchange(m_hDC, nullptr);
    // Temporaries were never bound in the permanent map, so they have nothing to unbind there.
    if (hdc && !m_temporary) {
        std::lock_guard lock(g_permanentDcMutex);
        g_permanentDcs.Unbind(hdc, this);
    }
    return hdc;
}

BOOL CDC::CreateCompatibleDC(CDC* dc) { return Attach(::CreateCompatibleDC(dc ? dc->m_hDC : nullptr)); }

BOOL CDC::DeleteDC()
{
    if (!m_hDC)
        return FALSE;
    return ::DeleteDC(Detach());
}

CDC* CDC::FromHandle(HDC hdc)
{
    if (!hdc)
        return nullptr;
    {
        // A bound object wins over a temporary made earlier for the same handle. This lock ends
        // with the block, so it is not held while the drawing lock is taken.
        std::lock_guard lock(g_permanentDcMutex);
        if (CDC* bound = g_permanentDcs.Find(hdc))
            return bound;
    }
    // The drawing lock first, as everywhere: the sweep below asks the GDI layer.
    auto drawing = platform::gfx::LockDrawing();
    std::lock_guard lock(g_temporaryDcMutex);
    if (auto it = g_temporaryDcs.find(hdc); it != g_temporaryDcs.end())
        return it->second.get();
    // Runs only when a new temporary is needed and the map already holds at least 4097. A pointer
    // returned earlier stays valid until a sweep finds its handle dead, so callers should not keep
    // it beyond the DC's life.
    if (g_temporaryDcs.size() > kTemporaryDcSweep)
        std::erase_if(g_temporaryDcs, [](const auto& entry) { return !platform::gfx::IsLiveHandle(entry.first); });
    auto dc = std::make_unique<CDC>();
    dc->m_temporary = true;
    dc->m_hDC = hdc;
    CDC* result = dc.get();
    g_temporaryDcs[hdc] = std::move(dc);
    return result;
}

CGdiObject* CDC::SelectObject(CGdiObject* object)
{
    // The handle that comes back is wrapped by FromHandle, so callers can pass the result to a
    // later SelectObject. A null object is forwarded as a null handle.
    return CGdiObject::FromHandle(::SelectObject(m_hDC, object ? object->m_hObject : nullptr));
}
CBitmap* CDC::SelectObject(CBitmap* bitmap)
{
    return CBitmap::FromHandle(::SelectObject(m_hDC, bitmap ? bitmap->m_hObject : nullptr));
}
CFont* CDC::SelectObject(CFont* font)
{
    return CFont::FromHandle(::SelectObject(m_hDC, font ? font->m_hObject : nullptr));
}
CBrush* CDC::SelectObject(CBrush* brush)
{
    return CBrush::FromHandle(::SelectObject(m_hDC, brush ? brush->m_hObject : nullptr));
}
CPen* CDC::SelectObject(CPen* pen) { return CPen::FromHandle(::SelectObject(m_hDC, pen ? pen->m_hObject : nullptr)); }

CGdiObject* CDC::SelectStockObject(int index)
{
    return CGdiObject::FromHandle(::SelectObject(m_hDC, ::GetStockObject(index)));
}

BOOL CDC::BitBlt(int x, int y, int cx, int cy, CDC* source, int xSource, int ySource, DWORD rop)
{
    return ::BitBlt(m_hDC, x, y, cx, cy, source ? source->m_hDC : nullptr, xSource, ySource, rop);
}

void CDC::FillSolidRect(const RECT* rect, COLORREF colour)
{
    if (rect)
        platform::gfx::FillSolid(m_hDC, *rect, colour);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF colour)
{
    // Turns position and size into half-open edges: x = 10 and cx = 30 give left 10 and right 40,
    // so the last column filled is 39.
    const CRect rect(CPoint(x, y), CSize(cx, cy));
    platform::gfx::FillSolid(m_hDC, rect, colour);
}

void CDC::FillRect(const RECT* rect, CBrush* brush) { ::FillRect(m_hDC, rect, brush ? brush->m_hObject : nullptr); }

CPoint CDC::MoveTo(int x, int y)
{
    // Zeroed first, so the result is (0, 0) if the call leaves it unwritten.
    POINT previous {};
    ::MoveToEx(m_hDC, x, y, &previous);
    return CPoint(previous);
}

BOOL CDC::ExtTextOut(int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count, const int* dx)
{
    return ::ExtTextOutW(m_hDC, x, y, options, rect, text, count, dx);
}

BOOL CDC::ExtTextOut(int x, int y, UINT options, const RECT* rect, std::u16string_view text, const int* dx)
{
    // The length goes along with the pointer, so the view needs no terminator.
    return ::ExtTextOutW(m_hDC, x, y, options, rect, text.data(), static_cast<UINT>(text.size()), dx);
}

BOOL CDC::TextOut(int x, int y, std::u16string_view text) { return ExtTextOut(x, y, 0, nullptr, text); }

int CDC::DrawText(LPCWSTR text, int count, RECT* rect, UINT format)
{
    return ::DrawTextW(m_hDC, text, count, rect, format);
}

int CDC::DrawText(std::u16string_view text, RECT* rect, UINT format)
{
    return ::DrawTextW(m_hDC, text.data(), static_cast<int>(text.size()), rect, format);
}

CSize CDC::GetTextExtent(std::u16string_view text) const
{
    SIZE size {};
    ::GetTextExtentPoint32W(m_hDC, text.data(), static_cast<int>(text.size()), &size);
    return CSize(size);
}
