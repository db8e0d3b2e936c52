#include "CECommonFiles/Serial/Serial.h"
#include "platform/Sync.h"
#include "tests/support/CECommonFilesTestSupport.h"
#include "tests/support/PtyPort.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

namespace {

using velka::test::Bytes;
using velka::test::MissingPort;
using velka::test::PtyPort;

class SerialOnPty : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(serial.Open(port.name().c_str(), 4096, 4096, FALSE), 0); }

    PtyPort port;
    CSerial serial;
};

TEST_F(SerialOnPty, OpenTwiceKeepsTheFirstHandle)
{
    HANDLE first = serial.GetPortHandle();
    EXPECT_EQ(serial.Open(port.name().c_str(), 4096, 4096, FALSE), ERROR_ALREADY_INITIALIZED);
    EXPECT_EQ(serial.GetLastErrorCode(), ERROR_ALREADY_INITIALIZED);
    EXPECT_EQ(serial.GetPortHandle(), first);
    EXPECT_EQ(serial.Write("A", 1), 0);
    EXPECT_EQ(port.pty().ReadExactly(1, 5000), Bytes { 'A' });
}

TEST_F(SerialOnPty, OpenSetsTheEventMaskAndNonblockingReads)
{
    EXPECT_EQ(serial.GetEventMask(), 0xC1u);
    BYTE buffer[8];
    DWORD read = 99;
    EXPECT_EQ(serial.Read(buffer, sizeof buffer, &read), 0);
    EXPECT_EQ(read, 0u);
}

TEST_F(SerialOnPty, SetupProgramsTheFixedLineWhateverTheArguments)
{
    ASSERT_EQ(serial.Setup(9600, 7, 2, 2), 0);
    platform::PtyPair::LineSettings line;
    ASSERT_TRUE(port.pty().GetLineSettings(line));
    EXPECT_EQ(line.baud, 115200u);
    EXPECT_EQ(line.dataBits, 8);
    EXPECT_FALSE(line.parity);
    EXPECT_FALSE(line.parityCheck);
    EXPECT_FALSE(line.twoStopBits);
    EXPECT_FALSE(line.hardwareFlow);
    EXPECT_TRUE(line.raw);
    EXPECT_EQ(serial.GetBaudRate(), 115200);
    EXPECT_EQ(serial.GetDataBits(), 8);
    EXPECT_EQ(serial.GetParity(), 0);
    EXPECT_EQ(serial.GetStopBits(), 1);
    EXPECT_EQ(serial.GetHandshaking(), 0);
}

TEST_F(SerialOnPty, HandshakingModes)
{
    struct Case {
        int mode;
        bool hardware;
        bool software;
    };
    for (const Case c : { Case { 1, true, false }, Case { 2, false, true }, Case { 0, false, false } }) {
        SCOPED_TRACE(c.mode);
        ASSERT_EQ(serial.SetupHandshaking(c.mode), 0);
        EXPECT_EQ(serial.GetHandshaking(), c.mode);
        platform::PtyPair::LineSettings line;
        ASSERT_TRUE(port.pty().GetLineSettings(line));
        EXPECT_EQ(line.hardwareFlow, c.hardware);
        EXPECT_EQ(line.softwareFlowOut && line.softwareFlowIn, c.software);
    }
}

TEST_F(SerialOnPty, ModesOutsideTheListChangeNothing)
{
    ASSERT_EQ(serial.SetupHandshaking(2), 0);
    COMMTIMEOUTS before;
    ASSERT_TRUE(GetCommTimeouts(serial.GetPortHandle(), &before));

    EXPECT_EQ(serial.SetupReadTimeouts(5), E_INVALIDARG);
    EXPECT_EQ(serial.GetLastErrorCode(), E_INVALIDARG);
    EXPECT_EQ(serial.SetupHandshaking(3), E_INVALIDARG);

    COMMTIMEOUTS after;
    ASSERT_TRUE(GetCommTimeouts(serial.GetPortHandle(), &after));
    EXPECT_EQ(after.ReadIntervalTimeout, before.ReadIntervalTimeout);
    EXPECT_EQ(after.ReadTotalTimeoutConstant, before.ReadTotalTimeoutConstant);
    EXPECT_EQ(serial.GetHandshaking(), 2);
}

