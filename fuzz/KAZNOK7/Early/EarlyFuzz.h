// What the earlier libraries' fuzz targets share: one library's main object
// kept for the whole run, a message handed to its database in an exact-size
// copy, or port bytes (raw or framed) through its link's receive path in
// chunks.
#pragma once

#include "KAZNOK7/Main/Early/EarlyMain.h"
#include "VELKA_K7EARLY_PROFILES.h"
#include "fuzz/support/ExactChunks.h"
#include "fuzz/support/PortInput.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace velka::fuzz {

template <class Profile>
early::CEarlyMain<Profile>& EarlyObject()
{
    static auto* main = [] {
        auto* made = new early::CEarlyMain<Profile>(); // kept: the database and codec state carry over
        made->DisplayDB.SetListener(made);
        made->SerialLink.SetReceiver(&made->DisplayDB);
        return made;
    }();
    return *main;
}

// `data`: the id (low byte first), then the message's data.
template <class Profile>
void DeliverMessage(const BYTE* data, std::size_t size)
{
    if (size < 2)
        return;
    const WORD id = static_cast<WORD>(data[0] | (data[1] << 8));
    // An exact copy, so a read past the end lands outside the allocation.
    std::vector<BYTE> copy(data + 2, data + size);
    EarlyObject<Profile>().DisplayDB.OnMessage(id, copy.empty() ? nullptr : copy.data(), static_cast<int>(copy.size()));
}

template <class Profile>
void FeedBytes(BYTE mode, const BYTE* data, std::size_t size, std::size_t chunk)
{
    auto& link = EarlyObject<Profile>().SerialLink;
    const auto port = PortBytes(link, mode, data, size);
    PutInChunks(
        port, chunk, [&](const BYTE* bytes, std::size_t count) { link.PutReceived(bytes, static_cast<int>(count)); });
    // Whatever came, the next frame starts clean.
    const BYTE flag = 0x7E;
    link.PutReceived(&flag, 1);
}

}
