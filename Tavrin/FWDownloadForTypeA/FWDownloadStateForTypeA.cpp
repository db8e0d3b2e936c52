/*
 * Drives the download by letting each state hand over the next one. Step calls Advance, which lets
 * the current state check its time-out in Process and then calls Execute until a state stays where
 * it is. The states keep nothing but their timers; the retry count, the progress and the link
 * belong to the download object they are passed. Init has to supply port, path and block size
 * before the first Step, because the Start state opens the link with them, and Step does nothing
 * until Start has set a current state.
 */
#include "Tavrin/FWDownloadForTypeA/FWDownloadStateForTypeA.h"

#include "CECommonFiles/Util/StringTokenizer.h"
#include "platform/Sync.h"
#include "platform/Text.h"
#include "platform/Trace.h"

#include <algorithm>
#include <climits>

namespace {

class CSystemClock final : public IFWClock {
public:
    DWORD Now() override { return GetTickCount(); }
    // The leading :: picks the platform's Sleep; without it the method would call itself.
    void Sleep(DWORD milliseconds) override { ::Sleep(milliseconds); }
};

CSystemClock g_systemClock;

// Leading blanks, a sign, digits; what follows is ignored and no digits give
// 0. Beyond an int it saturates.
int DecimalValue(std::u16string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    // The cap is INT_MAX + 1 and is applied after each digit, so the product cannot overflow a
    // long long however long the text is. The extra one lets "-2147483648" come out exactly, while
    // "99999999999" ends as 2147483647 through the last line.
    long long value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
        value = std::min<long long>(value * 10 + (text[i] - u'0'), static_cast<long long>(INT_MAX) + 1);
    if (negative)
        return static_cast<int>(-value);
    return static_cast<int>(std::min<long long>(value, INT_MAX));
}

std::u16string WithCount(const char16_t* format, int count) { return platform::FormatText(format, count); }

}

// ---- States ------------------------------------------------------------------------

CFWState* CFWState::Process(CFWDownloadTypeA&) { return this; }
CFWState* CFWState::OnTimeout(CFWDownloadTypeA&) { return this; }
CFWState* CFWState::Execute(CFWDownloadTypeA&) { return this; }
void CFWState::Enter(CFWDownloadTypeA&) { }
long long CFWState::RemainingMs(CFWDownloadTypeA&) { return 0; }

// Enter runs before the caller stores the returned state, so GetCurrentState still gives the old
// state during it. Passing the current state is useful too: it runs Enter again, which restarts a
// wait's timer.
CFWState* CFWState::Go(CFWDownloadTypeA& download, CFWState* next)
{
    next->Enter(download);
    return next;
}

void CFWTimedState::StartTimer(CFWDownloadTypeA& download, DWORD period)
{
    m_dwLastTick = download.Now();
    m_dwPeriod = period;
    m_llRemaining = period;
}

CFWState* CFWTimedState::Process(CFWDownloadTypeA& download)
{
    const DWORD now = download.Now();
    // Unsigned subtraction gives the right distance across the wrap: from 0xFFFFFFF0 to 0x10 it is
    // 32.
    m_llRemaining -= static_cast<DWORD>(now - m_dwLastTick); // the tick counter may wrap
    m_dwLastTick = now;
    if (m_llRemaining > 0)
        return this;
    // Rearmed before the call, so a handler that stays without entering again gets a whole new
    // period instead of timing out at each Process.
    m_llRemaining = m_dwPeriod;
    return OnTimeout(download);
}

// Leaves the timer as it is; only Process books the elapsed time. The result can be zero or
// negative once the period has passed, and Step then skips its wait.
long long CFWTimedState::RemainingMs(CFWDownloadTypeA& download)
{
    return m_llRemaining - static_cast<DWORD>(download.Now() - m_dwLastTick);
}

void CFWStateStart::Enter(CFWDownloadTypeA& download)
{
    download.ReportMessage(kFWTextStarting);
    download.ReportProgressStart();
}

CFWState* CFWStateStart::Execute(CFWDownloadTypeA& download)
{
    if (!download.OpenPort()) {
        download.ReportMessage(kFWTextPortFailed);
        return Go(download, download.GetFinishedState());
    }
    // The module needs a moment after the port opens.
    download.Pause(CFWDownloadTypeA::kOpenPauseMs);
    // Set here and not in SendFileInfo, since each resend passes through that state again and
    // would start the count afresh.
    download.SetRetryCount(CFWDownloadTypeA::kSends);
    return Go(download, download.GetSendFileInfoState());
}

