// One 422-side slot of the text histories: the texts of one screen, with
// the tick of their arrival and the list integers.
#pragma once

#include "Tavrin/K7StringSlots.h"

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
