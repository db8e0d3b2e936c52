// Text histories: the last texts the head unit sent, one slot per screen
// (422 side, 34 slots) or per text kind (CAN side, 15 slots), with the tick
// of their arrival. Slots are overwritten in place under the data lock; the
// histories never change size once filled, so indexed reads stay valid.
#pragma once

#include "CEDLLCommonFiles/KAZNOK7DLL.h"

#include <deque>

inline constexpr int k422SlotCount = 34;
inline constexpr int kCANSlotCount = 15;
inline constexpr int kSlotTextCount = kTextSlotCount;
inline constexpr int kSlotTextLength = kTextSlotLength;

class CK7422StringData {
public:
    CK7422StringData();
    virtual ~CK7422StringData() = default;
    CK7422StringData(const CK7422StringData&) = default;
    CK7422StringData& operator=(const CK7422StringData&) = default;

    void Reset();
    void SetFromRecord(const AudioStringData& record);

    DWORD m_nTick { 0 };
    int m_nCount { 0 };
    int m_nScreenCode { k422SlotCount }; // the slot's index; 34: never written
    int m_nAttribute2 { -1 };
    int m_nAttribute6 { -1 };
    int m_nAttribute3 { -1 };
    int m_nAttribute4 { -1 };
    int m_nAttribute5 { -1 };
    char16_t m_szTexts[kSlotTextCount][kSlotTextLength] {};
};

class CK7CANStringData {
public:
    CK7CANStringData();
    virtual ~CK7CANStringData() = default;
    CK7CANStringData(const CK7CANStringData&) = default;
    CK7CANStringData& operator=(const CK7CANStringData&) = default;

    void Reset();
    void SetFromRecord(const AudioStringData& record);

    DWORD m_nTick { 0 };
    int m_nCount { 0 };
    int m_nMode { 0 };
    int m_nKind { 0 }; // the slot's index
    int m_nNumber1 { -1 };
    int m_nNumber2 { -1 };
    char16_t m_szTexts[kSlotTextCount][kSlotTextLength] {};
};

extern std::deque<CK7422StringData> g_K7422StringHistory;
extern std::deque<CK7CANStringData> g_K7CANStringHistory;

class CStringDataStore {
public:
    CStringDataStore();
    virtual ~CStringDataStore() = default;
    CStringDataStore(const CStringDataStore&) = delete;
    CStringDataStore& operator=(const CStringDataStore&) = delete;

    // Empties both histories; Init then fills empty ones with fresh slots.
    void Clear();
    void Init();

    // TRUE when the record's texts went into their slot; FALSE for an index
    // outside the history or before Init.
    BOOL Store422StringData(const AudioStringData& record);
    BOOL StoreCANStringData(const AudioStringData& record);
    // Slot `index` of a history; null outside it (and before Init). Painters
    // read the texts only through this, under the data lock.
    const CK7422StringData* Get422Slot(int index) const;
    const CK7CANStringData* GetCANSlot(int index) const;
    // The same for a caller that already holds the data lock.
    BOOL Store422StringDataLocked(const AudioStringData& record);
    BOOL StoreCANStringDataLocked(const AudioStringData& record);
};
