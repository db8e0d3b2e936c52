// Gregorian dates to the Korean lunar calendar, for the lunar years 1881-2100
// (30 January 1881 is the first lunar new year in the table).
#pragma once

#include "platform/Types.h"

class CLunarCalendar {
public:
    // Converts in place to lunar year, month and day. 1 for a day of a leap
    // month, 0 otherwise; -1 with the date unchanged for a year outside
    // 1881-2100, an invalid month or day, or a day before 30 January 1881.
    int SolarToLunar(WORD& year, WORD& month, WORD& day);
    // 28 to 31; 0 for a month outside 1-12.
    int DaysInSolarMonth(int year, int month);
    // Gregorian rule; the answer is also kept in the object.
    BOOL IsSolarLeapYear(int year);

private:
    BYTE m_bLeapYear { 0 };
};
