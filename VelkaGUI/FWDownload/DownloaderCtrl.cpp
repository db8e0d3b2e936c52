/*
 * Runs one download through a receiver it owns and hands the transmitter's reports to the reader
 * through a queue. Init checks and stores the parameters, Start builds the receiver from them, and
 * Stop ends it and keeps its outcome. Posting and popping touch only the queue, so messages can
 * still be read after Stop.
 */
#include "VelkaGUI/FWDownload/DownloaderCtrl.h"

#include "CECommonFiles/Serial/Serial.h"
#include "VelkaGUI/FWDownload/Downloader/FWDownloadReceiver.h"
#include "platform/File.h"
#include "platform/Sync.h"
#include "platform/Text.h"
#include "platform/Trace.h"

#include <algorithm>
#include <cstring>

namespace {

const char kCtrlTag[] = "SB_DNLD_CTRL";

}

CDownloaderCtrl::CDownloaderCtrl()
    : m_hStarted(CreateEventW(nullptr, TRUE, FALSE, nullptr))
{
}

CDownloaderCtrl::~CDownloaderCtrl()
{
    Stop();
    // After Stop, because a running transmitter still posts into the queue.
    delete m_pQueue.exchange(nullptr, std::memory_order_acq_rel);
    if (m_hStarted)
        CloseHandle(m_hStarted);
}

BOOL CDownloaderCtrl::Init(BYTE index, int port, int baud, LPCWSTR imagePath)
{
    // A repeated Init keeps the existing queue and whatever is still in it.
    if (m_pQueue.load(std::memory_order_acquire) == nullptr)
        m_pQueue.store(new MessageQueue(kQueueCapacity, u"DNLD_MSG_Q"), std::memory_order_release);
    const std::u16string path = imagePath ? imagePath : u"";
    std::FILE* image = platform::OpenRegularFile(path, u"rb");
    if (!image) {
        Trace("%s : Could not find the F/W file [%s].\r\n", kCtrlTag, platform::Utf16ToUtf8(path).c_str());
        return FALSE;
    }
    // The open was only a check: what is kept is the path, not the file.
    std::fclose(image);
    if (CSerial::CheckPort(port) != CSerial::EPortAvailable) {
        Trace("%s : Could not open serial port.\r\n", kCtrlTag);
        return FALSE;
    }
    m_nPort = port;
    m_nBaud = baud;
    m_strImagePath = path;
    m_index = index;
    return TRUE;
}

BOOL CDownloaderCtrl::Start()
{
    // A second Start is refused until Stop has cleared the receiver, even when the first one
    // failed.
    if (m_pReceiver.load(std::memory_order_acquire) != nullptr)
        return FALSE;
    auto* receiver = new CFWDownloadReceiver(this, static_cast<WORD>(m_nPort), m_nBaud, m_strImagePath.c_str());
    receiver->SetTiming(m_timing);
    // Stored before its thread starts, so Stop can find and delete it even if that start fails.
    m_pReceiver.store(receiver, std::memory_order_release);
    return receiver->Start();
}

BOOL CDownloaderCtrl::Stop()
{
    if (CFWDownloadReceiver* receiver = m_pReceiver.load(std::memory_order_acquire)) {
        // Its thread stops the transmitter before it closes the port.
        receiver->Stop();
        // Read after the receiver's thread has been stopped and before the receiver is deleted,
        // since the outcome lives in it.
        m_outcome.store(receiver->GetOutcome(), std::memory_order_release);
        m_pReceiver.store(nullptr, std::memory_order_release);
        delete receiver;
    }
    return TRUE;
}

BOOL CDownloaderCtrl::IsFinished() const
{
    const CFWDownloadReceiver* receiver = m_pReceiver.load(std::memory_order_acquire);
    return receiver == nullptr || receiver->IsFinished() ? TRUE : FALSE;
}

EDownloadOutcome CDownloaderCtrl::GetOutcome() const { return m_outcome.load(std::memory_order_acquire); }

void CDownloaderCtrl::OnTransmitterStarted()
{
    // The event is manual-reset: it stays set, so a wait that begins later returns at once.
    if (m_hStarted)
        SetEvent(m_hStarted);
}

BOOL CDownloaderCtrl::PostProgress(BYTE percent)
{
    MessageQueue* queue = m_pQueue.load(std::memory_order_acquire);
    if (!queue)
        return FALSE;
    // For index 0 at 42 percent the bytes are kDownloadProgress, 0, 42.
    const BYTE message[3] = { kDownloadProgress, m_index, percent };
    queue->Push(message, sizeof message);
    return TRUE;
}

BOOL CDownloaderCtrl::PostStatusText(LPCWSTR text)
{
    MessageQueue* queue = m_pQueue.load(std::memory_order_acquire);
    if (!queue)
        return FALSE;
    // Zero-filled, so a short text is already terminated, and a null text goes out as an empty
    // one.
    BYTE message[DownloadMessage::kSize] {};
    message[0] = kDownloadStatus;
    message[1] = m_index;
    // With its zero when it fits, else its first 143 characters.
    std::size_t units = 0;
    while (text && text[units] != 0 && units < static_cast<std::size_t>(DownloadMessage::kTextUnits))
        ++units;
    if (units > 0)
        std::memcpy(message + DownloadMessage::kTextOffset, text, units * sizeof(char16_t));
    // The TRUE below says that there is a queue, not that the entry found room in it.
    queue->Push(message, DownloadMessage::kSize);
    return TRUE;
}

BOOL CDownloaderCtrl::PopMessage(BYTE* buffer, DWORD* length)
{
    *length = 0;
    MessageQueue* queue = m_pQueue.load(std::memory_order_acquire);
    if (!queue)
        return FALSE;
    int popped = 0;
    const BOOL taken = queue->Pop(buffer, popped);
    *length = static_cast<DWORD>(std::max(popped, 0));
    return taken;
}
