// The sizes of the text histories and of their slots.
#pragma once

#include "CEDLLCommonFiles/KAZNOK7DLL.h"

inline constexpr int k422SlotCount = 34;
inline constexpr int kCANSlotCount = 15;
inline constexpr int kSlotTextCount = kTextSlotCount;
inline constexpr int kSlotTextLength = kTextSlotLength;
