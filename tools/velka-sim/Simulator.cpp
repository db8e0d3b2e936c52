/*
 * Plays the module's end of the link: it answers what the host sends, announces the module and
 * runs the steps of a scenario. The reader thread turns incoming bytes into host messages, replies
 * at once or queues an answer with a due time. The reply thread carries out the queue, which also
 * takes the port away and brings it back. Run's caller performs the steps and makes the due
 * announcements. m_mutex guards the state these threads share, m_replyMutex the queue and
 * m_writeMutex the link's output. Start comes before Run, since expectations and the wait for a
 * configuration depend on the reader.
 */
#include "tools/velka-sim/Simulator.h"

#include "CECommonFiles/Util/LittleEndian.h"

#include <algorithm>
#include <cstdio>

namespace velka::sim {

namespace {

// Passed to each Read, so it also paces ReadLoop's stop check and the Idle calls of a raw download
// that has gone quiet.
constexpr DWORD kReadPollMs = 100;
constexpr std::size_t kReadChunk = 4096;
constexpr auto kStopPoll = std::chrono::milliseconds(100); // a signal can only set a flag
constexpr auto kLineGoneRetry = std::chrono::milliseconds(200);
constexpr std::size_t kKeptHostMessages = 10000;
constexpr int kMessageIdBytes = 2;
constexpr std::uint64_t kBitsPerByte = 10; // start, 8 data, stop

// Cuts off fractions: 1999 us gives 1 ms.
long long Milliseconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
}

}

// The faults from the options go to both firmware models, because it is the role of a later host
// message that decides which one serves the download.
Simulator::Simulator(ILink& link, const ModuleIdentity& identity, const SimulatorOptions& options, std::ostream& log,
    std::ostream& errors)
    : m_link(link)
    , m_identity(identity)
    , m_options(options)
    , m_log(log)
    , m_errors(errors)
    , m_decoder(std::make_unique<CAsync>(TRUE))
    , m_firmware(options.firmwarePath)
    , m_f082(options.firmwarePath)
{
    for (const DownloadFault& fault : options.downloadFaults) {
        m_firmware.AddFault(fault);
        m_f082.AddFault(fault);
    }
}

// Destroying a std::thread that is still joinable terminates the program, so both threads are
// joined first.
Simulator::~Simulator() { Stop(); }

// Does nothing while the reader runs. Both stop flags are cleared before the threads begin, so a
// stopped simulator can be started again.
void Simulator::Start()
{
    if (m_reader.joinable())
        return;
    m_stopReader = false;
    {
        std::lock_guard lock(m_replyMutex);
        m_stopReplier = false;
    }
    m_replier = std::thread([this] { ReplyLoop(); });
    m_reader = std::thread([this] { ReadLoop(); });
}

// The reader ends first because it queues answers for the other thread. Joining it can take until
// its current Read returns. Answers not yet due are left unsent, and a second call finds nothing
// to join.
void Simulator::Stop()
{
    m_stopReader = true;
    if (m_reader.joinable())
        m_reader.join();
    {
        // Setting the flag under the lock keeps it from falling between ReplyLoop's check and its
        // wait. The notify would then be lost and the join below could hang.
        std::lock_guard lock(m_replyMutex);
        m_stopReplier = true;
    }
    m_replyChanged.notify_all();
    if (m_replier.joinable())
        m_replier.join();
}

bool Simulator::IsConfigured() const
{
    std::lock_guard lock(m_mutex);
    return m_configured;
}

// The copy is made under the lock, so its counters all belong to the same moment.
SimulatorStats Simulator::Stats() const
{
    std::lock_guard lock(m_mutex);
    return m_stats;
}

// ---- Host side (reader thread) -------------------------------------------------

Simulator::Clock::duration Simulator::LineTime(std::size_t bytes) const
{
    if (m_options.baud == 0)
        return Clock::duration::zero();
    // Example: 1152 bytes at 115200 baud take 1152 * 10 * 1000000 / 115200 = 100000 us, or 100 ms.
    return std::chrono::microseconds(bytes * kBitsPerByte * 1000000ull / m_options.baud);
}

