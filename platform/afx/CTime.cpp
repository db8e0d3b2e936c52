/*
 * Converts between local calendar parts and time_t through the C library; a nonzero g_fixed_time
 * replaces the clock in GetCurrentTime.
 */
#include "platform/afx/CTime.h"

#include <atomic>

namespace {

std::atomic<std::time_t> g_fixed_time { 0 };

}

CTime::CTime(int year, int month, int day, int hour, int minute, int second)
{
    std::tm parts {};
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    parts.tm_hour = hour;
    parts.tm_min = minute;
    parts.tm_sec = second;
    // Lets mktime decide whether daylight saving applies. It also normalises parts out of range:
    // 31 April becomes 1 May.
    parts.tm_isdst = -1;
    m_time = std::mktime(&parts);
}

CTime CTime::GetCurrentTime()
{
    std::time_t fixed = g_fixed_time.load();
    return CTime(fixed ? fixed : std::time(nullptr));
}

std::tm CTime::Local() const
{
    std::tm parts {};
    localtime_r(&m_time, &parts);
    return parts;
}

namespace platform::afx::test {
void SetCurrentTime(std::time_t time) { g_fixed_time = time; }
}
