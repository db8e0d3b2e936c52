// A link's receiver that records every message handed to it (id and data),
// for tests that drive a link from its module end.
#pragma once

#include "CECommonFiles/Serial/K7MessageReceiver.h"

#include <mutex>
#include <utility>
#include <vector>

namespace velka::test {

struct MessageRecorder : IK7MessageReceiver {
    std::mutex mutex;
    std::vector<std::pair<WORD, std::vector<BYTE>>> messages;

    int OnMessage(WORD id, const BYTE* data, int length) override
    {
        std::lock_guard lock(mutex);
        messages.emplace_back(id, std::vector<BYTE>(data, data + length));
        return 1;
    }
    std::size_t Count()
    {
        std::lock_guard lock(mutex);
        return messages.size();
    }
};

}
