// The object table behind GDI handles (internal to the graphics library).
//
//   handle value: [ generation : 32 | slot index + 1 : 32 ]
//
// A slot's generation grows each time its object is deleted, so an old handle
// never reaches the object that took its slot. Callers hold LockDrawing().
#pragma once

#include "platform/graphics/Gdi.h"
#include "platform/graphics/Raster.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace platform::gfx::detail {

// Coordinates from callers are clamped so sums never overflow.
inline constexpr long long kCoordinateLimit = 1LL << 28;
LONG Clamp(long long value);
RECT MakeRect(long long left, long long top, long long right, long long bottom);
// Covers every clamped coordinate.
inline constexpr RECT kEverywhere { -static_cast<LONG>(kCoordinateLimit), -static_cast<LONG>(kCoordinateLimit),
    static_cast<LONG>(kCoordinateLimit), static_cast<LONG>(kCoordinateLimit) };

enum class Kind { Dc, Bitmap, Font, Brush, Pen };

struct Object {
    Kind kind { Kind::Bitmap };
    bool stock { false };
    // Bitmap
    std::shared_ptr<Surface> surface;
    std::uintptr_t selectedInto { 0 }; // DC handle value, 0 when free
    // Font
    LOGFONTW font {};
    // Brush and pen (null ones draw nothing)
    COLORREF colour { 0 };
    bool null { false };
    int penWidth { 1 };
    bool dotted { false };
};

struct DcState {
    bool memory { true };
    std::shared_ptr<Surface> surface; // surface DCs only
    POINT origin {};
    std::vector<RECT> clip; // surface DCs, and memory DCs while clipped: disjoint
    bool clipped { false }; // memory DCs: SelectClipRects is in force
    HGDIOBJ bitmap {};
    HGDIOBJ font {};
    HGDIOBJ brush {};
    HGDIOBJ pen {};
    COLORREF textColour { 0 };
    COLORREF bkColour { 0xFFFFFF };
    int bkMode { OPAQUE };
    UINT align { 0 };
    POINT position {};
};

class Table {
public:
    static Table& Get();

    HGDIOBJ Add(Object object);
    HDC AddDc(DcState state);
    // Null (and traced, naming `call`) for a bad, stale or wrong-kind handle.
    Object* Find(HGDIOBJ handle, const char* call);
    Object* FindKind(HGDIOBJ handle, Kind kind, const char* call);
    DcState* FindDc(HDC handle, const char* call);
    // True when the handle is a live DC (no trace either way).
    bool IsDc(const void* handle);
    bool IsObject(const void* handle);
    bool Remove(std::uintptr_t value);
    std::size_t LiveCount() const;
    HGDIOBJ Stock(int index) const;

    // The pixels a DC draws on, with their clip rectangles in surface space.
    // The rectangles are worked out as they are visited rather than listed,
    // so drawing allocates nothing; `clip` stays good while the DC's clip does.
    struct Target {
        Surface* surface { nullptr };
        POINT origin {};
        std::span<const RECT> clip; // when clipped; otherwise the whole surface
        bool clipped { false };

        // Calls visit(rect) for each non-empty clip rectangle further limited
        // to `limit` (surface space), in order.
        template <typename Visit>
        void ForEachClip(const RECT& limit, Visit&& visit) const
        {
            if (!surface)
                return;
            const RECT bounds = Intersect(surface->Bounds(), limit);
            if (!clipped) {
                if (!IsEmpty(bounds))
                    visit(bounds);
                return;
            }
            for (const RECT& r : clip)
                if (const RECT cut = Intersect(r, bounds); !IsEmpty(cut))
                    visit(cut);
        }
        template <typename Visit>
        void ForEachClip(Visit&& visit) const
        {
            ForEachClip(kEverywhere, visit);
        }
        bool Touches(const RECT& rect) const
        {
            bool touched = false;
            ForEachClip(rect, [&](const RECT&) { touched = true; });
            return touched;
        }
    };
    Target TargetOf(const DcState& dc);
    // Clip rectangles further limited to `rect` (surface space).
    static std::vector<RECT> Limit(const std::vector<RECT>& clip, const RECT& rect);

private:
    Table();
    struct Slot {
        std::uint32_t generation { 1 };
        bool live { false };
        bool isDc { false };
        Object object;
        DcState dc;
    };
    std::uintptr_t Place(Slot&& slot);
    Slot* Lookup(std::uintptr_t value);

    std::vector<Slot> m_slots;
    std::vector<std::size_t> m_free;
    std::size_t m_live { 0 };
    std::vector<HGDIOBJ> m_stock;
};

inline std::uintptr_t Value(const void* handle) { return reinterpret_cast<std::uintptr_t>(handle); }
inline HGDIOBJ AsObject(std::uintptr_t value) { return reinterpret_cast<HGDIOBJ>(value); }
inline HDC AsDc(std::uintptr_t value) { return reinterpret_cast<HDC>(value); }

}
