/*
 * Runs the Win32-style serial calls against a pseudo-terminal. A test opens the port by name with
 * CreateFileW as the host, and plays the device at the other end through port.pty(). Bytes sent at
 * one end are checked at the other, and line settings made through the handle are read back from
 * the pty side. How ReadFile waits depends on the timeouts last set on the handle, so the read
 * tests set them first. Waits of 5000 ms are limits for something that should happen sooner, while
 * the short ones show that nothing is ready.
 */
#include "platform/serial/Comm.h"
#include "platform/Sync.h"
#include "platform/Text.h"
#include "platform/serial/Line.h"
#include "tests/support/CECommonFilesTestSupport.h"
#include "tests/support/PtyPort.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <numeric>
#include <thread>
#include <vector>

namespace {

using velka::test::Bytes;
using velka::test::Clock;
using velka::test::MissingPort;
using velka::test::PtyPort;

// Shares the port both ways unless told otherwise. On failure it gives INVALID_HANDLE_VALUE and
// the reason stays in GetLastError; on success the caller has to close the handle.
HANDLE OpenPort(const std::u16string& name, DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE)
{
    return CreateFileW(
        name.c_str(), GENERIC_READ | GENERIC_WRITE, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

void SetNonblocking(HANDLE port)
{
    // A MAXDWORD interval with zero totals makes ReadFile return at once with whatever has
    // arrived, even nothing.
    COMMTIMEOUTS timeouts { MAXDWORD, 0, 0, 0, 0 };
    // ASSERT in a helper leaves only the helper: the calling test records the failure but goes on.
    ASSERT_TRUE(SetCommTimeouts(port, &timeouts));
}

Bytes ReadAll(HANDLE port, std::size_t count)
{
    // This combination waits up to 5000 ms for a first byte and then returns what is there. The
    // setting stays on the port after the helper returns.
    COMMTIMEOUTS timeouts { MAXDWORD, MAXDWORD, 5000, 0, 0 };
    EXPECT_TRUE(SetCommTimeouts(port, &timeouts));
    Bytes bytes(count);
    std::size_t got = 0;
    // One read may bring only part of the data, so reading goes on behind what has been received.
    // A failure or an empty read ends the loop, and the caller sees a vector shorter than count.
    while (got < count) {
        DWORD n = 0;
        if (!ReadFile(port, bytes.data() + got, static_cast<DWORD>(count - got), &n, nullptr) || n == 0)
            break;
        got += n;
    }
    bytes.resize(got);
    return bytes;
}

TEST(ComDevicePath, NamesAndVariables)
{
    {
        // The variable takes precedence over the built-in name only while this object lives. The
        // same COM4: gives the default again after the block.
        const velka::test::ScopedEnv port("VELKA_COM4", "/dev/velka-test");
        EXPECT_EQ(platform::ComDevicePath(u"COM4:"), "/dev/velka-test");
        EXPECT_EQ(platform::ComDevicePath(u"com4"), "/dev/velka-test");
    }
    // COM ports count from 1 and ttyS devices from 0, so COM4 is ttyS3 and COM256 is ttyS255. A
    // name that is already a device path passes through.
    EXPECT_EQ(platform::ComDevicePath(u"COM4:"), "/dev/ttyS3");
    EXPECT_EQ(platform::ComDevicePath(u"COM256:"), "/dev/ttyS255");
    EXPECT_EQ(platform::ComDevicePath(u"/dev/pts/3"), "/dev/pts/3");
    // Zero, a missing or non-numeric number, too many digits and another prefix all give an empty
    // path.
    for (const char16_t* bad : { u"COM0:", u"COM:", u"COMX:", u"LPT1:", u"COM12345:", u"" })
        EXPECT_EQ(platform::ComDevicePath(bad), "") << platform::Utf16ToUtf8(bad);
    EXPECT_EQ(platform::ComDevicePath(nullptr), "");
}

TEST(CreateFileW, MissingDeviceGives2)
{
    MissingPort missing;
    EXPECT_EQ(OpenPort(u"COM77:"), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), DWORD { ERROR_FILE_NOT_FOUND });
    // A name that maps to no path reports the same code as a device that is not there.
    EXPECT_EQ(OpenPort(u"LPT1:"), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), DWORD { ERROR_FILE_NOT_FOUND });
}

TEST(CreateFileW, NotATtyGivesErrnoCode)
{
    // /dev/null exists and can be opened but is not a terminal, so the refusal comes from a later
    // step than a missing file.
    const velka::test::ScopedEnv port("VELKA_COM77", "/dev/null");
    EXPECT_EQ(OpenPort(u"COM77:"), INVALID_HANDLE_VALUE);
    // Only the top four bits are compared. They mark a code made from errno, and the test does not
    // depend on which errno it was.
    EXPECT_EQ(GetLastError() & 0xF0000000u, DWORD { ERROR_ERRNO_BASE });
}

TEST(CreateFileW, SharingFollowsTheLocks)
{
    PtyPort port;
    struct Case {
        const char* name;
        DWORD first;
        DWORD second;
        bool secondOpens;
    };
    // Both sides must agree to share: a share mode of 0 on either handle is enough to refuse the
    // second open.
    const DWORD shared = FILE_SHARE_READ | FILE_SHARE_WRITE;
    const Case cases[] = {
        { "shared then shared", shared, shared, true },
        { "shared then exclusive", shared, 0, false },
        { "exclusive then shared", 0, shared, false },
        { "exclusive then exclusive", 0, 0, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HANDLE first = OpenPort(port.name(), c.first);
        ASSERT_NE(first, INVALID_HANDLE_VALUE);
        HANDLE second = OpenPort(port.name(), c.second);
        EXPECT_EQ(second != INVALID_HANDLE_VALUE, c.secondOpens);
        if (second != INVALID_HANDLE_VALUE)
            CloseHandle(second);
        else
            EXPECT_EQ(GetLastError(), DWORD { ERROR_ACCESS_DENIED });
        CloseHandle(first);
        // Closing releases the lock at once.
        HANDLE again = OpenPort(port.name(), 0);
        // Asks for exclusive use, which a lock left behind by either earlier handle would refuse.
        EXPECT_NE(again, INVALID_HANDLE_VALUE);
        CloseHandle(again);
    }
}

TEST(CreateFileW, RefusesWhatItCantDo)
{
    PtyPort port;
    // Overlapped mode is refused outright, and so is any attempt below to create instead of
    // opening what exists.
    EXPECT_EQ(CreateFileW(port.name().c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                  FILE_FLAG_OVERLAPPED, nullptr),
        INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), DWORD { ERROR_INVALID_PARAMETER });
    EXPECT_EQ(CreateFileW(port.name().c_str(), GENERIC_READ, 0, nullptr, 2 /* CREATE_ALWAYS */, 0, nullptr),
        INVALID_HANDLE_VALUE);
}

// Every byte value crosses unchanged both ways: CR, LF, XON/XOFF, ^C, ^D, 7F.
TEST(SerialLine, RawBothWays)
{
    PtyPort port;
    HANDLE host = OpenPort(port.name());
    ASSERT_NE(host, INVALID_HANDLE_VALUE);
    Bytes all(256);
    std::iota(all.begin(), all.end(), BYTE { 0 });
    // Runs of CR and LF are included because a terminal that translates line ends would change,
    // add or drop bytes here.
    const Bytes awkward { '\r', '\n', 0x11, 0x13, 0x03, 0x04, 0x1A, 0x7F, 0x00, 0xFF, '\r', '\r', '\n' };
    for (const Bytes& bytes : { all, awkward }) {
        DWORD written = 0;
        ASSERT_TRUE(WriteFile(host, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
        EXPECT_EQ(written, bytes.size());
        EXPECT_EQ(port.pty().ReadExactly(bytes.size(), 5000), bytes);

        // Now from the device to the host. In a terminal with echo on, these bytes would also come
        // back to the pty side, which the Drain below would show.
        ASSERT_TRUE(port.pty().Write(bytes));
        EXPECT_EQ(ReadAll(host, bytes.size()), bytes);
    }
    // Nothing echoed back towards the module.
    EXPECT_TRUE(port.pty().Drain().empty());
    CloseHandle(host);
}

// A wait that has less than a millisecond left still sleeps for it.
TEST(SerialLine, PollTimeoutRoundsUpToTheDeadline)
{
    using std::chrono::microseconds;
    // One fixed time serves as both clock and base, so the results do not depend on how fast the
    // test runs.
    const auto now = Clock::now();
    // Rounded down, 300 microseconds would become a timeout of 0, and the caller would spin until
    // the deadline. Whole milliseconds are not raised: 1000 gives 1 and 1001 gives 2.
    EXPECT_EQ(platform::line::PollTimeout(now + microseconds(300), now), 1);
    EXPECT_EQ(platform::line::PollTimeout(now + microseconds(1000), now), 1);
    EXPECT_EQ(platform::line::PollTimeout(now + microseconds(1001), now), 2);
    // A deadline reached or already past gives 0 and never a negative number, which poll takes as
    // waiting without end.
    EXPECT_EQ(platform::line::PollTimeout(now, now), 0);
    EXPECT_EQ(platform::line::PollTimeout(now - microseconds(300), now), 0);
}

TEST(SerialLine, StateRoundTripsAndReachesTheTty)
{
    PtyPort port;
    HANDLE host = OpenPort(port.name());
    ASSERT_NE(host, INVALID_HANDLE_VALUE);
    // The current state is read first and then altered, so the fields not set here keep valid
    // values.
    DCB dcb;
    ASSERT_TRUE(GetCommState(host, &dcb));
    EXPECT_EQ(dcb.fBinary, 1u);
    dcb.BaudRate = 57600;
    dcb.ByteSize = 7;
    dcb.Parity = EVENPARITY;
    dcb.StopBits = TWOSTOPBITS;
    dcb.fParity = TRUE;
    dcb.fOutX = TRUE;
    dcb.EvtChar = 0x7E;
    ASSERT_TRUE(SetCommState(host, &dcb));
    platform::PtyPair::LineSettings line;
    ASSERT_TRUE(port.pty().GetLineSettings(line));
    // A pseudo-terminal always runs 8 bits without parity, whatever it is told.
    EXPECT_EQ(line.baud, 57600u);
    EXPECT_FALSE(line.parityCheck);
    EXPECT_TRUE(line.twoStopBits);
    EXPECT_TRUE(line.softwareFlowOut);
    EXPECT_TRUE(line.raw);
    EXPECT_TRUE(line.local);
    EXPECT_TRUE(line.receiverOn);

    // One and a half stop bits: one on the wire, the code kept in the record.
    dcb.ByteSize = 8;
    dcb.Parity = NOPARITY;
    dcb.StopBits = ONE5STOPBITS;
    ASSERT_TRUE(SetCommState(host, &dcb));
    ASSERT_TRUE(port.pty().GetLineSettings(line));
    // The step before had set two stop bits, so this also shows that the setting is taken back.
    EXPECT_FALSE(line.twoStopBits);
    DCB back;
    ASSERT_TRUE(GetCommState(host, &back));
    // The terminal has only one or two stop bits to report, so this value must come from the
    // record kept with the handle.
    EXPECT_EQ(back.StopBits, ONE5STOPBITS);
    EXPECT_EQ(back.ByteSize, 8);
    EXPECT_EQ(back.Parity, NOPARITY);
    EXPECT_EQ(back.fParity, 1u);
    EXPECT_EQ(back.EvtChar, 0x7E);

    DCB bad = back;
    // Not a standard rate. The whole call is refused, and the 57600 set before stays in force.
    bad.BaudRate = 12345;
    EXPECT_FALSE(SetCommState(host, &bad));
    EXPECT_EQ(GetLastError(), DWORD { ERROR_INVALID_PARAMETER });
    ASSERT_TRUE(GetCommState(host, &back));
    EXPECT_EQ(back.BaudRate, 57600u);
    CloseHandle(host);
}

TEST(SerialRead, NonblockingReturnsWhatIsThere)
{
    PtyPort port;
    HANDLE host = OpenPort(port.name());
    ASSERT_NE(host, INVALID_HANDLE_VALUE);
    SetNonblocking(host);
    BYTE buffer[16];
    // Starts at 99 so that the 0 below proves that the call stored the count.
    DWORD read = 99;
    EXPECT_TRUE(ReadFile(host, buffer, sizeof buffer, &read, nullptr));
    EXPECT_EQ(read, 0u);

    ASSERT_TRUE(port.pty().Write(Bytes { 1, 2, 3 }));
    // Bytes written to the pty may take a moment to reach the port, and a nonblocking read too
    // early would give 0.
    ASSERT_EQ(WaitForSingleObject(host, 5000), WAIT_OBJECT_0);
    EXPECT_TRUE(ReadFile(host, buffer, sizeof buffer, &read, nullptr));
    EXPECT_EQ(read, 3u);
    CloseHandle(host);
}

TEST(SerialRead, BlockingWaitsForTheFirstBytes)
{
    PtyPort port;
    HANDLE host = OpenPort(port.name());
    ASSERT_NE(host, INVALID_HANDLE_VALUE);
    // All zeros set no time limit. The read still returns with the first bytes that come and does
    // not wait to fill its 64.
    COMMTIMEOUTS blocking {};
    ASSERT_TRUE(SetCommTimeouts(host, &blocking));
    std::thread module([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        port.pty().Write(Bytes { 9, 8, 7 });
    });
    BYTE buffer[64];
    DWORD read = 0;
    EXPECT_TRUE(ReadFile(host, buffer, sizeof buffer, &read, nullptr));
    module.join();
    // The three bytes may arrive in pieces, so only the first is certain.
    EXPECT_GE(read, 1u);
    EXPECT_EQ(buffer[0], 9);
    CloseHandle(host);
}

TEST(SerialRead, TotalTimeoutEndsAShortRead)
{
    PtyPort port;
    HANDLE host = OpenPort(port.name());
    ASSERT_NE(host, INVALID_HANDLE_VALUE);
    // Only the constant total is set: 50 ms for the whole read, whatever its size. Two of the 8
    // bytes asked for are there, and running out of time is a success with a count of 2.
    COMMTIMEOUTS timeouts { 0, 0, 50, 0, 0 };
    ASSERT_TRUE(SetCommTimeouts(host, &timeouts));
    ASSERT_TRUE(port.pty().Write(Bytes { 1, 2 }));
    BYTE buffer[8];
    DWORD read = 0;
    EXPECT_TRUE(ReadFile(host, buffer, sizeof buffer, &read, nullptr));
    EXPECT_EQ(read, 2u);
    CloseHandle(host);
}

TEST(SerialWait, PortIsSignalledWhileInputWaits)
{
    PtyPort port;
    HANDLE host = OpenPort(port.name());
    ASSERT_NE(host, INVALID_HANDLE_VALUE);
    SetNonblocking(host);
    // Manual reset and not signalled at first. It stands at index 0, so the port's result is
    // WAIT_OBJECT_0 + 1.
    HANDLE stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    const HANDLE handles[] = { stop, host };
    EXPECT_EQ(WaitForMultipleObjects(2, handles, FALSE, 10), WAIT_TIMEOUT);
    ASSERT_TRUE(port.pty().Write(Bytes { 0x7E }));
    EXPECT_EQ(WaitForMultipleObjects(2, handles, FALSE, 5000), WAIT_OBJECT_0 + 1);
    BYTE byte = 0;
    DWORD read = 0;
    ASSERT_TRUE(ReadFile(host, &byte, 1, &read, nullptr));
    // The port is signalled only while there is input to read; once the single byte is taken, the
    // same wait times out again.
    EXPECT_EQ(WaitForMultipleObjects(2, handles, FALSE, 10), WAIT_TIMEOUT);
    SetEvent(stop);
    EXPECT_EQ(WaitForMultipleObjects(2, handles, FALSE, 5000), WAIT_OBJECT_0);
    CloseHandle(stop);
    CloseHandle(host);
}

TEST(SerialWait, HungUpPortLeavesTheWait)
{
    PtyPort port;
    HANDLE host = OpenPort(port.name());
    ASSERT_NE(host, INVALID_HANDLE_VALUE);
    SetNonblocking(host);
    HANDLE stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    const HANDLE handles[] = { stop, host };
    port.pty().Hangup();
    // At most one wake for the hang-up; the failed read takes the port out.
    if (WaitForMultipleObjects(2, handles, FALSE, 5000) == WAIT_OBJECT_0 + 1) {
        BYTE byte = 0;
        DWORD read = 0;
        EXPECT_FALSE(ReadFile(host, &byte, 1, &read, nullptr));
        EXPECT_EQ(GetLastError() & 0xF0000000u, DWORD { ERROR_ERRNO_BASE });
    }
    // A hung-up terminal stays ready for poll, so a port left in the wait would end it at once
    // each time. The handle is still in the list, yet the waits must run their time; 25 of 30 ms
    // leaves room for clock granularity.
    for (int i = 0; i < 3; ++i) {
        auto start = Clock::now();
        EXPECT_EQ(WaitForMultipleObjects(2, handles, FALSE, 30), WAIT_TIMEOUT);
        EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(25)); // it waited, it did not spin
    }
    CloseHandle(stop);
    CloseHandle(host);
}

TEST(SerialWrite, StalledReaderEndsTheWrite)
{
    PtyPort port;
    HANDLE host = OpenPort(port.name());
    ASSERT_NE(host, INVALID_HANDLE_VALUE);
    DCB dcb;
    ASSERT_TRUE(GetCommState(host, &dcb));
    dcb.BaudRate = 4000000; // keeps the line time short: 0.75 s for these bytes
    ASSERT_TRUE(SetCommState(host, &dcb));
    // Nobody reads at the other end, so the pty fills up long before all of this is taken.
    Bytes bytes(300000, 0x55);
    DWORD written = 0;
    auto start = Clock::now();
    EXPECT_FALSE(WriteFile(host, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
    auto elapsed = Clock::now() - start;
    EXPECT_EQ(GetLastError(), DWORD { ERROR_TIMEOUT });
    // The count must tell how much went out even though the call failed.
    EXPECT_LT(written, bytes.size());
    // The lower bound is twice the line time, so the write must not give up as soon as the bytes
    // could have been sent. The upper bound only catches a hang.
    EXPECT_GE(elapsed, std::chrono::milliseconds(1500));
    EXPECT_LT(elapsed, std::chrono::seconds(30));
    CloseHandle(host);
}

TEST(SerialEvents, WaitCommEventReportsInputAndEndsOnClose)
{
    PtyPort port;
    HANDLE host = OpenPort(port.name());
    ASSERT_NE(host, INVALID_HANDLE_VALUE);
    DWORD events = 0;
    // With no events chosen nothing could end the wait, so the call fails at once.
    EXPECT_FALSE(WaitCommEvent(host, &events, nullptr)); // empty mask
    ASSERT_TRUE(SetCommMask(host, EV_RXCHAR | EV_ERR));
    DWORD mask = 0;
    ASSERT_TRUE(GetCommMask(host, &mask));
    EXPECT_EQ(mask, EV_RXCHAR | EV_ERR);
    ASSERT_TRUE(port.pty().Write(Bytes { 1 }));
    EXPECT_TRUE(WaitCommEvent(host, &events, nullptr));
    EXPECT_EQ(events, EV_RXCHAR);
    // Drops the byte that was reported but never read; otherwise the wait below would report it
    // again.
    ASSERT_TRUE(PurgeComm(host, PURGE_RXCLEAR | PURGE_TXCLEAR));

    // The pause gives the main thread time to enter WaitCommEvent, so that the close ends a wait
    // in progress. This thread closes the handle, and the test must not close it again.
    std::thread closer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        CloseHandle(host);
    });
    ASSERT_TRUE(SetCommMask(host, EV_RXCHAR));
    EXPECT_FALSE(WaitCommEvent(host, &events, nullptr));
    EXPECT_EQ(GetLastError(), DWORD { ERROR_OPERATION_ABORTED });
    closer.join();
}

TEST(SerialControl, PseudoTerminalHasNoModemLinesAndThatIsFine)
{
    PtyPort port;
    HANDLE host = OpenPort(port.name());
    ASSERT_NE(host, INVALID_HANDLE_VALUE);
    DWORD status = 99;
    EXPECT_TRUE(GetCommModemStatus(host, &status));
    // Missing modem lines are reported as success with no line raised, and setting or clearing a
    // break succeeds as well.
    EXPECT_EQ(status, 0u);
    EXPECT_TRUE(SetCommBreak(host));
    EXPECT_TRUE(ClearCommBreak(host));
    ASSERT_TRUE(port.pty().Write(Bytes { 1, 2, 3, 4 }));
    // The queue count below is taken without waiting, so the input has to have arrived first.
    ASSERT_EQ(WaitForSingleObject(host, 5000), WAIT_OBJECT_0);
    DWORD errors = 99;
    COMSTAT stat;
    EXPECT_TRUE(ClearCommError(host, &errors, &stat));
    EXPECT_EQ(errors, 0u);
    EXPECT_EQ(stat.cbInQue, 4u);
    COMMPROP properties;
    EXPECT_TRUE(GetCommProperties(host, &properties));
    // Zero until SetupComm has been given sizes; the calls below then report the sizes from the
    // accepted call.
    EXPECT_EQ(properties.dwCurrentRxQueue, 0u);
    EXPECT_TRUE(SetupComm(host, 4096, 2048));
    EXPECT_FALSE(SetupComm(host, 8, 4096));
    EXPECT_EQ(GetLastError(), DWORD { ERROR_INVALID_PARAMETER });
    // The sizes given are kept, the refused ones not.
    EXPECT_TRUE(GetCommProperties(host, &properties));
    EXPECT_EQ(properties.dwCurrentRxQueue, 4096u);
    EXPECT_EQ(properties.dwCurrentTxQueue, 2048u);
    EXPECT_FALSE(GetCommProperties(host, nullptr));
    CloseHandle(host);
}

TEST(SerialHandle, ClosedHandleGives6)
{
    PtyPort port;
    HANDLE host = OpenPort(port.name());
    ASSERT_NE(host, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(CloseHandle(host));
    BYTE byte = 0;
    DWORD count = 0;
    DCB dcb;
    EXPECT_FALSE(WriteFile(host, &byte, 1, &count, nullptr));
    EXPECT_EQ(GetLastError(), DWORD { ERROR_INVALID_HANDLE });
    EXPECT_FALSE(ReadFile(host, &byte, 1, &count, nullptr));
    EXPECT_FALSE(GetCommState(host, &dcb));
    // A null handle is refused with the same code as a closed one.
    EXPECT_FALSE(GetCommModemStatus(nullptr, &count));
    EXPECT_EQ(GetLastError(), DWORD { ERROR_INVALID_HANDLE });
}

}
