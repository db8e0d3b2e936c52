// Any AudioStringData through both text histories: the stores accept or
// refuse by index, and every slot stays terminated whatever the texts held.
#include "CEDLLCommonFiles/KAZNOK7DLL.h"
#include "Tavrin/StringDataStore.h"
#include "Tavrin/TavrinGlobals.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool ready = [] {
        g_StringDataStore.Clear();
        g_StringDataStore.Init();
        return true;
    }();
    (void)ready;
    // Short inputs fill the record's head; the rest stays as constructed.
    auto record = std::make_unique<AudioStringData>();
    std::memcpy(record.get(), data, std::min(size, sizeof(AudioStringData)));
    // Long inputs also poke the fields that pick the slot.
    if (size > sizeof(AudioStringData) + 4) {
        record->Text422Attributes[1] = data[sizeof(AudioStringData)];
        std::int32_t kind = 0;
        std::memcpy(&kind, data + sizeof(AudioStringData) + 1, sizeof kind);
        record->CanTextKind = kind;
    }
    const BOOL stored422 = g_StringDataStore.Store422StringData(*record);
    const BOOL storedCAN = g_StringDataStore.StoreCANStringData(*record);
    if (stored422 != (record->Text422Attributes[1] < k422SlotCount))
        std::abort();
    if (storedCAN != (record->CanTextKind >= 0 && record->CanTextKind < kCANSlotCount))
        std::abort();
    if (g_K7422StringHistory.size() != k422SlotCount || g_K7CANStringHistory.size() != kCANSlotCount)
        std::abort();
    for (const auto& slot : g_K7422StringHistory)
        for (const auto& text : slot.m_szTexts)
            if (text[kSlotTextLength - 1] != 0)
                std::abort();
    for (const auto& slot : g_K7CANStringHistory)
        for (const auto& text : slot.m_szTexts)
            if (text[kSlotTextLength - 1] != 0)
                std::abort();
    return 0;
}
