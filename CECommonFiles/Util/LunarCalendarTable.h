// The month table of CLunarCalendar (generated, see tools/gen-lunar).
//
//   row 0      ""                 never read
//   row 1      "1212122322121"    lunar year 1881
//   ...        one digit a month: 1 = 29 days, 2 = 30 days,
//   row 220                       3 = leap 29, 4 = leap 30; 13th digit 0 = no leap month
#pragma once

inline constexpr int kLunarTableRows = 221;
inline constexpr int kLunarRowLength = 13;
inline constexpr int kLunarFirstYear = 1881;

extern const char kLunarMonthTable[kLunarTableRows][kLunarRowLength + 1];
