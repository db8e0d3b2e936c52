// The bound on the "Message 0x%04X of %d bytes is ignored: %d needed." line
// that every family's decoder writes for a message too short for its
// layout: the first short message of each id is traced, the rest are not. A
// module of another layout sends the same short message at the line's rate,
// and one line says all there is to say about it.
//
// One per decoder, used where that decoder runs (one message at a time).
#pragma once

#include "platform/Types.h"

class CShortMessageTrace {
public:
    // More different ids than any family routes.
    static constexpr int kIds = 64;

    // True when a short message of `id` is to be traced: the first time it
    // comes short (and never once kIds ids have been traced).
    bool First(WORD id)
    {
        for (int i = 0; i < m_count; ++i)
            if (m_ids[i] == id)
                return false;
        if (m_count == kIds)
            return false;
        m_ids[m_count++] = id;
        return true;
    }

private:
    WORD m_ids[kIds] {};
    int m_count { 0 };
};
