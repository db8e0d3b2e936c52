// Calendar time of the unit's clock (local time), as the framework's CTime.
#pragma once

#include "platform/Types.h"

#include <compare>
#include <ctime>

class CTime {
public:
    CTime() = default;
    explicit CTime(std::time_t time)
        : m_time(time)
    {
    }
    // Local time; month 1..12, day 1..31.
    CTime(int year, int month, int day, int hour, int minute, int second);

    // Now, or the time a test set (platform::afx::test::SetCurrentTime).
    static CTime GetCurrentTime();

    std::time_t GetTime() const { return m_time; }
    int GetYear() const { return Local().tm_year + 1900; }
    int GetMonth() const { return Local().tm_mon + 1; }
    int GetDay() const { return Local().tm_mday; }
    int GetHour() const { return Local().tm_hour; }
    int GetMinute() const { return Local().tm_min; }
    int GetSecond() const { return Local().tm_sec; }
    // 1 = Sunday ... 7 = Saturday.
    int GetDayOfWeek() const { return Local().tm_wday + 1; }

    friend bool operator==(const CTime&, const CTime&) = default;
    friend auto operator<=>(const CTime&, const CTime&) = default;

private:
    std::tm Local() const;
    std::time_t m_time { 0 };
};

namespace platform::afx::test {
// CTime::GetCurrentTime returns `time` from now on; 0 goes back to the clock.
void SetCurrentTime(std::time_t time);
}
