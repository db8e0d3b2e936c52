/*
 * Keeps GDI objects and device contexts in one vector of slots and hands out handles made of a
 * slot index and a generation. Add and AddDc store through Place, while the Find calls resolve
 * through Lookup, which turns away a handle whose slot was emptied or reused. Remove raises the
 * generation and puts the slot on the free list that Place draws from. The pointers returned lead
 * into the vector, so a later Add or AddDc may leave them dangling. TargetOf turns a DC's state
 * into the surface and clip that drawing uses.
 */
#include "platform/graphics/GdiTable.h"

#include "platform/Trace.h"
#include "platform/graphics/Raster.h"

#include <algorithm>

namespace platform::gfx::detail {

namespace {

constexpr int kStockBitmap = 21; // the 1x1 bitmap every memory DC starts with
constexpr int kStockCount = 22;
constexpr int kSystemFontHeight = 16;

constexpr char16_t kDefaultFace[] = u"Arial";

}

LONG Clamp(long long value) { return static_cast<LONG>(std::clamp(value, -kCoordinateLimit, kCoordinateLimit)); }

// Each edge is clamped on its own, so a rectangle wholly beyond the limit collapses to an empty
// one: 2^28 + 10 to 2^28 + 20 becomes 2^28 to 2^28.
RECT MakeRect(long long left, long long top, long long right, long long bottom)
{
    return RECT { Clamp(left), Clamp(top), Clamp(right), Clamp(bottom) };
}

Table& Table::Get()
{
    static Table table;
    return table;
}

Table::Table()
{
    m_stock.resize(kStockCount);
    auto stock = [this](int index, Object object) {
        object.stock = true;
        m_stock[index] = Add(std::move(object));
        // Place has just counted the object as live; taking it off again keeps the stock objects
        // out of LiveCount.
        --m_live;
    };
    auto brush = [](COLORREF colour, bool null) {
        Object o;
        o.kind = Kind::Brush;
        o.colour = colour;
        o.null = null;
        return o;
    };
    auto pen = [](COLORREF colour, bool null) {
        Object o;
        o.kind = Kind::Pen;
        o.colour = colour;
        o.null = null;
        return o;
    };
    stock(WHITE_BRUSH, brush(RGB(255, 255, 255), false));
    stock(BLACK_BRUSH, brush(RGB(0, 0, 0), false));
    stock(NULL_BRUSH, brush(0, true));
    stock(WHITE_PEN, pen(RGB(255, 255, 255), false));
    stock(BLACK_PEN, pen(RGB(0, 0, 0), false));
    stock(NULL_PEN, pen(0, true));
    Object font;
    font.kind = Kind::Font;
    font.font.lfHeight = kSystemFontHeight;
    font.font.lfWeight = FW_NORMAL;
    // std::end takes in the terminating zero, so the copied face name is complete.
    std::copy(std::begin(kDefaultFace), std::end(kDefaultFace), font.font.lfFaceName);
    stock(SYSTEM_FONT, font);
    Object bitmap;
    bitmap.kind = Kind::Bitmap;
    bitmap.surface = std::make_shared<Surface>(1, 1);
    stock(kStockBitmap, bitmap);
}

std::uintptr_t Table::Place(Slot&& slot)
{
    std::size_t index;
    if (!m_free.empty()) {
        index = m_free.back();
        m_free.pop_back();
        // The slot keeps the generation Remove left in it; starting again at 1 would let old
        // handles match the new object.
        slot.generation = m_slots[index].generation;
        m_slots[index] = std::move(slot);
    } else {
        index = m_slots.size();
        m_slots.push_back(std::move(slot));
    }
    m_slots[index].live = true;
    ++m_live;
    // Index + 1 keeps the null handle from naming a slot. Slot 0 in generation 1 gives
    // 0x100000001, and after one Remove and reuse 0x200000001.
    return (static_cast<std::uintptr_t>(m_slots[index].generation) << 32) | (index + 1);
}

HGDIOBJ Table::Add(Object object)
{
    Slot slot;
    slot.object = std::move(object);
    return AsObject(Place(std::move(slot)));
}

HDC Table::AddDc(DcState state)
{
    Slot slot;
    slot.isDc = true;
    // Whatever the given state had selected is replaced by the stock defaults.
    state.bitmap = m_stock[kStockBitmap];
    state.font = m_stock[SYSTEM_FONT];
    state.brush = m_stock[WHITE_BRUSH];
    state.pen = m_stock[BLACK_PEN];
    slot.dc = std::move(state);
    return AsDc(Place(std::move(slot)));
}

Table::Slot* Table::Lookup(std::uintptr_t value)
{
    const std::uintptr_t index = (value & 0xFFFFFFFFu);
    const auto generation = static_cast<std::uint32_t>(value >> 32);
    if (index == 0 || index > m_slots.size())
        return nullptr;
    Slot& slot = m_slots[index - 1];
    if (!slot.live || slot.generation != generation)
        return nullptr;
    return &slot;
}

Object* Table::Find(HGDIOBJ handle, const char* call)
{
    Slot* slot = Lookup(Value(handle));
    if (!slot || slot->isDc) {
        Trace("GDI : %s : bad or stale object handle %p\r\n", call, static_cast<void*>(handle));
        return nullptr;
    }
    return &slot->object;
}

Object* Table::FindKind(HGDIOBJ handle, Kind kind, const char* call)
{
    Object* object = Find(handle, call);
    if (object && object->kind != kind) {
        Trace("GDI : %s : handle %p is another kind of object\r\n", call, static_cast<void*>(handle));
        return nullptr;
    }
    return object;
}

DcState* Table::FindDc(HDC handle, const char* call)
{
    Slot* slot = Lookup(Value(handle));
    if (!slot || !slot->isDc) {
        Trace("GDI : %s : bad or stale DC handle %p\r\n", call, static_cast<void*>(handle));
        return nullptr;
    }
    return &slot->dc;
}

bool Table::IsDc(const void* handle)
{
    Slot* slot = Lookup(Value(handle));
    return slot && slot->isDc;
}

bool Table::IsObject(const void* handle)
{
    Slot* slot = Lookup(Value(handle));
    return slot && !slot->isDc;
}

bool Table::Remove(std::uintptr_t value)
{
    Slot* slot = Lookup(value);
    if (!slot)
        return false;
    // Read before the slot is reset, since a new Slot starts again at generation 1. The reset also
    // drops the slot's share of its surface.
    const std::uint32_t next = slot->generation + 1;
    *slot = Slot {};
    slot->generation = next;
    m_free.push_back((value & 0xFFFFFFFFu) - 1);
    --m_live;
    return true;
}

std::size_t Table::LiveCount() const { return m_live; }

HGDIOBJ Table::Stock(int index) const
{
    // An index in range that has no stock object gives the null handle left by the resize in the
    // constructor.
    if (index < 0 || index >= kStockCount)
        return nullptr;
    return m_stock[index];
}

Table::Target Table::TargetOf(const DcState& dc)
{
    Target target;
    if (!dc.memory) {
        target.surface = dc.surface.get();
        target.origin = dc.origin;
        target.clip = dc.clip;
        // A surface DC counts as clipped even when its list is empty, and then nothing is drawn;
        // an unclipped target would cover the whole surface.
        target.clipped = true;
        return target;
    }
    Slot* slot = Lookup(Value(dc.bitmap));
    // With no bitmap surface to draw on, the target stays empty and ForEachClip visits nothing.
    if (!slot || !slot->object.surface)
        return target;
    target.surface = slot->object.surface.get();
    target.clip = dc.clip;
    target.clipped = dc.clipped;
    return target;
}

std::vector<RECT> Table::Limit(const std::vector<RECT>& clip, const RECT& rect)
{
    std::vector<RECT> result;
    for (const RECT& r : clip) {
        RECT cut = Intersect(r, rect);
        if (!IsEmpty(cut))
            result.push_back(cut);
    }
    return result;
}

}
