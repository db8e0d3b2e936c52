// The simulated module on one link.
//
//   reader thread:  link -> codec -> host message: log, count, configuration,
//                   firmware request -> answer queued
//   reply thread:   firmware answers when due (and the port vanishing)
//   caller's thread (Run): announce, scenario steps, replay -> codec -> link
//
// The profile says what the host's messages mean and what the module
// announces (Profile.h). It answers only firmware requests (see Firmware.h). With pacing on,
// a host frame counts as received one line time after its first byte (frames
// queue on the line), and an answer reaches the host when its last byte
// would have. The first valid configuration (0x1009) makes
// it configured: it then sends version, identity and status, again every
// announce period (0: once), so a restarted host learns them too. Scenario
// and replay output waits for the configuration unless told otherwise.
// An announcement repeats what the module last sent of each of its messages
// (a scenario's status stays), until an identity step changes that message.
#pragma once

#include "CECommonFiles/Async/Async.h"
#include "tools/velka-sim/F082Module.h"
#include "tools/velka-sim/Firmware.h"
#include "tools/velka-sim/Link.h"
#include "tools/velka-sim/ModuleIdentity.h"
#include "tools/velka-sim/Profile.h"
#include "tools/velka-sim/Scenario.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <ostream>
#include <thread>
#include <vector>

namespace velka::sim {

struct SimulatorOptions {
    unsigned baud { 115200 }; // output pacing; 0 unpaced
    int announceMs { 5000 }; // 0: announce once
    bool waitConfig { true };
    double speed { 1.0 }; // replay time factor; 0: no pauses
    int lingerMs { 500 }; // served after the last step, so the host reads it all
    bool quiet { false }; // no host-message log
    bool verbose { false }; // also log what the module sends
    const Profile* profile { &DefaultProfile() }; // never null
    std::string firmwarePath; // where a received image goes (empty: nowhere)
    std::vector<DownloadFault> downloadFaults; // from the start
};

struct HostMessage {
    std::chrono::steady_clock::time_point time;
    WORD id { 0 };
    Bytes data;
};

struct SimulatorStats {
    std::map<WORD, int> hostFrames; // good frames by id
    std::map<WORD, int> moduleFrames; // frames sent by id (faulty ones too)
    int badHostFrames { 0 }; // bad check, overflow or shorter than the id
    int failedWrites { 0 };
    int configurations { 0 }; // valid ones
    long long longestConfigGapMs { -1 }; // -1: fewer than two configurations
    int expectationsFailed { 0 };
    int firmwareRequests { 0 };
    int firmwareEnds { 0 }; // end requests answered with status 0
};

class Simulator {
public:
    // Exit codes of Run.
    static constexpr int kExitOk = 0;
    static constexpr int kExitExpectationFailed = 1;

    Simulator(ILink& link, const ModuleIdentity& identity, const SimulatorOptions& options, std::ostream& log,
        std::ostream& errors);
    ~Simulator();
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    // Starts reading the host.
    void Start();
    // Runs the scenario once (announcing meanwhile) and lingers; without one,
    // announces until `stop`. 0, or 1 when an expectation failed.
    int Run(const Scenario* scenario, const std::atomic<bool>& stop);
    // Stops reading; Run returns at its next check of `stop`.
    void Stop();

    bool IsConfigured() const;
    SimulatorStats Stats() const;
    void PrintSummary(std::ostream& out) const;
    // The firmware image received so far (the raw download's with a profile that has it).
    Bytes ReceivedFirmware() const
    {
        return m_options.profile->RawDownload() ? m_f082.Received() : m_firmware.Received();
    }

private:
    using Clock = std::chrono::steady_clock;

    // Something the reply thread does when it is due.
    struct Pending {
        enum class What { Answer, Vanish, Return, Raw, Announce } what { What::Answer };
        Bytes message;
        FrameFault fault { FrameFault::None };
        int ms { 0 };
    };

    void ReadLoop();
    // When a frame of `bytes` wire bytes whose first byte came at `first`
    // has crossed the line (reader thread).
    Clock::time_point LineReceived(Clock::time_point first, std::size_t bytes);
    Clock::duration LineTime(std::size_t bytes) const;
    void OnHostFrame(const BYTE* payload, int length, Clock::time_point received);
    void OnFirmwareRequest(const Bytes& data, Clock::time_point received);
    // Raw download bytes (reader thread): packets found, answers queued.
    void OnRawBytes(const BYTE* data, std::size_t count, Clock::time_point arrived);
    void OnRawActions(const std::vector<F082Module::Action>& actions, Clock::time_point arrived);
    void Queue(Clock::time_point due, Pending pending);
    void QueueVanish(Clock::time_point due, int ms);
    void ReplyLoop();
    void OnBadHostFrame(const char* what);
    void OnConfiguration(Clock::time_point now);

    bool RunStep(const ScenarioStep& step, const Scenario& scenario, const std::atomic<bool>& stop);
    bool Expect(const ScenarioStep& step, const Scenario& scenario, const std::atomic<bool>& stop);
    bool Replay(const std::vector<CandumpFrame>& frames, const std::atomic<bool>& stop);
    // Waits until `until`, announcing when due; false when stopped.
    bool IdleUntil(Clock::time_point until, const std::atomic<bool>& stop);
    bool WaitForConfiguration(const std::atomic<bool>& stop);
    void AnnounceIfDue(Clock::time_point now);
    void Announce();
    ModuleIdentity Identity();
    void Send(const Bytes& message, FrameFault fault = FrameFault::None, int truncateAt = 0);
    void SendRaw(const Bytes& bytes, const char* what);

    void Log(const std::string& line);
    std::string Stamp(Clock::time_point time) const;

    ILink& m_link;
    ModuleIdentity m_identity; // Run writes it under m_mutex; replies read it on the link thread
    const SimulatorOptions m_options;
    std::ostream& m_log;
    std::ostream& m_errors;
    const Clock::time_point m_start { Clock::now() };

    std::unique_ptr<CAsync> m_decoder; // reader thread only
    Clock::time_point m_lineFree {}; // reader thread only
    std::thread m_reader;
    std::atomic<bool> m_stopReader { false };

    FirmwareReceiver m_firmware;
    F082Module m_f082;
    bool m_raw { false }; // reader thread only: raw packets instead of frames
    std::thread m_replier;
    std::mutex m_replyMutex; // guards the two below
    std::condition_variable m_replyChanged;
    std::multimap<Clock::time_point, Pending> m_pending;
    bool m_stopReplier { false };
    std::mutex m_writeMutex; // one frame on the line at a time

    mutable std::mutex m_mutex; // guards everything below
    std::condition_variable m_changed;
    bool m_configured { false };
    bool m_announcePending { false }; // the first configuration just came
    bool m_downloading { false }; // no announcements in the middle of raw packets
    Clock::time_point m_lastConfig {};
    Clock::time_point m_nextAnnounce {};
    Clock::time_point m_silentUntil {};
    std::map<WORD, Bytes> m_lastSent; // each id's last whole, unspoilt message
    std::vector<HostMessage> m_received;
    std::size_t m_expectFrom { 0 }; // expect looks from here on
    SimulatorStats m_stats;

    std::mutex m_logMutex;
};

}
