#include "CECommonFiles/Util/LunarCalendar.h"
#include "CECommonFiles/Util/LunarCalendarTable.h"
#include "tools/gen-lunar/DangiDays.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

struct Date {
    int year;
    int month;
    int day;
};

// Runs SolarToLunar on a copy; the copy shows what was written back.
int Convert(const Date& in, Date& out)
{
    WORD y = static_cast<WORD>(in.year), m = static_cast<WORD>(in.month), d = static_cast<WORD>(in.day);
    CLunarCalendar calendar;
    const int leap = calendar.SolarToLunar(y, m, d);
    out = { y, m, d };
    return leap;
}

TEST(LunarCalendar, EveryDayAgreesWithIcu)
{
    velka::lunar::DangiDays days(1881, 1, 30);
    CLunarCalendar calendar;
    int checked = 0;
    int failures = 0;
    for (;; days.next()) {
        const auto& today = days.today();
        if (today.solar_year > 2100)
            break;
        WORD y = static_cast<WORD>(today.solar_year);
        WORD m = static_cast<WORD>(today.solar_month);
        WORD d = static_cast<WORD>(today.solar_day);
        const int leap = calendar.SolarToLunar(y, m, d);
        ++checked;
        if (leap != (today.leap ? 1 : 0) || y != today.lunar_year || m != today.lunar_month || d != today.lunar_day) {
            ADD_FAILURE() << today.solar_year << "-" << today.solar_month << "-" << today.solar_day << ": got " << y
                          << "/" << m << "/" << d << " leap " << leap << ", ICU " << today.lunar_year << "/"
                          << today.lunar_month << "/" << today.lunar_day << " leap " << today.leap;
            if (++failures > 10)
                break;
        }
    }
    // 30 January 1881 to 31 December 2100.
    EXPECT_EQ(checked, 80324);
}

TEST(LunarCalendar, KnownDates)
{
    struct Case {
        Date solar;
        Date lunar;
        int leap;
    };
    const Case cases[] = {
        { { 1881, 1, 30 }, { 1881, 1, 1 }, 0 },
        { { 2023, 3, 22 }, { 2023, 2, 1 }, 1 }, // the leap 2nd month of 2023
        { { 2023, 4, 20 }, { 2023, 3, 1 }, 0 },
        { { 2000, 2, 29 }, { 2000, 1, 25 }, 0 },
        { { 2100, 12, 31 }, { 2100, 12, 1 }, 0 },
    };
    for (const auto& c : cases) {
        Date out {};
        EXPECT_EQ(Convert(c.solar, out), c.leap) << c.solar.year << "-" << c.solar.month << "-" << c.solar.day;
        EXPECT_EQ(out.year, c.lunar.year);
        EXPECT_EQ(out.month, c.lunar.month);
        EXPECT_EQ(out.day, c.lunar.day);
    }
}

TEST(LunarCalendar, RefusedDatesAreLeftUnchanged)
{
    const Date refused[] = {
        { 1880, 12, 31 },
        { 1881, 1, 1 },
        { 1881, 1, 29 },
        { 2101, 1, 1 },
        { 0, 1, 1 },
        { 65535, 65535, 65535 },
        { 2000, 0, 1 },
        { 2000, 13, 1 },
        { 2000, 1, 0 },
        { 2000, 1, 32 },
        { 1900, 2, 29 },
        { 2001, 4, 31 },
    };
    for (const auto& date : refused) {
        Date out {};
        EXPECT_EQ(Convert(date, out), -1) << date.year << "-" << date.month << "-" << date.day;
        EXPECT_EQ(out.year, date.year);
        EXPECT_EQ(out.month, date.month);
        EXPECT_EQ(out.day, date.day);
    }
}

TEST(LunarCalendar, TableRowsAreWellFormed)
{
    EXPECT_STREQ(kLunarMonthTable[0], "");
    for (int row = 1; row < kLunarTableRows; ++row) {
        const char* months = kLunarMonthTable[row];
        ASSERT_EQ(std::strlen(months), static_cast<std::size_t>(kLunarRowLength)) << "row " << row;
        ASSERT_EQ(std::strspn(months, "1234"), months[12] == '0' ? 12u : 13u) << "row " << row;
        const auto leaps = std::count_if(months, months + kLunarRowLength, [](char c) { return c == '3' || c == '4'; });
        EXPECT_EQ(leaps, months[12] == '0' ? 0 : 1) << "row " << row;
        EXPECT_NE(months[0], '3') << "a leap month repeats the month before it";
        EXPECT_NE(months[0], '4') << "a leap month repeats the month before it";
    }
}

TEST(LunarCalendar, DaysInSolarMonth)
{
    struct Case {
        int year;
        int month;
        int days;
    };
    const Case cases[] = {
        { 1900, 2, 28 },
        { 2000, 2, 29 },
        { 2024, 2, 29 },
        { 2023, 2, 28 },
        { 2100, 2, 28 },
        { 2023, 1, 31 },
        { 2023, 4, 30 },
        { 2023, 6, 30 },
        { 2023, 7, 31 },
        { 2023, 8, 31 },
        { 2023, 9, 30 },
        { 2023, 11, 30 },
        { 2023, 12, 31 },
        { 2023, 0, 0 },
        { 2023, 13, 0 },
        { 2023, -1, 0 },
    };
    CLunarCalendar calendar;
    for (const auto& c : cases)
        EXPECT_EQ(calendar.DaysInSolarMonth(c.year, c.month), c.days) << c.year << "-" << c.month;
}

TEST(LunarCalendar, IsSolarLeapYear)
{
    CLunarCalendar calendar;
    EXPECT_EQ(calendar.IsSolarLeapYear(1900), FALSE);
    EXPECT_EQ(calendar.IsSolarLeapYear(2000), TRUE);
    EXPECT_EQ(calendar.IsSolarLeapYear(2024), TRUE);
    EXPECT_EQ(calendar.IsSolarLeapYear(2023), FALSE);
}

}