CFWState* CFWStateSendFileInfo::Execute(CFWDownloadTypeA& download)
{
    if (download.SendFileInfo())
        return Go(download, download.GetWaitFileInfoAckState());
    download.ReportMessage(kFWTextFileInfoFailed);
    return Go(download, download.GetFinishedState());
}

CFWState* CFWStateSendData::Execute(CFWDownloadTypeA& download)
{
    // This state is entered only after an acknowledgement, so at the image's end the last block
    // has already been confirmed.
    if (download.IsEndOfImage()) {
        download.TraceProgress(); // the last block's tenth
        download.SetRetryCount(CFWDownloadTypeA::kSends);
        return Go(download, download.GetSendEndState());
    }
    // Reported before the send, so the figure covers the blocks read so far and not the one about
    // to go out.
    download.ReportProgress();
    if (!download.SendDataPacket()) {
        download.ReportMessage(kFWTextDataFailed);
        return Go(download, download.GetFinishedState());
    }
    download.ReportMessage(kFWTextInProgress);
    // Each block gets its own 10 sends; resends of one block take nothing from the next.
    download.SetRetryCount(CFWDownloadTypeA::kSends);
    return Go(download, download.GetWaitDataAckState());
}

CFWState* CFWStateSendEnd::Execute(CFWDownloadTypeA& download)
{
    if (download.SendEnd())
        return Go(download, download.GetWaitEndAckState());
    download.ReportMessage(kFWTextEndFailed);
    return Go(download, download.GetFinishedState());
}

void CFWStateWaitFileInfoAck::Enter(CFWDownloadTypeA& download)
{
    StartTimer(download, CFWDownloadTypeA::kAckTimeoutMs);
}

CFWState* CFWStateWaitFileInfoAck::Execute(CFWDownloadTypeA& download)
{
    if (download.IsFileInfoAcked())
        return Go(download, download.GetSendDataState());
    return this;
}

// In each wait's time-out an acknowledgement that came with the time-out's
// own step counts: the request is not sent again (Execute moves on).
CFWState* CFWStateWaitFileInfoAck::OnTimeout(CFWDownloadTypeA& download)
{
    if (download.IsFileInfoAcked())
        return Go(download, this);
    // With 10 at the start, the first time-out leaves 9 and allows the second send; the tenth
    // leaves 0 and gives up. The resend texts therefore count from 9 down to 1.
    if (download.DecrementRetryCount() <= 0) {
        download.ReportMessage(kFWTextFileInfoFailed);
        return Go(download, download.GetFinishedState());
    }
    download.ReportMessage(WithCount(kFWTextFileInfoResend, download.GetRetryCount()));
    return Go(download, download.GetSendFileInfoState());
}

void CFWStateWaitDataAck::Enter(CFWDownloadTypeA& download) { StartTimer(download, CFWDownloadTypeA::kAckTimeoutMs); }

CFWState* CFWStateWaitDataAck::Execute(CFWDownloadTypeA& download)
{
    if (download.IsDataAcked())
        return Go(download, download.GetSendDataState());
    return this;
}

// Resends from here instead of going back to SendData, which would set the retry count to 10 again
// and so keep trying a silent module without end.
CFWState* CFWStateWaitDataAck::OnTimeout(CFWDownloadTypeA& download)
{
    if (download.IsDataAcked())
        return Go(download, this);
    if (download.DecrementRetryCount() <= 0) {
        download.ReportMessage(kFWTextNoAnswer);
        return Go(download, download.GetFinishedState());
    }
    download.ReportMessage(WithCount(kFWTextPacketResend, download.GetRetryCount()));
    download.ReportProgress();
    // The link checks the acknowledgement again as it clears the reply: one
    // that came since the check above is kept, and the block is not resent.
    switch (download.ResendLastPacket()) {
    // Both results enter this wait again with a fresh 1000 ms. If the block was acknowledged
    // meanwhile, the Execute that Advance calls next finds the kept reply and moves on. Other
    // results end the download at once, whatever retries are left.
    case CFWDownloadSerial::kSent:
    case CFWDownloadSerial::kAlreadyAcknowledged:
        return Go(download, this);
    default:
        download.ReportMessage(kFWTextResendFailed);
        return Go(download, download.GetFinishedState());
    }
}