TEST_F(SerialOnPty, ReadTimeoutModes)
{
    ASSERT_EQ(serial.SetupReadTimeouts(1), 0);
    COMMTIMEOUTS timeouts;
    ASSERT_TRUE(GetCommTimeouts(serial.GetPortHandle(), &timeouts));
    EXPECT_EQ(timeouts.ReadIntervalTimeout, 0u);
    ASSERT_EQ(serial.SetupReadTimeouts(0), 0);
    ASSERT_TRUE(GetCommTimeouts(serial.GetPortHandle(), &timeouts));
    EXPECT_EQ(timeouts.ReadIntervalTimeout, MAXDWORD);
    EXPECT_EQ(timeouts.ReadTotalTimeoutMultiplier, 0u);
    EXPECT_EQ(timeouts.ReadTotalTimeoutConstant, 0u);
}

TEST_F(SerialOnPty, EventTypeIsMaskedAndCleared)
{
    ASSERT_EQ(serial.SetMask(EV_RXCHAR), 0);
    ASSERT_TRUE(port.pty().Write(Bytes { 0x55 }));
    ASSERT_EQ(serial.WaitEvent(), 0);
    EXPECT_EQ(serial.GetEventType(), EV_RXCHAR);
    EXPECT_EQ(serial.GetEventType(), 0u);

    ASSERT_EQ(serial.WaitEvent(), 0);
    ASSERT_EQ(serial.SetMask(EV_BREAK), 0); // the reported event is now outside the mask
    EXPECT_EQ(serial.GetEventType(), 0u);
    ASSERT_EQ(serial.SetMask(EV_RXCHAR), 0);
    EXPECT_EQ(serial.GetEventType(), 0u); // it was cleared
}

TEST_F(SerialOnPty, EventCharAdjustsTheMask)
{
    ASSERT_EQ(serial.SetEventChar(0x7E, TRUE), 0);
    EXPECT_EQ(serial.GetEventChar(), 0x7E);
    EXPECT_EQ(serial.GetEventMask(), 0xC1u | EV_RXFLAG);
    ASSERT_EQ(serial.SetEventChar(0x0D, FALSE), 0);
    EXPECT_EQ(serial.GetEventChar(), 0x0D);
}

TEST_F(SerialOnPty, WriteTextReadAndControl)
{
    DWORD written = 0;
    ASSERT_EQ(serial.WriteText("AT\r\n", &written), 0);
    EXPECT_EQ(written, 4u);
    EXPECT_EQ(port.pty().ReadExactly(4, 5000), (Bytes { 'A', 'T', '\r', '\n' }));
    ASSERT_TRUE(port.pty().Write(Bytes { '\r', 0x11 }));
    ASSERT_EQ(WaitForSingleObject(serial.GetPortHandle(), 5000), WAIT_OBJECT_0);
    BYTE buffer[4] = {};
    DWORD read = 0;
    ASSERT_EQ(serial.Read(buffer, sizeof buffer, &read), 0);
    EXPECT_EQ(read, 2u);
    EXPECT_EQ(serial.PurgeRxTx(), 0);
    EXPECT_EQ(serial.Break(), 0);
    EXPECT_EQ(serial.GetError(), 0u);
    EXPECT_FALSE(serial.GetCTS());
    EXPECT_FALSE(serial.GetRLSD());
}

