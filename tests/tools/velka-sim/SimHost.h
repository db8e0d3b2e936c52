// The host end for the simulator's tests: the framed serial layer on
// "COM<n>:", pointed at the simulator's pseudo-terminal.
#pragma once

#include "CECommonFiles/Serial/HDLCSerialCE.h"
#include "tests/support/TestSupport.h"
#include "tools/velka-sim/Wire.h"

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace velka::sim::test {

using Clock = std::chrono::steady_clock;

// Good frames and check errors go into one list in order of arrival. m_mutex guards that list and
// m_changed wakes WaitEvents, so a test can wait while the serial layer delivers.
class SimHost final : public CHDLCSerialCE {
public:
    struct Event {
        bool bad { false }; // a check error
        Bytes payload;
        Clock::time_point time;
    };

    // The base is constructed before m_port, so VELKA_COM<n> is not yet tied to the path while the
    // base constructor runs; the port may be opened only after that.
    SimHost(int number, const std::string& path)
        : CHDLCSerialCE(static_cast<WORD>(number), 115200)
        , m_port("VELKA_COM" + std::to_string(number), path)
    {
    }
    // Stops the serial layer while the overrides and the members they use still exist; the base
    // destructor would come too late for that.
    ~SimHost() override { Stop(); }

    int OnFrame(const BYTE* payload, int length) override
    {
        // Copies the payload, so the event does not depend on the caller's buffer.
        Add({ false, Bytes(payload, payload + length), Clock::now() });
        return 1;
    }
    int OnCheckError() override
    {
        Add({ true, {}, Clock::now() });
        return 1;
    }

    // Sends one message, retrying while the port is still opening.
    bool SendMessage(const Bytes& message, int timeoutMs = 5000)
    {
        const auto deadline = velka::test::CaseDeadline(std::chrono::milliseconds(timeoutMs));
        while (!SendFrame(message.data(), static_cast<int>(message.size()))) {
            // Checked after a failed try, so even a time-out of 0 makes one attempt.
            if (Clock::now() >= deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }

    // Waits until at least `count` events came (or the time-out); returns all.
    std::vector<Event> WaitEvents(std::size_t count, int timeoutMs)
    {
        std::unique_lock lock(m_mutex);
        // The result is dropped, so after a time-out the list may hold fewer than count events and
        // the caller has to check its size.
        m_changed.wait_until(lock, velka::test::CaseDeadline(std::chrono::milliseconds(timeoutMs)),
            [&] { return m_events.size() >= count; });
        return m_events;
    }
    std::vector<Event> Events()
    {
        std::lock_guard lock(m_mutex);
        return m_events;
    }

private:
    void Add(Event event)
    {
        {
            std::lock_guard lock(m_mutex);
            m_events.push_back(std::move(event));
        }
        // Called after the lock is released, so a woken waiter need not block on m_mutex again.
        m_changed.notify_all();
    }

    velka::test::ScopedEnv m_port;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Event> m_events;
};

// "2001 [78]" for a frame, "bad" for a check error.
inline std::string Describe(const SimHost::Event& event)
{
    if (event.bad)
        return "bad";
    // The id alone takes two bytes, so anything shorter cannot be described.
    if (event.payload.size() < 2)
        return "short";
    return HexId(static_cast<WORD>(event.payload[0] | (event.payload[1] << 8))) + " ["
        + HexBytes(event.payload.data() + 2, event.payload.size() - 2) + "]";
}

// Id 0x1009 with vehicle 0x3D, which KAZNOK72013 takes as a configuration and KAZNOHGGRD2013 does
// not.
inline const Bytes kConfigMessage { 0x09, 0x10, 0x04, 0x01, 0x3D, 0x00, 0x04, 0x96, 0x00 };

}