void CFWStateWaitEndAck::Enter(CFWDownloadTypeA& download) { StartTimer(download, CFWDownloadTypeA::kAckTimeoutMs); }

CFWState* CFWStateWaitEndAck::Execute(CFWDownloadTypeA& download)
{
    if (!download.IsEndAcked())
        return this;
    download.ReportMessage(kFWTextDone);
    return Go(download, download.GetFinishedState());
}

CFWState* CFWStateWaitEndAck::OnTimeout(CFWDownloadTypeA& download)
{
    if (download.IsEndAcked())
        return Go(download, this);
    if (download.DecrementRetryCount() <= 0) {
        download.ReportMessage(kFWTextEndFailed);
        return Go(download, download.GetFinishedState());
    }
    // SendEnd leaves the retry count alone, so going back to it keeps the limit of 10 sends.
    download.ReportMessage(WithCount(kFWTextEndResend, download.GetRetryCount()));
    return Go(download, download.GetSendEndState());
}

// Failures arrive here as well, so 100 percent says that the run is over; the text reported before
// it says how it ended.
void CFWStateFinished::Enter(CFWDownloadTypeA& download) { download.ReportProgressDone(); }

// ---- The download ----------------------------------------------------------------------

CFWDownloadTypeA::CFWDownloadTypeA()
    : m_pClock(&g_systemClock)
{
}

// Closes the own link only; one given to SetLink is left to Stop or Abort.
CFWDownloadTypeA::~CFWDownloadTypeA() { m_serial.CloseLink(); }

void CFWDownloadTypeA::SetLink(IFWDownloadLink* link) { m_pLink = link ? link : &m_serial; }

void CFWDownloadTypeA::SetClock(IFWClock* clock) { m_pClock = clock ? clock : &g_systemClock; }

BOOL CFWDownloadTypeA::Init(LPCWSTR parameter)
{
    if (parameter == nullptr)
        return FALSE;
    const std::u16string text(parameter);
    CStringTokenizer tokenizer(text, u"|");
    if (tokenizer.CountTokens(text) < 3)
        return FALSE;
    const std::u16string port = tokenizer.GetNextToken();
    // The path runs from the first '|' to the last, as it was written.
    const std::size_t first = text.find(u'|');
    // For "3|\Flash\a|b.bin|256" the path is "\Flash\a|b.bin" and the block size 256. With
    // "3||256" the two bars are adjacent, and the empty path is refused.
    const std::size_t last = text.rfind(u'|');
    if (first == std::u16string::npos || last <= first + 1)
        return FALSE;
    const int blockSize = DecimalValue(std::u16string_view(text).substr(last + 1));
    if (blockSize < 1 || blockSize > kFWMaxBlockSize)
        return FALSE;
    // Stored only after every check has passed, so a refused parameter leaves the former settings
    // in place.
    m_nPort = DecimalValue(port);
    m_strImagePath = text.substr(first + 1, last - first - 1);
    m_nBlockSize = blockSize;
    return TRUE;
}

// Reports the starting text and 0 percent; the port is not opened until the first Step.
BOOL CFWDownloadTypeA::Start()
{
    m_pCurrent = &m_start;
    m_pCurrent->Enter(*this);
    return TRUE;
}

// The step that reaches Finished still returns TRUE; the one after it returns FALSE.
BOOL CFWDownloadTypeA::Step()
{
    if (m_pCurrent == nullptr || m_pCurrent == &m_finished)
        return FALSE;
    Advance();
    // Waiting for an answer: wait for it here (never past the time-out, and
    // no longer than the runner wants), and act on it, or on the time-out, in
    // this same step.
    const long long remaining = m_pCurrent->RemainingMs(*this);
    if (remaining > 0) {
        // The result can be ignored, because Advance asks the link for the acknowledgement and the
        // timer for the time-out. After a stop with neither, the state simply stays.
        m_pLink->WaitForReply(static_cast<DWORD>(remaining), m_hStop); // at most the wait's period
        Advance();
    }
    return TRUE;
}

