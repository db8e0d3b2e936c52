// A program's bitmap resources: one CBitmap per id of a contiguous id span,
// of which only the ids inside the given ranges have a resource.
#pragma once

#include "platform/afx/CBitmap.h"

#include <memory>
#include <span>

struct BitmapIdRange {
    int first;
    int last;
};

class CBitmapTable {
public:
    // `ranges` must outlive the table (the programs pass constant tables).
    explicit CBitmapTable(std::span<const BitmapIdRange> ranges);
    virtual ~CBitmapTable() = default;
    CBitmapTable(const CBitmapTable&) = delete;
    CBitmapTable& operator=(const CBitmapTable&) = delete;

    // Loads every id of the ranges in order; FALSE at the first that does not
    // load (those before it stay loaded), its id then in `failedId`.
    BOOL LoadBitmaps(int* failedId = nullptr);
    // Frees every bitmap; the table can be loaded again.
    void FreeBitmaps();
    // The bitmap object of `id`, loaded or not; null outside the span.
    CBitmap* Bitmap(int id);
    // TRUE for the ids that have a resource.
    bool IsBitmapId(int id) const { return InRanges(m_Ranges, id); }
    static bool InRanges(std::span<const BitmapIdRange> ranges, int id);
    int FirstId() const { return m_nFirstId; }
    int LastId() const { return m_nLastId; }

private:
    std::span<const BitmapIdRange> m_Ranges;
    int m_nFirstId { 0 };
    int m_nLastId { -1 };
    // Destroyed last declared first, as the arrays of the original objects.
    std::unique_ptr<CBitmap[]> m_Bitmaps;
};
