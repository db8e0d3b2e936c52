/*
 * Keeps one bitmap object for each id from the lowest to the highest of the ranges, so a lookup is
 * a bounds check and a subtraction. Loading follows the ranges, while freeing walks the whole
 * span.
 */
#include "CECommonFiles/UI/BitmapTable.h"

#include <algorithm>

CBitmapTable::CBitmapTable(std::span<const BitmapIdRange> ranges)
    : m_Ranges(ranges)
{
    for (const BitmapIdRange& range : m_Ranges) {
        // The span starts empty, as 0 to -1; the first range replaces it, or 0 would stay the
        // lowest id.
        if (m_nLastId < m_nFirstId) {
            m_nFirstId = range.first;
            m_nLastId = range.last;
        }
        m_nFirstId = std::min(m_nFirstId, range.first);
        m_nLastId = std::max(m_nLastId, range.last);
    }
    // Ranges 100-102 and 110-111 give 12 objects; 103 to 109 have one that LoadBitmaps skips.
    if (m_nLastId >= m_nFirstId)
        m_Bitmaps = std::make_unique<CBitmap[]>(static_cast<std::size_t>(m_nLastId - m_nFirstId + 1));
}

CBitmap* CBitmapTable::Bitmap(int id)
{
    if (!m_Bitmaps || id < m_nFirstId || id > m_nLastId)
        return nullptr;
    return &m_Bitmaps[static_cast<std::size_t>(id - m_nFirstId)];
}

bool CBitmapTable::InRanges(std::span<const BitmapIdRange> ranges, int id)
{
    return std::any_of(ranges.begin(), ranges.end(),
        [id](const BitmapIdRange& range) { return id >= range.first && id <= range.last; });
}

BOOL CBitmapTable::LoadBitmaps(int* failedId)
{
    // Bitmap can't return null here, as the span covers every range.
    for (const BitmapIdRange& range : m_Ranges)
        for (int id = range.first; id <= range.last; ++id)
            if (!Bitmap(id)->LoadBitmap(static_cast<UINT>(id))) {
                if (failedId)
                    *failedId = id;
                return FALSE;
            }
    return TRUE;
}

void CBitmapTable::FreeBitmaps()
{
    if (!m_Bitmaps)
        return;
    for (int id = m_nFirstId; id <= m_nLastId; ++id)
        Bitmap(id)->DeleteObject();
}
