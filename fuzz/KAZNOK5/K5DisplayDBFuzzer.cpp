// A sequence of messages into the decoder of any K5 library, each in a heap
// block of exactly its size, so a read past a message is caught.
//   byte 0: library; then per message: id (2), length (2), the bytes
#include "KAZNOK5/Main/LCTDisplayDB.h"

#include <cstdint>
#include <memory>

namespace {

template <class Profile>
struct Sink : IK5DisplayListener<Profile> {
    int OnModuleVersion(const typename Profile::Version*) override { return 1; }
    int OnModuleIdInfo(const k5::ModuleIdInfo*) override { return 1; }
    int OnModuleStatusInfo(const typename Profile::Status*) override { return 1; }
    int OnScreenData(const typename Profile::Screen* record) override
    {
        // Touch what the host would read.
        volatile BYTE sum = 0;
        for (int i = 0; i < record->ScreenLength && i < Profile::Limits::kDecodedMax; ++i)
            sum = static_cast<BYTE>(sum + record->Screen[i]);
        return sum;
    }
    int OnModuleKey(const typename Profile::Key*) override { return 1; }
    int TriggerResend(const typename Profile::Status*) override { return 1; }
};

template <class Profile>
void Run(const std::uint8_t* data, std::size_t size)
{
    static auto* db = new CLCTDisplayDB<Profile>();
    static Sink<Profile> sink;
    db->SetListener(&sink);
    std::size_t at = 0;
    while (at + 4 <= size) {
        const WORD id = static_cast<WORD>(data[at] | (data[at + 1] << 8));
        std::size_t length = data[at + 2] | (data[at + 3] << 8);
        at += 4;
        length = std::min(length, size - at);
        const auto copy = std::make_unique<BYTE[]>(length);
        std::copy_n(data + at, length, copy.get());
        db->OnMessage(id, length ? copy.get() : nullptr, static_cast<int>(length));
        at += length;
    }
}

using RunFn = void (*)(const std::uint8_t*, std::size_t);
#define VELKA_K5_RUN(Profile) &Run<Profile>,
constexpr RunFn kRuns[] = { VELKA_K5_PROFILES(VELKA_K5_RUN) };

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1 || size > 64 * 1024)
        return 0;
    kRuns[data[0] % std::size(kRuns)](data + 1, size - 1);
    return 0;
}
