// The link of a K5 library: the module link with the library's profile
// (K5Profile.h), plus the audio variation after every configuration where
// the profile sends one (kAudioVariation).
//
//   hello/config builds:  3 zero frames, burst, wait, 4 x (burst, refresh,
//                         100 ms); then the burst every 3000 ms
//   start-up thread:      200 ms, then the same four pairs on the start-up
//                         thread
#pragma once

#include "CECommonFiles/Serial/ModuleLink.h"
#include "KAZNOK5/Main/K5Profile.h"
#include "KAZNOK5/Main/K5ScreenAssembly.h"

#include <mutex>

template <class Profile>
class CLCTSerial : public CModuleLink<typename Profile::Link> {
public:
    using Link = typename Profile::Link;

    // `deliveryLock` is the library's: frames are decoded and delivered only
    // while the link holds it (none: a link on its own, as tests run it).
    explicit CLCTSerial(CStoppableLock* deliveryLock = nullptr)
        : CModuleLink<Link>(Profile::kTables, deliveryLock)
    {
    }
    ~CLCTSerial() override { CWorkerThread::Stop(); }

    void SetAudioVariation(const k5::AudioVariation& variation)
    {
        std::lock_guard lock(m_variationLock);
        m_variation = variation.Variation;
    }

protected:
    // A burst of dropped screens and then silence: the count that the drop
    // trace held back is written here, with no segment to bring it (the
    // assembly is the library's, used under the delivery lock).
    void OnKeepAlive() override
    {
        this->UnderDeliveryLock([] { LibraryScreenAssembly<Profile>().TraceUntracedWhenDue(); });
    }

    void SendBurstTail() override
    {
        if constexpr (Link::kAudioVariation) {
            BYTE message[3] = { MSG_AUDIO_VARIATION & 0xFF, MSG_AUDIO_VARIATION >> 8, kNoVariation };
            {
                std::lock_guard lock(m_variationLock);
                message[2] = m_variation;
            }
            if (message[2] != kNoVariation)
                this->Send(message, sizeof message);
        }
    }

private:
    static constexpr BYTE kNoVariation = 0xFF;

    std::mutex m_variationLock;
    BYTE m_variation { kNoVariation };
};