// Returns when the last byte is in at line speed. Two frames of 1152 bytes read together at time
// t, at 115200 baud, are received at t + 100 ms and t + 200 ms. m_lineFree carries the end of one
// frame to the next and belongs to the reader thread, so it needs no lock.
Simulator::Clock::time_point Simulator::LineReceived(Clock::time_point first, std::size_t bytes)
{
    if (m_options.baud == 0)
        return Clock::now();
    // The host writes a frame at once; the module gets it at line speed, and
    // a frame behind another waits for the line.
    m_lineFree = std::max(first, m_lineFree) + LineTime(bytes);
    return m_lineFree;
}

// Works in two modes: byte by byte through the decoder for link frames, or by chunk through
// OnRawBytes while m_raw is set. Once the thread runs, m_raw and m_decoder are used on it alone
// and need no lock.
void Simulator::ReadLoop()
{
    std::vector<BYTE> buffer(kReadChunk);
    Clock::time_point frameStart {};
    std::size_t frameBytes = 0;
    while (!m_stopReader) {
        const long count = m_link.Read(buffer.data(), buffer.size(), kReadPollMs);
        if (count < 0) {
            // The host side is gone for now: wait for the next open, and
            // forget a frame it cut off.
            m_decoder->ClearRx();
            frameBytes = 0;
            std::this_thread::sleep_for(kLineGoneRetry);
            continue;
        }
        const auto arrived = Clock::now();
        // A read without bytes still tells the download model the time, and Idle may return
        // actions to carry out.
        if (m_raw && count == 0)
            OnRawActions(m_f082.Idle(arrived), arrived);
        for (long i = 0; i < count; ++i) {
            // Tested for each byte, because a frame earlier in this chunk may have started a raw
            // download. The bytes behind it then go to OnRawBytes in one piece.
            if (m_raw) {
                OnRawBytes(buffer.data() + i, static_cast<std::size_t>(count - i), arrived);
                break;
            }
            // A frame may be spread over several reads. Its line time counts from the read that
            // brought its first byte.
            if (frameBytes++ == 0)
                frameStart = arrived;
            const int result = m_decoder->PutByte(buffer[static_cast<std::size_t>(i)]);
            if (result == CAsyncCore::kByteStored)
                continue;
            // Worked out for bad frames too, since they kept the line busy just as long.
            const auto received = LineReceived(frameStart, frameBytes);
            frameBytes = 0;
            switch (result) {
            case CAsyncCore::kFrameGood: {
                int length = 0;
                const BYTE* payload = m_decoder->GetRxFrame(&length);
                OnHostFrame(payload, length, received);
                // Cleared after OnHostFrame returns, because payload is the decoder's own frame.
                m_decoder->ClearRx();
                break;
            }
            case CAsyncCore::kFrameBad:
                OnBadHostFrame("check error");
                m_decoder->ClearRx();
                break;
            case CAsyncCore::kOverflow:
                OnBadHostFrame("receive buffer overflow");
                m_decoder->ClearRx();
                break;
            default:
                break;
            }
        }
    }
}

// Logged even with the quiet option, unlike good frames.
void Simulator::OnBadHostFrame(const char* what)
{
    const auto now = Clock::now();
    {
        std::lock_guard lock(m_mutex);
        ++m_stats.badHostFrames;
    }
    Log(Stamp(now) + " host bad frame: " + what);
}

