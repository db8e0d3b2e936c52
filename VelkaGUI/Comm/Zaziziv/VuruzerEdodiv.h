// The Zaziziv link: the module link on "COM4:" with the 4096-byte codec,
// every outgoing message through the transmit queue (a full queue refuses
// the new one), and the module's version and model texts from 0x2000.
//
//   after the port opens:  hello, 2000 ms, then 4 x (hello, refresh) 100 ms
//                          apart; a hello every 5000 ms from the opening
//   outgoing:              hello 00 10, refresh 03 10, key 01 10 k
#pragma once

#include "CECommonFiles/Queue/CommonQueue.h"
#include "CECommonFiles/Serial/ModuleLink.h"
#include "CECommonFiles/Thread/WorkSignal.h"
#include "VelkaGUI/Comm/Zaziziv/LinkMessage.h"

#include <mutex>
#include <string>

struct ZazizivLinkProfile : LinkProfileDefaults {
    static constexpr const char* kStartedTrace = "Zaziziv serial is started.\r\n";
    static constexpr const char* kStoppedTrace = "Zaziziv serial is stopped.\r\n";
    static constexpr const char* kPortWaitTag = "Zaziziv serial";
    static constexpr int kDefaultPort = 4;
    static constexpr SerialRevision kPortRevision { EOpenRevision::QueueSize, ESetupRevision::FixedLine };
    static constexpr bool kPurgeAfterOpen = true;
    static constexpr int kCodecCapacity = 4096;
    static constexpr BYTE kHelloBytes[] = { 0x00, 0x10 };
    static constexpr std::span<const BYTE> kHello { kHelloBytes };
    static constexpr bool kConfigInBurst = false;
    static constexpr auto kStartupScript = BurstThenPairs<4, false, true>(2000, 100);
};

extern template class CModuleLink<ZazizivLinkProfile>;

using CZazizivTxQueue = CCmnQueue<LinkMessage, EQueueFull::Refuse>;

class CVuruzerEdodiv : public CModuleLink<ZazizivLinkProfile> {
public:
    static constexpr int kQueueCapacity = 256;

    CVuruzerEdodiv();
    ~CVuruzerEdodiv() override;

    // Before the thread starts; messages are dropped (and the texts kept)
    // while there is none.
    void SetReceiver(IK7MessageReceiver* receiver) { m_receiver = receiver; }

    // FALSE when the transmit queue refused the message.
    BOOL SendHello() { return Send(ZazizivLinkProfile::kHelloBytes, sizeof ZazizivLinkProfile::kHelloBytes); }
    BOOL SendRefresh() { return SendPoll(); }
    BOOL SendKey(int code);
    // Queues instead of writing and wakes the transmit thread, which writes.
    BOOL Send(const BYTE* data, int length) override;
    // One queued message written; FALSE when nothing was popped or the write
    // failed.
    BOOL ProcessTxQueue();
    // Sleeps until a message was queued since the last wake, or `stop` is
    // set; FALSE on `stop`.
    BOOL WaitForTx(HANDLE stop) { return m_txQueued.Wait(stop); }

    // Copies: the link thread replaces the texts when a 0x2000 arrives.
    std::u16string GetVersionText() const;
    std::u16string GetModelName() const;

    CZazizivTxQueue& GetTxQueue() { return m_txQueue; }

private:
    // Notes the texts of 0x2000 on the way to the receiver.
    class CVersionTap : public IK7MessageReceiver {
    public:
        explicit CVersionTap(CVuruzerEdodiv& link)
            : m_link(link)
        {
        }
        int OnMessage(WORD id, const BYTE* data, int length) override;

    private:
        CVuruzerEdodiv& m_link;
    };

    void NoteModuleVersion(const BYTE* data, int length);

    CZazizivTxQueue m_txQueue { kQueueCapacity, u"CMN_Q" };
    CWorkSignal m_txQueued;
    IK7MessageReceiver* m_receiver { nullptr };
    CVersionTap m_tap { *this };
    mutable std::mutex m_textLock;
    std::u16string m_versionText { u"N/A" };
    std::u16string m_modelName { u"N/A" };
};
