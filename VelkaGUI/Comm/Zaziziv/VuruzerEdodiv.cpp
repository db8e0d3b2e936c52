/*
 * Queues outgoing messages for a separate transmit thread and picks the version and model texts
 * out of incoming ones. Send pushes and wakes that thread, which calls ProcessTxQueue to write one
 * message at a time. Incoming messages reach the tap first, which updates the texts and hands the
 * message to the receiver.
 */
#include "VelkaGUI/Comm/Zaziziv/VuruzerEdodiv.h"

#include "CECommonFiles/Serial/ModuleMessages.h"

template class CModuleLink<ZazizivLinkProfile>;

namespace {

constexpr int kModelAt = 2; // data bytes 2..6
constexpr int kModelLength = 5;

}

CVuruzerEdodiv::CVuruzerEdodiv()
    : CModuleLink(kProfileK72013)
{
    // The base class's SetReceiver, since this class hides it with its own: the base calls the
    // tap, the tap calls m_receiver.
    CModuleLink::SetReceiver(&m_tap);
}

CVuruzerEdodiv::~CVuruzerEdodiv()
{
    // The thread reaches the queue and the tap: end it before they go.
    CWorkerThread::Stop();
}

BOOL CVuruzerEdodiv::SendKey(int code)
{
    // Id low byte first: key 0x41 goes out as 01 10 41.
    const BYTE message[] = { MSG_HOST_KEY & 0xFF, MSG_HOST_KEY >> 8, static_cast<BYTE>(code & 0xFF) };
    return Send(message, sizeof message);
}

BOOL CVuruzerEdodiv::Send(const BYTE* data, int length)
{
    if (!m_txQueue.Push(data, length))
        return FALSE;
    // Set after the push, so the woken thread finds the message.
    m_txQueued.Set();
    return TRUE;
}

BOOL CVuruzerEdodiv::ProcessTxQueue()
{
    if (m_txQueue.IsEmpty())
        return FALSE;
    BYTE message[sizeof LinkMessage::Data];
    int length = 0;
    // An entry of length 0 is taken off the queue but not written.
    if (!m_txQueue.Pop(message, length) || length <= 0)
        return FALSE;
    return WriteFrame(message, length);
}

std::u16string CVuruzerEdodiv::GetVersionText() const
{
    std::lock_guard lock(m_textLock);
    return m_versionText;
}

std::u16string CVuruzerEdodiv::GetModelName() const
{
    std::lock_guard lock(m_textLock);
    return m_modelName;
}

void CVuruzerEdodiv::NoteModuleVersion(const BYTE* data, int length)
{
    const BYTE version = length > 0 ? data[0] : 0;
    std::u16string model;
    // A 5-byte message yields at most three characters, from bytes 2, 3 and 4.
    for (int i = kModelAt; i < kModelAt + kModelLength && i < length && data[i] != 0; ++i)
        model.push_back(static_cast<char16_t>(data[i]));
    std::lock_guard lock(m_textLock);
    m_versionText = u"V" + TenthsText(version);
    m_modelName = std::move(model);
}

int CVuruzerEdodiv::CVersionTap::OnMessage(WORD id, const BYTE* data, int length)
{
    IK7MessageReceiver* receiver = m_link.m_receiver;
    if (!receiver)
        return TRUE;
    // Noted before forwarding, and with the text lock free again, so the receiver can already ask
    // for the new texts.
    if (id == MSG_MODULE_VERSION)
        m_link.NoteModuleVersion(data, length);
    return receiver->OnMessage(id, data, length);
}