// Runs on the reader thread. The profile gives the message a role, which picks the special
// handling; then the message is stored for Expect and the profile's replies are sent. received is
// the time at line speed and sets when a firmware answer is due, while the log uses the present
// time.
void Simulator::OnHostFrame(const BYTE* payload, int length, Clock::time_point received)
{
    // The id is read from the first two bytes, so they must be there. A payload of exactly two
    // bytes is a message with empty data.
    if (length < kMessageIdBytes) {
        OnBadHostFrame("shorter than the message id");
        return;
    }
    const auto now = Clock::now();
    HostMessage message { now, ReadLittleEndian<WORD>(payload), Bytes(payload + kMessageIdBytes, payload + length) };
    const HostMeaning meaning = m_options.profile->Interpret(message.id, message.data);
    const std::string description = HexId(message.id) + " [" + HexBytes(message.data) + "]" + meaning.text;
    // Comes before the notify below, so that WaitForConfiguration finds m_configured set when it
    // wakes.
    if (meaning.role == HostRole::Configuration)
        OnConfiguration(now);
    if (meaning.role == HostRole::FirmwareRequest)
        OnFirmwareRequest(message.data, received);
    if (meaning.role == HostRole::RawDownload) {
        // m_raw directs the reader's next bytes to OnRawBytes. m_downloading tells the other
        // threads the same under the lock, and AnnounceIfDue holds back while it is set.
        m_raw = true;
        m_f082.Begin(now);
        std::lock_guard lock(m_mutex);
        m_downloading = true;
    }
    const std::vector<Bytes> replies = m_options.profile->Replies(message.id, message.data, Identity());
    {
        std::lock_guard lock(m_mutex);
        ++m_stats.hostFrames[message.id];
        if (m_received.size() >= kKeptHostMessages) {
            // At 10000 messages the oldest 5000 go. m_expectFrom is an index and must move with
            // them: 7000 becomes 2000 and still means the same message, while 3000 becomes 0.
            const std::size_t drop = kKeptHostMessages / 2;
            m_received.erase(m_received.begin(), m_received.begin() + static_cast<std::ptrdiff_t>(drop));
            m_expectFrom = m_expectFrom > drop ? m_expectFrom - drop : 0;
        }
        // The move empties message, so the description and the replies are made from it
        // beforehand.
        m_received.push_back(std::move(message));
    }
    m_changed.notify_all();
    if (!m_options.quiet)
        Log(Stamp(now) + " host " + description);
    for (const Bytes& reply : replies)
        Send(reply);
}

// A gap needs two configurations, so the first just sets m_lastConfig. The first also asks for an
// announcement, which AnnounceIfDue makes on Run's thread; later ones do not.
void Simulator::OnConfiguration(Clock::time_point now)
{
    std::lock_guard lock(m_mutex);
    if (m_stats.configurations > 0)
        m_stats.longestConfigGapMs = std::max(m_stats.longestConfigGapMs, Milliseconds(now - m_lastConfig));
    ++m_stats.configurations;
    m_lastConfig = now;
    if (!m_configured) {
        m_configured = true;
        m_announcePending = true;
    }
}

// Nothing is sent from here: the answer or the port's disappearance is queued for the reply
// thread. A vanish takes the place of a reply.
void Simulator::OnFirmwareRequest(const Bytes& data, Clock::time_point received)
{
    const DownloadAction action = m_firmware.OnRequest(data.data(), data.size());
    {
        std::lock_guard lock(m_mutex);
        ++m_stats.firmwareRequests;
        m_stats.firmwareEnds = m_firmware.Ends();
    }
    if (!m_options.quiet)
        Log(Stamp(Clock::now()) + " " + action.description);
    if (action.vanishMs >= 0) {
        QueueVanish(received, action.vanishMs);
        return;
    }
    if (!action.reply)
        return;
    // The frame is built here for its length alone, fault included, and Send builds it again when
    // it is due. With a delay of 20 ms and a frame of 1152 bytes at 115200 baud, the answer goes
    // out 120 ms after the request was received.
    Pending answer;
    answer.message = action.message;
    answer.fault = action.frameFault;
    // Due when its last byte would reach the host.
    const auto due = received + std::chrono::milliseconds(action.delayMs)
        + LineTime(BuildFrame(action.message, action.frameFault).size());
    Queue(due, std::move(answer));
}

