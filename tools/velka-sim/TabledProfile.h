// A profile with a name, a summary and the vehicle tables its configuration
// is checked on: what the K7 families' profiles hold besides their messages.
#pragma once

#include "CECommonFiles/DeviceInfo/DeviceInfo.h"
#include "tools/velka-sim/Profile.h"

namespace velka::sim {

class TabledProfile : public Profile {
public:
    constexpr TabledProfile(std::string_view name, std::string_view summary, DeviceTableProfile tables)
        : m_name(name)
        , m_summary(summary)
        , m_tables(tables)
    {
    }

    std::string_view Name() const override { return m_name; }
    std::string_view Summary() const override { return m_summary; }

protected:
    DeviceTableProfile Tables() const { return m_tables; }

private:
    std::string_view m_name;
    std::string_view m_summary;
    DeviceTableProfile m_tables;
};

}
