// The tables of the K5 libraries: each is the first rows of the master list
// (DeviceInfo.h) with a few texts of its own. The validators and lookups of
// DeviceInfo.h take these profiles.
//
//   library                 makers  vehicles   own texts
//   KAZNOALP                  9       21       2, 9
//   KAZNOLCT                 21       34
//   KAZNOK7L, KAZNOI40       21       39
//   KAZNOYFL                 14       29       2
//   KAZNOK5, KAZNOSPT        19       32       2, 29, 30
//   KAZNORAYC                22       45
//   KAZNOMDAVT               19       30       2, 29 (code too)
//   KAZNOMOR                 14       27       2   (also the bounds 14 and 27 of
//                                                  the screen-forwarding services)
//   KAZNOTUS                 11       22       2, 21 (code too)
//   KAZNOACT                 12       24       2, 21 (code too), 22
//   KAZNOSOR                 21       33       2
//   KAZNOCNV                 28       63       52
//   KAZNOYFBNOB              28       64
#pragma once

#include "CECommonFiles/DeviceInfo/DeviceInfo.h"

namespace k5tables {

inline constexpr DeviceRowText kLacetti { 2, nullptr, u"라세티프리미어" };
inline constexpr DeviceRowText kCruze { 2, nullptr, u"크루즈" };
inline constexpr DeviceRowText kGrandeur { 21, u"GRD", u"그랜져 HG" };

inline constexpr DeviceRowText kALP[] = { kLacetti, { 9, nullptr, u"투산" } };
inline constexpr DeviceRowText kYFL[] = { kCruze };
inline constexpr DeviceRowText kK5[] = { kCruze, { 29, nullptr, u"쏘렌토 (1CD)" }, { 30, nullptr, u"쏘렌토 (6CD)" } };
inline constexpr DeviceRowText kMDAVT[] = { kCruze, { 29, u"SOR", u"소렌토" } };
inline constexpr DeviceRowText kMOR[] = { kLacetti };
inline constexpr DeviceRowText kTUS[] = { kLacetti, kGrandeur };
inline constexpr DeviceRowText kACT[] = { kLacetti, kGrandeur, { 22, nullptr, u"액센트" } };
inline constexpr DeviceRowText kSOR[] = { kCruze };

}

inline constexpr DeviceTableProfile kProfileKAZNOALP { 9, 21, k5tables::kALP };
inline constexpr DeviceTableProfile kProfileKAZNOLCT { 21, 34 };
inline constexpr DeviceTableProfile kProfileKAZNOK7L { 21, 39 };
inline constexpr DeviceTableProfile kProfileKAZNOI40 { 21, 39 };
inline constexpr DeviceTableProfile kProfileKAZNOYFL { 14, 29, k5tables::kYFL };
inline constexpr DeviceTableProfile kProfileKAZNOK5 { 19, 32, k5tables::kK5 };
inline constexpr DeviceTableProfile kProfileKAZNOSPT { 19, 32, k5tables::kK5 };
inline constexpr DeviceTableProfile kProfileKAZNORAYC { 22, 45 };
inline constexpr DeviceTableProfile kProfileKAZNOMDAVT { 19, 30, k5tables::kMDAVT };
inline constexpr DeviceTableProfile kProfileKAZNOMOR { 14, 27, k5tables::kMOR };
inline constexpr DeviceTableProfile kProfileKAZNOTUS { 11, 22, k5tables::kTUS };
inline constexpr DeviceTableProfile kProfileKAZNOACT { 12, 24, k5tables::kACT };
inline constexpr DeviceTableProfile kProfileKAZNOSOR { 21, 33, k5tables::kSOR };
inline constexpr DeviceTableProfile kProfileKAZNOCNV { 28, 63, kCommonDifferences };
inline constexpr DeviceTableProfile kProfileKAZNOYFBNOB { 28, 64 };