// The bytes pass through the link decoder as well as the download model. The decoder keeps its
// state between calls, so a hello split over two reads is still found.
void Simulator::OnRawBytes(const BYTE* data, std::size_t count, Clock::time_point arrived)
{
    // A host whose download ended without the module knowing comes back with
    // its hello: a good hello frame among the raw bytes ends the download.
    std::size_t helloEnds = 0;
    // helloEnds is one past the hello's last byte, so 0 can mean that none was found. The loop
    // stops there and leaves the frame in the decoder for the copy below.
    for (std::size_t i = 0; i < count && helloEnds == 0; ++i) {
        const int result = m_decoder->PutByte(data[i]);
        if (result == CAsyncCore::kByteStored)
            continue;
        int length = 0;
        const BYTE* payload = m_decoder->GetRxFrame(&length);
        if (result == CAsyncCore::kFrameGood && length >= kMessageIdBytes
            && m_options.profile->Interpret(ReadLittleEndian<WORD>(payload), {}).role == HostRole::Configuration)
            helloEnds = i + 1;
        else
            m_decoder->ClearRx();
    }
    if (helloEnds == 0) {
        OnRawActions(m_f082.Feed(data, count, arrived), arrived);
        return;
    }
    int length = 0;
    // Copied out because the decoder is cleared and reset before OnHostFrame gets to use the
    // hello.
    const Bytes hello = [&] {
        const BYTE* payload = m_decoder->GetRxFrame(&length);
        return Bytes(payload, payload + length);
    }();
    m_decoder->ClearRx();
    // A made-up action with done set leaves raw mode through the same steps as a finished
    // download. It has to run before the hello is handled, so that the hello is treated as an
    // ordinary link frame.
    F082Module::Action back;
    back.done = true;
    back.description = "F082 download: a hello, back to link frames";
    m_f082.Abandon();
    OnRawActions({ back }, arrived);
    OnHostFrame(hello.data(), static_cast<int>(hello.size()), arrived);
    // What follows the hello in this chunk is link frames again.
    for (std::size_t i = helloEnds; i < count; ++i) {
        const int result = m_decoder->PutByte(data[i]);
        if (result == CAsyncCore::kFrameGood) {
            const BYTE* payload = m_decoder->GetRxFrame(&length);
            OnHostFrame(payload, length, arrived);
        }
        if (result != CAsyncCore::kByteStored)
            m_decoder->ClearRx();
    }
}

// One action can ask for a vanish, a reply, a restart and the end of the download together, so
// each part is tested by itself.
void Simulator::OnRawActions(const std::vector<F082Module::Action>& actions, Clock::time_point arrived)
{
    for (const F082Module::Action& action : actions) {
        if (!m_raw)
            break; // the rest was for a download that is over
        // A packet takes its time on the line. An action without one, such as the made-up one for
        // a hello, counts from the arrival.
        const auto received = action.packetBytes > 0 ? LineReceived(arrived, action.packetBytes) : arrived;
        {
            std::lock_guard lock(m_mutex);
            if (action.packetBytes > 0)
                ++m_stats.firmwareRequests;
            m_stats.firmwareEnds = m_f082.Completed();
        }
        if (!m_options.quiet)
            Log(Stamp(Clock::now()) + " " + action.description);
        if (action.vanishMs >= 0)
            QueueVanish(received, action.vanishMs);
        if (!action.reply.empty()) {
            Pending answer;
            // Raw bytes go out as they stand, without the link frame that Send would build around
            // them.
            answer.what = Pending::What::Raw;
            answer.message = action.reply;
            Queue(received + std::chrono::milliseconds(action.delayMs) + LineTime(action.reply.size()),
                std::move(answer));
        }
        // Queued rather than called, so that it waits until the packet has come in at line speed.
        // Announce itself does not look at m_downloading.
        if (action.restart) {
            Pending announce;
            announce.what = Pending::What::Announce;
            Queue(received, std::move(announce));
        }
        if (action.done) {
            // Entries queued above are still carried out. From here on bytes are link frames
            // again, and AnnounceIfDue may announce.
            m_raw = false;
            m_decoder->ResetRx();
            std::lock_guard lock(m_mutex);
            m_downloading = false;
        }
    }
}

// The port goes at due, on the reply thread, and ms is how long it stays away.
void Simulator::QueueVanish(Clock::time_point due, int ms)
{
    Pending vanish;
    vanish.what = Pending::What::Vanish;
    vanish.ms = ms;
    Queue(due, std::move(vanish));
}

