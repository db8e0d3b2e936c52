/*
 * Converts a Gregorian date by counting days from 30 January 1881, then spending that count on
 * whole lunar years and on the months of the year it ends in. The digits of a table row supply the
 * month lengths and mark the leap month. The caller's date is overwritten only once the matching
 * month is found.
 */
#include "CECommonFiles/Util/LunarCalendar.h"
#include "CECommonFiles/Util/LunarCalendarTable.h"

namespace {

// Row 0 holds no year, so the last row, 220, stands for 1881 + 221 - 2.
constexpr int kLastYear = kLunarFirstYear + kLunarTableRows - 2; // 2100
constexpr int kFirstNewYearMonth = 1;
constexpr int kFirstNewYearDay = 30;
constexpr int kShortMonth = 29;
constexpr int kLongMonth = 30;
constexpr int kMonthsInYear = 12;
constexpr int kDaysInYear = 365;
constexpr char kNoLeapMonth = '0';

constexpr int kDaysInMonth[kMonthsInYear] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };

// Days of a table digit; 0 for the "no leap month" digit.
int MonthLength(char digit)
{
    switch (digit) {
    case '1':
    case '3':
        return kShortMonth;
    case '2':
    case '4':
        return kLongMonth;
    default:
        return 0;
    }
}

bool IsLeapDigit(char digit) { return digit == '3' || digit == '4'; }

int MonthsInRow(const char* row) { return row[kMonthsInYear] == kNoLeapMonth ? kMonthsInYear : kMonthsInYear + 1; }

int YearLength(const char* row)
{
    int days = 0;
    for (int i = 0; i < MonthsInRow(row); ++i)
        days += MonthLength(row[i]);
    return days;
}

}

BOOL CLunarCalendar::IsSolarLeapYear(int year)
{
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    m_bLeapYear = leap ? 1 : 0;
    return m_bLeapYear;
}

int CLunarCalendar::DaysInSolarMonth(int year, int month)
{
    if (month < 1 || month > kMonthsInYear)
        return 0;
    // The leap test runs only for February, so other months leave m_bLeapYear as it was.
    if (month == 2 && IsSolarLeapYear(year))
        return kDaysInMonth[1] + 1;
    return kDaysInMonth[month - 1];
}

int CLunarCalendar::SolarToLunar(WORD& year, WORD& month, WORD& day)
{
    if (year < kLunarFirstYear || year > kLastYear)
        return -1;
    if (day < 1 || day > DaysInSolarMonth(year, month)) // also refuses a month outside 1-12
        return -1;
    if (year == kLunarFirstYear
        && (month < kFirstNewYearMonth || (month == kFirstNewYearMonth && day < kFirstNewYearDay)))
        return -1;

    // Day number in the proleptic Gregorian calendar, 1 January of year 1 = 1.
    auto day_number = [this](int y, int m, int d) {
        // Only complete years before y add leap days here; for 1881 that is 470 - 18 + 4 = 456. A
        // 29 February in y itself comes in through the month loop.
        const int before = y - 1;
        long days = static_cast<long>(before) * kDaysInYear + before / 4 - before / 100 + before / 400;
        for (int i = 1; i < m; ++i)
            days += DaysInSolarMonth(y, i);
        return days + d;
    };
    // The added 1 makes the count start at 1, so 30 January 1881 is day 1 of the table.
    long offset = day_number(year, month, day) - day_number(kLunarFirstYear, kFirstNewYearMonth, kFirstNewYearDay) + 1;

    int row = 1;
    for (; row < kLunarTableRows; ++row) {
        const int length = YearLength(kLunarMonthTable[row]);
        // An offset equal to the length is the year's last day. Row 1 adds up to 384 days, so
        // offset 384 stays in 1881 and 385 becomes day 1 of row 2.
        if (offset <= length)
            break;
        offset -= length;
    }
    if (row == kLunarTableRows)
        return -1; // past the table's last day

    const char* months = kLunarMonthTable[row];
    int number = 0;
    for (int i = 0; i < MonthsInRow(months); ++i) {
        const bool leap = IsLeapDigit(months[i]);
        // A leap month keeps the number of the month before it. In row 1 the eighth digit is 3,
        // and the seven months before it take 207 days, so offset 208 gives month 7, day 1 and a
        // return value of 1.
        if (!leap)
            ++number;
        const int length = MonthLength(months[i]);
        if (offset <= length) {
            year = static_cast<WORD>(kLunarFirstYear + row - 1);
            month = static_cast<WORD>(number);
            day = static_cast<WORD>(offset);
            return leap ? 1 : 0;
        }
        offset -= length;
    }
    return -1; // unreachable with a consistent table
}
