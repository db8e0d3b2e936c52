// The earlier libraries' maker and vehicle tables: KAZNOHGGRD 13 / 25,
// KAZNOK7 and KAZNOYFS 14 / 27, with their own texts (one vehicle name in
// all three, one more in KAZNOHGGRD).
#pragma once

#include "CECommonFiles/DeviceInfo/DeviceInfo.h"

namespace early {

inline constexpr DeviceRowText kK7Differences[] = { { 2, nullptr, u"라세티프리미어" } };
inline constexpr DeviceRowText kHGGRDDifferences[] = { { 2, nullptr, u"라세티프리미어" }, { 22, nullptr, u"액센트" } };
inline constexpr DeviceTableProfile kProfileHGGRD { 13, 25, kHGGRDDifferences };
inline constexpr DeviceTableProfile kProfileK7 { 14, 27, kK7Differences };

}
