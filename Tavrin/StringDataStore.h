// Text histories: the last texts the head unit sent, one slot per screen
// (422 side, 34 slots) or per text kind (CAN side, 15 slots), with the tick
// of their arrival. Slots are overwritten in place under the data lock; the
// histories never change size once filled, so indexed reads stay valid.
#pragma once

#include "CEDLLCommonFiles/KAZNOK7DLL.h"
#include "Tavrin/K7422StringData.h"
#include "Tavrin/K7CANStringData.h"
#include "Tavrin/K7StringSlots.h"

#include <deque>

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