// m_pending is ordered by due time. The notify makes ReplyLoop look again, since the new entry may
// be due before the one it is waiting for. Callers must not hold m_replyMutex.
void Simulator::Queue(Clock::time_point due, Pending pending)
{
    {
        std::lock_guard lock(m_replyMutex);
        m_pending.emplace(due, std::move(pending));
    }
    m_replyChanged.notify_all();
}

// Carries out the earliest entry once it is due. Entries still queued when the stop flag is seen
// are dropped.
void Simulator::ReplyLoop()
{
    std::unique_lock lock(m_replyMutex);
    while (!m_stopReplier) {
        if (m_pending.empty()) {
            m_replyChanged.wait(lock);
            continue;
        }
        const auto first = m_pending.begin();
        // After a wait the loop starts over instead of using first, because the stop flag may be
        // set or an earlier entry may have been queued meanwhile.
        if (Clock::now() < first->first) {
            m_replyChanged.wait_until(lock, first->first);
            continue;
        }
        Pending pending = std::move(first->second);
        m_pending.erase(first);
        // The action runs without the lock, so the reader can go on queuing during a slow write.
        // The Vanish case also calls Queue, which takes this same mutex.
        lock.unlock();
        switch (pending.what) {
        case Pending::What::Answer:
            Send(pending.message, pending.fault);
            break;
        case Pending::What::Vanish:
            // The way back is queued only if the port really went, and its time counts from that
            // moment: gone at 10.0 s for 3000 ms, it is due back at 13.0 s.
            if (m_link.Vanish()) {
                Log(Stamp(Clock::now()) + " port vanished for " + std::to_string(pending.ms) + " ms");
                Pending back;
                back.what = Pending::What::Return;
                Queue(Clock::now() + std::chrono::milliseconds(pending.ms), std::move(back));
            } else {
                Log(Stamp(Clock::now()) + " port can't vanish (not a pseudo-terminal)");
            }
            break;
        case Pending::What::Raw:
            SendRaw(pending.message, "F082 answer");
            break;
        case Pending::What::Announce:
            Announce();
            break;
        case Pending::What::Return:
            if (m_link.Return())
                Log(Stamp(Clock::now()) + " port back at " + m_link.Path());
            else
                m_errors << "velka-sim: the port did not come back\n" << std::flush;
            break;
        }
        lock.lock();
    }
}

// ---- Module side (Run's thread) --------------------------------------------------

int Simulator::Run(const Scenario* scenario, const std::atomic<bool>& stop)
{
    // Without a scenario the module just announces and answers until stop is set. The one-second
    // slices have no effect on timing, as IdleUntil wakes earlier by itself.
    if (scenario == nullptr) {
        while (IdleUntil(Clock::now() + std::chrono::seconds(1), stop)) { }
        return kExitOk;
    }
    // Being stopped while still waiting for the host is no failure, since no step has run.
    if (m_options.waitConfig && !WaitForConfiguration(stop))
        return kExitOk;
    int failures = 0;
    // A failed step does not end the scenario; the later ones still run, and the exit code reports
    // the failure at the end.
    for (const ScenarioStep& step : scenario->steps) {
        if (stop)
            break;
        if (!RunStep(step, *scenario, stop))
            ++failures;
    }
    // Goes on announcing after the last step while the other threads still answer the host. It
    // returns at once if stop is set.
    IdleUntil(Clock::now() + std::chrono::milliseconds(m_options.lingerMs), stop);
    return failures == 0 ? kExitOk : kExitExpectationFailed;
}

