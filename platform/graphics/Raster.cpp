/*
 * Does rectangle arithmetic and the pixel loops for filling, copying and blending coverage masks.
 * Each drawing call first cuts its destination down through ClipTo, directly or by way of Plan, so
 * the row loops can index pixels without further checks. Rectangles are half-open, and Intersect
 * reports no overlap as an all-zero rectangle. Nothing here takes a lock, so the caller must keep
 * other threads off the surfaces.
 */
#include "platform/graphics/Raster.h"

#include <algorithm>
#include <cstring>

namespace platform::gfx {

bool IsEmpty(const RECT& rect) { return rect.right <= rect.left || rect.bottom <= rect.top; }

RECT Intersect(const RECT& a, const RECT& b)
{
    RECT r { std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
        std::min(a.bottom, b.bottom) };
    // Rectangles that only touch do not overlap: 0 to 10 and 10 to 20 meet with right equal to
    // left, which counts as empty.
    return IsEmpty(r) ? RECT {} : r;
}

RECT Offset(const RECT& rect, int dx, int dy)
{
    // The sums are not clamped, so the rectangle and the shift must be small enough not to
    // overflow.
    return RECT { rect.left + dx, rect.top + dy, rect.right + dx, rect.bottom + dy };
}

RECT Union(const RECT& a, const RECT& b)
{
    // Without these two tests an all-zero rectangle would stretch the result to the origin.
    if (IsEmpty(a))
        return b;
    if (IsEmpty(b))
        return a;
    return RECT { std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
        std::max(a.bottom, b.bottom) };
}

namespace {

// Up to four pieces of `rect` outside `hole`.
void Subtract(const RECT& rect, const RECT& hole, std::vector<RECT>& out)
{
    RECT cut = Intersect(rect, hole);
    if (IsEmpty(cut)) {
        out.push_back(rect);
        return;
    }
    // The strips above and below take the full width and the side pieces only the height of the
    // cut, so no two overlap. Taking 4,4,6,6 out of 0,0,10,10 leaves areas of 40, 40, 8 and 8,
    // which is 100 less the 4 removed.
    RECT pieces[] = {
        { rect.left, rect.top, rect.right, cut.top },
        { rect.left, cut.bottom, rect.right, rect.bottom },
        { rect.left, cut.top, cut.left, cut.bottom },
        { cut.right, cut.top, rect.right, cut.bottom },
    };
    for (const RECT& piece : pieces)
        if (!IsEmpty(piece))
            out.push_back(piece);
}

// The clip, the surface and the destination in one rectangle.
RECT ClipTo(const Surface& surface, const RECT& rect, const RECT& clip)
{
    return Intersect(Intersect(rect, clip), surface.Bounds());
}

}

std::vector<RECT> Disjoint(const std::vector<RECT>& rects)
{
    std::vector<RECT> result;
    Disjoint(rects, result);
    return result;
}

void Disjoint(const std::vector<RECT>& rects, std::vector<RECT>& result)
{
    // Clearing the result would wipe the input when both are one vector, so the work is done from
    // a copy.
    if (&rects == &result) {
        result = Disjoint(std::vector<RECT>(rects));
        return;
    }
    result.clear();
    for (const RECT& rect : rects) {
        // The pieces of `rect` not yet covered wait at the end of the list,
        // cut by each earlier piece in turn.
        const std::size_t first = result.size();
        result.push_back(rect);
        for (std::size_t t = 0; t < first; ++t) {
            // Copied, not referenced, because Subtract appends to the same vector and may move its
            // storage.
            const RECT hole = result[t];
            const std::size_t end = result.size();
            for (std::size_t p = first; p < end; ++p)
                Subtract(RECT(result[p]), hole, result);
            // Drops the pieces from before this cut, leaving those Subtract added after them. With
            // 0,0,10,10 already listed, 5,0,15,10 is reduced to 10,0,15,10.
            result.erase(
                result.begin() + static_cast<std::ptrdiff_t>(first), result.begin() + static_cast<std::ptrdiff_t>(end));
        }
        // An empty input rectangle passes through Subtract unchanged, so it is removed here.
        result.erase(
            std::remove_if(result.begin() + static_cast<std::ptrdiff_t>(first), result.end(), IsEmpty), result.end());
    }
}

void Fill(Surface& surface, RECT rect, Pixel colour, const RECT& clip)
{
    RECT r = ClipTo(surface, rect, clip);
    if (IsEmpty(r))
        return;
    for (int y = r.top; y < r.bottom; ++y)
        std::fill_n(surface.Row(y) + r.left, r.right - r.left, colour);
}

namespace {

struct CopyPlan {
    RECT destination;
    int dx { 0 }; // source = destination - (dx, dy)
    int dy { 0 };
};

// Clips the source to its surface, then the destination to clip and surface.
bool Plan(const Surface& to, POINT at, const Surface& from, RECT source, const RECT& clip, CopyPlan& plan)
{
    RECT covered = Intersect(source, from.Bounds());
    if (IsEmpty(covered))
        return false;
    // The shift is taken from the source before clipping, so the remaining pixels keep their
    // places. A source from -5 to 5 copied to x = 20 gives dx 25, and its visible part 0 to 5
    // lands on 25 to 30.
    plan.dx = at.x - source.left;
    plan.dy = at.y - source.top;
    plan.destination = ClipTo(to, Offset(covered, plan.dx, plan.dy), clip);
    return !IsEmpty(plan.destination);
}

}

void Copy(Surface& to, POINT at, const Surface& from, RECT source, const RECT& clip)
{
    CopyPlan plan;
    if (!Plan(to, at, from, source, clip, plan))
        return;
    const RECT& d = plan.destination;
    const auto width = static_cast<std::size_t>(d.right - d.left) * sizeof(Pixel);
    // Same surface moving down: walk upwards so rows are read before they are written.
    const bool upwards = &to == &from && plan.dy > 0;
    for (int i = 0; i < d.bottom - d.top; ++i) {
        int y = upwards ? d.bottom - 1 - i : d.top + i;
        // memmove copes with overlap inside one row; the row order above copes with overlap
        // between rows.
        std::memmove(to.Row(y) + d.left, from.Row(y - plan.dy) + (d.left - plan.dx), width);
    }
}

void CopyKeyed(Surface& to, POINT at, const Surface& from, RECT source, Pixel key, const RECT& clip)
{
    CopyPlan plan;
    if (!Plan(to, at, from, source, clip, plan))
        return;
    const RECT& d = plan.destination;
    // The top byte is masked off both the key and the pixels, so only the 24 colour bits decide a
    // match.
    key &= 0xFFFFFF;
    for (int y = d.top; y < d.bottom; ++y) {
        Pixel* out = to.Row(y) + d.left;
        const Pixel* in = from.Row(y - plan.dy) + (d.left - plan.dx);
        for (int x = 0; x < d.right - d.left; ++x)
            if ((in[x] & 0xFFFFFF) != key)
                out[x] = in[x];
    }
}

namespace {

inline Pixel Blend(Pixel under, Pixel over, unsigned alpha)
{
    const unsigned inverse = 255 - alpha;
    auto channel = [&](int shift) {
        unsigned a = (over >> shift) & 0xFF;
        unsigned b = (under >> shift) & 0xFF;
        // Adding 127 rounds to the nearest value instead of down. Over 200, under 100 and alpha 64
        // give (12800 + 19100 + 127) / 255 = 125.
        return ((a * alpha + b * inverse + 127) / 255) << shift;
    };
    return channel(16) | channel(8) | channel(0);
}

}

void BlendMask(Surface& surface, POINT at, const Mask& mask, Pixel colour, const RECT& clip)
{
    RECT r = ClipTo(surface, RECT { at.x, at.y, at.x + mask.width, at.y + mask.height }, clip);
    if (IsEmpty(r) || !mask.bits)
        return;
    for (int y = r.top; y < r.bottom; ++y) {
        Pixel* out = surface.Row(y);
        // Mask rows and columns count from at, not from the clipped edge. With at.x = -3 the first
        // visible column, 0, reads mask column 3.
        const std::uint8_t* in = mask.bits + static_cast<std::size_t>(y - at.y) * mask.pitch;
        for (int x = r.left; x < r.right; ++x) {
            unsigned alpha = in[x - at.x];
            // Full coverage stores the colour as it is and zero coverage leaves the pixel alone,
            // so only partly covered pixels pay for the blend.
            if (alpha == 255)
                out[x] = colour;
            else if (alpha)
                out[x] = Blend(out[x], colour, alpha);
        }
    }
}

}
