// The module firmware update ("Type A"), as a state machine that the
// state-machine runner steps on its own thread.
//
//   Start (open, 3000 ms) -> SendFileInfo -> WaitFileInfoAck
//     -> SendData -> WaitDataAck -> SendData ... (until the image's end)
//     -> SendEnd -> WaitEndAck -> Finished
//
// A step runs the states' work until the machine waits again, then waits for
// the answer itself, until it comes, the wait's time-out or the runner's
// stop, and goes on at once (so a block follows its acknowledgement without
// the runner's pause, and a silent module costs no wake-ups). Each
// wait gives its request 1000 ms and sends it at most 10 times in all;
// every failure ends in Finished with one status text. Progress and texts go
// to the sink, on the runner's thread.
#pragma once

#include "CECommonFiles/StateMachine/StateMachineRunner.h"
#include "Tavrin/FWDownloadForTypeA/FWDownloadSerial.h"

#include <string>

// Where the download reports; called on the runner's thread, so an
// implementation must not touch windows directly.
class IFWDownloadSink {
public:
    virtual void OnProgress(int percent) = 0;
    virtual void OnMessage(LPCWSTR text) = 0;
    virtual ~IFWDownloadSink() = default;
};

// Time as the machine sees it; a test drives its own.
class IFWClock {
public:
    virtual ~IFWClock() = default;
    virtual DWORD Now() = 0;
    virtual void Sleep(DWORD milliseconds) = 0;
};

class CFWDownloadTypeA;

class CFWState {
public:
    // Checks the state's time-out (OnTimeout when it ran out).
    virtual CFWState* Process(CFWDownloadTypeA& download);
    virtual CFWState* OnTimeout(CFWDownloadTypeA& download);
    virtual CFWState* Execute(CFWDownloadTypeA& download);
    virtual ~CFWState() = default;
    virtual void Enter(CFWDownloadTypeA& download);
    // How long the state waits for an answer before its time-out (0: it
    // does not wait).
    virtual long long RemainingMs(CFWDownloadTypeA& download);

protected:
    // Enters `next` and returns it: every change of state goes through here.
    static CFWState* Go(CFWDownloadTypeA& download, CFWState* next);
};

class CFWTimedState : public CFWState {
public:
    void StartTimer(CFWDownloadTypeA& download, DWORD period);
    CFWState* Process(CFWDownloadTypeA& download) override;
    long long RemainingMs(CFWDownloadTypeA& download) override;

private:
    DWORD m_dwPeriod { 0 };
    long long m_llRemaining { 0 };
    DWORD m_dwLastTick { 0 };
};

class CFWStateStart final : public CFWState {
public:
    void Enter(CFWDownloadTypeA& download) override;
    CFWState* Execute(CFWDownloadTypeA& download) override;
};

class CFWStateSendFileInfo final : public CFWState {
public:
    CFWState* Execute(CFWDownloadTypeA& download) override;
};

class CFWStateSendData final : public CFWState {
public:
    CFWState* Execute(CFWDownloadTypeA& download) override;
};

class CFWStateSendEnd final : public CFWState {
public:
    CFWState* Execute(CFWDownloadTypeA& download) override;
};

class CFWStateWaitFileInfoAck final : public CFWTimedState {
public:
    void Enter(CFWDownloadTypeA& download) override;
    CFWState* Execute(CFWDownloadTypeA& download) override;
    CFWState* OnTimeout(CFWDownloadTypeA& download) override;
};

class CFWStateWaitDataAck final : public CFWTimedState {
public:
    void Enter(CFWDownloadTypeA& download) override;
    CFWState* Execute(CFWDownloadTypeA& download) override;
    CFWState* OnTimeout(CFWDownloadTypeA& download) override;
};

class CFWStateWaitEndAck final : public CFWTimedState {
public:
    void Enter(CFWDownloadTypeA& download) override;
    CFWState* Execute(CFWDownloadTypeA& download) override;
    CFWState* OnTimeout(CFWDownloadTypeA& download) override;
};

class CFWStateFinished final : public CFWState {
public:
    void Enter(CFWDownloadTypeA& download) override;
};

class CFWDownloadTypeA final : public IFWDownload {
public:
    static constexpr DWORD kAckTimeoutMs = 1000;
    static constexpr DWORD kOpenPauseMs = 3000;
    static constexpr int kSends = 10;
    // A step runs state after state while they move on; the longest chain
    // (wait -> send data -> send end -> wait) is far shorter.
    static constexpr int kMaxExecutesPerStep = 8;

    CFWDownloadTypeA();
    ~CFWDownloadTypeA() override;
    CFWDownloadTypeA(const CFWDownloadTypeA&) = delete;
    CFWDownloadTypeA& operator=(const CFWDownloadTypeA&) = delete;

    void SetSink(IFWDownloadSink* sink) { m_pSink = sink; }
    // The runner's stop event for a run (null after it): it ends a wait for
    // an answer.
    void SetStopEvent(HANDLE stop) { m_hStop = stop; }
    // Tests only: another link or clock (null: the own ones). Before Start.
    void SetLink(IFWDownloadLink* link);
    void SetClock(IFWClock* clock);

