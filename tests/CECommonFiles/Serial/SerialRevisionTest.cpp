// The families' revisions of CSerial::Open and CSerial::Setup.
#include "CECommonFiles/Serial/Serial.h"
#include "tests/support/PtyPort.h"

#include <gtest/gtest.h>

namespace {

using velka::test::PtyPort;

constexpr SerialRevision kQueueSize { EOpenRevision::QueueSize, ESetupRevision::FixedLine };
constexpr SerialRevision kExclusive { EOpenRevision::Exclusive, ESetupRevision::Arguments };
constexpr DWORD kRefusedQueue = (1u << 20) + 1; // more than the driver takes

TEST(SerialRevision, RefusedQueueSizesLeaveThePortClosedWithTheDriversError)
{
    PtyPort port;
    CSerial sized(kQueueSize);
    const LONG error = sized.Open(port.name().c_str(), kRefusedQueue, 4096);
    EXPECT_EQ(error, ERROR_INVALID_PARAMETER);
    EXPECT_EQ(sized.GetLastErrorCode(), ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(sized.IsOpen());

    // The same sizes mean nothing to the other revisions, and sizes the
    // driver takes open the port.
    CSerial shared;
    EXPECT_EQ(shared.Open(port.name().c_str(), kRefusedQueue, 4096), 0);
    EXPECT_EQ(sized.Open(port.name().c_str(), 4096, 4096), 0);
    EXPECT_TRUE(sized.IsOpen());
    EXPECT_EQ(sized.GetEventMask(), CSerial::kDefaultMask);
}

TEST(SerialRevision, ExclusiveOpenRefusesASecondOpen)
{
    PtyPort port;
    CSerial first(kExclusive);
    ASSERT_EQ(first.Open(port.name().c_str(), 16384, 16384), 0);
    for (SerialRevision revision : { kExclusive, SerialRevision {} }) {
        CSerial second(revision);
        EXPECT_NE(second.Open(port.name().c_str(), 16384, 16384), 0);
        EXPECT_FALSE(second.IsOpen());
    }
    EXPECT_EQ(CSerial::CheckPort(port.name().c_str()), CSerial::EPortInUse);
    first.Close();
    CSerial again(kExclusive);
    EXPECT_EQ(again.Open(port.name().c_str(), 16384, 16384), 0);
}

TEST(SerialRevision, ArgumentSetupProgramsWhatItIsGiven)
{
    struct Case {
        int baud;
        int parity;
        bool parityOn;
    };
    PtyPort port;
    CSerial serial(kExclusive);
    EXPECT_EQ(serial.Setup(9600, 8, 2, 0), ERROR_INVALID_HANDLE);
    ASSERT_EQ(serial.Open(port.name().c_str(), 16384, 16384), 0);
    for (const Case& c : { Case { 9600, 2, true }, Case { 115200, 0, false } }) {
        ASSERT_EQ(serial.Setup(c.baud, 8, c.parity, ONESTOPBIT), 0) << c.parity;
        platform::PtyPair::LineSettings line;
        ASSERT_TRUE(port.pty().GetLineSettings(line));
        EXPECT_EQ(line.baud, static_cast<unsigned>(c.baud));
        // A pseudo-terminal drops PARENB; the line-state record keeps both.
        DCB dcb;
        InitDcb(dcb);
        ASSERT_TRUE(GetCommState(serial.GetPortHandle(), &dcb));
        EXPECT_EQ(dcb.Parity, c.parity);
        EXPECT_EQ(dcb.fParity != 0, c.parityOn);
        EXPECT_EQ(serial.GetStopBits(), ONESTOPBIT);
    }
}

}