TEST(Serial, ClosedPortGives6WithoutTouchingTheDevice)
{
    CSerial serial;
    BYTE buffer[4];
    DWORD count = 99;
    const auto calls = platform::test::CommCallCount();
    struct Case {
        const char* name;
        LONG result;
    };
    const Case cases[] = {
        { "Read", serial.Read(buffer, sizeof buffer, &count) },
        { "Write", serial.Write(buffer, sizeof buffer) },
        { "WriteText", serial.WriteText("x") },
        { "Setup", serial.Setup(115200, 8, 0, 0) },
        { "SetMask", serial.SetMask(1) },
        { "WaitEvent", serial.WaitEvent() },
        { "SetEventChar", serial.SetEventChar(1, TRUE) },
        { "SetupHandshaking", serial.SetupHandshaking(0) },
        { "SetupReadTimeouts", serial.SetupReadTimeouts(0) },
        { "Purge", serial.PurgeRxTx() },
        { "Break", serial.Break() },
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.result, ERROR_INVALID_HANDLE) << c.name;
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(serial.GetBaudRate(), -1);
    EXPECT_EQ(serial.GetStopBits(), -1);
    EXPECT_EQ(serial.GetEventChar(), 0);
    EXPECT_EQ(serial.GetEventMask(), 0u);
    EXPECT_EQ(serial.GetLastErrorCode(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(serial.GetError(), 0u);
    EXPECT_EQ(platform::test::CommCallCount(), calls);
    EXPECT_EQ(serial.Close(), 0);
    EXPECT_EQ(serial.GetEventType(), 0u);
}

TEST(Serial, MissingDeviceGives2AndCanBeRetried)
{
    CSerial serial;
    {
        MissingPort missing;
        EXPECT_EQ(serial.Open(u"COM77:", 4096, 4096, FALSE), ERROR_FILE_NOT_FOUND);
        EXPECT_FALSE(serial.IsOpen());
    }
    PtyPort port;
    EXPECT_EQ(serial.Open(port.name().c_str(), 4096, 4096, FALSE), 0);
    EXPECT_TRUE(serial.IsOpen());
}

TEST(Serial, CheckPort)
{
    {
        MissingPort missing;
        EXPECT_EQ(CSerial::CheckPort(u"COM77:"), CSerial::EPortNotAvailable);
        EXPECT_EQ(CSerial::CheckPort(77), CSerial::EPortNotAvailable);
    }
    PtyPort port;
    EXPECT_EQ(CSerial::CheckPort(port.name().c_str()), CSerial::EPortAvailable);
    // The test left it closed: an exclusive open still succeeds.
    EXPECT_EQ(CSerial::CheckPort(port.number()), CSerial::EPortAvailable);
    {
        CSerial holder;
        ASSERT_EQ(holder.Open(port.name().c_str(), 0, 0, FALSE), 0);
        EXPECT_EQ(CSerial::CheckPort(port.number()), CSerial::EPortInUse);
    }
    HANDLE exclusive
        = CreateFileW(port.name().c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(exclusive, INVALID_HANDLE_VALUE);
    EXPECT_EQ(CSerial::CheckPort(port.name().c_str()), CSerial::EPortInUse);
    CloseHandle(exclusive);
    EXPECT_EQ(CSerial::CheckPort(port.name().c_str()), CSerial::EPortAvailable);
    EXPECT_EQ(CSerial::CheckPort(u"LPT1:"), CSerial::EPortNotAvailable);
}

TEST(Serial, CheckPortNumbersAbove256Test256)
{
    PtyPort port256(256);
    {
        MissingPort missing300(300);
        EXPECT_EQ(CSerial::CheckPort(300), CSerial::EPortAvailable);
        EXPECT_EQ(CSerial::CheckPort(100000), CSerial::EPortAvailable);
    }
    CSerial holder;
    ASSERT_EQ(holder.Open(u"COM256:", 0, 0, FALSE), 0);
    EXPECT_EQ(CSerial::CheckPort(300), CSerial::EPortInUse);
}

TEST(Serial, CheckPortOfSomethingElseIsUnknown)
{
    const velka::test::ScopedEnv port("VELKA_COM77", "/dev/null");
    EXPECT_EQ(CSerial::CheckPort(77), CSerial::EPortUnknownError);
}

TEST(Serial, DestructorClosesThePort)
{
    PtyPort port;
    const auto handles = platform::test::LiveHandleCount();
    {
        CSerial serial;
        ASSERT_EQ(serial.Open(port.name().c_str(), 0, 0, FALSE), 0);
        EXPECT_EQ(CSerial::CheckPort(port.number()), CSerial::EPortInUse);
    }
    EXPECT_EQ(platform::test::LiveHandleCount(), handles);
    EXPECT_EQ(CSerial::CheckPort(port.number()), CSerial::EPortAvailable);
}

// The unit showed a message box and ended itself; we trace its text and exit.
void TraceToStderr()
{
    platform::SetTraceCapture([](std::string_view line) {
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fflush(stderr);
    });
}

TEST(SerialDeathTest, ContractBreachEndsTheProgram)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    CSerial serial;
    BYTE buffer[4];
    const char* text
        = "Serial library : Overlapped I/O and time-outs are not supported, when overlapped I/O is disabled.";
    EXPECT_EXIT((TraceToStderr(), serial.Read(buffer, 4, nullptr, nullptr, 100)), ::testing::ExitedWithCode(255), text);
    EXPECT_EXIT((TraceToStderr(), serial.Write(buffer, 4, nullptr, reinterpret_cast<LPOVERLAPPED>(buffer))),
        ::testing::ExitedWithCode(255), text);
    EXPECT_EXIT((TraceToStderr(), serial.WaitEvent(nullptr, 0)), ::testing::ExitedWithCode(255), text);
}

}