// Only Expect can return false. The other steps count as done even when stop cuts them short.
bool Simulator::RunStep(const ScenarioStep& step, const Scenario& scenario, const std::atomic<bool>& stop)
{
    const auto now = Clock::now();
    switch (step.kind) {
    case StepKind::Send:
        Send(MakeMessage(step.id, step.data.data(), step.data.size()), step.fault, step.truncateAt);
        return true;
    case StepKind::Wait:
        IdleUntil(now + std::chrono::milliseconds(step.ms), stop);
        return true;
    case StepKind::Expect:
        return Expect(step, scenario, stop);
    case StepKind::Garbage:
        SendRaw(step.data, "garbage");
        return true;
    case StepKind::Silence: {
        const auto until = now + std::chrono::milliseconds(step.ms);
        {
            std::lock_guard lock(m_mutex);
            // AnnounceIfDue compares the time with this and holds its announcements until then.
            m_silentUntil = until;
        }
        IdleUntil(until, stop);
        return true;
    }
    case StepKind::Replay:
        Replay(step.frames, stop);
        return true;
    case StepKind::Identity: {
        // Announce prefers the message last sent under an id, so a new identity would not show
        // while the old entry stands. The announcements before and after are compared by position,
        // and only the ids whose message changed are forgotten. A message altered by a Send step
        // but untouched by this one stays as sent.
        const std::vector<Bytes> before = m_options.profile->Announcement(m_identity);
        for (const std::string& assignment : step.assignments) {
            std::string error;
            std::lock_guard lock(m_mutex); // replies read it on the link's thread
            m_identity.Set(assignment, error); // checked when the file was parsed
        }
        // What the step changed is announced from now on.
        const std::vector<Bytes> after = m_options.profile->Announcement(m_identity);
        std::lock_guard lock(m_mutex);
        for (std::size_t i = 0; i < after.size(); ++i) {
            if (i >= before.size() || before[i] != after[i])
                m_lastSent.erase(ReadLittleEndian<WORD>(after[i].data()));
        }
        return true;
    }
    case StepKind::Announce:
        Announce();
        return true;
    case StepKind::Fault:
        m_firmware.AddFault(step.downloadFault);
        return true;
    }
    return true;
}

// Searches the stored messages from m_expectFrom on, so one that came before this step began can
// still meet it. Empty step data matches any message with the id.
bool Simulator::Expect(const ScenarioStep& step, const Scenario& scenario, const std::atomic<bool>& stop)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(step.ms);
    const std::string where = scenario.name + ":" + std::to_string(step.line) + ": ";
    auto matches = [&](const HostMessage& m) {
        return m.id == step.id && m.data.size() >= step.data.size()
            && std::equal(step.data.begin(), step.data.end(), m.data.begin());
    };
    std::unique_lock lock(m_mutex);
    const std::size_t from = m_expectFrom;
    for (;;) {
        const auto begin = m_received.begin() + static_cast<std::ptrdiff_t>(std::min(m_expectFrom, m_received.size()));
        const auto found = std::find_if(begin, m_received.end(), matches);
        if (found != m_received.end()) {
            // Messages skipped on the way are used up as well. With 1001, 1003, 1001 stored,
            // expecting 1003 moves the index to 2, and a following expect of 1001 finds the last
            // one.
            m_expectFrom = static_cast<std::size_t>(found - m_received.begin()) + 1;
            lock.unlock();
            Log(Stamp(Clock::now()) + " " + where + "expect " + HexId(step.id) + " met");
            return true;
        }
        // Checked after the search, so a message already stored counts even with a limit of 0 ms.
        const auto now = Clock::now();
        if (now >= deadline || stop)
            break;
        // AnnounceIfDue takes m_mutex itself. A message stored in this gap may notify before the
        // wait begins; the kStopPoll limit then brings the next search within about 100 ms.
        lock.unlock();
        AnnounceIfDue(now);
        lock.lock();
        m_changed.wait_until(
            lock, std::min({ deadline, m_nextAnnounce > now ? m_nextAnnounce : deadline, now + kStopPoll }));
    }
    // m_expectFrom is left alone on a failure, so the next expect searches the same messages
    // again. The lock is still held here from the loop.
    std::string instead;
    for (std::size_t i = std::min(from, m_received.size()); i < m_received.size(); ++i)
        instead += (instead.empty() ? "" : ", ") + HexId(m_received[i].id) + " [" + HexBytes(m_received[i].data) + "]";
    ++m_stats.expectationsFailed;
    lock.unlock();
    m_errors << where << "expected " << HexId(step.id) << (step.data.empty() ? "" : " " + HexBytes(step.data))
             << " within " << step.ms << " ms; got " << (instead.empty() ? "nothing" : instead) << "\n"
             << std::flush;
    return false;
}