void CFWDownloadTypeA::Advance()
{
    if (m_pCurrent == &m_finished)
        return;
    m_pCurrent = m_pCurrent->Process(*this);
    // What is ready runs now: the request after an acknowledgement goes out
    // at once. Every chain ends in a wait or Finished.
    for (int i = 0; i < kMaxExecutesPerStep; ++i) {
        CFWState* const before = m_pCurrent;
        m_pCurrent = m_pCurrent->Execute(*this);
        if (m_pCurrent == before || m_pCurrent == &m_finished)
            break;
    }
}

BOOL CFWDownloadTypeA::Stop()
{
    ClosePort();
    return TRUE;
}

BOOL CFWDownloadTypeA::Abort()
{
    ClosePort();
    ReportMessage(kFWTextAborted);
    ReportProgressDone();
    return TRUE;
}

BOOL CFWDownloadTypeA::OpenPort() { return m_pLink->OpenLink(m_nPort, m_strImagePath, m_nBlockSize) ? TRUE : FALSE; }
BOOL CFWDownloadTypeA::ClosePort() { return m_pLink->CloseLink(); }
BOOL CFWDownloadTypeA::SendFileInfo() { return m_pLink->SendFileInfo() == CFWDownloadSerial::kSent; }
BOOL CFWDownloadTypeA::SendDataPacket() { return m_pLink->SendDataPacket() == CFWDownloadSerial::kSent; }
// Passes the link's own result on, since the caller must tell "acknowledged meanwhile" from a
// failure.
int CFWDownloadTypeA::ResendLastPacket() { return m_pLink->ResendLastPacket(); }
BOOL CFWDownloadTypeA::SendEnd() { return m_pLink->SendEnd() == CFWDownloadSerial::kSent; }
// All three checks ask the same question, as the link matches a reply against the last request it
// recorded.
BOOL CFWDownloadTypeA::IsFileInfoAcked() { return m_pLink->IsAckReceived(); }
BOOL CFWDownloadTypeA::IsDataAcked() { return m_pLink->IsAckReceived(); }
BOOL CFWDownloadTypeA::IsEndAcked() { return m_pLink->IsAckReceived(); }
BOOL CFWDownloadTypeA::IsEndOfImage() { return m_pLink->IsEndOfImage(); }

DWORD CFWDownloadTypeA::Now() { return m_pClock->Now(); }
void CFWDownloadTypeA::Pause(DWORD milliseconds) { m_pClock->Sleep(milliseconds); }

void CFWDownloadTypeA::ReportMessage(const std::u16string& text)
{
    if (m_pSink)
        m_pSink->OnMessage(text.c_str());
}

void CFWDownloadTypeA::ReportPercent(int percent)
{
    m_nProgress = percent;
    if (m_pSink)
        m_pSink->OnProgress(percent);
}

void CFWDownloadTypeA::ReportProgressStart()
{
    // Without this reset a second run would trace no tenth that the first had already reached.
    m_nTracedTenth = 0;
    ReportPercent(0);
}

void CFWDownloadTypeA::ReportProgress()
{
    const long long size = m_pLink->GetImageSize();
    const long long position = m_pLink->GetImagePosition();
    // No size yet (or a link that reports none): nothing to divide by.
    int percent = 0;
    // The fraction is cut, not rounded: position 512 of 1000 gives 51.
    if (size > 0 && position > 0)
        percent = static_cast<int>(static_cast<double>(position) / static_cast<double>(size) * 100.0);
    TraceProgress();
    ReportPercent(std::min(percent, 100));
}

void CFWDownloadTypeA::TraceProgress()
{
    const long long size = m_pLink->GetImageSize();
    const long long position = std::min(m_pLink->GetImagePosition(), size);
    if (size <= 0 || position <= 0)
        return;
    // One line each tenth of the image, so a log shows how far a download got.
    const long long tenth = position * 10 / size;
    // A block may pass several tenths but gives one line: positions 256, 512, 768 and 1000 of 1000
    // trace 20, 50, 70 and 100 percent.
    if (tenth > m_nTracedTenth) {
        m_nTracedTenth = tenth;
        Trace("FW : %lld%% of the image sent (%lld of %lld bytes).\r\n", tenth * 10, position, size);
    }
}

void CFWDownloadTypeA::ReportProgressDone() { ReportPercent(100); }
