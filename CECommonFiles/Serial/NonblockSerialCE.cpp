/*
 * Runs a serial port from a thread of its own: probe and open until that works, then read, count
 * silence and wait until the stop event is set. Received bytes go to the virtual OnReceive, whose
 * result decides whether the poll had data; that feeds the silence counter, whose results become
 * listener calls. Reads and notifications share the one thread, so a slow OnReceive or listener
 * delays the next read and tick.
 */
#include "CECommonFiles/Serial/NonblockSerialCE.h"

#include "platform/Text.h"
#include "platform/Trace.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

const char kTag[] = "SB_NB_SERIAL_CE";

std::u16string PortName(int port)
{
    char name[16];
    std::snprintf(name, sizeof name, "COM%d:", port);
    return platform::Utf8ToUtf16(name);
}

}

CSilenceCounter::Result CSilenceCounter::Poll(DWORD now, bool data)
{
    Result result;
    if (now - m_lastTick > kTickPeriodMs) {
        if (data) {
            m_counter = kSilentTicks;
        } else if (--m_counter < 0) {
            // From 3, silent ticks give 2, 1, 0 and then -1, so the fourth one reports and the
            // count starts over.
            result.noData = true;
            m_counter = kSilentTicks;
        }
        result.tick = true;
        m_lastTick = now;
    }
    if (data)
        m_counter = kSilentTicks;
    return result;
}

CNonblockSerialCE::CNonblockSerialCE(int port, int baud)
    : m_nPort(port)
    , m_nBaud(baud)
{
}

// Run calls OnReceive virtually, and a derived part is already gone here, so a class that
// overrides it has to stop the thread in its own destructor.
CNonblockSerialCE::~CNonblockSerialCE() { Stop(); }

int CNonblockSerialCE::OnReceive(const BYTE*, int) { return 1; }

LONG CNonblockSerialCE::OpenPort()
{
    if (LONG error = Open(PortName(m_nPort).c_str(), kQueueSize, kQueueSize, FALSE))
        return error;
    // A failure from here on leaves the port open; Run closes it before it tries again.
    if (LONG error = Setup(m_nBaud, 8, NOPARITY, ONESTOPBIT))
        return error;
    return SetupReadTimeouts(EReadTimeoutNonblocking);
}

int CNonblockSerialCE::ClosePort()
{
    Close();
    return 1;
}

int CNonblockSerialCE::ReadAndDispatch()
{
    BYTE buffer[kReadChunk] = {};
    DWORD count = 0;
    if (Read(buffer, sizeof buffer, &count, nullptr, INFINITE) != ERROR_SUCCESS || count == 0)
        return 0;
    return OnReceive(buffer, static_cast<int>(std::min<DWORD>(count, kReadChunk)));
}

void CNonblockSerialCE::Notify(int (INonblockSerialListener::*notification)())
{
    // One load, so the pointer tested is the one called even if SetListener runs in between.
    if (INonblockSerialListener* listener = m_pListener)
        (listener->*notification)();
}

void CNonblockSerialCE::WaitForStopOrData(DWORD milliseconds)
{
    if (HANDLE port = GetPortHandle()) {
        const HANDLE handles[] = { m_hStopEvent, port };
        if (WaitForMultipleObjects(2, handles, FALSE, milliseconds) != WAIT_FAILED)
            return;
    }
    // Without a handle, or when the joint wait fails, this still pauses; otherwise Run would spin.
    WaitForSingleObject(m_hStopEvent, milliseconds);
}

int CNonblockSerialCE::Run()
{
    Trace("%s : Nonblock serial thread is started.\r\n", kTag);
    const std::u16string name = PortName(m_nPort);
    CSilenceCounter silence;
    silence.Start(GetTickCount());

    while (!IsStopEventSet()) {
        if (CheckPort(name.c_str()) != EPortAvailable) {
            WaitForSingleObject(m_hStopEvent, kRetryMs);
            continue;
        }
        if (OpenPort() != ERROR_SUCCESS) {
            ClosePort();
            WaitForSingleObject(m_hStopEvent, kRetryMs);
            continue;
        }
        // Time spent waiting for the port must not count toward the first tick.
        silence.PortOpened(GetTickCount());
        Notify(&INonblockSerialListener::OnPortOpened);

        while (!IsStopEventSet()) {
            const bool data = ReadAndDispatch() == 1;
            const auto result = silence.Poll(GetTickCount(), data);
            if (result.noData)
                Notify(&INonblockSerialListener::OnNoData);
            if (result.tick)
                Notify(&INonblockSerialListener::OnTick);
            WaitForStopOrData(kPollMs);
        }

        ClosePort();
        Notify(&INonblockSerialListener::OnPortClosed);
        WaitForSingleObject(m_hStopEvent, kRetryMs);
    }

    Trace("%s : Nonblock serial thread is stopped.\r\n", kTag);
    return 0;
}
