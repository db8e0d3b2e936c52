// The earlier libraries' maker and vehicle tables: 13 makers and 25
// vehicles, or 14 and 27, with their own texts (one vehicle name in both,
// one more in the shorter).
#pragma once

#include "CECommonFiles/DeviceInfo/DeviceInfo.h"

namespace early {

inline constexpr DeviceRowText kK7Differences[] = { { 2, nullptr, u"라세티프리미어" } };
inline constexpr DeviceRowText kHGGRDDifferences[] = { { 2, nullptr, u"라세티프리미어" }, { 22, nullptr, u"액센트" } };
inline constexpr DeviceTableProfile kProfileHGGRD { 13, 25, kHGGRDDifferences };
inline constexpr DeviceTableProfile kProfileK7 { 14, 27, kK7Differences };

}