// Each frame is timed from the start of the replay, not from the frame before, so one late send
// does not shift the rest. At speed 2 a frame logged 500000 us after the first is due after 250
// ms. A speed of 0 or less sends without waiting.
bool Simulator::Replay(const std::vector<CandumpFrame>& frames, const std::atomic<bool>& stop)
{
    if (frames.empty())
        return true;
    const auto start = Clock::now();
    const std::int64_t first = frames.front().timeUs;
    for (const CandumpFrame& frame : frames) {
        if (m_options.speed > 0) {
            // A log may step back in time; such a frame simply goes at once.
            const double offsetUs
                = static_cast<double>(std::max<std::int64_t>(frame.timeUs - first, 0)) / m_options.speed;
            const auto due = start + std::chrono::microseconds(static_cast<std::int64_t>(offsetUs));
            if (!IdleUntil(due, stop))
                return false;
        } else if (stop) {
            return false;
        }
        Send(MakeMessage(static_cast<WORD>(kMsgCanBase + frame.id), frame.data.data(), frame.data.size()));
    }
    return true;
}

// Returns false if stopped first. Setting stop notifies nobody, hence the wait in short pieces.
bool Simulator::WaitForConfiguration(const std::atomic<bool>& stop)
{
    std::unique_lock lock(m_mutex);
    while (!m_configured) {
        if (stop)
            return false;
        m_changed.wait_for(lock, kStopPoll);
    }
    // Released because AnnounceIfDue locks the same mutex.
    lock.unlock();
    AnnounceIfDue(Clock::now()); // the announce goes before the scenario's first step
    return true;
}

// Every pause of Run's thread outside Expect and the first wait passes through here, which keeps
// announcements going. Returns true once the time is reached and false when stopped. Unless
// stopped, it checks for a due announcement even if the time has already passed.
bool Simulator::IdleUntil(Clock::time_point until, const std::atomic<bool>& stop)
{
    for (;;) {
        if (stop)
            return false;
        const auto now = Clock::now();
        AnnounceIfDue(now);
        if (now >= until)
            return true;
        std::unique_lock lock(m_mutex);
        const bool silent = now < m_silentUntil;
        if (m_announcePending && !silent)
            continue; // the first configuration came meanwhile
        // The wait ends at the earliest of the target, the next stop check and the end of a
        // silence or the next announcement. An overdue announcement is left out: while a download
        // holds it back, waiting for a past time would make the loop spin.
        auto wake = std::min(until, now + kStopPoll);
        if (silent)
            wake = std::min(wake, m_silentUntil);
        else if (m_configured && m_options.announceMs > 0 && m_nextAnnounce > now)
            wake = std::min(wake, m_nextAnnounce);
        m_changed.wait_until(lock, wake);
    }
}

// Must be called without m_mutex. When it is held back by a silence or a download,
// m_announcePending stays set and a later call makes the announcement.
void Simulator::AnnounceIfDue(Clock::time_point now)
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_configured || now < m_silentUntil || m_downloading)
            return;
        const bool periodic = m_options.announceMs > 0 && now >= m_nextAnnounce;
        if (!m_announcePending && !periodic)
            return;
        // The next time counts from this call, not from the planned one: with 1000 ms, a call at
        // 5030 ms plans 6030 ms. An announceMs of 0 leaves just the pending announcement.
        m_announcePending = false;
        m_nextAnnounce = now + std::chrono::milliseconds(m_options.announceMs);
    }
    Announce();
}

// Gives callers a copy, so an Identity step on Run's thread can't change it while a reply is being
// built from it.
ModuleIdentity Simulator::Identity()
{
    std::lock_guard lock(m_mutex);
    return m_identity;
}

// Sends the message last sent under each id in place of the profile's own. Data that a Send step
// gave such an id is therefore repeated by later announcements until an Identity step changes that
// message.
void Simulator::Announce()
{
    for (Bytes message : m_options.profile->Announcement(Identity())) {
        {
            std::lock_guard lock(m_mutex);
            const auto last = m_lastSent.find(ReadLittleEndian<WORD>(message.data()));
            if (last != m_lastSent.end())
                message = last->second;
        }
        Send(message);
    }
}

