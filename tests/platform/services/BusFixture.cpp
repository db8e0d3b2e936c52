#include "tests/platform/services/BusFixture.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace velka::test {

namespace {

constexpr auto kPollStep = std::chrono::milliseconds(20);

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

pid_t Spawn(const std::vector<std::string>& args, const std::string& out, const std::string& err)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

bool WaitText(const std::string& path, const std::string& text, std::chrono::milliseconds limit)
{
    const auto end = velka::test::CaseDeadline(limit);
    while (std::chrono::steady_clock::now() < end) {
        if (ReadAll(path).find(text) != std::string::npos)
            return true;
        std::this_thread::sleep_for(kPollStep);
    }
    return false;
}

}

PrivateBus::PrivateBus(const std::string& policy)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "velka-bus-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        return;
    m_dir = pattern;
    std::ofstream conf(m_dir + "/bus.conf");
    conf << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
            " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
            "<busconfig>\n  <type>session</type>\n  <listen>unix:dir="
         << m_dir << "</listen>\n  <auth>EXTERNAL</auth>\n";
    if (policy.empty()) {
        conf << "  <policy context=\"default\">\n    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                "    <allow eavesdrop=\"true\"/>\n    <allow own=\"*\"/>\n  </policy>\n";
    } else {
        // The defaults of a system bus: no names, no calls but replies and the bus's own.
        conf << "  <policy context=\"default\">\n    <deny own=\"*\"/>\n    <deny send_type=\"method_call\"/>\n"
                "    <allow send_type=\"signal\"/>\n"
                "    <allow send_requested_reply=\"true\" send_type=\"method_return\"/>\n"
                "    <allow send_requested_reply=\"true\" send_type=\"error\"/>\n"
                "    <allow receive_type=\"method_call\"/>\n    <allow receive_type=\"method_return\"/>\n"
                "    <allow receive_type=\"error\"/>\n    <allow receive_type=\"signal\"/>\n"
                "    <allow send_destination=\"org.freedesktop.DBus\" send_interface=\"org.freedesktop.DBus\"/>\n"
                "  </policy>\n  <include>"
             << policy << "</include>\n";
    }
    conf << "</busconfig>\n";
    conf.close();
    std::string out = m_dir + "/daemon.address";
    m_daemon = Spawn({ "dbus-daemon", "--config-file=" + m_dir + "/bus.conf", "--print-address", "--nofork" }, out,
        m_dir + "/daemon.log");
    if (m_daemon < 0 || !WaitText(out, "\n", velka::test::CaseBudgetLeft()))
        return;
    std::string text = ReadAll(out);
    m_address = text.substr(0, text.find('\n'));
    m_environment.emplace("DBUS_SESSION_BUS_ADDRESS", m_address);
}

PrivateBus::~PrivateBus()
{
    if (m_daemon > 0) {
        kill(m_daemon, SIGTERM);
        waitpid(m_daemon, nullptr, 0);
    }
    std::error_code ignored;
    if (!m_dir.empty())
        std::filesystem::remove_all(m_dir, ignored);
}

Program::Program(const std::string& dir, const std::string& tag, const std::vector<std::string>& args)
    : m_out(dir + "/" + tag + ".out")
    , m_err(dir + "/" + tag + ".err")
{
    m_pid = Spawn(args, m_out, m_err);
}

Program::~Program() { Kill(); }

std::string Program::out() const { return ReadAll(m_out); }
std::string Program::err() const { return ReadAll(m_err); }
bool Program::WaitOut(const std::string& text, std::chrono::milliseconds limit) const
{
    return WaitText(m_out, text, limit);
}
bool Program::WaitErr(const std::string& text, std::chrono::milliseconds limit) const
{
    return WaitText(m_err, text, limit);
}

int Program::Wait(std::chrono::milliseconds limit)
{
    if (m_pid <= 0 || m_reaped)
        return -1;
    const auto end = velka::test::CaseDeadline(limit);
    while (std::chrono::steady_clock::now() < end) {
        int status = 0;
        if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_reaped = true;
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        std::this_thread::sleep_for(kPollStep);
    }
    return -1;
}

void Program::Kill()
{
    if (m_pid > 0 && !m_reaped) {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
        m_reaped = true;
    }
}

}
