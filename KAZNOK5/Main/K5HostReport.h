// What both recognisers' reports to the host's entries share: the callback
// binding they call through, and the entry table behind it.
#pragma once

#include "CECommonFiles/DLL/CallbackBinding.h"
#include "KAZNOK5/Main/K5ScreenReport.h"

namespace k5 {
// The table type behind a callback binding.
template <class Binding>
struct TableOf;
template <class Table>
struct TableOf<CCallbackBinding<Table>> {
    using Type = Table;
};
}

template <class Binding>
class CK5HostReport : public IK5ScreenReport {
public:
    explicit CK5HostReport(const Binding& callbacks)
        : m_callbacks(callbacks)
    {
    }

protected:
    const Binding& m_callbacks;
};
