// The state one K5 library shares among its objects: the screen reassembly,
// the decoder and the stored status flag where they are library-wide, the
// last display code, the transmit thread and the delivery lock.
//
// Each object has its own serial thread, so two objects would decode into
// and rewrite the same state at once: a serial thread decodes a message and
// calls the host only while it holds `delivery`, which makes the library's
// entries one at a time. Made before any object (the exports ask for it
// first) and destroyed after the object map, so objects the host left are
// removed while it still exists.
#pragma once

#include "CECommonFiles/Thread/StoppableLock.h"
#include "KAZNOK5/Main/K5Profile.h"
#include "KAZNOK5/Main/K5ScreenAssembly.h"
#include "KAZNOK5/Main/K5TxThread.h"
#include "KAZNOK5/Main/LCTDisplayDB.h"

#include <atomic>
#include <mutex>
#include <thread>
#include <type_traits>

template <class Profile>
struct K5Library {
    struct None { };

    CK5ScreenAssembly<typename Profile::Limits>& assembly { LibraryScreenAssembly<Profile>() };
    CStoppableLock delivery;
    std::atomic<std::thread::id> deliveringThread {}; // the holder of `delivery`
    // Under `delivery`:
    int storedFlag { -1 }; // where Profile::kLibraryWideFlag
    int displayCode { 0 }; // where Profile::kHasDisplayCode
    [[no_unique_address]] std::conditional_t<Profile::kSharedDecoder, CLCTDisplayDB<Profile>, None> decoder;
    [[no_unique_address]] std::conditional_t<Profile::kLayoutA, None, CK5TxThread<Profile::kVeziduTx>> txThread;

    static K5Library& Get()
    {
        static K5Library library;
        return library;
    }
};
