// One CAN-side slot of the text histories: the texts of one kind, with the
// tick of their arrival.
#pragma once

#include "Tavrin/K7StringSlots.h"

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