// The message starts with its two id bytes, so it must hold at least those. The frame is counted
// before it is written, damaged or not, and whether or not the write succeeds.
void Simulator::Send(const Bytes& message, FrameFault fault, int truncateAt)
{
    const WORD id = ReadLittleEndian<WORD>(message.data());
    {
        std::lock_guard lock(m_mutex);
        ++m_stats.moduleFrames[id];
        // A deliberately damaged frame is not remembered, or Announce would repeat its data as the
        // module's state.
        if (fault == FrameFault::None && truncateAt == 0)
            m_lastSent[id] = message;
    }
    const char* what = fault == FrameFault::Corrupt ? "corrupt" : fault == FrameFault::Truncate ? "truncated" : "";
    if (m_options.verbose)
        Log(Stamp(Clock::now()) + " module " + HexId(id) + " [" + HexBytes(message.data() + 2, message.size() - 2)
            + "] " + what);
    SendRaw(BuildFrame(message, fault, truncateAt), nullptr);
}

// A null what means the caller has done its own logging, as Send has.
void Simulator::SendRaw(const Bytes& bytes, const char* what)
{
    if (what != nullptr && m_options.verbose)
        Log(Stamp(Clock::now()) + " module " + what + " [" + HexBytes(bytes) + "]");
    if (bytes.empty())
        return;
    // Declared outside the block so that m_writeMutex is released before m_mutex is taken below.
    // The reader thread comes through here too, with the replies from OnHostFrame, so the lock
    // keeps whole frames apart.
    bool written;
    {
        // The reply thread and Run's thread both send.
        std::lock_guard lock(m_writeMutex);
        written = m_link.Write(bytes, m_options.baud);
    }
    if (written)
        return;
    // A failed write is counted for the summary and not tried again.
    std::lock_guard lock(m_mutex);
    ++m_stats.failedWrites;
}

// ---- Output -------------------------------------------------------------------------

std::string Simulator::Stamp(Clock::time_point time) const
{
    char text[32];
    // Seconds since m_start, padded to eight places so that log lines align: 12345 ms gives "
    // 12.345".
    std::snprintf(text, sizeof text, "%8.3f", static_cast<double>(Milliseconds(time - m_start)) / 1000.0);
    return text;
}

// The lock keeps lines from different threads whole, and the flush shows each one at once.
void Simulator::Log(const std::string& line)
{
    std::lock_guard lock(m_logMutex);
    m_log << line << "\n" << std::flush;
}

void Simulator::PrintSummary(std::ostream& out) const
{
    // One copy serves the whole summary, so its counters agree even if the threads are still
    // running.
    const SimulatorStats stats = Stats();
    auto counts = [](const std::map<WORD, int>& byId) {
        std::string text;
        for (auto [id, count] : byId)
            text += (text.empty() ? "" : ", ") + HexId(id) + " x" + std::to_string(count);
        return text.empty() ? std::string("none") : text;
    };
    out << "host frames: " << counts(stats.hostFrames) << "\n";
    out << "bad host frames: " << stats.badHostFrames << "\n";
    out << "module frames: " << counts(stats.moduleFrames) << "\n";
    if (stats.failedWrites > 0)
        out << "failed writes: " << stats.failedWrites << "\n";
    // A negative gap stands for none measured and prints as "n/a".
    out << "configurations: " << stats.configurations << ", longest gap between them: "
        << (stats.longestConfigGapMs < 0 ? std::string("n/a") : std::to_string(stats.longestConfigGapMs) + " ms")
        << "\n";
    if (stats.expectationsFailed > 0)
        out << "expectations failed: " << stats.expectationsFailed << "\n";
    // The bytes of the download this profile plays; an image is named only once one was stored.
    if (stats.firmwareRequests > 0)
        out << "firmware: " << stats.firmwareRequests << " requests, " << ReceivedFirmware().size()
            << " bytes received, " << stats.firmwareEnds << " accepted"
            << (m_options.firmwarePath.empty() || stats.firmwareEnds == 0 ? "" : ", image in " + m_options.firmwarePath)
            << "\n";
    out << std::flush;
}

}
