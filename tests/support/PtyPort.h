// A pseudo-terminal whose slave is the port "COM<n>:" while the object lives.
#pragma once

#include "platform/serial/Pty.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace velka::test {

// Port numbers no real machine maps: each test names its own.
inline constexpr int kPtyPortNumber = 77;

class PtyPort {
public:
    explicit PtyPort(int number = kPtyPortNumber)
        : m_number(number)
        , m_port("VELKA_COM" + std::to_string(number), m_pty.SlavePath())
    {
        EXPECT_TRUE(m_pty.IsOpen()) << "no pseudo-terminal: error " << m_pty.OpenError();
    }
    PtyPort(const PtyPort&) = delete;
    PtyPort& operator=(const PtyPort&) = delete;

    platform::PtyPair& pty() { return m_pty; }
    int number() const { return m_number; }
    std::u16string name() const
    {
        std::string text = "COM" + std::to_string(m_number) + ":";
        return std::u16string(text.begin(), text.end());
    }

private:
    int m_number;
    platform::PtyPair m_pty;
    ScopedEnv m_port;
};

// Points "COM<n>:" at a device that does not exist.
class MissingPort {
public:
    explicit MissingPort(int number = kPtyPortNumber)
        : m_port("VELKA_COM" + std::to_string(number), "/dev/velka-no-such-port")
    {
    }

private:
    ScopedEnv m_port;
};

}