    // "<port>|<image path>|<block size>": the port from the first token, the
    // block size (1..256) from the last, the path is all between (it may hold
    // '|' itself). FALSE for fewer than three tokens, an empty path or a block
    // size out of range.
    BOOL Init(LPCWSTR parameter) override;
    BOOL Start() override;
    BOOL Step() override;
    BOOL Stop() override;
    BOOL Abort() override;

    // What the states use.
    CFWState* GetStartState() { return &m_start; }
    CFWState* GetSendFileInfoState() { return &m_sendFileInfo; }
    CFWState* GetSendDataState() { return &m_sendData; }
    CFWState* GetSendEndState() { return &m_sendEnd; }
    CFWState* GetWaitFileInfoAckState() { return &m_waitFileInfoAck; }
    CFWState* GetWaitDataAckState() { return &m_waitDataAck; }
    CFWState* GetWaitEndAckState() { return &m_waitEndAck; }
    CFWState* GetFinishedState() { return &m_finished; }
    CFWState* GetCurrentState() const { return m_pCurrent; }

    BOOL OpenPort();
    BOOL ClosePort();
    BOOL SendFileInfo();
    BOOL SendDataPacket();
    // The link's result: 0 sent, 1 acknowledged meanwhile (nothing sent), else failed.
    int ResendLastPacket();
    BOOL SendEnd();
    BOOL IsFileInfoAcked();
    BOOL IsDataAcked();
    BOOL IsEndAcked();
    BOOL IsEndOfImage();

    void SetRetryCount(int count) { m_nRetryCount = count; }
    int DecrementRetryCount() { return --m_nRetryCount; }
    int GetRetryCount() const { return m_nRetryCount; }

    void ReportMessage(const std::u16string& text);
    void ReportProgressStart();
    // From the image's read position.
    void ReportProgress();
    // Traces the share of the image sent when it reached a new tenth; the
    // progress reported stays as it is.
    void TraceProgress();
    void ReportProgressDone();

    DWORD Now();
    void Pause(DWORD milliseconds);

    int GetPort() const { return m_nPort; }
    const std::u16string& GetImagePath() const { return m_strImagePath; }
    int GetBlockSize() const { return m_nBlockSize; }

private:
    void ReportPercent(int percent);
    // The current state's Process, then Execute while states move on.
    void Advance();

    CFWStateStart m_start;
    CFWStateSendFileInfo m_sendFileInfo;
    CFWStateSendData m_sendData;
    CFWStateSendEnd m_sendEnd;
    CFWStateWaitFileInfoAck m_waitFileInfoAck;
    CFWStateWaitDataAck m_waitDataAck;
    CFWStateWaitEndAck m_waitEndAck;
    CFWStateFinished m_finished;
    CFWState* m_pCurrent { nullptr };
    IFWDownloadSink* m_pSink { nullptr };
    int m_nPort { 0 };
    std::u16string m_strImagePath;
    int m_nBlockSize { kFWMaxBlockSize };
    CFWDownloadSerial m_serial;
    IFWDownloadLink* m_pLink { &m_serial };
    IFWClock* m_pClock { nullptr };
    HANDLE m_hStop { nullptr };
    int m_nRetryCount { 0 };
    int m_nProgress { 0 };
    long long m_nTracedTenth { 0 };
};

// The status texts.
inline constexpr char16_t kFWTextStarting[] = u"F/W 업데이트를 시작 합니다.";
inline constexpr char16_t kFWTextPortFailed[] = u"포트를 여는데 실패했습니다.";
inline constexpr char16_t kFWTextFileInfoFailed[] = u"화일 정보를 보내는데 실패했습니다.";
inline constexpr char16_t kFWTextFileInfoResend[] = u"화일 정보를 보내는데 실패했습니다. 재전송 합니다. [%d]";
inline constexpr char16_t kFWTextInProgress[] = u"F/W 업데이트가 진행중입니다.";
inline constexpr char16_t kFWTextDataFailed[] = u"F/W 업데이트 도중 에러가 발생했습니다.";
inline constexpr char16_t kFWTextResendFailed[] = u"F/W 업데이트에 실패 했습니다.";
inline constexpr char16_t kFWTextNoAnswer[] = u"응답이 없어서 F/W 업데이트에 실패 했습니다.";
inline constexpr char16_t kFWTextPacketResend[] = u"패킷을 전송하는데 실패했습니다. 재전송 합니다. [%d]";
inline constexpr char16_t kFWTextEndFailed[] = u"F/W 업데이트 정보를 보내는데 실패했습니다.";
inline constexpr char16_t kFWTextEndResend[] = u"F/W 업데이트 정보를 보내는데 실패했습니다. 재전송 합니다. [%d]";
inline constexpr char16_t kFWTextDone[] = u"F/W 업데이트를 무사히 마쳤습니다.";
inline constexpr char16_t kFWTextAborted[] = u"F/W 업데이트를 강제로 종료 했습니다.";
