// Walks the Gregorian calendar day by day beside ICU's Korean ("dangi")
// calendar. Shared by the table generator and the test that checks the
// committed table against ICU.
#pragma once

#include <unicode/calendar.h>
#include <unicode/gregocal.h>
#include <unicode/timezone.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace velka::lunar {

struct DangiDate {
    int solar_year { 0 };
    int solar_month { 0 }; // 1-12
    int solar_day { 0 };
    int lunar_year { 0 }; // numbered like the Gregorian year its new year falls in
    int lunar_month { 0 }; // 1-12
    bool leap { false };
    int lunar_day { 0 };
};

class DangiDays {
public:
    DangiDays(int year, int month, int day)
    {
        UErrorCode status = U_ZERO_ERROR;
        // Both calendars in UTC at noon, so their day boundaries agree.
        m_gregorian = std::make_unique<icu::GregorianCalendar>(*icu::TimeZone::getGMT(), status);
        m_dangi.reset(icu::Calendar::createInstance(
            icu::TimeZone::getGMT()->clone(), icu::Locale("ko_KR@calendar=dangi"), status));
        check(status, "calendar creation");
        m_gregorian->clear();
        m_gregorian->set(year, month - 1, day, kNoonHour, 0, 0);
        read();
    }

    const DangiDate& today() const { return m_today; }

    void next()
    {
        UErrorCode status = U_ZERO_ERROR;
        m_gregorian->add(UCAL_DATE, 1, status);
        check(status, "adding a day");
        read();
    }

private:
    static constexpr int kNoonHour = 12;
    // ICU counts dangi years from 2333 BC: the year beginning in 1881 is 4214.
    static constexpr int kDangiYearOffset = 2333;

    static void check(UErrorCode status, const char* what)
    {
        if (U_FAILURE(status))
            throw std::runtime_error(std::string("ICU ") + what + ": " + u_errorName(status));
    }

    void read()
    {
        UErrorCode status = U_ZERO_ERROR;
        m_dangi->setTime(m_gregorian->getTime(status), status);
        m_today.solar_year = m_gregorian->get(UCAL_YEAR, status);
        m_today.solar_month = m_gregorian->get(UCAL_MONTH, status) + 1;
        m_today.solar_day = m_gregorian->get(UCAL_DATE, status);
        m_today.lunar_year = m_dangi->get(UCAL_EXTENDED_YEAR, status) - kDangiYearOffset;
        m_today.lunar_month = m_dangi->get(UCAL_MONTH, status) + 1;
        m_today.leap = m_dangi->get(UCAL_IS_LEAP_MONTH, status) != 0;
        m_today.lunar_day = m_dangi->get(UCAL_DATE, status);
        check(status, "reading the date");
    }

    std::unique_ptr<icu::GregorianCalendar> m_gregorian;
    std::unique_ptr<icu::Calendar> m_dangi;
    DangiDate m_today;
};

}
