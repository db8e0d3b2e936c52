// A framed serial link that records what its reading thread reports.
#pragma once

#include "CECommonFiles/Serial/HDLCSerialCE.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WireFrame.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace velka::test {

class RecordingLink final : public CHDLCSerialCE, public INonblockSerialListener {
public:
    explicit RecordingLink(int port)
        : CHDLCSerialCE(static_cast<WORD>(port), 115200)
    {
        SetListener(this);
    }
    // OnFrame and the notifications run on the thread: stop it first.
    ~RecordingLink() override { Stop(); }

    int OnFrame(const BYTE* payload, int length) override
    {
        return Record([&] { frames.emplace_back(payload, payload + length); });
    }
    int OnCheckError() override
    {
        return Record([&] { ++checkErrors; });
    }
    int OnOverflow() override
    {
        return Record([&] { ++overflows; });
    }
    int OnPortOpened() override
    {
        return Record([&] { ++opened; });
    }
    int OnNoData() override
    {
        return Record([&] { ++noData; });
    }
    int OnTick() override
    {
        return Record([&] { ++ticks; });
    }
    int OnPortClosed() override
    {
        return Record([&] { ++closed; });
    }

    // Waits until `done` holds, as long as the case's budget lasts; the
    // recorder's lock is held.
    bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = velka::test::CaseBudgetLeft())
    {
        std::unique_lock lock(mutex);
        return changed.wait_until(lock, velka::test::CaseDeadline(limit), done);
    }

    template <typename T>
    T Get(const T& field)
    {
        std::lock_guard lock(mutex);
        return field;
    }

    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Bytes> frames;
    int checkErrors { 0 };
    int overflows { 0 };
    int opened { 0 };
    int noData { 0 };
    int ticks { 0 };
    int closed { 0 };

private:
    template <typename F>
    int Record(F update)
    {
        {
            std::lock_guard lock(mutex);
            update();
        }
        changed.notify_all();
        return 1;
    }
};

}
