/*
 * Keeps the latest texts by slot: a record names its own slot, through attribute byte 1 on the 422
 * side and through its kind on the CAN side, and overwrites what was there. Init must have filled
 * the histories before a store succeeds. Storing, filling and clearing run under the display
 * data's lock, while the slot getters take no lock and hand out pointers into the histories.
 */
#include "Tavrin/StringDataStore.h"

#include "Tavrin/DisplayData.h"
#include "platform/Sync.h"
#include "platform/Text.h"

#include <algorithm>
#include <cstddef>
#include <mutex>

namespace {

// Texts of a packed record sit on odd addresses, so they are reached by
// offset and copied bytewise. A slot keeps at most 511 units and always ends
// in a zero, even when the record's text fills its field without one.
void CopySlotText(char16_t (&slot)[kSlotTextLength], const AudioStringData& record, std::size_t fieldOffset, int index)
{
    // A text takes kTextSlotLength two-byte units in the record: with 512 units, text 2 starts 2 *
    // 512 * 2 = 2048 bytes into the field.
    const auto* base = reinterpret_cast<const BYTE*>(&record) + fieldOffset
        + static_cast<std::size_t>(index) * kTextSlotLength * sizeof(char16_t);
    platform::CopyFieldText(slot, kSlotTextLength, base, kTextSlotLength);
}

// Bounds the copy loops to the slot's array: -1 copies nothing, kSlotTextCount + 1 copies
// kSlotTextCount. m_nCount itself keeps the number the record gave.
int TextsToCopy(int count) { return std::clamp(count, 0, kSlotTextCount); }

}

CK7422StringData::CK7422StringData() { Reset(); }

void CK7422StringData::Reset()
{
    m_nTick = 0;
    m_nCount = 0;
    // 34 is one past the last index, 33, so a slot that was never written names no screen.
    m_nScreenCode = k422SlotCount;
    m_nAttribute2 = m_nAttribute6 = m_nAttribute3 = m_nAttribute4 = m_nAttribute5 = -1;
}

void CK7422StringData::SetFromRecord(const AudioStringData& record)
{
    const BYTE* attributes = record.Text422Attributes;
    m_nTick = GetTickCount();
    m_nCount = record.Text422Count;
    m_nScreenCode = attributes[1];
    m_nAttribute2 = attributes[2];
    m_nAttribute6 = attributes[6];
    m_nAttribute3 = attributes[3];
    m_nAttribute4 = attributes[4];
    m_nAttribute5 = attributes[5];
    // Texts past the count keep what an earlier record left; readers go by the count.
    for (int i = 0; i < TextsToCopy(m_nCount); ++i)
        CopySlotText(m_szTexts[i], record, offsetof(AudioStringData, Text422Texts), i);
}

CK7CANStringData::CK7CANStringData() { Reset(); }

void CK7CANStringData::Reset()
{
    m_nTick = 0;
    // The texts stay in m_szTexts; a count of zero marks them as not there.
    m_nCount = 0;
    m_nMode = 0;
    m_nKind = 0;
    m_nNumber1 = m_nNumber2 = -1;
}

void CK7CANStringData::SetFromRecord(const AudioStringData& record)
{
    m_nTick = GetTickCount();
    m_nCount = record.CanTextCount;
    m_nMode = record.CanTextMode;
    m_nKind = record.CanTextKind;
    m_nNumber1 = record.CanTextNumber1;
    m_nNumber2 = record.CanTextNumber2;
    for (int i = 0; i < TextsToCopy(m_nCount); ++i)
        CopySlotText(m_szTexts[i], record, offsetof(AudioStringData, CanTexts), i);
}

// The histories are built after this object (they are later globals), so
// the constructor leaves them alone; they start empty anyway.
CStringDataStore::CStringDataStore() = default;

void CStringDataStore::Clear()
{
    std::lock_guard lock(CDisplayData::DataLock());
    g_K7422StringHistory.clear();
    g_K7CANStringHistory.clear();
}

void CStringDataStore::Init()
{
    // An empty history is filled, a filled one left alone, so a second Init keeps the stored
    // texts.
    std::lock_guard lock(CDisplayData::DataLock());
    if (g_K7422StringHistory.empty())
        g_K7422StringHistory.resize(k422SlotCount);
    if (g_K7CANStringHistory.empty())
        g_K7CANStringHistory.resize(kCANSlotCount);
}

const CK7422StringData* CStringDataStore::Get422Slot(int index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= g_K7422StringHistory.size())
        return nullptr;
    // Points into the history itself: a later store changes the slot behind it and Clear ends its
    // life, so the caller holds the data lock for as long as it reads.
    return &g_K7422StringHistory[static_cast<std::size_t>(index)];
}

const CK7CANStringData* CStringDataStore::GetCANSlot(int index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= g_K7CANStringHistory.size())
        return nullptr;
    return &g_K7CANStringHistory[static_cast<std::size_t>(index)];
}

BOOL CStringDataStore::Store422StringData(const AudioStringData& record)
{
    std::lock_guard lock(CDisplayData::DataLock());
    return Store422StringDataLocked(record);
}

BOOL CStringDataStore::Store422StringDataLocked(const AudioStringData& record)
{
    const int index = record.Text422Attributes[1];
    // The index comes from a byte and can't be negative. After Init 33 is the last one taken; 34
    // gives FALSE and changes no slot.
    if (g_K7422StringHistory.empty() || index >= static_cast<int>(g_K7422StringHistory.size()))
        return FALSE;
    g_K7422StringHistory[static_cast<std::size_t>(index)].SetFromRecord(record);
    return TRUE;
}

BOOL CStringDataStore::StoreCANStringData(const AudioStringData& record)
{
    std::lock_guard lock(CDisplayData::DataLock());
    return StoreCANStringDataLocked(record);
}

BOOL CStringDataStore::StoreCANStringDataLocked(const AudioStringData& record)
{
    const int index = record.CanTextKind;
    if (g_K7CANStringHistory.empty() || index < 0 || index >= static_cast<int>(g_K7CANStringHistory.size()))
        return FALSE;
    g_K7CANStringHistory[static_cast<std::size_t>(index)].SetFromRecord(record);
    return TRUE;
}
